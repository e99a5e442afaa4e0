#pragma once

// One chunk of an IFF or RIFF file in memory: where it was found and how large it was, its data when it was
// loaded, its children when it is a container. Sizes of every ancestor follow each edit, and only changed
// chunks are written back, each at its own offset.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/IEndian.h"

#include <memory>
#include <string>
#include <vector>

class XMP_IO;

namespace IFF_RIFF {

inline constexpr XMP_Uns32 kChunk_NONE = 0xFFFFFFFF;
inline constexpr XMP_Uns32 kType_NONE = 0xFFFFFFFF;

// The big-endian reading of four characters, as every code is held.
constexpr XMP_Uns32 FourCC(const char (&code)[5])
{
    return (XMP_Uns32(XMP_Uns8(code[0])) << 24) | (XMP_Uns32(XMP_Uns8(code[1])) << 16) |
           (XMP_Uns32(XMP_Uns8(code[2])) << 8) | XMP_Uns32(XMP_Uns8(code[3]));
}

struct ChunkIdentifier {
    XMP_Uns32 id = kChunk_NONE;
    XMP_Uns32 type = kType_NONE;
};

enum ChunkMode { CHUNK_UNKNOWN = 0, CHUNK_NODE = 1, CHUNK_LEAF = 2 };

// Whether appending a child adds its size to the container and its ancestors.
enum class SizeAdjust { No, Yes };
// Whether setData puts the chunk's type in front of the bytes.
enum class WriteType { No, Yes };
// Whether a size reads with the 8-byte header.
enum class Header { Excluded, Included };

class IChunkData {
public:
    virtual ~IChunkData() = default;
    virtual XMP_Uns32 getID() const = 0;
    virtual XMP_Uns32 getType() const = 0;
    virtual const ChunkIdentifier& getIdentifier() const = 0;
    virtual XMP_Uns64 getData(const XMP_Uns8** data) const = 0;
    virtual void setData(const XMP_Uns8* data, XMP_Uns64 size, WriteType writeType = WriteType::No) = 0;
    virtual XMP_Uns64 getSize(Header header = Header::Excluded) const = 0;
    virtual XMP_Uns32 getUns32(XMP_Uns64 offset = 0) const = 0;
    virtual void setUns32(XMP_Uns32 value, XMP_Uns64 offset = 0) = 0;
    virtual XMP_Uns64 getUns64(XMP_Uns64 offset = 0) const = 0;
    virtual void setUns64(XMP_Uns64 value, XMP_Uns64 offset = 0) = 0;
    virtual XMP_Int32 getInt32(XMP_Uns64 offset = 0) const = 0;
    virtual void setInt32(XMP_Int32 value, XMP_Uns64 offset = 0) = 0;
    virtual XMP_Int64 getInt64(XMP_Uns64 offset = 0) const = 0;
    virtual void setInt64(XMP_Int64 value, XMP_Uns64 offset = 0) = 0;
    virtual std::string getString(XMP_Uns64 size = 0, XMP_Uns64 offset = 0) const = 0;
    virtual void setString(const std::string& value, XMP_Uns64 offset = 0) = 0;
    virtual std::string toString(const std::string& tabs = {}, bool showOriginal = false) = 0;
};

class Chunk;

class IChunkContainer {
public:
    virtual ~IChunkContainer() = default;
    virtual XMP_Uns32 numChildren() const = 0;
    virtual Chunk* getChildAt(XMP_Uns32 pos) const = 0;
    virtual void appendChild(std::unique_ptr<Chunk> node, SizeAdjust adjustSizes = SizeAdjust::Yes) = 0;
    virtual void insertChildAt(XMP_Uns32 pos, std::unique_ptr<Chunk> node) = 0;
    virtual std::unique_ptr<Chunk> removeChildAt(XMP_Uns32 pos) = 0;
    virtual std::unique_ptr<Chunk> replaceChildAt(XMP_Uns32 pos, std::unique_ptr<Chunk> node) = 0;
    virtual std::string toString(const std::string& tabs = {}, bool showOriginal = false) = 0;
};

class Chunk final : public IChunkData, public IChunkContainer {
public:
    static constexpr XMP_Uns32 HEADER_SIZE = 8;
    static constexpr XMP_Uns32 TYPE_SIZE = 4;

    static std::unique_ptr<Chunk> createChunk(const IEndian& endian);
    static std::unique_ptr<Chunk> createUnknownChunk(const IEndian& endian, XMP_Uns32 id, XMP_Uns32 type,
                                                     XMP_Uns64 size, XMP_Uns64 originalOffset, XMP_Uns64 offset);
    static std::unique_ptr<Chunk> createHeaderChunk(const IEndian& endian, XMP_Uns32 id, XMP_Uns32 type = kType_NONE);

    explicit Chunk(const IEndian& endian) : mByteOrder(endian) {}
    ~Chunk() override = default;
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    XMP_Uns32 getID() const override { return mIdentifier.id; }
    XMP_Uns32 getType() const override { return mIdentifier.type; }
    const ChunkIdentifier& getIdentifier() const override { return mIdentifier; }
    void setID(XMP_Uns32 id);
    void setType(XMP_Uns32 type);
    XMP_Uns64 getData(const XMP_Uns8** data) const override;
    void setData(const XMP_Uns8* data, XMP_Uns64 size, WriteType writeType = WriteType::No) override;
    XMP_Uns64 getSize(Header header = Header::Excluded) const override;
    XMP_Uns64 getPadSize(Header header = Header::Excluded) const;
    XMP_Uns64 getOriginalSize() const { return mOriginalSize; }
    XMP_Uns64 getOriginalPadSize(Header header = Header::Excluded) const;
    XMP_Uns32 getUns32(XMP_Uns64 offset = 0) const override;
    void setUns32(XMP_Uns32 value, XMP_Uns64 offset = 0) override;
    XMP_Uns64 getUns64(XMP_Uns64 offset = 0) const override;
    void setUns64(XMP_Uns64 value, XMP_Uns64 offset = 0) override;
    XMP_Int32 getInt32(XMP_Uns64 offset = 0) const override;
    void setInt32(XMP_Int32 value, XMP_Uns64 offset = 0) override;
    XMP_Int64 getInt64(XMP_Uns64 offset = 0) const override;
    void setInt64(XMP_Int64 value, XMP_Uns64 offset = 0) override;
    std::string getString(XMP_Uns64 size = 0, XMP_Uns64 offset = 0) const override;
    void setString(const std::string& value, XMP_Uns64 offset = 0) override;
    std::string toString(const std::string& tabs = {}, bool showOriginal = false) override;

    XMP_Uns32 numChildren() const override { return XMP_Uns32(mChildren.size()); }
    Chunk* getChildAt(XMP_Uns32 pos) const override;
    Chunk* firstChild() const { return mChildren.empty() ? nullptr : mChildren.front().get(); }
    Chunk* lastChild() const { return mChildren.empty() ? nullptr : mChildren.back().get(); }
    void appendChild(std::unique_ptr<Chunk> node, SizeAdjust adjustSizes = SizeAdjust::Yes) override;
    void insertChildAt(XMP_Uns32 pos, std::unique_ptr<Chunk> node) override;
    std::unique_ptr<Chunk> removeChildAt(XMP_Uns32 pos) override;
    std::unique_ptr<Chunk> replaceChildAt(XMP_Uns32 pos, std::unique_ptr<Chunk> node) override;

    ChunkMode getChunkMode() const { return mChunkMode; }
    XMP_Uns64 getOriginalOffset() const { return mOriginalOffset; }
    XMP_Uns64 getOffset() const { return mOffset; }
    Chunk* getParent() const { return mParent; }
    const IEndian& byteOrder() const { return mByteOrder; }
    bool hasChanged() const { return mChanged; }
    void setChanged();
    void resetChanges();
    void setOffset(XMP_Uns64 offset);
    void setAsNew();
    // Both sizes, as a header or the file's end says; marks the chunk changed when they differ.
    void setSizes(XMP_Uns64 size);
    void adjustSize(XMP_Int64 sizeChange = 0);
    // The header's size field is written as 0xFFFFFFFF whatever the size: the real one is kept elsewhere.
    void setSizeFieldUnknown() { mSizeFieldUnknown = true; }
    XMP_Uns64 calculateSize(bool setOriginal = false);
    XMP_Uns64 calculateWriteSize() const;
    void adjustInternalBuffer(XMP_Uns64 newSize);

    void readChunk(XMP_IO* file);
    void cacheChunkData(XMP_IO* file);
    void writeChunk(XMP_IO* file);

private:
    // Grows the buffer for a setter at offset; a node holds no data.
    XMP_Uns8* prepareWrite(XMP_Uns64 offset, XMP_Uns64 width);
    void checkRead(XMP_Uns64 offset, XMP_Uns64 width) const;
    void settleLeafSize();

    ChunkIdentifier mIdentifier;
    XMP_Uns64 mOriginalSize = 0;
    XMP_Uns64 mSize = 0;
    std::vector<XMP_Uns8> mData;
    ChunkMode mChunkMode = CHUNK_UNKNOWN;
    XMP_Uns64 mOriginalOffset = 0;
    XMP_Uns64 mOffset = 0;
    bool mChanged = false;
    bool mSizeFieldUnknown = false;
    Chunk* mParent = nullptr;
    const IEndian& mByteOrder;
    std::vector<std::unique_ptr<Chunk>> mChildren;
};

// A place in the tree, outermost first: (identifier, type) pairs.
class ChunkPath {
public:
    enum MatchResult { NO_MATCH = 0, PARTIAL_MATCH = 1, FULL_MATCH = 2 };

    ChunkPath() = default;
    ChunkPath(const ChunkIdentifier* chunks, XMP_Uns32 size) : mPath(chunks, chunks + size) {}
    explicit ChunkPath(const ChunkIdentifier& chunk) : mPath{chunk} {}

    void append(const ChunkIdentifier& chunk) { mPath.push_back(chunk); }
    void append(const ChunkIdentifier* chunks, XMP_Uns32 size) { mPath.insert(mPath.end(), chunks, chunks + size); }
    void insert(const ChunkIdentifier& chunk, XMP_Uns32 pos = 0);
    void remove()
    {
        if (!mPath.empty())
            mPath.pop_back();
    }
    XMP_Uns32 length() const { return XMP_Uns32(mPath.size()); }
    const ChunkIdentifier& identifier(XMP_Uns32 pos) const { return mPath.at(pos); }
    // This path is the pattern; the given one the place of a chunk.
    MatchResult match(const ChunkPath& path) const;

private:
    std::vector<ChunkIdentifier> mPath;
};

} // namespace IFF_RIFF
