/*
 * Lays out sibling chunks so that those which must not move keep their offsets while others grow,
 * shrink or go. arrangeTopLevel runs the sequence: it sets the newly added chunks aside, shifts
 * the rest in place, puts displaced and new chunks into fitting fillers and appends what remains.
 * Fillers are created and recognised by the derived class, and the paths given to setMovablePaths
 * decide what may move. mChunksAdded ties updates together: that many children at the end of the
 * top-level chunk count as new.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/IChunkBehavior.h"

#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"

namespace IFF_RIFF {

XMP_Uns32 getIndex(const Chunk& container, const Chunk* chunk)
{
    for (XMP_Uns32 i = 0; i < container.numChildren(); ++i)
        if (container.getChildAt(i) == chunk)
            return i;
    return container.numChildren();
}

// A chunk is movable when its whole path matches a registered one. Fillers are not, and nothing is
// before the paths are set.
bool IChunkBehavior::isMovable(const Chunk& chunk) const
{
    if (isFREEChunk(chunk) || !mMovablePaths)
        return false;
    ChunkPath path;
    // Walking up and inserting at the front gives the path from the outside in. The root has no
    // parent and is left out, as it is in the paths built while parsing.
    for (const Chunk* at = &chunk; at && at->getParent(); at = at->getParent())
        path.insert(at->getIdentifier(), 0);
    for (const ChunkPath& pattern : *mMovablePaths)
        if (pattern.match(path) == ChunkPath::FULL_MATCH)
            return true;
    return false;
}

// Replaces a run of adjacent fillers by one of the same total size. The result can sit at a lower
// index than the one passed in, and pointers to the old fillers are dead, so callers look the
// index up again.
Chunk* IChunkBehavior::mergeFreeChunks(Chunk& tree, XMP_Uns32 index)
{
    if (index >= tree.numChildren())
        XMP_Throw("kXMPErr_InternalFailure \"Invalid index\": index < tree.numChildren()", kXMPErr_InternalFailure);
    if (!isFREEChunk(*tree.getChildAt(index)))
        return nullptr;
    XMP_Uns32 first = index, last = index;
    while (first > 0 && isFREEChunk(*tree.getChildAt(first - 1)))
        --first;
    while (last + 1 < tree.numChildren() && isFREEChunk(*tree.getChildAt(last + 1)))
        ++last;
    if (first == last)
        return tree.getChildAt(index);
    XMP_Uns64 total = 0;
    // Headers are counted because the absorbed ones become plain filler space: 20 and 30 bytes
    // give one filler of 50.
    for (XMP_Uns32 i = first; i <= last; ++i)
        total += tree.getChildAt(i)->getPadSize(Header::Included);
    // Removes at the same index each time, as the later children move down by one.
    for (XMP_Uns32 i = first; i <= last; ++i)
        tree.removeChildAt(first);
    std::unique_ptr<Chunk> merged = createFREE(total);
    Chunk* result = merged.get();
    tree.insertChildAt(first, std::move(merged));
    result->setAsNew();
    return result;
}

Chunk* IChunkBehavior::findFREEChunk(const Chunk& tree, XMP_Uns64 requiredSize) const
{
    for (XMP_Uns32 i = 0; i < tree.numChildren(); ++i) {
        Chunk* chunk = tree.getChildAt(i);
        if (!isFREEChunk(*chunk))
            continue;
        const XMP_Uns64 size = chunk->getPadSize(Header::Included);
        // The space must fit exactly or leave room for another filler. For 100 bytes and a minimum
        // of 8, fillers of 100 or of 108 and more will do, but 104 would leave 4 bytes that
        // nothing can fill.
        if (size == requiredSize || size >= requiredSize + getMinFREESize())
            return chunk;
    }
    return nullptr;
}

void IChunkBehavior::moveChunks(Chunk& srcTree, Chunk& destTree, XMP_Uns32 start)
{
    if (&srcTree == &destTree)
        XMP_Throw("kXMPErr_InternalFailure \"Source tree and destination tree shouldn't be the same\": "
                  "&srcTree != &destTree",
                  kXMPErr_InternalFailure);
    // The index stays at start because the children behind it move up, which also keeps their
    // order.
    while (srcTree.numChildren() > start)
        destTree.appendChild(srcTree.removeChildAt(start), SizeAdjust::Yes);
}

// Throws unless the children lie back to back from startOffset, padding included, and those that
// are not movable stand at their original offsets.
void IChunkBehavior::validateOffsets(const Chunk& tree, XMP_Uns64 startOffset) const
{
    XMP_Uns64 offset = startOffset;
    for (XMP_Uns32 i = 0; i < tree.numChildren(); ++i) {
        const Chunk* chunk = tree.getChildAt(i);
        if (chunk->getOffset() != offset)
            XMP_Throw("kXMPErr_InternalFailure \"Invalid offset\": chunk->getOffset() == offset",
                      kXMPErr_InternalFailure);
        if (!isMovable(*chunk) && chunk->getOffset() != chunk->getOriginalOffset())
            XMP_Throw("kXMPErr_InternalFailure \"Invalid offset non-modified chunk\": chunk->getOffset() == "
                      "chunk->getOriginalOffset()",
                      kXMPErr_InternalFailure);
        if (chunk->getChunkMode() == CHUNK_NODE)
            validateOffsets(*chunk, chunk->getOffset() + Chunk::HEADER_SIZE + Chunk::TYPE_SIZE);
        offset += chunk->getPadSize(Header::Included);
    }
}

// Walks the children with a running shift, adjust: positive when earlier chunks need more room,
// negative when space came free. Take a movable chunk at 100 that grows from 40 to 52, a filler of
// 20 and a fixed chunk at 160. The growth makes adjust 12, dropping the filler makes it -8, and a
// new filler of 8 goes before the fixed chunk, which stays at 160. Movable chunks that no longer
// fit end up in destTree.
void IChunkBehavior::arrangeChunksInPlace(Chunk& srcTree, Chunk& destTree)
{
    if (&srcTree == &destTree)
        XMP_Throw("kXMPErr_InternalFailure \"Source and destination tree mustn't be the same\": &srcTree != &destTree",
                  kXMPErr_InternalFailure);
    XMP_Int64 adjust = 0;
    XMP_Uns32 i = 0;
    while (i < srcTree.numChildren()) {
        Chunk* chunk = srcTree.getChildAt(i);
        if (isMovable(*chunk)) {
            if (i > 0) {
                if (Chunk* free = mergeFreeChunks(srcTree, i - 1)) {
                    // The filler before the chunk goes; the chunk moves back over it.
                    auto removed = srcTree.removeChildAt(getIndex(srcTree, free));
                    adjust -= XMP_Int64(removed->getPadSize(Header::Included));
                    // Merging and removing fillers shifted the indices, so the chunk's place is
                    // looked up again.
                    i = getIndex(srcTree, chunk);
                }
            }
            if (adjust != 0)
                chunk->setOffset(XMP_Uns64(XMP_Int64(chunk->getOffset()) + adjust));
            // Growth pushes the following chunks back and shrinking pulls them forward; padded
            // sizes are compared because they are what takes up the file.
            adjust += XMP_Int64(chunk->getPadSize()) - XMP_Int64(chunk->getOriginalPadSize());
            ++i;
            continue;
        }
        // A filler met while a shift is pending is used up: its bytes count as free, and what is
        // left over is filled again before the next fixed chunk.
        if (isFREEChunk(*chunk) && adjust != 0) {
            Chunk* free = mergeFreeChunks(srcTree, i);
            const XMP_Uns32 at = getIndex(srcTree, free);
            auto removed = srcTree.removeChildAt(at);
            adjust -= XMP_Int64(removed->getPadSize(Header::Included));
            i = at;
            continue;
        }
        if (adjust == 0) {
            ++i;
            continue;
        }
        // The chunk stays where it is: fill the gap before it, or make room by moving chunks out.
        XMP_Int64 gap = 0;
        XMP_Uns32 fill = i;
        if (adjust < 0) {
            gap = -adjust;
        } else {
            if (i == 0)
                XMP_Throw("kXMPErr_InternalFailure \"There shouldn't be an offset adjust value for the first chunk\": "
                          "index-1 >= 0",
                          kXMPErr_InternalFailure);
            XMP_Int64 taken = 0;
            XMP_Uns32 first = i;
            // Collects neighbours backwards until they cover the missing bytes. With 12 missing
            // and chunks of 8 and 10 before this one, both have to go. Another fixed chunk in the
            // way means there is no room to make.
            while (first > 0 && taken < adjust) {
                const Chunk* before = srcTree.getChildAt(first - 1);
                if (!isMovable(*before) && !isFREEChunk(*before))
                    XMP_Throw("kXMPErr_InternalFailure \"Movable or FREE chunk expected\": this->isMovable( "
                              "*preChunk ) || this->isFREEChunk( *preChunk )",
                              kXMPErr_InternalFailure);
                taken += XMP_Int64(before->getPadSize(Header::Included));
                --first;
            }
            for (XMP_Uns32 n = first; n < i; ++n) {
                auto removed = srcTree.removeChildAt(first);
                // Displaced chunks wait in destTree for a new place, while fillers are just
                // dropped.
                if (!isFREEChunk(*removed))
                    destTree.appendChild(std::move(removed), SizeAdjust::No);
            }
            fill = first;
            if (fill == 0) {
                // The gap is measured afresh, from the start of the container's content or the end
                // of the chunk before it, since more may have been taken out than was needed.
                gap = XMP_Int64(chunk->getOffset()) -
                      XMP_Int64(srcTree.getOffset() + Chunk::HEADER_SIZE + Chunk::TYPE_SIZE);
            } else {
                const Chunk* before = srcTree.getChildAt(fill - 1);
                gap = XMP_Int64(chunk->getOffset()) -
                      XMP_Int64(before->getOffset() + before->getPadSize(Header::Included));
            }
        }
        if (gap != 0) {
            // A gap too small for a filler is widened by displacing the chunk before it: with a
            // minimum of 8, a gap of 4 after a chunk of 30 becomes 34.
            while (gap < XMP_Int64(getMinFREESize())) {
                if (fill == 0)
                    XMP_Throw("kXMPErr_Unimplemented \"Not enough space to insert FREE chunk\": index > 0",
                              kXMPErr_Unimplemented);
                auto removed = srcTree.removeChildAt(fill - 1);
                gap += XMP_Int64(removed->getPadSize(Header::Included));
                destTree.appendChild(std::move(removed), SizeAdjust::No);
                --fill;
            }
            std::unique_ptr<Chunk> free = createFREE(XMP_Uns64(gap));
            Chunk* inserted = free.get();
            srcTree.insertChildAt(fill, std::move(free));
            inserted->setAsNew();
        }
        // The fixed chunk is at its old offset again, so no shift carries over to what follows.
        adjust = 0;
        i = getIndex(srcTree, chunk) + 1;
    }
}

void IChunkBehavior::arrangeChunksInTree(Chunk& srcTree, Chunk& destTree)
{
    if (&srcTree == &destTree)
        XMP_Throw("kXMPErr_InternalFailure \"Source and destination tree mustn't be the same\": &srcTree != &destTree",
                  kXMPErr_InternalFailure);
    // Runs from the end so that taking a chunk out leaves the indices still to be visited
    // unchanged. Chunks without a fitting filler stay in srcTree for the caller.
    for (XMP_Uns32 i = srcTree.numChildren(); i-- > 0;) {
        const XMP_Uns64 size = srcTree.getChildAt(i)->getPadSize(Header::Included);
        Chunk* free = findFREEChunk(destTree, size);
        if (!free)
            continue;
        const XMP_Uns32 at = getIndex(destTree, free);
        auto old = destTree.replaceChildAt(at, srcTree.removeChildAt(i));
        const XMP_Uns64 freeSize = old->getPadSize(Header::Included);
        // findFREEChunk accepts an exact fit or enough room for another filler, so the rest can
        // always be filled: 60 bytes placed into 100 leave a filler of 40 right behind.
        if (freeSize > size) {
            std::unique_ptr<Chunk> rest = createFREE(freeSize - size);
            Chunk* inserted = rest.get();
            destTree.insertChildAt(at + 1, std::move(rest));
            inserted->setAsNew();
        }
    }
}

void IChunkBehavior::arrangeTopLevel(Chunk& topLevel)
{
    auto added = Chunk::createChunk(topLevel.byteOrder());
    const XMP_Uns32 count = topLevel.numChildren();
    // The minimum keeps the subtraction from wrapping. With 10 children and 2 added, moving starts
    // at index 8.
    moveChunks(topLevel, *added, count - std::min(mChunksAdded, count));
    mChunksAdded = 0;
    // This step goes first because it settles which fillers remain and adds displaced chunks to
    // the new ones; then both compete for those fillers.
    arrangeChunksInPlace(topLevel, *added);
    arrangeChunksInTree(*added, topLevel);
    moveChunks(*added, topLevel, 0);
    // The file never ends in filler.
    if (topLevel.numChildren() > 0) {
        // Merging first turns a run of fillers at the end into one, so a single removal is enough.
        Chunk* last = mergeFreeChunks(topLevel, topLevel.numChildren() - 1);
        if (last)
            topLevel.removeChildAt(getIndex(topLevel, last));
    }
}

std::unique_ptr<Chunk> IChunkBehavior::replaceByFREE(Chunk& topLevel, XMP_Uns32 index)
{
    const XMP_Uns32 count = topLevel.numChildren();
    // An added chunk that is taken out again must leave the count, or arrangeTopLevel would set
    // aside an older chunk in its place.
    if (mChunksAdded > 0 && index >= count - std::min(mChunksAdded, count))
        --mChunksAdded;
    // Nothing follows the last chunk, so no filler is needed to hold offsets.
    if (index + 1 == count)
        return topLevel.removeChildAt(index);
    // The padded size with header is the full space the chunk took, so the chunks behind it keep
    // their offsets.
    const XMP_Uns64 size = topLevel.getChildAt(index)->getPadSize(Header::Included);
    std::unique_ptr<Chunk> free = createFREE(size);
    free->setAsNew();
    auto removed = topLevel.replaceChildAt(index, std::move(free));
    topLevel.getChildAt(index)->setAsNew();
    mergeFreeChunks(topLevel, index);
    return removed;
}

} // namespace IFF_RIFF
