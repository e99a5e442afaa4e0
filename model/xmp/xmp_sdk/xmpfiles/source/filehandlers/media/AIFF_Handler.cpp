#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/AIFF_Handler.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/IFFHandlerSupport.hpp"
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"

using namespace IFF_RIFF;

bool AIFF_CheckFormat(XMP_FileFormat, XMP_StringPtr, XMP_IO* fileRef, XMPFiles*)
{
    XMP_Uns8 header[12];
    // The form type follows the four-byte id and the four-byte size, hence offset 8. The count is
    // tested first, as header is not initialised.
    return IFFHandlerSupport::ReadHeader(fileRef, header) == 12 && GetUns32BE(header) == kChunk_FORM &&
           AIFF_MetaHandler::whatAIFFFormat(header + 8) != 0;
}

XMPFileHandler* AIFF_MetaHandlerCTor(XMPFiles* parent)
{
    return new AIFF_MetaHandler(parent);
}

AIFF_MetaHandler::AIFF_MetaHandler(XMPFiles* parent)
    : XMPFileHandler(parent), mChunkController(mChunkBehavior, ByteOrder::Big)
{
    handlerFlags = kAIFF_HandlerFlags;
    stdCharForm = kXMP_Char8Bit;
}

XMP_Uns32 AIFF_MetaHandler::whatAIFFFormat(const XMP_Uns8* buffer)
{
    if (!buffer)
        return 0;
    const XMP_Uns32 type = GetUns32BE(buffer);
    return type == kType_AIFF || type == kType_AIFC ? type : 0;
}

void AIFF_MetaHandler::CacheFileData()
{
    using IFFHandlerSupport::PathTo;
    XMP_IO* stream = parent->ioRef.get();
    XMP_Uns8 header[12] = {};
    const XMP_Uns32 form = IFFHandlerSupport::ReadHeader(stream, header) == 12 ? whatAIFFFormat(header + 8) : 0;
    const ChunkIdentifier top{kChunk_FORM, form == kType_AIFF ? kType_AIFF : kType_AIFC};
    mAIFFXMPChunkPath = PathTo(top, kChunk_APPL, kType_XMP);
    mAIFFNameChunkPath = PathTo(top, kChunk_NAME, kType_NONE);
    mAIFFAuthChunkPath = PathTo(top, kChunk_AUTH, kType_NONE);
    mAIFFCprChunkPath = PathTo(top, kChunk_CPR, kType_NONE);
    mAIFFAnnoChunkPath = PathTo(top, kChunk_ANNO, kType_NONE);
    for (const ChunkPath* path :
         {&mAIFFXMPChunkPath, &mAIFFNameChunkPath, &mAIFFAuthChunkPath, &mAIFFCprChunkPath, &mAIFFAnnoChunkPath})
        mChunkController.addChunkPath(*path);

    mChunkController.parseFile(stream, &parent->openFlags);

    mXMPChunk = mChunkController.getChunk(mAIFFXMPChunkPath, true);
    if (mXMPChunk)
        IFFHandlerSupport::TakePacket(*this, *mXMPChunk, Chunk::TYPE_SIZE);
}

void AIFF_MetaHandler::ProcessXMP()
{
    IFFHandlerSupport::ParsePacket(*this);
    const std::pair<Chunk**, const ChunkPath*> texts[] = {
        {&mNameChunk, &mAIFFNameChunkPath}, {&mAuthChunk, &mAIFFAuthChunkPath}, {&mCprChunk, &mAIFFCprChunkPath}};
    // The ids must follow one another in the order of texts; the step is taken for an absent chunk
    // too, so the later ones keep their id.
    XMP_Uns32 id = AIFFMetadata::kName;
    for (const auto& [chunk, path] : texts) {
        *chunk = mChunkController.getChunk(*path, true);
        if (*chunk)
            mAiffMeta.setValue<std::string>(id, (*chunk)->getString());
        ++id;
    }
    mAnnoChunk = selectLastNonEmptyAnnoChunk(mChunkController.getChunks(mAIFFAnnoChunkPath));
    if (mAnnoChunk)
        mAiffMeta.setValue<std::string>(AIFFMetadata::kAnnotation, mAnnoChunk->getString());
    // Loading the texts must not count as changing them; after this reset only what the export
    // alters is seen as a change.
    mAiffMeta.resetChanges();

    MetadataSet set;
    set.append(&mAiffMeta);
    AIFFReconcile reconcile;
    if (reconcile.importToXMP(xmpObj, set))
        containsXMP = true;
}

Chunk* AIFF_MetaHandler::selectLastNonEmptyAnnoChunk(const std::vector<Chunk*>& annoChunks)
{
    // Searched from the end, a text that starts with a zero byte counting as empty: for 'old',
    // 'new' and four zeros the chunk with 'new' is taken.
    for (auto at = annoChunks.rbegin(); at != annoChunks.rend(); ++at) {
        const std::string text = (*at)->getString();
        if (!text.empty() && text[0] != '\0')
            return *at;
    }
    return nullptr;
}

void AIFF_MetaHandler::updateLegacyChunk(Chunk*& chunk, XMP_Uns32 chunkID, XMP_Uns32 legacyId)
{
    if (!mAiffMeta.valueExists(legacyId)) {
        mChunkController.removeChunk(chunk);
        // The argument is the handler's own member, so it is cleared along with the chunk it
        // pointed to.
        chunk = nullptr;
        return;
    }
    std::string data = mAiffMeta.getValue<std::string>(legacyId);
    // Short texts are filled with zeros to four bytes, so 'ab' becomes two letters and two zeros;
    // an empty text becomes four zeros, which selectLastNonEmptyAnnoChunk passes over.
    if (data.size() < 4)
        data.resize(4, '\0');
    IFFHandlerSupport::SetOrInsertChunk(mChunkController, chunk, chunkID, kType_NONE,
                                        reinterpret_cast<const XMP_Uns8*>(data.data()), data.size());
}

// A form holds one name, author and copyright chunk; of several, a read takes the last. The update's chunk may move
// to a filler in front of the others, which would then be the last, read in its place: the others go.
void AIFF_MetaHandler::removeOtherChunks(const ChunkPath& path, const Chunk* kept)
{
    const std::vector<Chunk*> found = mChunkController.getChunks(path); // a copy: removal searches again
    for (Chunk* chunk : found)
        if (chunk != kept)
            mChunkController.removeChunk(chunk);
}

void AIFF_MetaHandler::UpdateFile(bool doSafeUpdate)
{
    if (!needsUpdate)
        return;
    if (doSafeUpdate)
        XMP_Throw("AIFF_MetaHandler::UpdateFile: Safe update not supported", kXMPErr_Unavailable);
    if (containsXMP)
        IFFHandlerSupport::PutPacket(*this, mChunkController, mXMPChunk, kChunk_APPL, kType_XMP, WriteType::Yes);
    MetadataSet set;
    set.append(&mAiffMeta);
    AIFFReconcile reconcile;
    if (reconcile.exportFromXMP(set, xmpObj)) {
        // The duplicates go while the members still point to the chunks ProcessXMP read, before an
        // update can replace them. Annotations are left out: a form may hold several, and only the
        // chosen one is changed.
        removeOtherChunks(mAIFFNameChunkPath, mNameChunk);
        removeOtherChunks(mAIFFAuthChunkPath, mAuthChunk);
        removeOtherChunks(mAIFFCprChunkPath, mCprChunk);
        updateLegacyChunk(mNameChunk, kChunk_NAME, AIFFMetadata::kName);
        updateLegacyChunk(mAuthChunk, kChunk_AUTH, AIFFMetadata::kAuthor);
        updateLegacyChunk(mCprChunk, kChunk_CPR, AIFFMetadata::kCopyright);
        updateLegacyChunk(mAnnoChunk, kChunk_ANNO, AIFFMetadata::kAnnotation);
    }
    // Runs even when the export reports no change, as the packet may have been put above.
    WriteFileWithProgress(mChunkController, parent->ioRef.get(), parent->progressTracker.get());
    needsUpdate = false;
}

void AIFF_MetaHandler::WriteTempFile(XMP_IO*)
{
    XMP_Throw("AIFF_MetaHandler::WriteTempFile is not Implemented!", kXMPErr_Unimplemented);
}
