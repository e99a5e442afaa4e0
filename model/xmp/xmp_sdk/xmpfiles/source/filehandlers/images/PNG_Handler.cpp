/*
 * Recognises a PNG by its signature, lifts the XMP text out of the chunk list and puts a changed
 * packet back. CacheFileData copies the raw packet and notes its place, ProcessXMP parses that
 * copy, and UpdateFile writes whatever xmpPacket then holds, so the packet has to be serialised
 * before it is called. An update scans the stream afresh and either overwrites the old text or has
 * SafeWriteFile rebuild the file in a temp stream.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/PNG_Handler.hpp"

#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/PNG_Support.hpp"

#include <algorithm>
#include <cstring>

bool PNG_CheckFormat(XMP_FileFormat, XMP_StringPtr, XMP_IO* fileRef, XMPFiles*)
{
    if (!fileRef || fileRef->Length() < 8)
        return false;
    unsigned char head[8];
    fileRef->Rewind();
    if (fileRef->Read(head, 8, false) != 8)
        return false;
    return std::memcmp(head, PNG_Support::kSignature, 8) == 0;
}

XMPFileHandler* PNG_MetaHandlerCTor(XMPFiles* parent)
{
    return new PNG_MetaHandler(parent);
}

PNG_MetaHandler::PNG_MetaHandler(XMPFiles* parent) : XMPFileHandler(parent)
{
    handlerFlags = kPNG_HandlerFlags;
    stdCharForm = kXMP_Char8Bit;
}

void PNG_MetaHandler::CacheFileData()
{
    containsXMP = false;
    XMP_IO* stream = parent->ioRef.get();
    if (!stream)
        return;
    PNG_Support::ChunkState state;
    if (PNG_Support::OpenPNG(stream, state) == 0 || state.xmpLen == 0)
        return;
    // ReadBuffer fills the string through a raw pointer, so it must have its full size beforehand.
    xmpPacket.assign(state.xmpLen, ' ');
    if (!PNG_Support::ReadBuffer(stream, state.xmpPos, state.xmpLen, xmpPacket.data()))
        return;
    packetInfo.offset = XMP_Int64(state.xmpPos);
    packetInfo.length = XMP_Int32(state.xmpLen);
    containsXMP = true;
}

void PNG_MetaHandler::ProcessXMP()
{
    // Set before the parse, so it stays set when the parse throws.
    processedXMP = true;
    if (xmpPacket.empty())
        return;
    xmpObj.ParseFromBuffer(xmpPacket.data(), XMP_StringLen(xmpPacket.size()));
    containsXMP = true;
}

void PNG_MetaHandler::UpdateFile(bool doSafeUpdate)
{
    if (!needsUpdate)
        return;
    // Reached only with a pending change: a safe update of an unchanged file returns quietly
    // instead of throwing.
    if (doSafeUpdate)
        XMP_Throw("PNG_MetaHandler::UpdateFile: Safe update not supported", kXMPErr_Unavailable);
    XMP_IO* stream = parent->ioRef.get();
    if (xmpPacket.empty() || !stream)
        return;
    PNG_Support::ChunkState state;
    if (PNG_Support::OpenPNG(stream, state) == 0)
        return;
    if (state.xmpLen != 0 && state.xmpLen >= xmpPacket.size()) {
        // A failed write must reach the client: the chunk routines would only report it as false.
        stream->Seek(XMP_Int64(state.xmpPos), kXMP_SeekFromStart);
        stream->Write(xmpPacket.data(), XMP_Uns32(xmpPacket.size()));
        const PNG_Support::ChunkData& chunk = state.xmpChunk;
        // The CRC covers the four type bytes and the data but not the length field, hence the
        // start at pos + 4. For a chunk of 100 data bytes, 104 bytes are summed and the CRC goes
        // to pos + 108, high byte first. The bytes are read back after the packet is written, so
        // the sum covers the new text and the unchanged bytes around it.
        std::string typeAndData(size_t(chunk.len) + 4, '\0');
        stream->Seek(XMP_Int64(chunk.pos + 4), kXMP_SeekFromStart);
        stream->Read(typeAndData.data(), XMP_Uns32(typeAndData.size()), true);
        const XMP_Uns32 crc = XMP_Uns32(PNG_Support::CalculateCRC(
            reinterpret_cast<const unsigned char*>(typeAndData.data()), long(typeAndData.size())));
        const unsigned char field[4] = {static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
                                        static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
        stream->Seek(XMP_Int64(chunk.pos + 8 + chunk.len), kXMP_SeekFromStart);
        stream->Write(field, 4);
        needsUpdate = false;
        return;
    }
    // A rewrite places the packet after IHDR; without one it would drop every packet and write none.
    if (std::none_of(state.chunks.begin(), state.chunks.end(), PNG_Support::CheckIHDRChunkHeader))
        XMP_Throw("PNG_MetaHandler::UpdateFile: No IHDR chunk to place the XMP after", kXMPErr_BadFileFormat);
    SafeWriteFile();
    // Not reached when the rewrite throws, so the change stays pending.
    needsUpdate = false;
}

bool PNG_MetaHandler::SafeWriteFile()
{
    XMP_IO* stream = parent->ioRef.get();
    XMP_IO* temp = stream->DeriveTemp();
    if (!temp)
        XMP_Throw("Failure creating PNG temp file", kXMPErr_InternalFailure);
    WriteTempFile(temp);
    stream->AbsorbTemp();
    return true;
}

void PNG_MetaHandler::WriteTempFile(XMP_IO* tempRef)
{
    XMP_IO* source = parent->ioRef.get();
    PNG_Support::ChunkState state;
    if (PNG_Support::OpenPNG(source, state) == 0)
        return;
    tempRef->Truncate(0);
    tempRef->Write(PNG_Support::kSignature, 8);
    for (const PNG_Support::ChunkData& chunk : state.chunks) {
        // Old XMP chunks are dropped because the new one goes in straight after IHDR; copying them
        // too would leave the file with more than one packet.
        if (chunk.xmp)
            continue;
        if (!PNG_Support::CopyChunk(source, tempRef, chunk))
            XMP_Throw("PNG_MetaHandler::WriteTempFile: Failure copying a chunk", kXMPErr_WriteError);
        if (PNG_Support::CheckIHDRChunkHeader(chunk) &&
            !PNG_Support::WriteXMPChunk(tempRef, XMP_Uns32(xmpPacket.size()), xmpPacket.data()))
            XMP_Throw("PNG_MetaHandler::WriteTempFile: Failure writing the XMP chunk", kXMPErr_WriteError);
    }
}
