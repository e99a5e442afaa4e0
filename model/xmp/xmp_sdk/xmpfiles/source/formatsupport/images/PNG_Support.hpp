#pragma once

// PNG chunk routines over any stream. Every routine swallows the stream's errors and reports them by its
// result.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <vector>

class XMP_IO;

namespace PNG_Support {

inline constexpr XMP_Int64 kIHDR = 0x49484452; // "IHDR"
inline constexpr XMP_Int64 kITXT = 0x69545874; // "iTXt"
inline constexpr unsigned char kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

class ChunkData {
public:
    virtual ~ChunkData() = default;
    XMP_Uns64 pos = 0;
    XMP_Uns32 len = 0;
    XMP_Int64 type = 0;
    bool xmp = false;
};

class ChunkState {
public:
    virtual ~ChunkState() = default;
    XMP_Uns64 xmpPos = 0;
    XMP_Uns32 xmpLen = 0; // 0: no XMP chunk
    ChunkData xmpChunk;
    std::vector<ChunkData> chunks;
};

// The number of chunks walked from offset 8; 0 when that offset cannot be reached.
long OpenPNG(XMP_IO* stream, ChunkState& state);
bool ReadChunk(XMP_IO* stream, ChunkState& state, long* chunkType, XMP_Uns32* chunkLength, XMP_Uns64& inOutPosition);
bool CheckiTXtChunkHeader(XMP_IO* stream, ChunkState& state, ChunkData& chunk);
bool WriteXMPChunk(XMP_IO* stream, XMP_Uns32 length, const char* packet);
unsigned long CalculateCRC(const unsigned char* bytes, long count);
bool CopyChunk(XMP_IO* source, XMP_IO* destination, const ChunkData& chunk);
unsigned long UpdateChunkCRC(XMP_IO* stream, const ChunkData& chunk);
bool CheckIHDRChunkHeader(const ChunkData& chunk);
bool ReadBuffer(XMP_IO* stream, XMP_Uns64 position, XMP_Uns32 count, char* buffer);
bool WriteBuffer(XMP_IO* stream, XMP_Uns64 position, XMP_Uns32 count, const char* bytes);

} // namespace PNG_Support
