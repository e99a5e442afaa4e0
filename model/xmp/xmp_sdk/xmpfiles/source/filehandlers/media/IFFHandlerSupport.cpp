/*
 * Moves an XMP packet between a chunk of an AIFF or WAVE file and the handler's fields, and reads
 * the file's first twelve bytes. TakePacket fills xmpPacket and ParsePacket turns that into
 * xmpObj. PutPacket goes the other way, serialising xmpObj into xmpPacket and handing the bytes to
 * SetOrInsertChunk.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/IFFHandlerSupport.hpp"

#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"

using namespace IFF_RIFF;

namespace IFFHandlerSupport {

XMP_Uns32 ReadHeader(XMP_IO* stream, XMP_Uns8 (&header)[12])
{
    if (!stream)
        return 0;
    stream->Rewind();
    const XMP_Uns32 got = stream->Read(header, sizeof header);
    stream->Rewind();
    return got;
}

ChunkPath PathTo(const ChunkIdentifier& top, XMP_Uns32 id, XMP_Uns32 type)
{
    ChunkPath path(top);
    path.append(ChunkIdentifier{id, type});
    return path;
}

void TakePacket(XMPFileHandler& handler, const Chunk& chunk, XMP_Uns64 skip)
{
    const XMP_Uns8* data = nullptr;
    const XMP_Uns64 size = chunk.getData(&data);
    // A chunk shorter than its signature leaves the handler as it was. With size 4 and skip 4 the
    // packet is empty, yet containsXMP is still set.
    if (size < skip)
        return;
    handler.xmpPacket.assign(reinterpret_cast<const char*>(data) + skip, size_t(size - skip));
    handler.packetInfo.length = XMP_Int32(handler.xmpPacket.size());
    handler.packetInfo.charForm = kXMP_Char8Bit;
    handler.packetInfo.writeable = true;
    handler.containsXMP = true;
}

void ParsePacket(XMPFileHandler& handler)
{
    // Set before the empty check, so that a file without a packet counts as processed too.
    handler.processedXMP = true;
    if (handler.xmpPacket.empty())
        return;
    FillPacketInfo(handler.xmpPacket, &handler.packetInfo);
    handler.xmpObj.ParseFromBuffer(handler.xmpPacket.data(), XMP_StringLen(handler.xmpPacket.size()));
    handler.containsXMP = true;
}

void SetOrInsertChunk(ChunkController& controller, Chunk*& chunk, XMP_Uns32 id, XMP_Uns32 type, const XMP_Uns8* data,
                      XMP_Uns64 size, WriteType writeType)
{
    if (chunk) {
        ReplaceChunkData(*chunk, data, size, writeType);
        return;
    }
    std::unique_ptr<Chunk> created = controller.createChunk(id, type);
    created->setData(data, size, writeType);
    // The caller's pointer is a reference, so a second call finds the new chunk and replaces its
    // data instead of inserting another.
    chunk = controller.insertChunk(std::move(created));
}

void PutPacket(XMPFileHandler& handler, ChunkController& controller, Chunk*& xmpChunk, XMP_Uns32 id, XMP_Uns32 type,
               WriteType writeType)
{
    handler.xmpObj.SerializeToBuffer(&handler.xmpPacket, 0, 0);
    SetOrInsertChunk(controller, xmpChunk, id, type, reinterpret_cast<const XMP_Uns8*>(handler.xmpPacket.data()),
                     handler.xmpPacket.size(), writeType);
}

} // namespace IFFHandlerSupport
