/*
 * Walks the chunks of a PNG, finds the iTXt chunk holding the XMP packet, and offers the reads,
 * writes and copies needed to replace it. OpenPNG drives ReadChunk, which records chunk after
 * chunk in ChunkState and has iTXt chunks examined by CheckiTXtChunkHeader. A chunk is a four-byte
 * length, a four-byte type, the data and a four-byte CRC, so it takes 12 bytes more than its
 * stated length. Stream exceptions do not leave these functions: they are logged, and the caller
 * sees false or 0.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/PNG_Support.hpp"

#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/XMPCarriers.hpp"
#include "platform/foundation/Log.h"

#include <cstring>
#include <string>
#include <zlib.h>

namespace PNG_Support {

namespace {

using XMPCarriers::kPNG_XMPHeaderLength;

// Keyword and its NUL, compression flag 0, method 0, empty language tag and translated keyword.
const std::string& XMPHeader()
{
    // The keyword's own NUL is the first of the five zero bytes. The assertion counts the same
    // length as sizeof, which includes that NUL, plus four.
    static const std::string header = std::string(XMPCarriers::kPNG_XMPKeyword) + std::string(5, '\0');
    static_assert(sizeof(XMPCarriers::kPNG_XMPKeyword) + 4 == kPNG_XMPHeaderLength);
    return header;
}

// The bytes are widened before shifting, since a byte of 0x80 or more shifted by 24 would not fit
// a signed int. 00 00 00 0D gives 13.
XMP_Uns32 BigEndian32(const unsigned char* bytes)
{
    return (XMP_Uns32(bytes[0]) << 24) | (XMP_Uns32(bytes[1]) << 16) | (XMP_Uns32(bytes[2]) << 8) | bytes[3];
}

void PutBigEndian32(unsigned char* bytes, XMP_Uns32 value)
{
    bytes[0] = static_cast<unsigned char>(value >> 24);
    bytes[1] = static_cast<unsigned char>(value >> 16);
    bytes[2] = static_cast<unsigned char>(value >> 8);
    bytes[3] = static_cast<unsigned char>(value);
}

// Called inside a catch: the stream's failure (a torn chunk, a failed write) is a malformed or unwritten
// file, which the caller learns from false or 0; the log keeps its cause.
void LogStreamFailure(const char* step)
{
    try {
        // Rethrows the exception that the caller's catch block is handling, to sort it by type.
        // With no exception in flight this would terminate the program.
        throw;
    } catch (const XMP_Error& error) {
        ns::logDebug(std::string("PNG ") + step + ": " + error.GetErrMsg());
    } catch (const std::exception& error) {
        ns::logDebug(std::string("PNG ") + step + ": " + error.what());
    } catch (...) {
        ns::logDebug(std::string("PNG ") + step + ": unknown failure");
    }
}

} // namespace

// Returns the number of chunks held in state, or 0 for a null stream or a failed seek. The walk
// adds to state.chunks without clearing it, so pass a fresh state for a new file.
long OpenPNG(XMP_IO* stream, ChunkState& state)
{
    try {
        if (!stream || stream->Seek(8, kXMP_SeekFromStart) != 8)
            return 0;
    } catch (...) {
        LogStreamFailure("OpenPNG");
        return 0;
    }
    // Chunks begin after the eight-byte PNG signature, which is skipped and not compared here.
    XMP_Uns64 position = 8;
    long type = 0;
    XMP_Uns32 length = 0;
    while (ReadChunk(stream, state, &type, &length, position)) {
    }
    return long(state.chunks.size());
}

// Expects the stream to stand at inOutPosition already, and on success leaves both at the next
// chunk. A 13-byte chunk at 8 moves the position to 8 + 12 + 13 = 33. A false result ends the
// walk, and the position may then have moved part of the way.
bool ReadChunk(XMP_IO* stream, ChunkState& state, long* chunkType, XMP_Uns32* chunkLength, XMP_Uns64& inOutPosition)
{
    try {
        const XMP_Uns64 start = inOutPosition;
        unsigned char field[4];
        if (stream->Read(field, 4, false) != 4)
            return false;
        inOutPosition += 4;
        const XMP_Uns32 length = BigEndian32(field);
        if (stream->Read(field, 4, false) != 4)
            return false;
        const XMP_Int64 type = BigEndian32(field);
        inOutPosition += 4 + XMP_Uns64(length);
        if (chunkType)
            *chunkType = long(type);
        if (chunkLength)
            *chunkLength = length;
        // The CRC is read to find the chunk's end; it is never verified.
        if (stream->Read(field, 4, false) != 4)
            return false;
        inOutPosition += 4;
        ChunkData chunk;
        chunk.pos = start;
        chunk.len = length;
        chunk.type = type;
        // Done before the chunk is stored, because the list receives a copy and the xmp mark has
        // to be in it. The check moves the stream, which the seek below puts right.
        if (type == kITXT)
            CheckiTXtChunkHeader(stream, state, chunk);
        state.chunks.push_back(chunk);
        // Never seek past the end: that would lengthen a file open for update.
        if (XMP_Int64(inOutPosition) > stream->Length())
            return false;
        stream->Seek(XMP_Int64(inOutPosition), kXMP_SeekFromStart);
        return true;
    } catch (...) {
        LogStreamFailure("ReadChunk");
        return false;
    }
}

// Compares the start of the chunk's data with the complete expected header, so an iTXt with
// another keyword or with its compression flag set is passed over. A chunk that holds the header
// but no packet does not count either. If several chunks match, the last one determines the packet
// position in state.
bool CheckiTXtChunkHeader(XMP_IO* stream, ChunkState& state, ChunkData& chunk)
{
    try {
        stream->Seek(XMP_Int64(chunk.pos + 8), kXMP_SeekFromStart);
        std::string header(kPNG_XMPHeaderLength, '\0');
        if (stream->Read(header.data(), XMP_Uns32(kPNG_XMPHeaderLength), false) != kPNG_XMPHeaderLength ||
            header != XMPHeader() || chunk.len <= kPNG_XMPHeaderLength)
            return false;
        // A text declared past the end of the file is not read: its length would size the packet buffer.
        if (chunk.pos + 12 + XMP_Uns64(chunk.len) > XMP_Uns64(stream->Length()))
            return false;
        state.xmpPos = chunk.pos + XMPCarriers::kPNG_XMPTextOffset;
        state.xmpLen = chunk.len - XMP_Uns32(kPNG_XMPHeaderLength);
        state.xmpChunk = chunk;
        chunk.xmp = true;
        return true;
    } catch (...) {
        LogStreamFailure("CheckiTXtChunkHeader");
        return false;
    }
}

// Writes at the stream's current position. After a failure part of the chunk may already be in the
// stream.
bool WriteXMPChunk(XMP_IO* stream, XMP_Uns32 length, const char* packet)
{
    try {
        // The type is kept in front of the data because the CRC covers both. The length field
        // counts only the header and the packet, not these four bytes.
        std::string body = "iTXt" + XMPHeader();
        body.append(packet, length);
        unsigned char field[4];
        PutBigEndian32(field, length + XMP_Uns32(kPNG_XMPHeaderLength));
        stream->Write(field, 4);
        stream->Write(body.data(), XMP_Uns32(body.size()));
        PutBigEndian32(field,
                       XMP_Uns32(CalculateCRC(reinterpret_cast<const unsigned char*>(body.data()), long(body.size()))));
        stream->Write(field, 4);
        return true;
    } catch (...) {
        LogStreamFailure("WriteXMPChunk");
        return false;
    }
}

// The inner call returns zlib's starting value. Null or empty input gives 0, which UpdateChunkCRC
// also uses for failure.
unsigned long CalculateCRC(const unsigned char* bytes, long count)
{
    if (!bytes || count <= 0)
        return 0;
    return ::crc32(::crc32(0L, Z_NULL, 0), bytes, uInt(count));
}

bool CopyChunk(XMP_IO* source, XMP_IO* destination, const ChunkData& chunk)
{
    try {
        source->Seek(XMP_Int64(chunk.pos), kXMP_SeekFromStart);
        // The 12 extra bytes are length, type and CRC, so the chunk is carried over verbatim with
        // its old CRC, to wherever the destination stands.
        XIO::Copy(source, destination, XMP_Int64(chunk.len) + 12);
        return true;
    } catch (...) {
        LogStreamFailure("CopyChunk");
        return false;
    }
}

// Recomputes the CRC from the bytes now in the stream and stores it after the data. For a chunk at
// 33 with 9 data bytes it reads 13 bytes from 37 and writes the CRC at 50. The result is 0 if a
// read or write fails.
unsigned long UpdateChunkCRC(XMP_IO* stream, const ChunkData& chunk)
{
    try {
        std::string bytes(size_t(chunk.len) + 4, '\0');
        if (!ReadBuffer(stream, chunk.pos + 4, chunk.len + 4, bytes.data()))
            return 0;
        const unsigned long crc =
            CalculateCRC(reinterpret_cast<const unsigned char*>(bytes.data()), long(bytes.size()));
        unsigned char field[4];
        PutBigEndian32(field, XMP_Uns32(crc));
        if (!WriteBuffer(stream, chunk.pos + 8 + chunk.len, 4, reinterpret_cast<const char*>(field)))
            return 0;
        return crc;
    } catch (...) {
        LogStreamFailure("UpdateChunkCRC");
        return 0;
    }
}

bool CheckIHDRChunkHeader(const ChunkData& chunk)
{
    return chunk.type == kIHDR;
}

bool ReadBuffer(XMP_IO* stream, XMP_Uns64 position, XMP_Uns32 count, char* buffer)
{
    if (!stream || !buffer)
        return false;
    try {
        stream->Seek(XMP_Int64(position), kXMP_SeekFromStart);
        // A short read counts as failure, though the buffer may have been partly filled by then.
        return stream->Read(buffer, count, false) == count;
    } catch (...) {
        LogStreamFailure("ReadBuffer");
        return false;
    }
}

// Overwrites bytes at an absolute position and leaves the stream just behind them, so code that
// walks chunks must seek again afterwards.
bool WriteBuffer(XMP_IO* stream, XMP_Uns64 position, XMP_Uns32 count, const char* bytes)
{
    if (!stream || !bytes)
        return false;
    try {
        stream->Seek(XMP_Int64(position), kXMP_SeekFromStart);
        stream->Write(bytes, count);
        return true;
    } catch (...) {
        LogStreamFailure("WriteBuffer");
        return false;
    }
}

} // namespace PNG_Support
