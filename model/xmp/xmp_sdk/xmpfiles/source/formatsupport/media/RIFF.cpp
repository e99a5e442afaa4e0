/*
 * Reads the top-level chunks of a RIFF file into a tree, fits edited chunks into the file's free
 * space and writes the result. getChunk picks a class from the id and the nesting level, and the
 * constructors read from the stream; a container's constructor calls getChunk again for its
 * children. The shared HandlerState carries the tree, the current level and raw pointers to
 * special chunks, which forget clears when such a chunk is taken out. After edits, changesAndSize
 * has to run before write, because write takes its positions and lengths from the newSize values
 * left there.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/RIFF.hpp"

#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace RIFF {

namespace {

constexpr XMP_OptionBits kOpenRepair = 0x00000100;
const std::string kZeroes64K(65536, '\0');

bool IsJunk(const Chunk* chunk)
{
    return chunk && chunk->chunkType == chunk_JUNK;
}

bool IsInfoOrTdat(XMP_Uns32 type)
{
    return type == kType_INFO || type == kType_Tdat;
}

// Reads up to 4 bytes at offset + skip and goes back; bytes past the end read as 0.
XMP_Uns32 PeekBE(XMP_IO* file, XMP_Int64 skip, bool littleEndian = false)
{
    const XMP_Int64 start = file->Offset();
    XMP_Uns8 bytes[4] = {};
    // The read is all or nothing: with only 3 bytes left the result is 0, which matches no chunk
    // id or list type compared with it. The offset is the same afterwards either way, so the
    // constructors still find the header in front of them.
    if (start + skip + 4 <= file->Length()) {
        file->Seek(start + skip, kXMP_SeekFromStart);
        file->Read(bytes, 4);
        file->Seek(start, kXMP_SeekFromStart);
    }
    return littleEndian ? GetUns32LE(bytes) : GetUns32BE(bytes);
}

// The id goes out high byte first and the size low byte first: JUNK with 20 data bytes becomes 4A
// 55 4E 4B 14 00 00 00. dataSize leaves out these 8 bytes, so callers pass newSize - 8.
void WriteHeader(XMP_IO* file, XMP_Uns32 id, XMP_Int64 dataSize)
{
    XMP_Uns8 header[8];
    PutUns32BE(id, header);
    PutUns32LE(XMP_Uns32(dataSize), header + 4);
    file->Write(header, 8);
}

std::string FourCC(XMP_Uns32 id)
{
    return std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
}

std::string Line(const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    // vsnprintf never writes past the buffer; text beyond 255 characters is cut.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

} // namespace

// ---- HandlerState

HandlerState::HandlerState(XMPFileHandler& owner) : handler(owner) {}

HandlerState::~HandlerState()
{
    // Pops from the back because a vector's own destructor promises no order for its elements;
    // this way the main chunk goes last.
    while (!riffChunks.empty())
        riffChunks.pop_back();
}

XMP_IO* HandlerState::stream() const
{
    return handler.parent ? handler.parent->ioRef.get() : nullptr;
}

XMP_OptionBits HandlerState::openFlags() const
{
    return handler.parent ? handler.parent->openFlags : 0;
}

XMP_FileFormat HandlerState::format() const
{
    return handler.parent ? handler.parent->format : kXMP_UnknownFile;
}

// Walks into the children of a container, so it has to run while the chunk still exists. A pointer
// missed here would outlive its chunk and be followed by a later import or export.
void HandlerState::forget(const Chunk* chunk)
{
    auto clear = [chunk](auto*& field) {
        if (field == chunk)
            field = nullptr;
    };
    clear(listInfoChunk);
    clear(listTdatChunk);
    clear(dispChunk);
    clear(cr8rChunk);
    clear(vxqlChunk);
    clear(xmpChunk);
    clear(lastChunk);
    if (chunk && chunk->chunkType == chunk_CONTAINER)
        for (const auto& child : static_cast<const ContainerChunk*>(chunk)->children)
            forget(child.get());
}

// ---- Reading

Chunk* getChunk(ContainerChunk* parent, HandlerState& state)
{
    // Real files hold a few dozen chunks outside their media; each one read is a node in memory, so a file of
    // many more is refused as damaged before it exhausts the reader.
    constexpr XMP_Uns64 kMaxChunks = 100000;
    // Nested chunks count too and nothing here resets the counter, so the limit covers all reads
    // made with one HandlerState.
    if (++state.chunksRead > kMaxChunks)
        XMP_Throw("Damaged file: too many chunks", kXMPErr_BadFileFormat);
    XMP_IO* file = state.stream();
    const XMP_Uns8 level = state.level;
    const XMP_Uns32 peek = PeekBE(file, 0);
    // The level is 0 outside any container, 1 inside a RIFF chunk and 2 inside an INFO or Tdat
    // list. RIFF is required at level 0 and refused below it, so the level and the parent pointer
    // have to agree.
    if (level == 0) {
        if (peek != kChunk_RIFF)
            XMP_Throw("kXMPErr_BadFileFormat \"expected RIFF chunk not found\": peek == kChunk_RIFF",
                      kXMPErr_BadFileFormat);
        XMP_Enforce(parent == __null);
    } else {
        if (peek == kChunk_RIFF)
            XMP_Throw("kXMPErr_BadFileFormat \"unexpected RIFF chunk below top-level\": peek != kChunk_RIFF",
                      kXMPErr_BadFileFormat);
        XMP_Enforce(parent != __null);
    }

    std::unique_ptr<Chunk> chunk;
    ChunkType kind = chunk_GENERAL;
    if (level == 0) {
        kind = chunk_CONTAINER;
    } else if (peek == kChunk_JUNK || peek == kChunk_JUNQ) {
        // Tested before the deeper levels, so that junk inside a list is recognised too and the
        // container's constructor can drop it.
        kind = chunk_JUNK;
    } else if (level >= 3) {
        kind = chunk_GENERAL;
    } else if (level == 2) {
        kind = parent->id == kChunk_LIST && IsInfoOrTdat(parent->containerType) ? chunk_VALUE : chunk_GENERAL;
    } else {
        switch (peek) {
        case kChunk_LIST:
            // The list type follows the 8-byte header. Lists of any other type become general
            // chunks and are skipped whole, so their contents never enter memory.
            kind = IsInfoOrTdat(PeekBE(file, 8)) ? chunk_CONTAINER : chunk_GENERAL;
            break;
        case kChunk_XMP:
            kind = chunk_XMP;
            break;
        case kChunk_DISP:
            // A DISP chunk is loaded only when its first data word is 1 and its size field is
            // below 0x40000, that is 262144 bytes. Otherwise it stays in the file as a general
            // chunk and dispChunk is not set.
            kind = PeekBE(file, 8, true) == 1 && PeekBE(file, 4, true) < 0x40000 ? chunk_VALUE : chunk_GENERAL;
            break;
        case kChunk_Cr8r:
        case kChunk_VxqL:
        case kChunk_bext:
            kind = chunk_VALUE;
            break;
        default:
            kind = chunk_GENERAL;
        }
    }

    switch (kind) {
    case chunk_CONTAINER:
        chunk = std::make_unique<ContainerChunk>(parent, state);
        break;
    case chunk_XMP:
        chunk = std::make_unique<XMPChunk>(parent, state);
        break;
    case chunk_VALUE:
        chunk = std::make_unique<ValueChunk>(parent, state);
        break;
    case chunk_JUNK:
        chunk = std::make_unique<JunkChunk>(parent, state);
        break;
    case chunk_GENERAL:
        chunk = std::make_unique<Chunk>(parent, state, true, chunk_GENERAL);
        break;
    }

    Chunk* raw = chunk.get();
    // These pointers are set only for direct children of a RIFF chunk, and a later chunk of the
    // same id replaces an earlier one. DISP also needs the test of its kind, since the cast would
    // be wrong for a general chunk.
    if (level == 1) {
        if (peek == kChunk_DISP && kind == chunk_VALUE)
            state.dispChunk = static_cast<ValueChunk*>(raw);
        else if (peek == kChunk_Cr8r)
            state.cr8rChunk = static_cast<ValueChunk*>(raw);
        else if (peek == kChunk_VxqL)
            state.vxqlChunk = static_cast<ValueChunk*>(raw);
    }
    // A container has read all its children by now but joins its own parent only here. At level 0
    // the kind is always chunk_CONTAINER, which makes the cast for riffChunks valid.
    if (parent) {
        chunk.release();
        parent->adopt(std::unique_ptr<Chunk>(raw));
    } else {
        chunk.release();
        state.riffChunks.emplace_back(static_cast<ContainerChunk*>(raw));
    }
    return raw;
}

Chunk::Chunk(ContainerChunk* parent, HandlerState& state, bool skip, ChunkType type) : chunkType(type), parent(parent)
{
    XMP_IO* file = state.stream();
    oldPos = file->Offset();
    XMP_Uns8 header[8];
    file->Read(header, 8, true);
    id = GetUns32BE(header);
    oldSize = XMP_Int64(GetUns32LE(header + 4)) + 8;

    // A chunk may reach no further than its parent, or than oldFileSize at the top level, so
    // oldFileSize has to be set before reading starts.
    const XMP_Int64 limit = parent ? parent->oldPos + parent->oldSize : state.oldFileSize;
    // An overrun is refused when the file is open for update, except for a top-level chunk with
    // the repair flag. Otherwise the size is cut: in a parent that ends at 100, a chunk at 80
    // announcing 40 bytes in all is taken as 20.
    if (oldPos + oldSize > limit) {
        const XMP_OptionBits flags = state.openFlags();
        if ((flags & kXMPFiles_OpenForUpdate) && (!(flags & kOpenRepair) || parent))
            XMP_Throw("Bad RIFF chunk size", kXMPErr_BadFileFormat);
        oldSize = limit - oldPos;
    }
    // A header that itself crosses the limit leaves no room for the data it announces.
    if (oldSize < (type == chunk_CONTAINER ? 12 : 8))
        XMP_Throw("Bad RIFF chunk size", kXMPErr_BadFileFormat);
    newSize = oldSize;
    if (skip)
        file->Seek(oldSize - 8, kXMP_SeekFromCurrent);
}

Chunk::Chunk(ContainerChunk* parent, ChunkType type, XMP_Uns32 id) : chunkType(type), parent(parent), id(id) {}

ContainerChunk::ContainerChunk(ContainerChunk* parent, HandlerState& state)
    : Chunk(parent, state, false, chunk_CONTAINER)
{
    XMP_IO* file = state.stream();
    XMP_Uns8 type[4];
    file->Read(type, 4, true);
    containerType = GetUns32BE(type);

    // A top-level chunk enters riffChunks only after its constructor returns, so a list that is
    // not empty here means this is the second or a later one.
    if (state.level == 0 && !state.riffChunks.empty()) {
        if (state.format() != kXMP_AVIFile)
            XMP_Throw("kXMPErr_BadFileFormat \"only AVI may have multiple top-level chunks\": "
                      "handler->parent->format == kXMP_AVIFile",
                      kXMPErr_BadFileFormat);
        if (containerType != kType_AVIX)
            XMP_Throw("kXMPErr_BadFileFormat \"all chunks beyond main chunk must be type AVIX\": "
                      "this->containerType == kType_AVIX",
                      kXMPErr_BadFileFormat);
    }

    XMP_Int64 endOfChunk = oldPos + oldSize;
    if (state.level == 0 && endOfChunk > state.oldFileSize) {
        if (!(state.openFlags() & kOpenRepair))
            XMP_Throw("kXMPErr_BadFileFormat \"offset beyond EoF\": endOfChunk <= handler->oldFileSize",
                      kXMPErr_BadFileFormat);
        oldSize = newSize = state.oldFileSize - oldPos;
        endOfChunk = state.oldFileSize;
    }

    const bool isList = id == kChunk_LIST && IsInfoOrTdat(containerType);
    if (id != kChunk_RIFF && !isList) {
        file->Seek(oldSize - 12, kXMP_SeekFromCurrent);
        return;
    }

    // The level is kept and put back after the loop, so the next sibling is judged at the right
    // depth. getChunk reads state.level for each child made in between.
    const XMP_Uns8 ownLevel = state.level;
    ++state.level;
    while (file->Offset() < endOfChunk) {
        Chunk* child = getChunk(this, state);
        if (file->Offset() & 1) {
            XMP_Uns8 pad;
            (void)file->Read(&pad, 1); // a missing pad at the very end is tolerated
        }
        if (!IsJunk(child))
            continue;
        // Junk in a list is dropped at once. The list's newSize is later summed from the children
        // that remain, so the list shrinks by that room and the RIFF chunk around it can reuse it.
        if (isList) {
            children.pop_back();
        } else if (children.size() >= 2 && IsJunk(children[children.size() - 2].get())) {
            // Neighbouring junk chunks count as one piece of free space: 100 and 50 bytes become
            // one chunk of 150. Both sizes grow together, because JunkChunk::changesAndSize takes
            // newSize from oldSize.
            Chunk* prevChunk = children[children.size() - 2].get();
            prevChunk->oldSize += child->oldSize;
            prevChunk->newSize += child->newSize;
            XMP_Enforce(prevChunk->oldSize == prevChunk->newSize);
            children.pop_back();
        }
    }
    state.level = ownLevel;
    // The children have to fill the container exactly; a last child that ends short of or beyond
    // its end is treated as damage.
    if (file->Offset() != endOfChunk)
        XMP_Throw("kXMPErr_BadFileFormat \"subchunks exceed outer chunk size\": file->Offset() == endOfChunk",
                  kXMPErr_BadFileFormat);

    // With two lists of the same type the later one is kept here, unlike childmap, where the first
    // value of an id stays.
    if (ownLevel == 1 && id == kChunk_LIST) {
        if (containerType == kType_Tdat)
            state.listTdatChunk = this;
        else
            state.listInfoChunk = this;
    }
}

ContainerChunk::ContainerChunk(ContainerChunk* parent, XMP_Uns32 id, XMP_Uns32 containerType)
    : Chunk(parent, chunk_CONTAINER, id), containerType(containerType)
{
    XMP_Enforce(parent != __null);
    newSize = 12;
}

// Loads the packet straight into the handler rather than into the chunk. If several such chunks
// are read, the last one supplies the packet, its position and xmpChunk.
XMPChunk::XMPChunk(ContainerChunk* parent, HandlerState& state) : Chunk(parent, state, false, chunk_XMP)
{
    XMPFileHandler& handler = state.handler;
    handler.packetInfo.offset = oldPos + 8;
    handler.packetInfo.length = XMP_Int32(oldSize - 8);
    handler.xmpPacket.assign(size_t(oldSize - 8), '\0');
    if (oldSize > 8)
        state.stream()->Read(handler.xmpPacket.data(), XMP_Uns32(oldSize - 8), true);
    handler.containsXMP = true;
    state.xmpChunk = this;
}

XMPChunk::XMPChunk(ContainerChunk* parent) : Chunk(parent, chunk_XMP, kChunk_XMP) {}

ValueChunk::ValueChunk(ContainerChunk* parent, HandlerState& state) : Chunk(parent, state, false, chunk_VALUE)
{
    oldValue.assign(size_t(oldSize - 8), '\0');
    if (oldSize > 8)
        state.stream()->Read(oldValue.data(), XMP_Uns32(oldSize - 8), true);
    // The added NUL ends the text even if the file has none. It is not counted in newSize, so
    // writing an unedited value leaves it out.
    oldValue.push_back('\0');
    newValue = oldValue;
}

ValueChunk::ValueChunk(ContainerChunk* parent, const std::string& value, XMP_Uns32 id) : Chunk(parent, chunk_VALUE, id)
{
    SetValue(value, false);
}

// Here the NUL does count in newSize: "Take 1" gives 7 bytes and a newSize of 15, and the
// container adds a pad byte. With optionalNUL an even length such as "Take" stays at 4 bytes,
// while an odd one is made even by the NUL.
void ValueChunk::SetValue(const std::string& value, bool optionalNUL)
{
    newValue = value;
    if (!optionalNUL || value.size() % 2 == 1)
        newValue.push_back('\0');
    newSize = XMP_Int64(newValue.size()) + 8;
}

JunkChunk::JunkChunk(ContainerChunk* parent, HandlerState& state) : Chunk(parent, state, true, chunk_JUNK) {}

// The size includes the 8-byte header. Equal old and new sizes make the chunk count as existing
// free space, so layout does not try to move it.
JunkChunk::JunkChunk(XMP_Int64 size) : Chunk(nullptr, chunk_JUNK, kChunk_JUNK)
{
    oldSize = newSize = size;
    hasChange = true;
}

// ---- Container edits

void ContainerChunk::enter(Chunk* child)
{
    if (child->chunkType == chunk_VALUE)
        childmap.emplace(child->id, static_cast<ValueChunk*>(child));
}

std::unique_ptr<Chunk> ContainerChunk::takeChild(size_t index, HandlerState& state)
{
    std::unique_ptr<Chunk> child = std::move(children[index]);
    children.erase(children.begin() + XMP_Int64(index));
    // A second value with the same id is not in the map, so the entry goes only if it names this
    // very child.
    auto mapped = childmap.find(child->id);
    if (mapped != childmap.end() && mapped->second == child.get())
        childmap.erase(mapped);
    state.forget(child.get());
    return child;
}

// Returns false for an id that is not in the map. Only the first child of that id is deleted; a
// later duplicate stays among the children but is not entered in the map.
bool ContainerChunk::removeValue(XMP_Uns32 childID, HandlerState& state)
{
    if (childmap.find(childID) == childmap.end())
        return false;
    auto cvIter =
        std::find_if(children.begin(), children.end(), [childID](const auto& child) { return child->id == childID; });
    if (!(cvIter != children.end()))
        XMP_Throw("kXMPErr_InternalFailure \"property not found in children vector\": cvIter != cv->end()",
                  kXMPErr_InternalFailure);
    (void)takeChild(size_t(cvIter - children.begin()), state); // deletes it
    childmap.erase(childID);
    return true;
}

std::vector<std::unique_ptr<Chunk>>::iterator ContainerChunk::getChild(const Chunk* child)
{
    return std::find_if(children.begin(), children.end(), [child](const auto& item) { return item.get() == child; });
}

std::unique_ptr<Chunk> ContainerChunk::replaceChildWithJunk(Chunk* child, HandlerState& state)
{
    auto at = getChild(child);
    if (at == children.end())
        XMP_Throw("replaceChildWithJunk: childChunk not found.", kXMPErr_InternalFailure);
    const size_t index = size_t(at - children.begin());
    // A child made in memory has oldSize 0, so the junk put in its place has size 0 as well. The
    // next changesAndSize takes that one out, before JunkChunk::write could refuse it for being
    // below 8 bytes.
    const XMP_Int64 size = child->oldSize;
    std::unique_ptr<Chunk> taken = takeChild(index, state);
    children.insert(children.begin() + XMP_Int64(index), std::make_unique<JunkChunk>(size));
    hasChange = true;
    return taken;
}

void ContainerChunk::release()
{
    while (!children.empty())
        children.pop_back();
    childmap.clear();
}

// ---- Layout

void Chunk::changesAndSize(HandlerState&)
{
    // The data of a general chunk is not in memory, so it can neither change nor be resized; its
    // bytes are at most moved.
    hasChange = false;
    newSize = oldSize;
}

void JunkChunk::changesAndSize(HandlerState&)
{
    newSize = oldSize;
    if (newSize > 0xFFFFFFFFLL)
        XMP_Throw("kXMPErr_InternalFailure \"no single chunk may be above 4 GB\": this->newSize <= 0xFFFFFFFFLL",
                  kXMPErr_InternalFailure);
    // JunkChunk::write puts out the id JUNK for every junk chunk, so a JUNQ chunk counts as
    // changed.
    if (id == kChunk_JUNQ)
        hasChange = true;
}

void XMPChunk::changesAndSize(HandlerState& state)
{
    XMP_Enforce(state.handler.xmpPacket.size() > 0);
    // The size follows the handler's current packet: 3000 bytes give 3008. The packet must be
    // final by now, since write uses this size for the header but the packet's own length for the
    // data.
    newSize = XMP_Int64(state.handler.xmpPacket.size()) + 8;
    if (newSize > 0xFFFFFFFFLL)
        XMP_Throw("kXMPErr_InternalFailure \"no single chunk may be above 4 GB\": this->newSize <= 0xFFFFFFFFLL",
                  kXMPErr_InternalFailure);
    hasChange = true;
}

void ValueChunk::changesAndSize(HandlerState&)
{
    // strncmp stops at the first NUL, so differences behind it in binary data are not seen. Code
    // that edits such a record sets hasChange itself.
    if (newValue.size() != oldValue.size() || std::strncmp(newValue.c_str(), oldValue.c_str(), newValue.size()) != 0)
        hasChange = true;
}

// Works from the leaves up: junk is merged, each child is sized, a RIFF chunk then finds places
// for children whose size changed, and only after that is its own size summed. relocate can add,
// drop or shrink children, so an earlier sum would be wrong.
void ContainerChunk::changesAndSize(HandlerState& state)
{
    const bool isRIFFContainer = id == kChunk_RIFF;
    const bool isLISTContainer = id == kChunk_LIST;
    XMP_Enforce(isRIFFContainer | isLISTContainer);

    if (children.empty()) {
        // A size of 0 tells the parent to remove an empty list, while an empty RIFF chunk keeps
        // its 12 bytes of header and type.
        newSize = isRIFFContainer ? 12 : 0;
        hasChange = true;
        return;
    }

    // The early return above guarantees at least one child, so size() - 1 cannot wrap. Going
    // backwards folds a whole run into its first chunk: junk of 16, 24 and 40 bytes becomes 16 and
    // 64, then 80.
    for (size_t i = children.size() - 1; i >= 1; --i) {
        if (!IsJunk(children[i].get()))
            continue;
        if (isRIFFContainer) {
            Chunk* prev = children[i - 1].get();
            if (!IsJunk(prev))
                continue;
            prev->oldSize += children[i]->oldSize;
            prev->newSize += children[i]->newSize;
            prev->hasChange = true;
        }
        (void)takeChild(i, state);
        hasChange = true;
    }

    for (size_t n = children.size(); n-- > 0;) {
        Chunk* child = children[n].get();
        ++state.level;
        child->changesAndSize(state);
        --state.level;
        if (child->newSize == 0 || child->newSize == 8) {
            // An empty chunk goes, but the room it had in the file stays as junk, so nothing after it moves;
            // unknown and junk chunks without data are kept as they are.
            if (child->oldSize == 0) {
                (void)takeChild(n, state);
                hasChange = true;
                continue;
            }
            if (child->chunkType != chunk_GENERAL && child->chunkType != chunk_JUNK) {
                const XMP_Int64 room = child->oldSize;
                (void)takeChild(n, state);
                children.insert(children.begin() + XMP_Int64(n), std::make_unique<JunkChunk>(room));
                hasChange = true;
                continue;
            }
        }
        hasChange = hasChange || child->hasChange;
        child->needSizeFix = child->newSize != child->oldSize;
        const bool grew = child->newSize > child->oldSize;
        // Nothing follows the last child of the last chunk, so it may simply grow. A chunk made in
        // memory, with oldSize 0, keeps needSizeFix so that relocate first looks for junk that can
        // hold it.
        if (grew && this == state.lastChunk && n == children.size() - 1 && child->oldSize != 0)
            child->needSizeFix = false; // grows in place at the end of the file
    }

    if (isRIFFContainer)
        relocate(state);

    // Starts with the 8-byte header and the 4-byte type, then rounds up to an even offset after
    // each child: a child of 15 bytes takes the total from 12 to 27 and then 28.
    XMP_Int64 total = 12;
    for (const auto& child : children) {
        total += child->newSize;
        total += total & 1;
    }
    newSize = total;
    if (!(newSize <= 0xFFFFFFFFLL))
        XMP_Throw("kXMPErr_Unimplemented \"No single chunk may be above 4 GB\": (this->newSize <= 0xFFFFFFFFLL)",
                  kXMPErr_Unimplemented);
}

// Tries the cheapest place first for each resized child: the junk right behind it, its own old
// room if it shrank enough, any junk in this container, and last the end of the last top-level
// chunk. needSizeFix is cleared first, so a moved child met again later in the walk is left alone.
void ContainerChunk::relocate(HandlerState& state)
{
    // Fills the place a moved child left: junk of its old size, or nothing for a child made in memory.
    auto fillOldPlace = [&](size_t& index, XMP_Int64 formerSize) {
        if (formerSize != 0) {
            children[index] = std::make_unique<JunkChunk>(formerSize);
        } else {
            children.erase(children.begin() + XMP_Int64(index));
            --index; // the walk steps back one (wrapping is undone by the loop's increment)
        }
    };

    ContainerChunk* last = state.lastChunk ? state.lastChunk : this;
    for (size_t i = 0; i < children.size(); ++i) {
        Chunk* child = children[i].get();
        if (!child->needSizeFix)
            continue;
        child->needSizeFix = false;
        const XMP_Int64 growth = child->newSize - child->oldSize;
        const XMP_Int64 pad = child->newSize & 1;

        if (i + 1 < children.size() && IsJunk(children[i + 1].get())) {
            Chunk* junk = children[i + 1].get();
            // What is left of the junk must be at least 9 bytes, a header and one byte of data. A
            // child going from 108 to 121 bytes needs 13 plus a pad, so junk of 100 shrinks to 86.
            // For a shrinking child the sum is negative and the junk grows.
            if (junk->newSize >= growth + pad + 9) {
                junk->newSize -= growth + pad;
                junk->hasChange = true;
                continue;
            }
            if (junk->newSize == growth + pad) {
                children.erase(children.begin() + XMP_Int64(i) + 1);
                continue;
            }
        }

        // The freed room must exceed the 8 bytes of a junk header: going from 200 to 150 bytes
        // leaves a junk chunk of 50. A smaller gap cannot be filled this way, so the child has to
        // move.
        if (growth + pad < -8) {
            children.insert(children.begin() + XMP_Int64(i) + 1, std::make_unique<JunkChunk>(-(growth + pad)));
            continue;
        }

        const XMP_Int64 need = child->newSize + pad;
        size_t found = children.size();
        // Takes the first junk chunk that fits exactly or keeps at least 9 bytes: for a need of
        // 122, junk of 4096 is split and 3974 remain.
        for (size_t j = 0; j < children.size(); ++j) {
            const Chunk* candidate = children[j].get();
            if (IsJunk(candidate) && (candidate->newSize >= need + 9 || candidate->newSize == need)) {
                found = j;
                break;
            }
        }
        const XMP_Int64 formerSize = child->oldSize;
        if (found != children.size()) {
            std::unique_ptr<Chunk> moving = std::move(children[i]);
            if (children[found]->newSize == need) {
                children[found] = std::move(moving);
            } else {
                children[found]->newSize -= need;
                children[found]->hasChange = true;
                children.insert(children.begin() + XMP_Int64(found), std::move(moving));
                // The insertion at or before i pushed the old place one further, so i follows it;
                // otherwise the wrong child would be overwritten with junk.
                if (found <= i)
                    ++i;
            }
            fillOldPlace(i, formerSize);
            hasChange = true;
            continue;
        }

        if (child->id == kChunk_LIST && static_cast<ContainerChunk*>(child)->containerType == kType_INFO &&
            this != last) {
            // The main chunk of a file with further chunks may not grow: the list is given up.
            state.forget(child);
            fillOldPlace(i, formerSize);
            hasChange = true;
            continue;
        }
        // A chunk already at the very end of the last container needs no new place; the file just
        // becomes longer.
        if (this == last && i == children.size() - 1)
            continue;
        std::unique_ptr<Chunk> moving = std::move(children[i]);
        fillOldPlace(i, formerSize);
        // If last is another container, its changesAndSize has to run after this one, or its
        // newSize misses the chunk added here.
        moving->parent = last;
        last->children.emplace_back(std::move(moving));
        last->hasChange = true;
        hasChange = true;
    }
}

// ---- Writing

void Chunk::write(HandlerState&, XMP_IO*, bool)
{
    // ContainerChunk::write moves the bytes of general chunks itself, so a call that lands here is
    // an error in the caller.
    XMP_Throw("Chunk::write never to be called for unknown chunks.", kXMPErr_InternalFailure);
}

// Places the children from the last to the first and writes its own header at the end. Only the
// main chunk rewinds; for any other container the caller sets the offset. The stream is left 12
// bytes past the chunk's start, not at its end.
void ContainerChunk::write(HandlerState& state, XMP_IO* file, bool isMainChunk)
{
    if (isMainChunk)
        file->Rewind();
    const XMP_Int64 chunkStart = file->Offset();
    XMP_Enforce(chunkStart % 2 == 0);
    // With children of 15 and 20 bytes newSize is 48: the second starts at 28, the pad byte lies
    // at 27 and the first starts at 12. The check after the loop thus shows whether the sizes from
    // changesAndSize still match the children.
    XMP_Int64 childStart = chunkStart + newSize;
    for (size_t n = children.size(); n-- > 0;) {
        Chunk* child = children[n].get();
        if (child->newSize & 1) {
            --childStart;
            file->Seek(childStart, kXMP_SeekFromStart);
            const XMP_Uns8 zero = 0;
            file->Write(&zero, 1);
        }
        childStart -= child->newSize;
        file->Seek(childStart, kXMP_SeekFromStart);
        if (child->chunkType != chunk_GENERAL)
            child->write(state, file, false);
        else if (child->oldPos != childStart)
            XIO::Move(file, child->oldPos, file, childStart, child->oldSize);
    }
    XMP_Enforce(chunkStart + 12 == childStart);
    file->Seek(chunkStart, kXMP_SeekFromStart);
    WriteHeader(file, id, newSize - 8);
    XMP_Uns8 type[4];
    PutUns32BE(containerType, type);
    file->Write(type, 4);
}

void ValueChunk::write(HandlerState&, XMP_IO* file, bool)
{
    WriteHeader(file, id, newSize - 8);
    // The length comes from newSize, not from the string, which for an unedited value is one NUL
    // longer than the data in the file.
    file->Write(newValue.data(), XMP_Uns32(newSize - 8));
}

void XMPChunk::write(HandlerState& state, XMP_IO* file, bool)
{
    const std::string& packet = state.handler.xmpPacket;
    WriteHeader(file, kChunk_XMP, newSize - 8);
    file->Write(packet.data(), XMP_Uns32(packet.size()));
}

void JunkChunk::write(HandlerState&, XMP_IO* file, bool)
{
    XMP_Enforce(this->newSize < 0xFFFFFFFF);
    XMP_Enforce(this->newSize >= 8);
    WriteHeader(file, kChunk_JUNK, newSize - 8);
    // Writes zeros in blocks of up to 64K, so large junk needs no buffer of its own size: 150000
    // data bytes go out as 65536, 65536 and 18928.
    for (XMP_Int64 left = newSize - 8; left > 0;) {
        const XMP_Uns32 block = XMP_Uns32(std::min<XMP_Int64>(left, XMP_Int64(kZeroes64K.size())));
        file->Write(kZeroes64K.data(), block);
        left -= block;
    }
}

// ---- Dump

std::string Chunk::toString(XMP_Uns8)
{
    const std::string name = FourCC(id);
    return Line("%.4s -- oldSize: 0x%.8llX,  newSize: 0x%.8llX,  oldPos: 0x%.8llX", name.c_str(),
                (unsigned long long)oldSize, (unsigned long long)newSize, (unsigned long long)oldPos) +
           "\n";
}

std::string ContainerChunk::toString(XMP_Uns8 level)
{
    const std::string name = FourCC(id);
    const std::string type = FourCC(containerType);
    std::string out =
        Line("%.4s:%.4s, oldSize: 0x%8llX, newSize: 0x%.8llX, oldPos: 0x%.8llX", name.c_str(), type.c_str(),
             (unsigned long long)oldSize, (unsigned long long)newSize, (unsigned long long)oldPos) +
        "\n";
    // Offsets are counted from the container's start with the same padding rule as in
    // changesAndSize, so they show the new layout only after that has run.
    XMP_Int64 offset = 12;
    for (const auto& child : children) {
        out += std::string(size_t(level) * 4, ' ') + Line("offset 0x%.8llX", (unsigned long long)offset) + ":" +
               child->toString(XMP_Uns8(level + 1));
        offset += child->newSize;
        offset += offset & 1;
    }
    return out;
}

} // namespace RIFF
