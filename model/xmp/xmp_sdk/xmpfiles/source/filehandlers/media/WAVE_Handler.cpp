/*
 * Reads and updates the XMP of WAVE files through a chunk controller, together with four older
 * metadata blocks. CacheFileData sets up the chunk paths, parses the file and takes the packet;
 * ProcessXMP then parses the older blocks and merges them into the XMP. UpdateFile exports the XMP
 * back into those blocks, hands changed ones and the packet to the controller, and lets it write
 * the file. The chunk pointers found while reading are used again by the update, so the methods
 * must run in that order.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/WAVE_Handler.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/IFFHandlerSupport.hpp"
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/WAVEReconcile.h"

using namespace IFF_RIFF;

// The format argument is ignored: twelve readable bytes, a RIFF or RF64 id and the type WAVE at
// byte 8 decide.
bool WAVE_CheckFormat(XMP_FileFormat, XMP_StringPtr, XMP_IO* fileRef, XMPFiles*)
{
    XMP_Uns8 header[12];
    return IFFHandlerSupport::ReadHeader(fileRef, header) == 12 && WAVE_MetaHandler::whatRIFFFormat(header) != 0 &&
           GetUns32BE(header + 8) == kType_WAVE;
}

XMPFileHandler* WAVE_MetaHandlerCTor(XMPFiles* parent)
{
    return new WAVE_MetaHandler(parent);
}

WAVE_MetaHandler::WAVE_MetaHandler(XMPFiles* parent)
    : XMPFileHandler(parent), mChunkController(mChunkBehavior, ByteOrder::Little)
{
    handlerFlags = kWAVE_HandlerFlags;
    stdCharForm = kXMP_Char8Bit;
}

// Looks at the first four bytes only and answers 0 for a null buffer or another id, so the result
// serves both as a test and as the id itself.
XMP_Uns32 WAVE_MetaHandler::whatRIFFFormat(const XMP_Uns8* buffer)
{
    if (!buffer)
        return 0;
    const XMP_Uns32 id = GetUns32BE(buffer);
    return id == kChunk_RIFF || id == kChunk_RF64 ? id : 0;
}

void WAVE_MetaHandler::CacheFileData()
{
    using IFFHandlerSupport::PathTo;
    XMP_IO* stream = parent->ioRef.get();
    XMP_Uns8 header[12] = {};
    const XMP_Uns32 form = IFFHandlerSupport::ReadHeader(stream, header) >= 4 ? whatRIFFFormat(header) : 0;
    // Every path below begins with this identifier, so it has to carry the id the file really has:
    // paths rooted at RIFF would not describe the chunks of an RF64 file.
    const ChunkIdentifier top{form == kChunk_RIFF ? kChunk_RIFF : kChunk_RF64, kType_WAVE};
    mWAVEXMPChunkPath = PathTo(top, kChunk_XMP, kType_NONE);
    mWAVEInfoChunkPath = PathTo(top, kChunk_LIST, kType_INFO);
    mWAVEDispChunkPath = PathTo(top, kChunk_DISP, kType_NONE);
    mWAVEBextChunkPath = PathTo(top, kChunk_bext, kType_NONE);
    mWAVECartChunkPath = PathTo(top, kChunk_cart, kType_NONE);
    // The controller gets all five paths before it parses. The members are kept because ProcessXMP
    // looks the chunks up by the same paths.
    for (const ChunkPath* path :
         {&mWAVEXMPChunkPath, &mWAVEInfoChunkPath, &mWAVEDispChunkPath, &mWAVEBextChunkPath, &mWAVECartChunkPath})
        mChunkController.addChunkPath(*path);

    mChunkController.parseFile(stream, &parent->openFlags);

    const std::vector<XMP_Uns32> types = mChunkController.getTopLevelTypes();
    if (types.empty() || types.at(0) != kType_WAVE)
        XMP_Throw("kXMPErr_BadFileFormat \"File is not of type WAVE\": typeList.at(0) == kType_WAVE",
                  kXMPErr_BadFileFormat);

    // The pointer stays null when the file has no XMP chunk, and no packet is taken then.
    mXMPChunk = mChunkController.getChunk(mWAVEXMPChunkPath, true);
    if (mXMPChunk)
        IFFHandlerSupport::TakePacket(*this, *mXMPChunk, 0);
}

// The set is given the addresses of the handler's own members. What a reconcile run changes
// through it therefore shows up in those members, and the set must not outlive the handler.
MetadataSet WAVE_MetaHandler::legacySet()
{
    MetadataSet set;
    set.append(&mINFOMeta);
    set.append(&mBEXTMeta);
    set.append(&mCartMeta);
    set.append(&mDISPMeta);
    return set;
}

void WAVE_MetaHandler::ProcessXMP()
{
    IFFHandlerSupport::ParsePacket(*this);
    // Each row ties the member that remembers a chunk to its path and to the object that parses
    // it. A missing chunk leaves its pointer null and its metadata object unparsed.
    const std::pair<Chunk**, std::pair<const ChunkPath*, IMetadata*>> blocks[] = {
        {&mINFOChunk, {&mWAVEInfoChunkPath, &mINFOMeta}},
        {&mBEXTChunk, {&mWAVEBextChunkPath, &mBEXTMeta}},
        {&mCartChunk, {&mWAVECartChunkPath, &mCartMeta}},
    };
    for (const auto& [chunk, what] : blocks) {
        *chunk = mChunkController.getChunk(*what.first, true);
        if (*chunk) {
            const XMP_Uns8* data = nullptr;
            const XMP_Uns64 size = (*chunk)->getData(&data);
            what.second->parse(data, size);
        }
    }
    // A file can hold several DISP chunks, so they are tried from the last to the first and the
    // first valid one is taken. If the third of three is not valid, the second is used and the
    // first is never looked at.
    const std::vector<Chunk*>& disps = mChunkController.getChunks(mWAVEDispChunkPath);
    for (auto at = disps.rbegin(); at != disps.rend(); ++at) {
        const XMP_Uns8* data = nullptr;
        const XMP_Uns64 size = (*at)->getData(&data);
        if (DISPMetadata::isValidDISP(data, size)) {
            mDISPChunk = *at;
            mDISPMeta.parse(data, size);
            break;
        }
    }
    MetadataSet set = legacySet();
    // The import needs all four blocks parsed. When it reports true, containsXMP is set even if
    // the file had no packet, and UpdateFile will then store one.
    WAVEReconcile reconcile;
    if (reconcile.importToXMP(xmpObj, set))
        containsXMP = true;
}

// The chunk pointer comes in by reference, so the caller's member follows what happens here. For
// an empty block it is reset to null, so that it doesn't go on pointing to a removed chunk.
void WAVE_MetaHandler::updateLegacyChunk(Chunk*& chunk, XMP_Uns32 chunkID, XMP_Uns32 chunkType, IMetadata& legacyData)
{
    if (legacyData.isEmpty()) {
        mChunkController.removeChunk(chunk);
        chunk = nullptr;
        return;
    }
    std::vector<XMP_Uns8> bytes;
    legacyData.serialize(&bytes);
    IFFHandlerSupport::SetOrInsertChunk(mChunkController, chunk, chunkID, chunkType, bytes.data(), bytes.size());
}

void WAVE_MetaHandler::UpdateFile(bool doSafeUpdate)
{
    if (!needsUpdate)
        return;
    if (doSafeUpdate)
        XMP_Throw("WAVE_MetaHandler::UpdateFile: Safe update not supported", kXMPErr_Unavailable);
    MetadataSet set = legacySet();
    WAVEReconcile reconcile;
    // The export fills the metadata objects first, and only blocks that report a change are
    // serialized again. The others keep their chunks as they are.
    if (reconcile.exportFromXMP(set, xmpObj)) {
        if (mINFOMeta.hasChanged())
            updateLegacyChunk(mINFOChunk, kChunk_LIST, kType_INFO, mINFOMeta);
        if (mBEXTMeta.hasChanged())
            updateLegacyChunk(mBEXTChunk, kChunk_bext, kType_NONE, mBEXTMeta);
        if (mCartMeta.hasChanged())
            updateLegacyChunk(mCartChunk, kChunk_cart, kType_NONE, mCartMeta);
        if (mDISPMeta.hasChanged())
            updateLegacyChunk(mDISPChunk, kChunk_DISP, kType_NONE, mDISPMeta);
    }
    if (containsXMP)
        IFFHandlerSupport::PutPacket(*this, mChunkController, mXMPChunk, kChunk_XMP, kType_NONE, WriteType::No);
    // Up to here only the controller's chunks were changed; this call writes the file. needsUpdate
    // is cleared after it, so it stays set if writing throws.
    WriteFileWithProgress(mChunkController, parent->ioRef.get(), parent->progressTracker.get());
    needsUpdate = false;
}

void WAVE_MetaHandler::WriteTempFile(XMP_IO*)
{
    XMP_Throw("WAVE_MetaHandler::WriteTempFile is not Implemented!", kXMPErr_Unimplemented);
}
