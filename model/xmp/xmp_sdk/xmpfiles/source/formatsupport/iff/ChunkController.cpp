/*
 * Reads a stream's chunks into a tree, lets callers search and edit it, then writes the result
 * back over the same stream. Parsing recurses where a registered path matches partly, loads data
 * where it matches fully and seeks past the rest, so paths have to be registered before parseFile.
 * Insertion, removal and layout are delegated to the behaviour, while this code keeps the tree and
 * the bookkeeping. Parsing records the file size, the trailing bytes and the cut headers, and
 * writeFile relies on them, so a write belongs to the parse before it.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/ChunkController.h"

#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_ProgressTracker.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"

#include <algorithm>

namespace IFF_RIFF {

namespace {

// The open option that asks for a damaged file to be repaired.
constexpr XMP_OptionBits kOpenRepairFile = 0x00000100;

XMP_Uns32 GetTypeOf(const XMP_Uns8* data)
{
    return BigEndian::getInstance().getUns32(data);
}

// Identifiers and types are big-endian in both formats; the file's own byte order applies to
// sizes.
void PutTypeOf(XMP_Uns32 code, XMP_Uns8* data)
{
    BigEndian::getInstance().putUns32(code, data);
}

const IEndian& EndianOf(ByteOrder order)
{
    if (order == ByteOrder::Big)
        return BigEndian::getInstance();
    return LittleEndian::getInstance();
}

} // namespace

// mRoot is built from mEndian, which works because mEndian is declared before it in the class;
// keep that order.
ChunkController::ChunkController(IChunkBehavior& chunkBehavior, ByteOrder byteOrder)
    : mEndian(EndianOf(byteOrder)), mChunkBehavior(chunkBehavior), mRoot(Chunk::createChunk(mEndian))
{
    // The behaviour keeps a pointer to this member, so paths added later are seen too, and the
    // pointer is valid only as long as this controller lives.
    mChunkBehavior.setMovablePaths(&mChunkPaths);
}

void ChunkController::addChunkPath(const ChunkPath& path)
{
    mChunkPaths.push_back(path);
}

// The settled and search lists hold raw pointers into the tree, so they have to be emptied
// together with it. Chunk pointers that callers got earlier are dead after this.
void ChunkController::cleanupTree()
{
    mRoot = Chunk::createChunk(mEndian);
    mSettled.clear();
    mRepairedHeaders.clear();
    mSearchResults.clear();
    mTrailingGarbageOffset = mTrailingGarbageSize = 0;
}

namespace {

// Real files hold a few dozen chunks; a file of many more, each one a node in memory, is damaged or made to
// exhaust the reader.
constexpr XMP_Uns64 kMaxChunkCount = 100000;

} // namespace

void ChunkController::parseFile(XMP_IO* stream, const XMP_OptionBits* options)
{
    mFileSize = XMP_Uns64(stream->Length());
    mChunkCount = 0;
    cleanupTree();
    // A parse that fails part way leaves an empty tree, not half a file that could be written
    // back.
    try {
        ChunkPath path;
        parseChunks(stream, path, options, *mRoot);
    } catch (...) {
        cleanupTree();
        throw;
    }
    // Appending while parsing marks containers; only the sizes parsing settled are changes to write.
    std::vector<Chunk*> settled = std::move(mSettled);
    // The reset comes before the marking below, since marks set earlier could be lost with it.
    mRoot->resetChanges();
    for (Chunk* chunk : settled)
        chunk->setChanged();
}

// A chunk's size settled: a 64-bit placeholder by the format's own rule, a size past the file's end cut to it.
ChunkController::SizeSettling ChunkController::settleChunkSize(XMP_IO* stream, Chunk& current, XMP_Uns64 pos,
                                                               const XMP_OptionBits* options)
{
    SizeSettling settling;
    // 0xFFFFFFFF is the largest size a 32-bit header field can hold, so from there on the
    // behaviour is asked for the real one. It may read the stream to find it, hence the comparison
    // of positions around the call.
    if (current.getSize() >= 0xFFFFFFFFull) {
        const XMP_Int64 before = stream->Offset();
        const XMP_Uns64 real = mChunkBehavior.getRealSize(current.getSize(), current.getIdentifier(), *mRoot, stream);
        settling.positionMoved = stream->Offset() != before;
        if (real != current.getSize()) {
            current.setSizes(real);
            settling.settled = true;
        }
    }
    // Written so that a 64-bit size near its maximum cannot wrap past the file's end.
    if (current.getSize() > mFileSize - pos - Chunk::HEADER_SIZE) {
        // A chunk past the file's end is cut to it for reading; an update needs the repair option.
        if (options && (*options & kXMPFiles_OpenForUpdate) && !(*options & kOpenRepairFile))
            XMP_Throw("Bad RIFF chunk size", kXMPErr_BadFileFormat);
        // With an 8-byte header, a chunk at 900 in a 1000-byte file that claims 500 bytes gets
        // 1000 - 900 - 8 = 92. The subtraction cannot go below zero, because parseChunks stops
        // when less than a header is left.
        current.setSizes(mFileSize - pos - Chunk::HEADER_SIZE);
        settling.settled = true;
        settling.cut = true;
    }
    return settling;
}

// The first registered path that matches at all decides, so registration order counts. With A/B
// registered before A, chunk A matches partly and is parsed for children; the other way round it
// is loaded whole. Without paths, nothing matches.
ChunkPath::MatchResult ChunkController::matchOf(const ChunkPath& currentPath) const
{
    ChunkPath::MatchResult match = ChunkPath::NO_MATCH;
    for (const ChunkPath& path : mChunkPaths) {
        match = path.match(currentPath);
        if (match != ChunkPath::NO_MATCH)
            break;
    }
    return match;
}

// A chunk no path wants stays in the file, passed over; a repair that cut it writes only its header.
void ChunkController::passOverChunk(XMP_IO* stream, Chunk& current, const SizeSettling& settling,
                                    const XMP_OptionBits* options)
{
    current.resetChanges();
    // A chunk left in the file keeps its header unless a repair cut it: then only the header is written.
    if (settling.cut && options && (*options & kXMPFiles_OpenForUpdate))
        mRepairedHeaders.push_back({current.getOffset(), current.getID(), current.getSize()});
    // If the size rule moved the stream, the position it left is kept. An empty chunk needs no
    // seek either.
    if (!settling.positionMoved && current.getSize() != 0) {
        // The stream already stands past the header and whatever else readChunk took, so the
        // target is computed from the chunk's start: offset 100 and size 50 give 158.
        const XMP_Uns64 consumed = XMP_Uns64(stream->Offset()) - current.getOffset();
        const XMP_Uns64 target = current.getOffset() + Chunk::HEADER_SIZE + current.getSize();
        if (target > mFileSize || consumed > current.getSize() + Chunk::HEADER_SIZE)
            XMP_Throw("kXMPErr_InternalFailure \"ERROR: want's to skip beyond EOF\": stream->Offset() + "
                      "chunk->getSize() - offsetOfChunkRead <= mFileSize",
                      kXMPErr_InternalFailure);
        stream->Seek(XMP_Int64(target), kXMP_SeekFromStart);
    }
}

// Reads sibling chunks from the stream's position to the parent's end and calls itself for
// containers. On return the stream stands behind the last chunk taken, and the caller goes on from
// there.
void ChunkController::parseChunks(XMP_IO* stream, ChunkPath& currentPath, const XMP_OptionBits* options, Chunk& parent)
{
    const bool topLevel = &parent == mRoot.get();
    XMP_Uns64 pos = XMP_Uns64(stream->Offset());
    // A container's end is clipped to the file, so a container that claims too much cannot lead
    // the loop past the last byte.
    const XMP_Uns64 end =
        topLevel ? mFileSize : std::min(mFileSize, parent.getOriginalOffset() + parent.getSize() + Chunk::HEADER_SIZE);
    if (pos >= end)
        return;
    XMP_Uns32 topLevelCount = mRoot->numChildren();
    do {
        // Fewer bytes than a header cannot be a chunk. In a 1003-byte file with the position at
        // 1000, the last 3 bytes are remembered as trailing data and kept on writing.
        if (mFileSize < pos + Chunk::HEADER_SIZE) {
            mTrailingGarbageOffset = pos;
            mTrailingGarbageSize = mFileSize - pos;
            return;
        }
        // The count is a member, so it covers nested chunks as well and bounds the whole parse,
        // not one level.
        if (++mChunkCount > kMaxChunkCount)
            XMP_Throw("Damaged file: too many chunks", kXMPErr_BadFileFormat);
        std::unique_ptr<Chunk> chunk = Chunk::createChunk(mEndian);
        bool readFailed = false;
        try {
            chunk->readChunk(stream);
        } catch (const XMP_Error&) {
            readFailed = true; // reported below, once the chunk is known not to end the file's chunks
        }
        // This test comes before the read failure is reported: bytes after the last valid
        // top-level chunk are kept as trailing data even if they do not read as a chunk.
        if (topLevel && !mChunkBehavior.isValidTopLevelChunk(chunk->getIdentifier(), topLevelCount)) {
            mTrailingGarbageOffset = pos;
            mTrailingGarbageSize = mFileSize - pos;
            return;
        }
        if (readFailed)
            XMP_Throw("Bad RIFF chunk", kXMPErr_BadFileFormat);
        // The raw pointer is taken before ownership passes to the parent, and it is what the rest
        // of the loop works with.
        Chunk* current = chunk.get();
        parent.appendChild(std::move(chunk), SizeAdjust::No);

        SizeSettling settling = settleChunkSize(stream, *current, pos, options);
        if (topLevel)
            ++topLevelCount;
        // Paired with the remove below. An exception skips that remove, but the path is local to
        // parseFile and ends with the parse.
        currentPath.append(current->getIdentifier());

        const ChunkPath::MatchResult match = matchOf(currentPath);
        if (match == ChunkPath::PARTIAL_MATCH) {
            parseChunks(stream, currentPath, options, *current);
            const XMP_Uns64 declared = current->getOriginalSize();
            // Children cut or corrected during the recursion can make the container's size differ
            // from its header, in which case the container has to be rewritten too.
            if (current->calculateSize(true) != declared)
                settling.settled = true;
        } else if (match == ChunkPath::FULL_MATCH) {
            current->cacheChunkData(stream);
        } else {
            passOverChunk(stream, *current, settling, options);
            // The data of this chunk was not loaded, so it must not be marked for writing; a cut
            // header travels through mRepairedHeaders instead.
            settling.settled = false;
        }
        if (settling.settled)
            mSettled.push_back(current);
        currentPath.remove();

        pos = XMP_Uns64(stream->Offset());
        if (pos < mFileSize) {
            // Chunks start on even offsets. A chunk of size 5 is followed by one pad byte, so the
            // next header is 8 + 5 + 1 = 14 bytes after its start. Where the size rule moved the
            // stream, the position's own parity decides.
            const bool odd = settling.positionMoved ? (pos & 1) != 0 : (current->getSize() & 1) != 0;
            if (odd) {
                stream->Seek(1, kXMP_SeekFromCurrent);
                pos = XMP_Uns64(stream->Offset());
            }
        }
    } while (pos < end);
}

// Searches depth first and stops at the first full match, going down only while the current path
// is shorter than the pattern. With last set, children are visited from the end at every level: of
// three, 2, 1, 0.
Chunk* ChunkController::findChunk(const ChunkPath& pattern, ChunkPath& current, const Chunk& node, bool last) const
{
    const XMP_Uns32 count = node.numChildren();
    for (XMP_Uns32 n = 0; n < count; ++n) {
        Chunk* child = node.getChildAt(last ? count - 1 - n : n);
        current.append(child->getIdentifier());
        const ChunkPath::MatchResult match = pattern.match(current);
        Chunk* found = nullptr;
        if (match == ChunkPath::FULL_MATCH)
            found = child;
        else if (match == ChunkPath::PARTIAL_MATCH && current.length() < pattern.length())
            found = findChunk(pattern, current, *child, last);
        // Removed before the result is returned, so the caller's path is balanced on both
        // outcomes.
        current.remove();
        if (found)
            return found;
    }
    return nullptr;
}

// Collects matches in file order and does not look inside a chunk that matched fully. It only
// appends, so getChunks clears the list first.
void ChunkController::findChunks(const ChunkPath& pattern, ChunkPath& current, const Chunk& node)
{
    for (XMP_Uns32 n = 0; n < node.numChildren(); ++n) {
        Chunk* child = node.getChildAt(n);
        current.append(child->getIdentifier());
        const ChunkPath::MatchResult match = pattern.match(current);
        if (match == ChunkPath::FULL_MATCH)
            mSearchResults.push_back(child);
        else if (match == ChunkPath::PARTIAL_MATCH && current.length() < pattern.length())
            findChunks(pattern, current, *child);
        current.remove();
    }
}

Chunk* ChunkController::getChunk(const ChunkPath& path, bool last) const
{
    if (path.length() == 0)
        return nullptr;
    ChunkPath current;
    return findChunk(path, current, *mRoot, last);
}

// The returned reference is to a shared member: the next getChunks or parse changes what the
// caller sees, so copy the list to keep it.
const std::vector<Chunk*>& ChunkController::getChunks(const ChunkPath& path)
{
    mSearchResults.clear();
    if (path.length() > 0) {
        ChunkPath current;
        findChunks(path, current, *mRoot);
    }
    return mSearchResults;
}

std::vector<XMP_Uns32> ChunkController::getTopLevelTypes() const
{
    std::vector<XMP_Uns32> types;
    for (XMP_Uns32 i = 0; i < mRoot->numChildren(); ++i)
        types.push_back(mRoot->getChildAt(i)->getType());
    return types;
}

// The new chunk belongs to the caller and is not part of the tree until insertChunk takes it.
std::unique_ptr<Chunk> ChunkController::createChunk(XMP_Uns32 id, XMP_Uns32 type) const
{
    auto chunk = Chunk::createChunk(mEndian);
    chunk->setID(id);
    if (type != kType_NONE)
        chunk->setType(type);
    return chunk;
}

Chunk* ChunkController::insertChunk(std::unique_ptr<Chunk> chunk)
{
    if (!chunk)
        XMP_Throw("kXMPErr_InternalFailure \"ERROR inserting Chunk. Chunk is NULL.\": chunk != __null",
                  kXMPErr_InternalFailure);
    Chunk* inserted = mChunkBehavior.insertChunk(*mRoot, std::move(chunk));
    // Marked after insertion, because the behaviour decides where the chunk goes.
    inserted->setAsNew();
    inserted->setChanged();
    return inserted;
}

bool ChunkController::isInTree(const Chunk& chunk) const
{
    for (const Chunk* at = &chunk; at; at = at->getParent())
        if (at == mRoot.get())
            return true;
    return false;
}

// Null and chunks outside this tree are ignored. The pointer is followed to its parents, so it has
// to point to a live chunk.
void ChunkController::removeChunk(Chunk* chunk)
{
    if (!chunk || !isInTree(*chunk))
        return;
    // The behaviour hands the chunk back; it goes with this scope.
    std::unique_ptr<Chunk> removed = mChunkBehavior.removeChunk(*mRoot, *chunk);
    std::erase(mSettled, chunk);
}

void ChunkController::writeFile(XMP_IO* stream, XMP_ProgressTracker* progressTracker)
{
    // Checked before the layout or the stream is touched. A size equal to the maximum is refused
    // too.
    for (XMP_Uns32 i = 0; i < mRoot->numChildren(); ++i)
        if (mRoot->getChildAt(i)->getSize() >= mChunkBehavior.getMaxChunkSize())
            XMP_Throw("kXMPErr_AssertFailure \"Exceeded maximum chunk size.\": toplevel->getSize() < "
                      "mChunkBehavior->getMaxChunkSize()",
                      kXMPErr_AssertFailure);
    // Offsets may change here, so the new end and the work total are computed afterwards.
    mChunkBehavior.fixHierarchy(*mRoot);
    if (mRoot->numChildren() == 0)
        return;
    const Chunk* last = mRoot->lastChild();
    XMP_Uns64 newEnd = last->getOffset() + last->getSize() + Chunk::HEADER_SIZE;
    if (progressTracker) {
        double work = 0;
        for (XMP_Uns32 i = 0; i < mRoot->numChildren(); ++i)
            work += double(mRoot->getChildAt(i)->calculateWriteSize());
        progressTracker->AddTotalWork(float(work));
    }
    if (mTrailingGarbageSize != 0) {
        // The trailing bytes move before any chunk is written, since a grown last chunk would
        // overwrite them. If they start at 1008 and the chunks now end at 1100, they go to 1100.
        if (newEnd != mTrailingGarbageOffset) {
            if (progressTracker)
                progressTracker->AddTotalWork(float(mTrailingGarbageSize));
            XIO::Move(stream, XMP_Int64(mTrailingGarbageOffset), stream, XMP_Int64(newEnd),
                      XMP_Int64(mTrailingGarbageSize));
            mTrailingGarbageOffset = newEnd;
        }
        // Counting them into the end keeps the truncation below from cutting them off.
        newEnd += mTrailingGarbageSize;
    }
    for (XMP_Uns32 i = 0; i < mRoot->numChildren(); ++i)
        mRoot->getChildAt(i)->writeChunk(stream);
    for (const RepairedHeader& header : mRepairedHeaders) {
        XMP_Uns8 bytes[Chunk::HEADER_SIZE];
        PutTypeOf(header.id, bytes);
        // A size that does not fit in 32 bits is written as the 0xFFFFFFFF placeholder.
        mEndian.putUns32(header.size > 0xFFFFFFFFull ? 0xFFFFFFFFu : XMP_Uns32(header.size), bytes + 4);
        stream->Seek(XMP_Int64(header.offset), kXMP_SeekFromStart);
        stream->Write(bytes, Chunk::HEADER_SIZE);
    }
    mRepairedHeaders.clear();
    // mFileSize is the length found by the parse. A file that grew has already been extended by
    // the writes.
    if (newEnd < mFileSize)
        stream->Truncate(XMP_Int64(newEnd));
}

void ReplaceChunkData(Chunk& chunk, const XMP_Uns8* data, XMP_Uns64 size, WriteType writeType)
{
    if (chunk.getChunkMode() == CHUNK_LEAF) {
        const XMP_Uns8* held = nullptr;
        const XMP_Uns64 heldSize = chunk.getData(&held);
        const XMP_Uns64 typeSize = writeType == WriteType::Yes ? Chunk::TYPE_SIZE : 0;
        // With a type, the held data starts with it, so 10 new bytes are compared with 14 held
        // ones from the fifth on. The size test comes first and keeps the later ones within the
        // held bytes.
        if (heldSize == size + typeSize && (typeSize == 0 || chunk.getType() == GetTypeOf(held)) &&
            std::equal(data, data + size, held + typeSize))
            return;
    }
    chunk.setData(data, size, writeType);
}

void WriteFileWithProgress(ChunkController& controller, XMP_IO* stream, XMP_ProgressTracker* progressTracker)
{
    const bool begun = progressTracker && !progressTracker->WorkInProgress();
    // Work starts at zero because writeFile adds its own totals once the layout is known.
    if (begun)
        progressTracker->BeginWork(0);
    controller.writeFile(stream, progressTracker);
    if (begun)
        progressTracker->WorkComplete();
}

} // namespace IFF_RIFF
