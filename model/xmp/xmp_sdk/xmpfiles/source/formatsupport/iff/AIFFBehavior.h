/*
 * Declares the AIFF chunk codes and the behaviour class that applies them. The class answers size
 * and type questions about single chunks, and its editing methods work on a whole tree whose root
 * holds the FORM chunk.
 */
#pragma once

// The layout rules of AIFF and AIFF-C files: one "FORM" chunk of form type "AIFF" or "AIFC", big-endian, with
// "APPL"/"FREE" and empty "ANNO" chunks as filler.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/IChunkBehavior.h"

namespace IFF_RIFF {

// Codes shorter than four characters are padded with spaces, which are part of the code: "XMP "
// and "(c) ".
inline constexpr XMP_Uns32 kChunk_FORM = FourCC("FORM");
inline constexpr XMP_Uns32 kType_AIFF = FourCC("AIFF");
inline constexpr XMP_Uns32 kType_AIFC = FourCC("AIFC");
inline constexpr XMP_Uns32 kChunk_APPL = FourCC("APPL");
inline constexpr XMP_Uns32 kType_XMP = FourCC("XMP ");
inline constexpr XMP_Uns32 kType_FREE = FourCC("FREE");
inline constexpr XMP_Uns32 kChunk_NAME = FourCC("NAME");
inline constexpr XMP_Uns32 kChunk_AUTH = FourCC("AUTH");
inline constexpr XMP_Uns32 kChunk_CPR = FourCC("(c) ");
inline constexpr XMP_Uns32 kChunk_ANNO = FourCC("ANNO");

class AIFFBehavior : public IChunkBehavior {
public:
    XMP_Uns64 getRealSize(XMP_Uns64 size, const ChunkIdentifier& id, Chunk& tree, XMP_IO* stream) override;
    // The first size that getRealSize refuses, 2 GiB.
    XMP_Uns64 getMaxChunkSize() const override { return 0x80000000ull; }
    bool isValidTopLevelChunk(const ChunkIdentifier& id, XMP_Uns32 chunkNo) override;
    void fixHierarchy(Chunk& tree) override;
    Chunk* insertChunk(Chunk& tree, std::unique_ptr<Chunk> chunk) override;
    std::unique_ptr<Chunk> removeChunk(Chunk& tree, Chunk& chunk) override;
    std::unique_ptr<Chunk> createFREE(XMP_Uns64 chunkSize) override;
    bool isFREEChunk(const Chunk& chunk) const override;
    // For 10, createFREE returns an ANNO with two zero bytes after its 8-byte header.
    XMP_Uns64 getMinFREESize() const override { return 10; }

    // Chunks made with this keep a reference to it, so it has to outlive them.
    static const IEndian& mEndian;

private:
    Chunk& validateTree(Chunk& tree) const;
};

} // namespace IFF_RIFF
