/*
 * Declares how a chunk tree is checked, rearranged and sized for WAVE, with the 64-bit sizes kept
 * apart from the tree. parseDS64Chunk and serializeDS64Chunk convert between the raw "ds64" chunk
 * and the DS64 struct, and getDS64 hands out a pointer to such a struct. The flag mIsRF64 and the
 * owned mDS64Data live as long as the object, so state from one call is still there in the next.
 */
#pragma once

// The layout rules of WAVE files, classic "RIFF" and "RF64" (64-bit sizes kept in a "ds64" chunk first in the
// file), little-endian, with "JUNK" and "JUNQ" chunks as filler.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/IChunkBehavior.h"

#include <vector>

namespace IFF_RIFF {

// The codes hold their first character in the highest byte, so they match big-endian reads even
// though the sizes beside them are little-endian.
inline constexpr XMP_Uns32 kChunk_RIFF = FourCC("RIFF");
inline constexpr XMP_Uns32 kChunk_RF64 = FourCC("RF64");
inline constexpr XMP_Uns32 kType_WAVE = FourCC("WAVE");
inline constexpr XMP_Uns32 kChunk_ds64 = FourCC("ds64");
inline constexpr XMP_Uns32 kChunk_data = FourCC("data");
inline constexpr XMP_Uns32 kChunk_JUNK = FourCC("JUNK");
inline constexpr XMP_Uns32 kChunk_JUNQ = FourCC("JUNQ");
inline constexpr XMP_Uns32 kChunk_XMP = FourCC("_PMX");
inline constexpr XMP_Uns32 kChunk_LIST = FourCC("LIST");
inline constexpr XMP_Uns32 kType_INFO = FourCC("INFO");
inline constexpr XMP_Uns32 kChunk_DISP = FourCC("DISP");
inline constexpr XMP_Uns32 kChunk_bext = FourCC("bext");
inline constexpr XMP_Uns32 kChunk_cart = FourCC("cart");

class WAVEBehavior : public IChunkBehavior {
public:
    struct ChunkSize64 {
        XMP_Uns64 size = 0;
        XMP_Uns32 id = 0;
    };
    struct DS64 {
        XMP_Uns64 riffSize = 0;
        XMP_Uns64 dataSize = 0;
        XMP_Uns64 sampleCount = 0;
        XMP_Uns32 tableLength = 0;
        // Bytes after the table, written back as zeros.
        XMP_Uns32 trailingSize = 0;
        std::vector<ChunkSize64> table;
    };
    // Three 8-byte sizes and the 4-byte table length make 3 * 8 + 4 = 28, a chunk with an empty
    // table and no trailing bytes.
    static constexpr XMP_Uns32 kMinimumDS64ChunkSize = 28;

    XMP_Uns64 getRealSize(XMP_Uns64 size, const ChunkIdentifier& id, Chunk& tree, XMP_IO* stream) override;
    XMP_Uns64 getMaxChunkSize() const override;
    bool isValidTopLevelChunk(const ChunkIdentifier& id, XMP_Uns32 chunkNo) override;
    void fixHierarchy(Chunk& tree) override;
    Chunk* insertChunk(Chunk& tree, std::unique_ptr<Chunk> chunk) override;
    std::unique_ptr<Chunk> removeChunk(Chunk& tree, Chunk& chunk) override;
    std::unique_ptr<Chunk> createFREE(XMP_Uns64 chunkSize) override;
    bool isFREEChunk(const Chunk& chunk) const override;
    XMP_Uns64 getMinFREESize() const override { return 10; }

    bool isRF64(const Chunk& tree);
    DS64* getDS64(Chunk& tree, XMP_IO* stream);
    static bool parseDS64Chunk(const Chunk& ds64Chunk, DS64& ds64);
    static bool serializeDS64Chunk(const DS64& ds64, Chunk& ds64Chunk);

    static const IEndian& mEndian;

private:
    void updateRF64(Chunk& tree);
    void doUpdateRF64(Chunk& chunk);
    Chunk& validateTree(Chunk& tree, XMP_Uns32 acceptedType) const;

    bool mIsRF64 = false;
    // Starts out null, so a use has to allow for no data yet.
    std::unique_ptr<DS64> mDS64Data;
};

} // namespace IFF_RIFF
