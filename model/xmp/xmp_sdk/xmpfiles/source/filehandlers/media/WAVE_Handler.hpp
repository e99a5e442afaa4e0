#pragma once

// WAVE and RF64 files: the XMP packet is a "_PMX" chunk, kept in step with the LIST:INFO, bext, cart and DISP
// blocks; updates are made in place by the chunk engine, which moves only metadata chunks.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/ChunkController.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/WAVEBehavior.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/WAVEMetadata.h"

bool WAVE_CheckFormat(XMP_FileFormat format, XMP_StringPtr filePath, XMP_IO* fileRef, XMPFiles* parent);
XMPFileHandler* WAVE_MetaHandlerCTor(XMPFiles* parent);

inline constexpr XMP_OptionBits kWAVE_HandlerFlags = 0x225B;

class WAVE_MetaHandler : public XMPFileHandler {
public:
    explicit WAVE_MetaHandler(XMPFiles* parent);

    // "RIFF" or "RF64" from the file's first four bytes, else 0.
    static XMP_Uns32 whatRIFFFormat(const XMP_Uns8* buffer);

    void CacheFileData() override;
    void ProcessXMP() override;
    void UpdateFile(bool doSafeUpdate) override;
    void WriteTempFile(XMP_IO* tempRef) override;

private:
    void updateLegacyChunk(IFF_RIFF::Chunk*& chunk, XMP_Uns32 chunkID, XMP_Uns32 chunkType, IMetadata& legacyData);
    MetadataSet legacySet();

    IFF_RIFF::WAVEBehavior mChunkBehavior;
    IFF_RIFF::ChunkController mChunkController;
    IFF_RIFF::INFOMetadata mINFOMeta;
    IFF_RIFF::BEXTMetadata mBEXTMeta;
    IFF_RIFF::CartMetadata mCartMeta;
    IFF_RIFF::DISPMetadata mDISPMeta;
    IFF_RIFF::ChunkPath mWAVEXMPChunkPath, mWAVEInfoChunkPath, mWAVEDispChunkPath, mWAVEBextChunkPath,
        mWAVECartChunkPath;
    IFF_RIFF::Chunk* mXMPChunk = nullptr;
    IFF_RIFF::Chunk* mINFOChunk = nullptr;
    IFF_RIFF::Chunk* mBEXTChunk = nullptr;
    IFF_RIFF::Chunk* mCartChunk = nullptr;
    IFF_RIFF::Chunk* mDISPChunk = nullptr;
};
