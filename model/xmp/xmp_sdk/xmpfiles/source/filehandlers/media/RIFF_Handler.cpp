/*
 * Keeps the XMP of an AVI file in a tree of RIFF chunks that the reading and writing steps share
 * through `state`. CacheFileData reads the top-level chunks one after another, and ProcessXMP then
 * parses the packet and imports the native properties. UpdateFile goes the other way: it exports
 * the properties, serializes the packet, sizes the whole tree and only then writes, from the last
 * chunk back to the first. It relies on the old sizes and positions gathered while reading, so
 * CacheFileData must have run before it.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/RIFF_Handler.hpp"

#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/RIFF_Support.hpp"

using namespace RIFF;

// Both the content and the caller's format must say AVI: the "RIFF" id at byte 0 and the form type
// at byte 8. The stream is left at its start whenever the header was read.
bool RIFF_CheckFormat(XMP_FileFormat format, XMP_StringPtr, XMP_IO* fileRef, XMPFiles*)
{
    if (!fileRef || fileRef->Length() < 12)
        return false;
    XMP_Uns8 header[12];
    fileRef->Rewind();
    const XMP_Uns32 got = fileRef->Read(header, 12);
    fileRef->Rewind();
    return got == 12 && GetUns32BE(header) == kChunk_RIFF && GetUns32BE(header + 8) == kType_AVI_ &&
           format == kXMP_AVIFile;
}

XMPFileHandler* RIFF_MetaHandlerCTor(XMPFiles* parent)
{
    return new RIFF_MetaHandler(parent);
}

RIFF_MetaHandler::RIFF_MetaHandler(XMPFiles* parent) : XMPFileHandler(parent)
{
    handlerFlags = kRIFF_HandlerFlags;
    stdCharForm = kXMP_Char8Bit;
}

void RIFF_MetaHandler::CacheFileData()
{
    containsXMP = false;
    XMP_IO* file = parent->ioRef.get();
    state.oldFileSize = file->Length();
    file->Rewind();
    state.level = 0;
    // Each pass reads one top-level chunk and then looks at what follows it. Only a further RIFF
    // chunk of type AVIX continues the loop.
    while (file->Offset() < state.oldFileSize) {
        (void)getChunk(nullptr, state);
        const XMP_Int64 offset = file->Offset();
        const XMP_Int64 rest = state.oldFileSize - offset;
        if (rest == 0)
            break;
        bool anotherChunk = false;
        if (rest >= 12) {
            XMP_Uns8 next[12];
            // This only peeks: the seek back lets the next getChunk start at the chunk's own
            // header.
            file->Read(next, 12, true);
            file->Seek(offset, kXMP_SeekFromStart);
            anotherChunk = GetUns32BE(next) == kChunk_RIFF && GetUns32BE(next + 8) == kType_AVIX;
            // A tail of 1 MiB (0x100000 bytes) or more that is not an AVIX chunk makes the file
            // bad; a shorter one is kept as trailing garbage.
            if (!anotherChunk && rest >= 0x100000)
                XMP_Throw("Excessive garbage at end of file", kXMPErr_BadFileFormat);
        }
        if (!anotherChunk) {
            // From here on oldFileSize means the end of the last chunk, not of the file. With
            // chunks ending at 5000 in a file of 5300 bytes, it becomes 5000 and
            // trailingGarbageSize 300.
            state.oldFileSize = offset;
            state.trailingGarbageSize = rest;
            break;
        }
    }
    if (!(file->Offset() == state.oldFileSize))
        XMP_Throw("kXMPErr_InternalFailure \"RIFF_MetaHandler::CacheFileData: unknown data at end of file\": "
                  "file->Offset() == this->oldFileSize",
                  kXMPErr_InternalFailure);
}

void RIFF_MetaHandler::ProcessXMP()
{
    // The object is emptied first, and the packet is parsed before the native properties are
    // imported, so the import works on what the packet already holds.
    SXMPUtils::RemoveProperties(&xmpObj, nullptr, nullptr, kXMPUtil_DoAllProperties);
    if (containsXMP)
        xmpObj.ParseFromBuffer(xmpPacket.data(), XMP_StringLen(xmpPacket.size()));
    importProperties(state);
    processedXMP = true;
}

void RIFF_MetaHandler::UpdateFile(bool)
{
    if (!this->needsUpdate)
        XMP_Throw("kXMPErr_InternalFailure \"nothing to update\": this->needsUpdate", kXMPErr_InternalFailure);
    auto* rc = &state.riffChunks;
    XMP_Enforce(rc->size() >= 1);
    ContainerChunk* mainChunk = rc->at(0).get();
    XMP_Enforce(mainChunk != __null);
    state.lastChunk = rc->back().get();

    relocateWronglyPlacedXMPChunk(state);
    exportAndRemoveProperties(state);

    packetInfo.charForm = stdCharForm;
    packetInfo.writeable = true;
    // Offset and length are set to -1 because the packet's new place is not settled until the
    // chunks are laid out below.
    packetInfo.offset = -1;
    packetInfo.length = -1;

    if (state.xmpChunk) {
        try {
            // The 8 bytes taken off are the chunk's id and size fields. A chunk of 4104 bytes thus
            // asks for a packet of exactly 4096, which lets it keep its size.
            xmpObj.SerializeToBuffer(&xmpPacket, kXMP_ExactPacketLength, XMP_StringLen(state.xmpChunk->oldSize - 8));
        } catch (const XMP_Error&) {
            // The packet no longer fits its old chunk: it takes the default padding and the layout finds it room.
            xmpObj.SerializeToBuffer(&xmpPacket, 0, 0);
        }
    } else {
        xmpObj.SerializeToBuffer(&xmpPacket, 0, 2048);
    }
    // RIFF data is aligned to two bytes, so an odd packet gets one more space, which is harmless
    // after the packet.
    if (xmpPacket.size() % 2 == 1)
        xmpPacket.push_back(' ');
    // A new XMP chunk goes into the last RIFF chunk, which takes ownership; state.xmpChunk only
    // points to it. This must come before the sizing loop, or the new chunk would not be counted.
    if (!state.xmpChunk)
        state.xmpChunk = state.lastChunk->adopt(std::make_unique<XMPChunk>(state.lastChunk));

    state.newFileSize = 0;
    for (const auto& chunk : *rc) {
        // changesAndSize has to run on every chunk before anything is written, since the limits
        // and positions below depend on newSize. The running total is rounded up to even after
        // each chunk, so 1001 becomes 1002.
        chunk->changesAndSize(state);
        state.newFileSize += chunk->newSize;
        state.newFileSize += state.newFileSize & 1;
    }
    state.newFileSize += state.trailingGarbageSize;

    for (size_t chunkNo = 0; chunkNo < rc->size(); ++chunkNo) {
        const Chunk* chunk = rc->at(chunkNo).get();
        // Only crossing the 2 GB line is refused; a chunk that was already larger passes.
        if (chunk->oldSize <= 0x80000000LL && !(rc->at(chunkNo)->newSize <= 0x80000000LL))
            XMP_Throw("kXMPErr_Unimplemented \"Chunk grew beyond 2 GB\": rc->at(chunkNo)->newSize <= 0x80000000LL",
                      kXMPErr_Unimplemented);
    }
    if (rc->size() >= 2) {
        if (mainChunk->oldSize <= 0x3FFFFFFF && !(rc->at(0)->newSize < 0x40000000LL))
            XMP_Throw("kXMPErr_Unimplemented \"compatibility: mainChunk must remain < 1GB\": "
                      "rc->at(0)->newSize < 0x40000000LL",
                      kXMPErr_Unimplemented);
        if (mainChunk->oldSize >= 0x80000001LL && mainChunk->oldSize <= 0xFFFFFFFFLL &&
            !(rc->at(0)->newSize < 0x100000000LL))
            XMP_Throw("kXMPErr_Unimplemented \"compatibility: mainChunk must remain < 4GB\": "
                      "rc->at(0)->newSize < 0x100000000LL",
                      kXMPErr_Unimplemented);
    }

    XMP_IO* file = parent->ioRef.get();
    if (state.newFileSize > state.oldFileSize) {
        // Seeking to the new end comes before any data is moved, so a failure there happens while
        // the old contents are still in place.
        file->Seek(state.newFileSize, kXMP_SeekFromStart);
        file->Rewind();
    }

    // The main chunk may not shrink, and when other RIFF chunks follow it, it may not change size
    // at all.
    const XMP_Int64 mainGrowth = mainChunk->newSize - mainChunk->oldSize;
    XMP_Enforce(mainGrowth >= 0);
    if (rc->size() >= 2 && !(mainGrowth == 0))
        XMP_Throw("kXMPErr_InternalFailure \"mainChunk must not grow, if multiple RIFF chunks\": mainGrowth == 0",
                  kXMPErr_InternalFailure);

    // Positions are worked out backwards from the new end, so that in a growing file later data is
    // moved away before earlier data is written over it. If a single chunk grows from 5000 to 6000
    // with 300 bytes of garbage, the garbage moves from 5000 to 6000 first.
    XMP_Int64 position = state.newFileSize;
    if (state.trailingGarbageSize > 0) {
        position -= state.trailingGarbageSize;
        XIO::Move(file, state.oldFileSize, file, position, state.trailingGarbageSize);
    }
    for (size_t chunkNo = rc->size(); chunkNo-- > 0;) {
        ContainerChunk* cur = rc->at(chunkNo).get();
        position -= cur->newSize;
        // This undoes the rounding of the size loop: a lone chunk of 1001 bytes in a total of 1002
        // gives position 1, which steps down to 0.
        if (position & 1)
            --position;
        file->Seek(position, kXMP_SeekFromStart);
        if (cur->hasChange) {
            cur->write(state, file, chunkNo == 0);
        } else {
            // An unchanged chunk is never rewritten, only moved as one block when its position
            // differs, so its size must be the same as before.
            XMP_Enforce(cur->oldSize == cur->newSize);
            if (cur->oldPos != position)
                XIO::Move(file, cur->oldPos, file, position, cur->oldSize);
        }
    }
    if (state.newFileSize < state.oldFileSize)
        file->Truncate(state.newFileSize);
    needsUpdate = false;
}

void RIFF_MetaHandler::WriteTempFile(XMP_IO*)
{
    XMP_Throw("RIFF_MetaHandler::WriteTempFile: Not supported (must go through UpdateFile", kXMPErr_Unavailable);
}
