/*
 * Holds the tree of chunks and moves it between memory and stream. readChunk takes a header and
 * leaves the chunk in unknown mode; cacheChunkData then makes it a leaf with data, or added
 * children make it a node. Edits pass size changes and the changed mark up through mParent, so
 * ancestors stay in step without a separate pass. Offsets are not kept in step that way: an edit
 * places only the chunk it adds. writeChunk finally writes the marked chunks at their offsets and
 * clears the marks. ChunkPath, at the end, compares places in such a tree.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/Chunk.h"

#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"

#include <algorithm>
#include <cstdio>

namespace IFF_RIFF {

namespace {

// Chunks start at even offsets: 5 becomes 6, and 6 stays.
constexpr XMP_Uns64 Even(XMP_Uns64 size)
{
    return size + (size & 1);
}

// Streams move at most this many bytes per call.
constexpr XMP_Uns64 kIOPiece = 1u << 30;

// Reads in pieces because the stream takes a 32-bit count; 3 GiB takes three calls.
void ReadAll(XMP_IO* file, XMP_Uns8* into, XMP_Uns64 count)
{
    while (count > 0) {
        const XMP_Uns32 piece = XMP_Uns32(std::min(count, kIOPiece));
        file->Read(into, piece, true);
        into += piece;
        count -= piece;
    }
}

void WriteAll(XMP_IO* file, const XMP_Uns8* from, XMP_Uns64 count)
{
    while (count > 0) {
        const XMP_Uns32 piece = XMP_Uns32(std::min(count, kIOPiece));
        file->Write(from, piece);
        from += piece;
        count -= piece;
    }
}

} // namespace

std::unique_ptr<Chunk> Chunk::createChunk(const IEndian& endian)
{
    return std::make_unique<Chunk>(endian);
}

// The size is the one in the file, while the buffer holds the four type bytes at most, so getData
// returns less than getSize says. A type of 0 means that there is none.
std::unique_ptr<Chunk> Chunk::createUnknownChunk(const IEndian& endian, XMP_Uns32 id, XMP_Uns32 type, XMP_Uns64 size,
                                                 XMP_Uns64 originalOffset, XMP_Uns64 offset)
{
    auto chunk = createChunk(endian);
    chunk->mIdentifier.id = id;
    chunk->mOriginalOffset = originalOffset;
    chunk->mOffset = offset;
    if (type != 0) {
        chunk->mIdentifier.type = type;
        chunk->mData.resize(TYPE_SIZE);
        PutUns32BE(type, chunk->mData.data());
    }
    chunk->mSize = chunk->mOriginalSize = size;
    chunk->mChunkMode = CHUNK_UNKNOWN;
    chunk->mChanged = false;
    return chunk;
}

// With a type the chunk starts at 4 bytes, without one at 0. It is a leaf from the start, so it
// can't take children, and it is not marked as changed.
std::unique_ptr<Chunk> Chunk::createHeaderChunk(const IEndian& endian, XMP_Uns32 id, XMP_Uns32 type)
{
    auto chunk = createChunk(endian);
    chunk->mIdentifier.id = id;
    if (type != kType_NONE) {
        chunk->mIdentifier.type = type;
        chunk->mData.resize(TYPE_SIZE);
        PutUns32BE(type, chunk->mData.data());
    }
    chunk->mSize = chunk->mOriginalSize = chunk->mData.size();
    chunk->mChunkMode = CHUNK_LEAF;
    return chunk;
}

void Chunk::setID(XMP_Uns32 id)
{
    mIdentifier.id = id;
    setChanged();
}

// The type is held twice, in the identifier and in the first four data bytes, and both are set
// here. An empty leaf grows from 0 to 4 bytes, and its parent by 4; a node keeps its size.
void Chunk::setType(XMP_Uns32 type)
{
    mIdentifier.type = type;
    if (mData.size() < TYPE_SIZE)
        mData.resize(TYPE_SIZE);
    PutUns32BE(type, mData.data());
    if (mChunkMode != CHUNK_NODE) {
        const XMP_Int64 change = XMP_Int64(Even(mData.size())) - XMP_Int64(Even(mSize));
        mSize = mData.size();
        if (mParent && change != 0)
            mParent->adjustSize(change);
    }
    setChanged();
}

// The pointer leads into the chunk's own buffer and goes stale once a setter resizes it.
XMP_Uns64 Chunk::getData(const XMP_Uns8** data) const
{
    if (!data)
        XMP_Throw("Invalid data pointer.", kXMPErr_BadParam);
    *data = mData.data();
    return mData.size();
}

void Chunk::setData(const XMP_Uns8* data, XMP_Uns64 size, WriteType writeType)
{
    if (mChunkMode == CHUNK_NODE)
        XMP_Throw("A chunk node cannot contain data.", kXMPErr_BadParam);
    if (!data || size == 0)
        XMP_Throw("Invalid data pointer.", kXMPErr_BadParam);
    if (writeType == WriteType::Yes) {
        mData.resize(size + TYPE_SIZE);
        PutUns32BE(mIdentifier.type, mData.data());
        std::copy(data, data + size, mData.begin() + TYPE_SIZE);
    } else {
        // Here the bytes carry their own type: the first four become the identifier's type.
        // Shorter data leaves the old type standing.
        mData.assign(data, data + size);
        if (size >= TYPE_SIZE)
            mIdentifier.type = GetUns32BE(data);
    }
    // The mode has to be set before adjustSize, which takes the size from the buffer only for a
    // leaf.
    mChunkMode = CHUNK_LEAF;
    setChanged();
    adjustSize();
}

XMP_Uns64 Chunk::getSize(Header header) const
{
    return mSize + (header == Header::Included ? HEADER_SIZE : 0);
}

XMP_Uns64 Chunk::getPadSize(Header header) const
{
    return Even(getSize(header));
}

// The header is 8 bytes, so adding it after rounding gives the same result as before.
XMP_Uns64 Chunk::getOriginalPadSize(Header header) const
{
    return Even(mOriginalSize) + (header == Header::Included ? HEADER_SIZE : 0);
}

void Chunk::checkRead(XMP_Uns64 offset, XMP_Uns64 width) const
{
    // Subtracting instead of adding keeps a huge offset from wrapping round: 0xFFFFFFFFFFFFFFFF
    // plus 4 would give 3 and pass.
    if (offset > mData.size() || width > mData.size() - offset)
        XMP_Throw("Data access out of bounds", kXMPErr_BadIndex);
}

XMP_Uns8* Chunk::prepareWrite(XMP_Uns64 offset, XMP_Uns64 width)
{
    if (mChunkMode == CHUNK_NODE)
        XMP_Throw("A chunk node cannot contain data.", kXMPErr_BadParam);
    // A gap before the offset is filled with zeros: 4 bytes at offset 8 of an empty chunk make 12.
    // mSize still has the old value until settleLeafSize runs.
    if (mData.size() < offset + width)
        mData.resize(offset + width);
    return mData.data() + offset;
}

void Chunk::settleLeafSize()
{
    mChunkMode = CHUNK_LEAF;
    setChanged();
    adjustSize();
}

XMP_Uns32 Chunk::getUns32(XMP_Uns64 offset) const
{
    checkRead(offset, 4);
    return mByteOrder.getUns32(mData.data() + offset);
}

void Chunk::setUns32(XMP_Uns32 value, XMP_Uns64 offset)
{
    mByteOrder.putUns32(value, prepareWrite(offset, 4));
    settleLeafSize();
}

XMP_Uns64 Chunk::getUns64(XMP_Uns64 offset) const
{
    checkRead(offset, 8);
    return mByteOrder.getUns64(mData.data() + offset);
}

void Chunk::setUns64(XMP_Uns64 value, XMP_Uns64 offset)
{
    mByteOrder.putUns64(value, prepareWrite(offset, 8));
    settleLeafSize();
}

XMP_Int32 Chunk::getInt32(XMP_Uns64 offset) const
{
    return XMP_Int32(getUns32(offset));
}

void Chunk::setInt32(XMP_Int32 value, XMP_Uns64 offset)
{
    setUns32(XMP_Uns32(value), offset);
}

XMP_Int64 Chunk::getInt64(XMP_Uns64 offset) const
{
    return XMP_Int64(getUns64(offset));
}

void Chunk::setInt64(XMP_Int64 value, XMP_Uns64 offset)
{
    setUns64(XMP_Uns64(value), offset);
}

std::string Chunk::getString(XMP_Uns64 size, XMP_Uns64 offset) const
{
    // A size of 0 asks for everything from the offset on. The offset is checked first, since the
    // subtraction would wrap if it lay past the end.
    if (size == 0) {
        checkRead(offset, 0);
        size = mData.size() - offset;
    }
    checkRead(offset, size);
    return std::string(reinterpret_cast<const char*>(mData.data() + offset), size);
}

// Writes no terminator and never shortens the data: "ab" over "wxyz" leaves "abyz".
void Chunk::setString(const std::string& value, XMP_Uns64 offset)
{
    XMP_Uns8* at = prepareWrite(offset, value.size());
    std::copy(value.begin(), value.end(), at);
    settleLeafSize();
}

std::string Chunk::toString(const std::string& tabs, bool showOriginal)
{
    auto code = [](XMP_Uns32 value) {
        char text[5] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value), 0};
        return std::string(text, 4);
    };
    char line[256];
    std::snprintf(line, sizeof line, "%.4s -- size: 0x%.8llX,  type: %.4s,  offset: 0x%.8llX",
                  code(mIdentifier.id).c_str(), (unsigned long long)(showOriginal ? mOriginalSize : mSize),
                  code(mIdentifier.type).c_str(), (unsigned long long)(showOriginal ? mOriginalOffset : mOffset));
    std::string out = line;
    for (auto& child : mChildren)
        out += "\n" + tabs + child->toString(tabs + "\t", showOriginal);
    return out;
}

Chunk* Chunk::getChildAt(XMP_Uns32 pos) const
{
    if (pos >= mChildren.size())
        XMP_Throw("Non-existing child requested.", kXMPErr_BadIndex);
    return mChildren[pos].get();
}

// Takes ownership and places the child right after the last one, padding included. In a typed
// container at 0 the first child lands at 12; if it has 5 data bytes it takes 14, and the next
// lands at 26. The root without an ID has no header, so its first child lands at 0.
void Chunk::appendChild(std::unique_ptr<Chunk> node, SizeAdjust adjustSizes)
{
    if (mChunkMode == CHUNK_LEAF)
        XMP_Throw("A chunk leaf cannot contain children.", kXMPErr_BadParam);
    XMP_Uns64 offset = 0;
    if (!mChildren.empty())
        offset = mChildren.back()->getOffset() + mChildren.back()->getPadSize(Header::Included);
    else if (mIdentifier.id != kChunk_NONE)
        offset = mOffset + HEADER_SIZE + (mIdentifier.type != kType_NONE ? TYPE_SIZE : 0);
    Chunk* child = node.get();
    child->mParent = this;
    mChunkMode = CHUNK_NODE;
    mChildren.push_back(std::move(node));
    // Moves this child alone; chunks below it keep their offsets.
    child->setOffset(offset);
    setChanged();
    if (adjustSizes == SizeAdjust::Yes)
        adjustSize(XMP_Int64(child->getPadSize(Header::Included)));
}

// Places the new child like appendChild, but the siblings behind it keep their offsets and overlap
// it until the tree is laid out again.
void Chunk::insertChildAt(XMP_Uns32 pos, std::unique_ptr<Chunk> node)
{
    if (mChunkMode == CHUNK_LEAF)
        XMP_Throw("A chunk leaf cannot contain children.", kXMPErr_BadParam);
    if (pos > mChildren.size())
        XMP_Throw("Index not valid.", kXMPErr_BadIndex);
    XMP_Uns64 offset = 0;
    if (pos > 0)
        offset = mChildren[pos - 1]->getOffset() + mChildren[pos - 1]->getPadSize(Header::Included);
    else if (mIdentifier.id != kChunk_NONE)
        offset = mOffset + HEADER_SIZE + (mIdentifier.type != kType_NONE ? TYPE_SIZE : 0);
    Chunk* child = node.get();
    child->mParent = this;
    mChunkMode = CHUNK_NODE;
    mChildren.insert(mChildren.begin() + pos, std::move(node));
    child->setOffset(offset);
    setChanged();
    adjustSize(XMP_Int64(child->getPadSize(Header::Included)));
}

// Hands the child to the caller, who destroys it by dropping the result. The siblings behind it
// don't move up, and the container stays a node even when it is left empty.
std::unique_ptr<Chunk> Chunk::removeChildAt(XMP_Uns32 pos)
{
    if (pos >= mChildren.size())
        XMP_Throw("Index not valid.", kXMPErr_BadIndex);
    std::unique_ptr<Chunk> child = std::move(mChildren[pos]);
    mChildren.erase(mChildren.begin() + pos);
    child->mParent = nullptr;
    setChanged();
    adjustSize(-XMP_Int64(child->getPadSize(Header::Included)));
    return child;
}

std::unique_ptr<Chunk> Chunk::replaceChildAt(XMP_Uns32 pos, std::unique_ptr<Chunk> node)
{
    if (pos >= mChildren.size())
        XMP_Throw("Index not valid.", kXMPErr_BadIndex);
    // The old child is moved out before its slot is overwritten, which would destroy it; its
    // offset and size are still needed below.
    std::unique_ptr<Chunk> old = std::move(mChildren[pos]);
    old->mParent = nullptr;
    Chunk* child = node.get();
    child->mParent = this;
    mChildren[pos] = std::move(node);
    child->setOffset(old->getOffset());
    mChunkMode = CHUNK_NODE;
    setChanged();
    // Both headers are 8 bytes and cancel out. Replacing 5 data bytes with 10 adds 10 - 6 = 4.
    adjustSize(XMP_Int64(child->getPadSize()) - XMP_Int64(old->getPadSize()));
    return old;
}

// Marks every ancestor too, because writeChunk and calculateWriteSize stop at an unmarked chunk
// and would never reach this one.
void Chunk::setChanged()
{
    for (Chunk* chunk = this; chunk; chunk = chunk->mParent)
        chunk->mChanged = true;
}

void Chunk::resetChanges()
{
    mChanged = false;
    for (auto& child : mChildren)
        child->resetChanges();
}

void Chunk::setOffset(XMP_Uns64 offset)
{
    if (mOffset == offset)
        return;
    mOffset = offset;
    setChanged();
}

// Makes the current place and size the baseline that later comparisons with the original values
// use.
void Chunk::setAsNew()
{
    mOriginalSize = mSize;
    mOriginalOffset = mOffset;
}

// Ancestors are marked, but their sizes are not adjusted.
void Chunk::setSizes(XMP_Uns64 size)
{
    if (mSize == size && mOriginalSize == size)
        return;
    mSize = mOriginalSize = size;
    setChanged();
}

// A leaf ignores the argument and takes its size from the buffer; other chunks add the argument.
// What goes up to the parent is the change in padded size: a leaf growing from 5 to 6 bytes passes
// on nothing, from 5 to 7 it passes on 2.
void Chunk::adjustSize(XMP_Int64 sizeChange)
{
    if (mChunkMode == CHUNK_LEAF) {
        const XMP_Uns64 newSize = mData.size();
        sizeChange = XMP_Int64(Even(newSize)) - XMP_Int64(Even(mSize));
        mSize = newSize;
    } else {
        // Rounds away from zero, since children take up even lengths: 3 becomes 4, and -3 becomes
        // -4.
        if (sizeChange & 1)
            sizeChange += sizeChange > 0 ? 1 : -1;
        mSize = XMP_Uns64(XMP_Int64(mSize) + sizeChange);
    }
    if (mParent && sizeChange != 0)
        mParent->adjustSize(sizeChange);
}

// Adds up the direct children by their present sizes without recalculating them, so a deep tree
// has to be done from the bottom up. Children of 5 and 8 bytes give 4 + 14 + 16 = 34.
XMP_Uns64 Chunk::calculateSize(bool setOriginal)
{
    if (mChunkMode != CHUNK_NODE)
        return mSize;
    XMP_Uns64 size = TYPE_SIZE;
    for (auto& child : mChildren)
        size += child->getPadSize(Header::Included);
    if (size != mSize || (setOriginal && size != mOriginalSize))
        setChanged();
    mSize = size;
    if (setOriginal)
        mOriginalSize = size;
    return size;
}

// Counts the bytes writeChunk would write, not the space the chunk spans. A changed typed node
// with one changed leaf of 5 bytes gives 12 + 14 = 26, whatever its unchanged children hold.
XMP_Uns64 Chunk::calculateWriteSize() const
{
    if (!mChanged)
        return 0;
    if (mChunkMode == CHUNK_LEAF)
        return getPadSize(Header::Included);
    XMP_Uns64 size = HEADER_SIZE + (mIdentifier.type != kType_NONE ? TYPE_SIZE : 0);
    for (auto& child : mChildren)
        size += child->calculateWriteSize();
    return size;
}

// Only grows the buffer and leaves mSize alone. writeChunk insists that the two agree for a leaf,
// so adjustSize has to follow.
void Chunk::adjustInternalBuffer(XMP_Uns64 newSize)
{
    if (mData.size() < newSize)
        mData.resize(newSize);
}

// Leaves the stream behind the type, or behind the header if the size is below 4 and there is no
// type. cacheChunkData continues from there, so the stream must not be moved in between.
void Chunk::readChunk(XMP_IO* file)
{
    if (!file)
        XMP_Throw("Chunk::readChunk: Must pass a valid file pointer", kXMPErr_BadParam);
    if (mIdentifier.id != kChunk_NONE)
        XMP_Throw("readChunk must not be called more than once", kXMPErr_InternalFailure);
    mOriginalOffset = mOffset = XMP_Uns64(file->Offset());
    XMP_Uns8 header[HEADER_SIZE];
    file->Read(header, HEADER_SIZE, true);
    // Codes are read as big-endian in every file; only the size follows the byte order of the
    // format.
    mIdentifier.id = GetUns32BE(header);
    mSize = mOriginalSize = mByteOrder.getUns32(header + 4);
    if (mSize >= TYPE_SIZE) {
        XMP_Uns8 type[TYPE_SIZE];
        file->Read(type, TYPE_SIZE, true);
        mIdentifier.type = GetUns32BE(type);
        mData.assign(type, type + TYPE_SIZE);
    }
    mChunkMode = CHUNK_UNKNOWN;
    mChanged = false;
}

void Chunk::cacheChunkData(XMP_IO* file)
{
    XMP_Enforce(file != __null);
    if (mChunkMode != CHUNK_UNKNOWN)
        XMP_Throw("chunk already has either data or children.", kXMPErr_BadParam);
    // Never more memory than the file holds: a size beyond it is damage, found before anything is allocated.
    const XMP_Uns64 toRead = mSize >= TYPE_SIZE ? mSize - TYPE_SIZE : mSize;
    const XMP_Int64 offset = file->Offset();
    const XMP_Int64 length = file->Length();
    if (offset > length || toRead > XMP_Uns64(length - offset))
        XMP_Throw("Damaged file: chunk size beyond the end of the file", kXMPErr_BadFileFormat);
    if (mSize > 0 && mSize < TYPE_SIZE) {
        mData.resize(mSize);
        ReadAll(file, mData.data(), mSize);
    } else if (mSize >= TYPE_SIZE) {
        // Growing the buffer keeps the four type bytes from readChunk, so only the rest is read:
        // 96 bytes for a size of 100. The pad byte after an odd size stays unread.
        mData.resize(mSize);
        ReadAll(file, mData.data() + TYPE_SIZE, mSize - TYPE_SIZE);
    } else {
        mData.clear();
    }
    mChunkMode = CHUNK_LEAF;
    mChanged = false;
}

void Chunk::writeChunk(XMP_IO* file)
{
    if (!file)
        XMP_Throw("Chunk::writeChunk: Must pass a valid file pointer", kXMPErr_BadParam);
    // The data of such a chunk was never loaded, so there is nothing to write after its header.
    if (mChanged && mChunkMode == CHUNK_UNKNOWN)
        XMP_Throw("A chunk with mode unknown must not be changed & written.", kXMPErr_BadParam);
    if (!mChanged)
        return;
    file->Seek(XMP_Int64(mOffset), kXMP_SeekFromStart);
    XMP_Uns8 header[HEADER_SIZE + TYPE_SIZE];
    PutUns32BE(mIdentifier.id, header);
    // A size that doesn't fit in 32 bits is written as 0xFFFFFFFF too.
    mByteOrder.putUns32(mSize > 0xFFFFFFFFull || mSizeFieldUnknown ? 0xFFFFFFFFu : XMP_Uns32(mSize), header + 4);
    if (mChunkMode == CHUNK_LEAF) {
        XMP_Enforce(mData.size() == mSize);
        file->Write(header, HEADER_SIZE);
        WriteAll(file, mData.data(), mSize);
        // The pad byte is not counted in the size field.
        if (mSize & 1) {
            const XMP_Uns8 pad = 0;
            file->Write(&pad, 1);
        }
    } else {
        XMP_Uns32 headerSize = HEADER_SIZE;
        if (mIdentifier.type != kType_NONE) {
            PutUns32BE(mIdentifier.type, header + HEADER_SIZE);
            headerSize += TYPE_SIZE;
        }
        file->Write(header, headerSize);
        // Each child seeks to its own offset, so the bytes of unchanged children in between stay
        // as they are in the file.
        for (auto& child : mChildren)
            child->writeChunk(file);
    }
    mChanged = false;
}

// A position at or past the end appends instead of failing.
void ChunkPath::insert(const ChunkIdentifier& chunk, XMP_Uns32 pos)
{
    if (pos >= mPath.size())
        mPath.push_back(chunk);
    else
        mPath.insert(mPath.begin() + pos, chunk);
}

// With the pattern FORM/AIFF, APPL/XMP, the place FORM/AIFF alone is a partial match, adding
// APPL/XMP makes it full, and APPL/FREE is none. A place deeper than the pattern still matches in
// full, so everything below a matched chunk does too.
ChunkPath::MatchResult ChunkPath::match(const ChunkPath& path) const
{
    if (path.mPath.empty())
        return NO_MATCH;
    const size_t compared = std::min(path.mPath.size(), mPath.size());
    for (size_t i = 0; i < compared; ++i) {
        const ChunkIdentifier& pattern = mPath[i];
        const ChunkIdentifier& given = path.mPath[i];
        if (pattern.id != given.id)
            return NO_MATCH;
        // A missing type matches any type, but only in the last element of the pattern; further
        // out it has to be equal.
        const bool wildcard = pattern.type == kType_NONE && i == mPath.size() - 1;
        if (!wildcard && pattern.type != given.type)
            return NO_MATCH;
    }
    return path.mPath.size() < mPath.size() ? PARTIAL_MATCH : FULL_MATCH;
}

} // namespace IFF_RIFF
