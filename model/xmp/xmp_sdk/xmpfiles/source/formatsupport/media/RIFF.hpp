#pragma once

// The chunk tree of an AVI file. Chunks we do not understand stay where they are in the file; the few we edit
// live in memory, and "JUNK" chunks are the free space a changed chunk is fitted into, so that the media data
// never moves. The tree edits the fields of a HandlerState, which the AVI handler owns.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class XMPFileHandler;
class XMP_IO;

namespace RIFF {

constexpr XMP_Uns32 kChunk_RIFF = 0x52494646; // "RIFF"
constexpr XMP_Uns32 kChunk_LIST = 0x4C495354; // "LIST"
constexpr XMP_Uns32 kChunk_XMP = 0x5F504D58;  // "_PMX"
constexpr XMP_Uns32 kChunk_DISP = 0x44495350; // "DISP"
constexpr XMP_Uns32 kChunk_Cr8r = 0x43723872; // "Cr8r"
constexpr XMP_Uns32 kChunk_VxqL = 0x5678714C; // "VxqL"
constexpr XMP_Uns32 kChunk_bext = 0x62657874; // "bext"
constexpr XMP_Uns32 kChunk_JUNK = 0x4A554E4B; // "JUNK"
constexpr XMP_Uns32 kChunk_JUNQ = 0x4A554E51; // "JUNQ"
constexpr XMP_Uns32 kType_AVI_ = 0x41564920;  // "AVI "
constexpr XMP_Uns32 kType_AVIX = 0x41564958;  // "AVIX"
constexpr XMP_Uns32 kType_WAVE = 0x57415645;  // "WAVE"
constexpr XMP_Uns32 kType_INFO = 0x494E464F;  // "INFO"
constexpr XMP_Uns32 kType_Tdat = 0x54646174;  // "Tdat"

constexpr XMP_Int64 CR8R_SIZE = 92;
constexpr XMP_Int64 VXQL_SIZE = 290;

enum ChunkType { chunk_GENERAL = 0, chunk_CONTAINER = 1, chunk_XMP = 2, chunk_VALUE = 3, chunk_JUNK = 4 };

class Chunk;
class ContainerChunk;
class ValueChunk;
class XMPChunk;

// What the chunk code reads and edits of the handler: the tree, the special chunks found in it, and through
// `handler` its stream, open options, format, packet and packet info.
struct HandlerState {
    explicit HandlerState(XMPFileHandler& owner);
    ~HandlerState();
    HandlerState(const HandlerState&) = delete;
    HandlerState& operator=(const HandlerState&) = delete;

    XMP_IO* stream() const;
    XMP_OptionBits openFlags() const;
    XMP_FileFormat format() const;
    ContainerChunk* mainChunk() const { return riffChunks.empty() ? nullptr : riffChunks.front().get(); }
    // Clears every special-chunk pointer that names this chunk or one of its children.
    void forget(const Chunk* chunk);

    XMPFileHandler& handler;
    std::vector<std::unique_ptr<ContainerChunk>> riffChunks; // top-level, in file order; the first is the main chunk
    XMP_Int64 oldFileSize = 0;                               // up to the end of the last top-level chunk
    XMP_Int64 newFileSize = 0;                               // after layout, trailing bytes included
    XMP_Int64 trailingGarbageSize = 0;
    XMP_Uns8 level = 0;
    XMP_Uns64 chunksRead = 0;
    ContainerChunk* listInfoChunk = nullptr;
    ContainerChunk* listTdatChunk = nullptr;
    ValueChunk* dispChunk = nullptr;
    ValueChunk* cr8rChunk = nullptr;
    ValueChunk* vxqlChunk = nullptr;
    XMPChunk* xmpChunk = nullptr;
    ContainerChunk* lastChunk = nullptr;
    bool hasListInfoINAM = false;
};

// Reads the chunk at the stream's offset, appends it to the parent (to the state's riffChunks when there is
// none) and returns it; the offset ends just past the chunk's data.
Chunk* getChunk(ContainerChunk* parent, HandlerState& state);

class Chunk {
public:
    // From the file: reads the 8-byte header at the current offset; with skip set, seeks past the data.
    Chunk(ContainerChunk* parent, HandlerState& state, bool skip, ChunkType type);
    // In memory: nothing is read.
    Chunk(ContainerChunk* parent, ChunkType type, XMP_Uns32 id);
    virtual ~Chunk() = default;
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    virtual void changesAndSize(HandlerState& state);
    virtual std::string toString(XMP_Uns8 level = 0);
    virtual void write(HandlerState& state, XMP_IO* file, bool isMainChunk = false);

    ChunkType chunkType;
    ContainerChunk* parent;
    XMP_Uns32 id = 0;
    XMP_Int64 oldSize = 0; // size field + 8 as read
    XMP_Int64 oldPos = 0;
    XMP_Int64 newSize = 8;
    bool hasChange = false;
    bool needSizeFix = false;
};

class ContainerChunk : public Chunk {
public:
    ContainerChunk(ContainerChunk* parent, HandlerState& state);
    ContainerChunk(ContainerChunk* parent, XMP_Uns32 id, XMP_Uns32 containerType);
    ~ContainerChunk() override { release(); }

    void changesAndSize(HandlerState& state) override;
    std::string toString(XMP_Uns8 level = 0) override;
    void write(HandlerState& state, XMP_IO* file, bool isMainChunk = false) override;

    // Appends a chunk made in memory; a value chunk is also entered in the map.
    template <class T> T* adopt(std::unique_ptr<T> child)
    {
        T* raw = child.get();
        raw->parent = this;
        enter(raw);
        children.emplace_back(std::move(child));
        return raw;
    }
    [[nodiscard]] bool removeValue(XMP_Uns32 childID, HandlerState& state);
    std::vector<std::unique_ptr<Chunk>>::iterator getChild(const Chunk* child);
    // Puts a junk chunk of the child's old size in its place; hands the child back, so that dropping the result
    // deletes it.
    std::unique_ptr<Chunk> replaceChildWithJunk(Chunk* child, HandlerState& state);
    void release();

    XMP_Uns32 containerType = 0;
    std::vector<std::unique_ptr<Chunk>> children; // in file order
    std::map<XMP_Uns32, ValueChunk*> childmap;    // the first value child of each id

private:
    void enter(Chunk* child);
    std::unique_ptr<Chunk> takeChild(size_t index, HandlerState& state);
    void relocate(HandlerState& state);
};

class XMPChunk : public Chunk {
public:
    XMPChunk(ContainerChunk* parent, HandlerState& state);
    explicit XMPChunk(ContainerChunk* parent);
    void changesAndSize(HandlerState& state) override;
    void write(HandlerState& state, XMP_IO* file, bool isMainChunk = false) override;
};

class ValueChunk : public Chunk {
public:
    ValueChunk(ContainerChunk* parent, HandlerState& state);
    ValueChunk(ContainerChunk* parent, const std::string& value, XMP_Uns32 id);
    void changesAndSize(HandlerState& state) override;
    void write(HandlerState& state, XMP_IO* file, bool isMainChunk = false) override;
    // The value and one NUL (with optionalNUL, the NUL only for an odd length).
    void SetValue(const std::string& value, bool optionalNUL = false);

    std::string oldValue; // the data as read, and one NUL
    std::string newValue;
};

class JunkChunk : public Chunk {
public:
    JunkChunk(ContainerChunk* parent, HandlerState& state);
    // A junk chunk of this total size, to be written.
    explicit JunkChunk(XMP_Int64 size);
    void changesAndSize(HandlerState& state) override;
    void write(HandlerState& state, XMP_IO* file, bool isMainChunk = false) override;
};

} // namespace RIFF
