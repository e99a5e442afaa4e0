#pragma once

// AIFF and AIFF-C files: the XMP packet is an "APPL" chunk signed "XMP ", kept in step with the name, author,
// copyright and annotation chunks; updates are made in place by the chunk engine.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/AIFFBehavior.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/AIFFMetadata.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/ChunkController.h"

#include <memory>
#include <vector>

bool AIFF_CheckFormat(XMP_FileFormat format, XMP_StringPtr filePath, XMP_IO* fileRef, XMPFiles* parent);
XMPFileHandler* AIFF_MetaHandlerCTor(XMPFiles* parent);

inline constexpr XMP_OptionBits kAIFF_HandlerFlags = 0x221B;

class AIFF_MetaHandler : public XMPFileHandler {
public:
    explicit AIFF_MetaHandler(XMPFiles* parent);

    // The form type at bytes 8 to 11 when it is "AIFF" or "AIFC", else 0.
    static XMP_Uns32 whatAIFFFormat(const XMP_Uns8* buffer);

    void CacheFileData() override;
    void ProcessXMP() override;
    void UpdateFile(bool doSafeUpdate) override;
    void WriteTempFile(XMP_IO* tempRef) override;

private:
    static IFF_RIFF::Chunk* selectLastNonEmptyAnnoChunk(const std::vector<IFF_RIFF::Chunk*>& annoChunks);
    void updateLegacyChunk(IFF_RIFF::Chunk*& chunk, XMP_Uns32 chunkID, XMP_Uns32 legacyId);
    void removeOtherChunks(const IFF_RIFF::ChunkPath& path, const IFF_RIFF::Chunk* kept);

    IFF_RIFF::AIFFBehavior mChunkBehavior;
    IFF_RIFF::ChunkController mChunkController;
    IFF_RIFF::AIFFMetadata mAiffMeta;
    IFF_RIFF::ChunkPath mAIFFXMPChunkPath, mAIFFNameChunkPath, mAIFFAuthChunkPath, mAIFFCprChunkPath,
        mAIFFAnnoChunkPath;
    IFF_RIFF::Chunk* mXMPChunk = nullptr;
    IFF_RIFF::Chunk* mNameChunk = nullptr;
    IFF_RIFF::Chunk* mAuthChunk = nullptr;
    IFF_RIFF::Chunk* mCprChunk = nullptr;
    IFF_RIFF::Chunk* mAnnoChunk = nullptr;
};
