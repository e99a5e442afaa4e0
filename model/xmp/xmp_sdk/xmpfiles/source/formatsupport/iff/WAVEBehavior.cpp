/*
 * Applies the WAVE rules to a chunk tree, both for plain RIFF and for RF64, which keeps sizes
 * beyond 32 bits in a leading "ds64" chunk. During parsing, getRealSize resolves an unknown size
 * through getDS64, which parses that chunk and caches it in mDS64Data. insertChunk and removeChunk
 * edit the tree; fixHierarchy then arranges it, checks offsets and has updateRF64 write the cached
 * sizes back. An RF64 tree needs that cache by then, or updateRF64 throws.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/WAVEBehavior.h"

#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"

namespace IFF_RIFF {

const IEndian& WAVEBehavior::mEndian = LittleEndian::getInstance();

namespace {

// A 4-byte chunk id followed by an 8-byte size.
constexpr XMP_Uns32 kDS64EntrySize = 12;

} // namespace

XMP_Uns64 WAVEBehavior::getRealSize(XMP_Uns64 size, const ChunkIdentifier& id, Chunk& tree, XMP_IO* stream)
{
    // Only 0xFFFFFFFF, the largest 32-bit value, means "look in ds64"; 0xFFFFFFFE is still taken
    // as a real size.
    if (size < 0xFFFFFFFFull)
        return size;
    if (isRF64(tree)) {
        if (const DS64* ds64 = getDS64(tree, stream)) {
            if (id.id == kChunk_data)
                return ds64->dataSize;
            if (id.id == kChunk_RF64)
                return ds64->riffSize;
            // Chunks other than "data" and RF64 have no fixed field in "ds64" and are looked up by
            // id; the first entry with that id counts.
            for (const ChunkSize64& entry : ds64->table)
                if (entry.id == id.id)
                    return entry.size;
        }
    }
    // Plain RIFF files end here too when a size field holds 0xFFFFFFFF, since only RF64 gives that
    // value a meaning.
    XMP_Throw("Unknown size value", kXMPErr_BadFileFormat);
}

XMP_Uns64 WAVEBehavior::getMaxChunkSize() const
{
    // The flag is set by isRF64 once it has seen the first top-level chunk, so the answer depends
    // on that call having happened.
    return mIsRF64 ? 0xFFFFFFFFFFFFFFFFull : 0xFFFFFFFFull;
}

bool WAVEBehavior::isValidTopLevelChunk(const ChunkIdentifier& id, XMP_Uns32 chunkNo)
{
    return chunkNo == 0 && (id.id == kChunk_RIFF || id.id == kChunk_RF64) && id.type == kType_WAVE;
}

// With kType_WAVE the top-level chunk must have exactly that type; with another acceptedType the
// type kChunk_RF64 passes as well. The returned chunk stays owned by the tree.
Chunk& WAVEBehavior::validateTree(Chunk& tree, XMP_Uns32 acceptedType) const
{
    if (tree.numChildren() != 1)
        XMP_Throw("kXMPErr_BadFileFormat \"WAVE files should only have one top level chunk (RIFF)\": "
                  "tree.numChildren() == 1",
                  kXMPErr_BadFileFormat);
    Chunk* riffChunk = tree.getChildAt(0);
    if (acceptedType == kType_WAVE && riffChunk->getType() != kType_WAVE)
        XMP_Throw("kXMPErr_BadFileFormat \"Invalid type for WAVE top level chunk (RIFF)\": riffChunk->getType() == "
                  "kType_WAVE",
                  kXMPErr_BadFileFormat);
    if (acceptedType != kType_WAVE && riffChunk->getType() != kType_WAVE && riffChunk->getType() != kChunk_RF64)
        XMP_Throw("kXMPErr_BadFileFormat \"Invalid type for WAVE/RF64 top level chunk (RIFF)\": "
                  "(riffChunk->getType() == kType_WAVE || riffChunk->getType() == kChunk_RF64)",
                  kXMPErr_BadFileFormat);
    return *riffChunk;
}

Chunk* WAVEBehavior::insertChunk(Chunk& tree, std::unique_ptr<Chunk> chunk)
{
    Chunk& riffChunk = validateTree(tree, kType_WAVE);
    // Taken before the move, which leaves chunk null; from then on the tree owns the object and
    // the caller gets a plain pointer.
    Chunk* inserted = chunk.get();
    riffChunk.appendChild(std::move(chunk), SizeAdjust::Yes);
    ++mChunksAdded;
    return inserted;
}

std::unique_ptr<Chunk> WAVEBehavior::removeChunk(Chunk& tree, Chunk& chunk)
{
    if (chunk.getID() == kChunk_RIFF)
        XMP_Throw("kXMPErr_InternalFailure \"Can't remove RIFF chunk!\": chunk.getID() != kChunk_RIFF",
                  kXMPErr_InternalFailure);
    if (chunk.getChunkMode() == CHUNK_UNKNOWN)
        XMP_Throw("kXMPErr_InternalFailure \"Cant' remove UNKNOWN Chunk\": chunk.getChunkMode() != CHUNK_UNKNOWN",
                  kXMPErr_InternalFailure);
    Chunk& riffChunk = validateTree(tree, kChunk_RF64);
    // An index at or past the child count means the chunk is not a direct child of the top-level
    // chunk.
    const XMP_Uns32 i = getIndex(riffChunk, &chunk);
    if (i >= riffChunk.numChildren())
        XMP_Throw("kXMPErr_InternalFailure \"Invalid chunk in tree\": i < riffChunk->numChildren()",
                  kXMPErr_InternalFailure);
    // Read before the replacement, so the table lookup below does not depend on the chunk any
    // more.
    const XMP_Uns32 id = chunk.getID();
    std::unique_ptr<Chunk> removed = replaceByFREE(riffChunk, i);
    if (mDS64Data)
        for (ChunkSize64& entry : mDS64Data->table)
            if (entry.id == id) {
                // The entry stays with size 0 and is not erased, so the table, and the "ds64"
                // chunk written from it, keeps its length.
                entry.size = 0;
                break;
            }
    return removed;
}

std::unique_ptr<Chunk> WAVEBehavior::createFREE(XMP_Uns64 chunkSize)
{
    std::unique_ptr<Chunk> chunk = Chunk::createHeaderChunk(mEndian, kChunk_JUNK);
    // chunkSize includes the header. Signed arithmetic keeps a chunkSize smaller than the header
    // from wrapping to a huge length; the result is then a chunk without data.
    const XMP_Int64 dataSize = XMP_Int64(chunkSize) - XMP_Int64(Chunk::HEADER_SIZE);
    if (dataSize > 0) {
        const std::vector<XMP_Uns8> zeros(size_t(dataSize), 0);
        chunk->setData(zeros.data(), zeros.size());
    }
    chunk->setChanged();
    return chunk;
}

bool WAVEBehavior::isFREEChunk(const Chunk& chunk) const
{
    return chunk.getID() == kChunk_JUNK || chunk.getID() == kChunk_JUNQ;
}

void WAVEBehavior::fixHierarchy(Chunk& tree)
{
    Chunk& riffChunk = validateTree(tree, kChunk_RF64);
    // Without a change nothing is arranged, and "ds64" is not rewritten either.
    if (!riffChunk.hasChanged())
        return;
    arrangeTopLevel(riffChunk);
    if (riffChunk.getOffset() != 0)
        XMP_Throw("kXMPErr_InternalFailure \"Invalid offset for RIFF top level chunk\": riffChunk->getOffset() == 0",
                  kXMPErr_InternalFailure);
    validateOffsets(tree, 0);
    // Comes last, so that "ds64" takes the sizes as they stand after the arrangement.
    updateRF64(tree);
}

bool WAVEBehavior::isRF64(const Chunk& tree)
{
    // A true answer is kept and the tree is not consulted again. A false one is worked out anew on
    // each call, so asking while the tree is still empty settles nothing.
    if (!mIsRF64 && tree.numChildren() > 0) {
        const Chunk* first = tree.getChildAt(0);
        mIsRF64 = first->getID() == kChunk_RF64 && first->getType() == kType_WAVE;
    }
    return mIsRF64;
}

// Gives null when there is no usable "ds64", and the caller then treats the sizes as unknown. It
// can run in the middle of parsing, when the RF64 chunk has no children yet, so it may read the
// chunk from the stream itself.
WAVEBehavior::DS64* WAVEBehavior::getDS64(Chunk& tree, XMP_IO* stream)
{
    if (mDS64Data)
        return mDS64Data.get();
    Chunk* rf64 = nullptr;
    for (XMP_Uns32 i = 0; i < tree.numChildren() && !rf64; ++i)
        if (tree.getChildAt(i)->getID() == kChunk_RF64)
            rf64 = tree.getChildAt(i);
    if (!rf64)
        return nullptr;
    // Only the first child is considered; a "ds64" further back is treated as missing.
    Chunk* candidate = rf64->numChildren() > 0 ? rf64->getChildAt(0) : nullptr;
    if (!candidate && stream) {
        // Remembered so that a failed attempt hands the stream back at the same place and the
        // chunk there can still be read in the normal way.
        const XMP_Int64 start = stream->Offset();
        std::unique_ptr<Chunk> ds64 = Chunk::createChunk(mEndian);
        bool usable = false;
        try {
            ds64->readChunk(stream);
            // A size field larger than the rest of the stream is refused before cacheChunkData is
            // asked for that many bytes.
            usable = ds64->getID() == kChunk_ds64 && XMP_Int64(ds64->getSize()) <= stream->Length() - start;
            if (usable)
                ds64->cacheChunkData(stream);
        } catch (const XMP_Error&) {
            usable = false; // no readable "ds64" first: the sizes stay unknown
        }
        if (!usable) {
            stream->Seek(start, kXMP_SeekFromStart);
            return nullptr;
        }
        // RIFF chunks are padded to an even length and the size does not count the pad byte: after
        // 41 data bytes one more is skipped.
        if (ds64->getSize() & 1)
            stream->Seek(1, kXMP_SeekFromCurrent);
        candidate = ds64.get();
        // The chunk is already part of the file, so the parent's size is not adjusted, unlike in
        // insertChunk. The pointer was taken first because the move empties ds64.
        rf64->appendChild(std::move(ds64), SizeAdjust::No);
    }
    if (!candidate || candidate->getID() != kChunk_ds64)
        return nullptr;
    if (candidate->getChunkMode() == CHUNK_UNKNOWN && stream) {
        // Parsed as a plain chunk (the RF64 header held a real size): its table is read now, and parsing goes on
        // where it was.
        const XMP_Int64 resume = stream->Offset();
        const XMP_Int64 dataStart = XMP_Int64(candidate->getOffset() + Chunk::HEADER_SIZE +
                                              (candidate->getSize() >= Chunk::TYPE_SIZE ? Chunk::TYPE_SIZE : 0));
        try {
            stream->Seek(dataStart, kXMP_SeekFromStart);
            candidate->cacheChunkData(stream);
        } catch (const XMP_Error&) {
            stream->Seek(resume, kXMP_SeekFromStart);
            return nullptr; // a table that cannot be read leaves the sizes unknown
        }
        stream->Seek(resume, kXMP_SeekFromStart);
    }
    // Filled apart from mDS64Data and moved there only on success, so a malformed chunk leaves no
    // half-read cache behind.
    auto parsed = std::make_unique<DS64>();
    if (!parseDS64Chunk(*candidate, *parsed))
        return nullptr;
    mDS64Data = std::move(parsed);
    return mDS64Data.get();
}

bool WAVEBehavior::parseDS64Chunk(const Chunk& ds64Chunk, DS64& ds64)
{
    if (ds64Chunk.getID() != kChunk_ds64 || ds64Chunk.getSize() < kMinimumDS64ChunkSize)
        return false;
    const XMP_Uns8* data = nullptr;
    const XMP_Uns64 size = ds64Chunk.getData(&data);
    // The declared size was tested above; this tests the bytes really held, which can be fewer if
    // the data was not cached.
    if (size < kMinimumDS64ChunkSize)
        return false;
    ds64.riffSize = GetUns64LE(data);
    ds64.dataSize = GetUns64LE(data + 8);
    ds64.sampleCount = GetUns64LE(data + 16);
    ds64.tableLength = GetUns32LE(data + 24);
    // Widened before multiplying: 0x15555556 entries need 0x100000008 bytes, which 32 bits would
    // cut to 8 and let through the test below. The subtraction there cannot wrap, because size is
    // at least the minimum.
    const XMP_Uns64 tableBytes = XMP_Uns64(ds64.tableLength) * kDS64EntrySize;
    if (tableBytes > size - kMinimumDS64ChunkSize)
        return false;
    ds64.table.clear();
    for (XMP_Uns32 i = 0; i < ds64.tableLength; ++i) {
        const XMP_Uns8* entry = data + kMinimumDS64ChunkSize + XMP_Uns64(i) * kDS64EntrySize;
        // The id is a four-character code and so big-endian, while the size behind it is
        // little-endian like the other numbers.
        ds64.table.push_back({GetUns64LE(entry + 4), GetUns32BE(entry)});
    }
    // Bytes behind the table are counted but not kept. With 30 bytes after the fixed part and 2
    // entries, 24 belong to the table and trailingSize is 6.
    ds64.trailingSize = XMP_Uns32(size - kMinimumDS64ChunkSize - tableBytes);
    return true;
}

bool WAVEBehavior::serializeDS64Chunk(const DS64& ds64, Chunk& ds64Chunk)
{
    if (ds64Chunk.getID() != kChunk_ds64)
        return false;
    const size_t entries = ds64.table.size();
    // The trailing bytes are included, as zeros, so the chunk keeps its parsed length as long as
    // the table keeps its number of entries.
    std::vector<XMP_Uns8> data(kMinimumDS64ChunkSize + entries * kDS64EntrySize + ds64.trailingSize, 0);
    PutUns32LE(XMP_Uns32(ds64.riffSize), data.data());
    PutUns32LE(XMP_Uns32(ds64.riffSize >> 32), data.data() + 4);
    PutUns32LE(XMP_Uns32(ds64.dataSize), data.data() + 8);
    PutUns32LE(XMP_Uns32(ds64.dataSize >> 32), data.data() + 12);
    PutUns32LE(XMP_Uns32(ds64.sampleCount), data.data() + 16);
    PutUns32LE(XMP_Uns32(ds64.sampleCount >> 32), data.data() + 20);
    // Written from the table itself and not from tableLength, so the count matches the entries
    // that follow.
    PutUns32LE(XMP_Uns32(entries), data.data() + 24);
    for (size_t i = 0; i < entries; ++i) {
        XMP_Uns8* entry = data.data() + kMinimumDS64ChunkSize + i * kDS64EntrySize;
        PutUns32BE(ds64.table[i].id, entry);
        PutUns32LE(XMP_Uns32(ds64.table[i].size), entry + 4);
        PutUns32LE(XMP_Uns32(ds64.table[i].size >> 32), entry + 8);
    }
    ds64Chunk.setData(data.data(), data.size());
    return true;
}

void WAVEBehavior::updateRF64(Chunk& tree)
{
    if (!isRF64(tree))
        return;
    if (!mDS64Data)
        XMP_Throw("kXMPErr_InternalFailure \"Missing DS64 structure\": mDS64Data != __null", kXMPErr_InternalFailure);
    if (tree.numChildren() != 1)
        XMP_Throw("kXMPErr_InternalFailure \"Invalid RF64 tree\": tree.numChildren() == 1", kXMPErr_InternalFailure);
    Chunk* rf64 = tree.getChildAt(0);
    if (!(rf64 != nullptr && rf64->getID() == kChunk_RF64 && rf64->numChildren() > 0))
        XMP_Throw("kXMPErr_InternalFailure \"Invalid RF64 chunk\": rf64 != __null && rf64->getID() == kChunk_RF64 && "
                  "rf64->numChildren() > 0",
                  kXMPErr_InternalFailure);
    // Brings mDS64Data up to date first; the serialization at the end copies it into the chunk.
    doUpdateRF64(*rf64);
    // Readers take RF64 sizes from "ds64" only when the header says so.
    rf64->setSizeFieldUnknown();
    Chunk* ds64 = rf64->getChildAt(0);
    if (!(ds64 != nullptr && ds64->getID() == kChunk_ds64))
        XMP_Throw("kXMPErr_InternalFailure \"Missing 'ds64' chunk\": ds64 != __null && ds64->getID() == kChunk_ds64",
                  kXMPErr_InternalFailure);
    serializeDS64Chunk(*mDS64Data, *ds64);
}

void WAVEBehavior::doUpdateRF64(Chunk& chunk)
{
    // The RF64 size in "ds64" follows the file whenever it changed: readers take it from there whatever the
    // header holds, so it must not stay at an old length.
    if (chunk.hasChanged() && chunk.getID() == kChunk_RF64)
        mDS64Data->riffSize = chunk.getSize();
    // The original size decides, so a chunk that was 5 GiB when read and is now 100 bytes still
    // gets its entry updated.
    if (chunk.hasChanged() && chunk.getOriginalSize() > 0xFFFFFFFFull && chunk.getID() != kChunk_RF64) {
        if (chunk.getID() == kChunk_data) {
            // The length of "data" lives in dataSize, which this method does not update, so the
            // chunk has to keep its original size.
            if (chunk.getSize() != chunk.getOriginalSize())
                XMP_Throw("Data chunk must not change", kXMPErr_InternalFailure);
        } else {
            bool found = false;
            for (ChunkSize64& entry : mDS64Data->table)
                if (entry.id == chunk.getID()) {
                    entry.size = chunk.getSize();
                    found = true;
                    break;
                }
            // No entry is added to the table here. A chunk without one may go from 5 GiB to 1 GiB,
            // which fits its own header field, but going to 6 GiB throws.
            if (!found && chunk.getSize() > 0xFFFFFFFFull)
                XMP_Throw("kXMPErr_Unimplemented \"Can't update 'ds64' chunk\": found || ( ! found && ! requireEntry )",
                          kXMPErr_Unimplemented);
        }
    }
    // Children are visited even if this chunk is unchanged, since each is tested on its own.
    for (XMP_Uns32 i = 0; i < chunk.numChildren(); ++i)
        doUpdateRF64(*chunk.getChildAt(i));
}

} // namespace IFF_RIFF
