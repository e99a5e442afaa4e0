#pragma once

// What the AIFF and WAVE handlers share around the chunk engine: the file's header, the paths of interest, and
// the packet taken from and put into its chunk.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/ChunkController.h"

namespace IFFHandlerSupport {

// The file's first bytes into the header (12 at most), the stream rewound before and after; answers how many.
XMP_Uns32 ReadHeader(XMP_IO* stream, XMP_Uns8 (&header)[12]);

// The top-level chunk and one chunk inside it.
IFF_RIFF::ChunkPath PathTo(const IFF_RIFF::ChunkIdentifier& top, XMP_Uns32 id, XMP_Uns32 type);

// The packet is the chunk's data after its first bytes (the signature): its length, 8-bit text, writeable.
void TakePacket(XMPFileHandler& handler, const IFF_RIFF::Chunk& chunk, XMP_Uns64 skip);

// ProcessXMP's first step: a packet found is parsed into the handler's XMP.
void ParsePacket(XMPFileHandler& handler);

// Gives the chunk the bytes, or makes one with them and places it when there is none (the pointer follows).
void SetOrInsertChunk(IFF_RIFF::ChunkController& controller, IFF_RIFF::Chunk*& chunk, XMP_Uns32 id, XMP_Uns32 type,
                      const XMP_Uns8* data, XMP_Uns64 size, IFF_RIFF::WriteType writeType = IFF_RIFF::WriteType::No);

// The handler's XMP serialised with the default padding into its chunk.
void PutPacket(XMPFileHandler& handler, IFF_RIFF::ChunkController& controller, IFF_RIFF::Chunk*& xmpChunk, XMP_Uns32 id,
               XMP_Uns32 type, IFF_RIFF::WriteType writeType);

} // namespace IFFHandlerSupport
