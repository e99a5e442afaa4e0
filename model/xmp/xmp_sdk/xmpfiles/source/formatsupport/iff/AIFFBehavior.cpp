/*
 * Checks an AIFF tree, edits the chunks under its FORM chunk and makes filler chunks. The tree
 * passed in is a root whose single child is the FORM chunk, and validateTree confirms that before
 * an edit. insertChunk and removeChunk change the list of children without laying it out again.
 * fixHierarchy does the layout afterwards, so it has to run once the edits are done.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/AIFFBehavior.h"

#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"

#include <vector>

namespace IFF_RIFF {

const IEndian& AIFFBehavior::mEndian = BigEndian::getInstance();

// Takes the low 32 bits as a signed number and refuses negative ones: 0x7FFFFFFF passes,
// 0x80000000 throws.
XMP_Uns64 AIFFBehavior::getRealSize(XMP_Uns64 size, const ChunkIdentifier&, Chunk&, XMP_IO*)
{
    if (XMP_Int32(XMP_Uns32(size)) < 0)
        XMP_Throw("Unknown size value", kXMPErr_BadFileFormat);
    return size;
}

bool AIFFBehavior::isValidTopLevelChunk(const ChunkIdentifier& id, XMP_Uns32 chunkNo)
{
    return chunkNo == 0 && id.id == kChunk_FORM && (id.type == kType_AIFF || id.type == kType_AIFC);
}

// The root must hold exactly one child, and its form type is what counts here; the chunk's ID is
// not looked at.
Chunk& AIFFBehavior::validateTree(Chunk& tree) const
{
    if (tree.numChildren() != 1)
        XMP_Throw("kXMPErr_BadFileFormat \"AIFF files should only have one top level chunk (FORM)\": "
                  "tree.numChildren() == 1",
                  kXMPErr_BadFileFormat);
    Chunk* formChunk = tree.getChildAt(0);
    if (formChunk->getType() != kType_AIFF && formChunk->getType() != kType_AIFC)
        XMP_Throw("kXMPErr_BadFileFormat \"Invalid type for AIFF/AIFC top level chunk (FORM)\": "
                  "(formChunk->getType() == kType_AIFF) || (formChunk->getType() == kType_AIFC)",
                  kXMPErr_BadFileFormat);
    return *formChunk;
}

// An unchanged FORM returns early with its layout untouched. Otherwise the sizes are checked
// before anything moves, and the offsets only after arrangeTopLevel has set them.
void AIFFBehavior::fixHierarchy(Chunk& tree)
{
    Chunk& formChunk = validateTree(tree);
    if (!formChunk.hasChanged())
        return;
    for (XMP_Uns32 i = 0; i < formChunk.numChildren(); ++i) {
        const Chunk* chunk = formChunk.getChildAt(i);
        // getSize leaves out the 8-byte header, so the limit of 4 data bytes means 12 bytes in
        // all.
        if (chunk->hasChanged() && chunk->getSize() != chunk->getOriginalSize() && chunk->getSize() < Chunk::TYPE_SIZE)
            XMP_Throw("kXMPErr_InternalFailure \"Modified chunk smaller than 12bytes\": chunk->getSize() >= "
                      "Chunk::TYPE_SIZE",
                      kXMPErr_InternalFailure);
    }
    arrangeTopLevel(formChunk);
    if (formChunk.getOffset() != 0)
        XMP_Throw("kXMPErr_InternalFailure \"Invalid offset for AIFF/AIFC top level chunk (FORM)\": "
                  "formChunk->getOffset() == 0",
                  kXMPErr_InternalFailure);
    validateOffsets(tree, 0);
}

Chunk* AIFFBehavior::insertChunk(Chunk& tree, std::unique_ptr<Chunk> chunk)
{
    Chunk& formChunk = validateTree(tree);
    // The raw pointer is taken before the move, because the unique_ptr is empty afterwards; FORM
    // owns the chunk from then on.
    Chunk* inserted = chunk.get();
    formChunk.appendChild(std::move(chunk), SizeAdjust::Yes);
    ++mChunksAdded;
    return inserted;
}

std::unique_ptr<Chunk> AIFFBehavior::removeChunk(Chunk& tree, Chunk& chunk)
{
    if (chunk.getID() == kChunk_FORM)
        XMP_Throw("kXMPErr_InternalFailure \"Can't remove FORM chunk!\": chunk.getID() != kChunk_FORM",
                  kXMPErr_InternalFailure);
    if (chunk.getChunkMode() == CHUNK_UNKNOWN)
        XMP_Throw("kXMPErr_InternalFailure \"Cant' remove UNKNOWN Chunk\": chunk.getChunkMode() != CHUNK_UNKNOWN",
                  kXMPErr_InternalFailure);
    Chunk& formChunk = validateTree(tree);
    // An index outside the list means that the chunk is not a direct child of FORM.
    const XMP_Uns32 i = getIndex(formChunk, &chunk);
    if (i >= formChunk.numChildren())
        XMP_Throw("kXMPErr_InternalFailure \"Invalid chunk in tree\": i < formChunk->numChildren()",
                  kXMPErr_InternalFailure);
    return replaceByFREE(formChunk, i);
}

// chunkSize counts the header. Up to 8 gives a bare ANNO header, 9 to 11 an ANNO with one to three
// zero bytes, and from 12 on there is room for the type of an APPL/FREE chunk. For 20 the data is
// 12 bytes: 4 of type and 8 zeros.
std::unique_ptr<Chunk> AIFFBehavior::createFREE(XMP_Uns64 chunkSize)
{
    const XMP_Int64 dataSize = XMP_Int64(chunkSize) - XMP_Int64(Chunk::HEADER_SIZE);
    std::unique_ptr<Chunk> chunk;
    if (dataSize <= 0) {
        chunk = Chunk::createHeaderChunk(mEndian, kChunk_ANNO);
    } else if (dataSize < 4) {
        chunk = Chunk::createHeaderChunk(mEndian, kChunk_ANNO);
        const std::vector<XMP_Uns8> zeros(size_t(dataSize), 0);
        chunk->setData(zeros.data(), zeros.size());
    } else {
        chunk = Chunk::createHeaderChunk(mEndian, kChunk_APPL, kType_FREE);
        if (dataSize > 4) {
            const std::vector<XMP_Uns8> zeros(size_t(dataSize - 4), 0);
            chunk->setData(zeros.data(), zeros.size(), WriteType::Yes);
        }
    }
    // createHeaderChunk leaves the chunk unmarked, and writeChunk skips unmarked chunks.
    chunk->setChanged();
    return chunk;
}

bool AIFFBehavior::isFREEChunk(const Chunk& chunk) const
{
    if (chunk.getID() == kChunk_APPL && chunk.getType() == kType_FREE)
        return true;
    if (chunk.getID() != kChunk_ANNO || chunk.getSize() > 3)
        return false;
    // Without loaded data the bytes can't be checked, so an ANNO of one to three bytes counts as
    // filler only once it is a leaf holding nothing but zeros.
    if (chunk.getChunkMode() != CHUNK_LEAF)
        return chunk.getSize() == 0;
    const XMP_Uns8* data = nullptr;
    const XMP_Uns64 size = chunk.getData(&data);
    for (XMP_Uns64 i = 0; i < size; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

} // namespace IFF_RIFF
