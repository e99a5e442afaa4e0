/*
 * Parses a movie box held in one buffer into a tree of nodes, lets callers find and edit boxes,
 * and writes the edited tree into a new buffer. Nodes point into the buffer by offset until their
 * content changes size, after which they own their bytes. Each edit raises the root node's changed
 * flag, and UpdateMemoryTree does nothing without it. A rebuild measures the tree, writes it,
 * swaps the buffers and parses again, so references taken before it are no longer valid.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/MOOV_Support.hpp"

#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"

#include <cstring>

namespace {

// Types that hold child boxes wherever they occur. A type not listed stays a leaf with all its
// bytes as content, unless it sits directly in the iTunes item list.
bool IsContainer(XMP_Uns32 type)
{
    using ISOMedia::FourCC;
    for (XMP_Uns32 container : {FourCC("dinf"), FourCC("edts"), FourCC("ilst"), FourCC("mdia"), FourCC("meta"),
                                FourCC("minf"), FourCC("stbl"), FourCC("trak"), FourCC("udta")})
        if (type == container)
            return true;
    return false;
}

// The caller must make sure that four characters exist from this position.
XMP_Uns32 TypeAt(const std::string& path, size_t at)
{
    return (XMP_Uns32(XMP_Uns8(path[at])) << 24) | (XMP_Uns32(XMP_Uns8(path[at + 1])) << 16) |
           (XMP_Uns32(XMP_Uns8(path[at + 2])) << 8) | XMP_Uns32(XMP_Uns8(path[at + 3]));
}

std::string TypeText(XMP_Uns32 type)
{
    return {char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
}

// A real movie box nests about six levels deep and holds a few boxes per track; a file beyond these is damaged
// or made to exhaust the reader, and is refused before the tree grows with it.
constexpr size_t kMaxBoxDepth = 32;
// Counted over the whole tree with the root as the first box, not per level.
constexpr size_t kMaxBoxCount = 100000;

[[noreturn]] void RefuseDamaged(const char* why)
{
    XMP_Throw(why, kXMPErr_BadFileFormat);
}

// Free space inside the movie box is dropped on rebuild, except among the iTunes items.
bool Dropped(const MOOV_Manager::BoxNode& node, const std::string& parentPath)
{
    // Paths built during a rebuild start with a slash, because the root is given an empty parent
    // path; the parser's paths start with "moov".
    return (node.boxType == ISOMedia::k_free || node.boxType == ISOMedia::k_wide) &&
           parentPath != "/moov/udta/meta/ilst";
}

} // namespace

void MOOV_Manager::ParseMemoryTree(XMP_Uns8 mode)
{
    fileMode = mode;
    // The old tree goes first, so an empty buffer leaves a blank root node.
    moovNode = BoxNode{};
    if (fullSubtree.empty())
        return;
    ISOMedia::BoxInfo moovInfo;
    const XMP_Uns8* start = fullSubtree.data();
    ISOMedia::GetBoxInfo(start, start + fullSubtree.size(), &moovInfo, ISOMedia::Errors::Quiet);
    XMP_Enforce(moovInfo.boxType == ISOMedia::k_moov);
    // The limit also makes the narrowing of the content size to 32 bits below lossless.
    if (moovInfo.headerSize + moovInfo.contentSize > ISOMedia::kMaxMoovSize)
        XMP_Throw("Oversize 'moov' box", kXMPErr_EnforceFailure);
    moovNode.boxType = ISOMedia::k_moov;
    moovNode.headerSize = moovInfo.headerSize;
    moovNode.contentSize = XMP_Uns32(moovInfo.contentSize);
    // A refused box leaves no half-built tree behind, while fullSubtree keeps its bytes.
    try {
        size_t boxCount = 1;
        ParseNestedBoxes(moovNode, "moov", fileMode == kFileIsQuickTimeWithoutFtyp, 1, boxCount);
    } catch (...) {
        moovNode = BoxNode{};
        throw;
    }
}

void MOOV_Manager::ParseNestedBoxes(BoxNode& parent, const std::string& parentPath, bool ignoreMeta, size_t depth,
                                    size_t& boxCount)
{
    if (depth > kMaxBoxDepth)
        RefuseDamaged("Damaged 'moov' box: nested too deep");
    const XMP_Uns8* const base = fullSubtree.data();
    const XMP_Uns8* childPtr = base + parent.offset + parent.headerSize;
    const XMP_Uns8* const limit = childPtr + parent.contentSize;
    const bool isMeta = parent.boxType == ISOMedia::k_meta;
    // A "meta" box starts with 4 bytes of version and flags. They stay the node's own content, and
    // the children begin after them.
    if (isMeta)
        childPtr += parent.contentSize < 4 ? parent.contentSize : 4;
    // The children's bytes belong to their own nodes from here on, so a rebuild writes them once.
    // The limit above had to be taken from the full size first.
    parent.contentSize = isMeta ? (parent.contentSize < 4 ? parent.contentSize : 4) : 0;
    while (childPtr < limit) {
        ISOMedia::BoxInfo info;
        const XMP_Uns8* next = ISOMedia::GetBoxInfo(childPtr, limit, &info, ISOMedia::Errors::Quiet);
        // A tail too short for a header, such as the 4 zero bytes that may close a QuickTime
        // "udta". It gets no node and so disappears on a rebuild.
        if (info.boxType == 0 && info.headerSize < 8 && info.contentSize == 0) {
            childPtr = next;
            continue;
        }
        if (++boxCount > kMaxBoxCount)
            RefuseDamaged("Damaged 'moov' box: too many boxes");
        // The reference stays good during the recursion below, which adds only to the child's own
        // children.
        BoxNode& child = parent.children.emplace_back();
        child.offset = XMP_Uns32(childPtr - base);
        child.boxType = info.boxType;
        child.headerSize = info.headerSize;
        child.contentSize = XMP_Uns32(info.contentSize);
        childPtr = next;
        const std::string childPath = parentPath + "/" + TypeText(child.boxType);
        // In the QuickTime mode without "ftyp" only "moov/udta/meta" is opened; another "meta" box
        // stays an opaque leaf.
        if (child.boxType == ISOMedia::k_meta) {
            if (!ignoreMeta || parentPath == "moov/udta")
                ParseNestedBoxes(child, childPath, ignoreMeta, depth + 1, boxCount);
        } else if (parentPath == "moov/udta/meta/ilst" || IsContainer(child.boxType)) {
            // Direct children of the item list have arbitrary types, so their place in the tree
            // makes them containers, not their type.
            ParseNestedBoxes(child, childPath, ignoreMeta, depth + 1, boxCount);
        }
    }
}

// Adds an 8-byte header, the node's own content and the children. A "meta" with 4 bytes of its own
// and one 12-byte child takes 24. It must leave out the same boxes as AppendNewSubtree, or the
// final length check fails.
XMP_Uns32 MOOV_Manager::NewSubtreeSize(const BoxNode& node, const std::string& parentPath) const
{
    if (Dropped(node, parentPath))
        return 0;
    const std::string path = parentPath + "/" + TypeText(node.boxType);
    XMP_Uns64 subtreeSize = 8 + XMP_Uns64(node.contentSize);
    for (const BoxNode& child : node.children) {
        subtreeSize += NewSubtreeSize(child, path);
        XMP_Enforce(subtreeSize < 100 * 1024 * 1024);
    }
    return XMP_Uns32(subtreeSize);
}

// Writes the node and then its children in order, and answers the position just past them. Headers
// come out in the 8-byte form, even where a 16-byte one was parsed.
XMP_Uns8* MOOV_Manager::AppendNewSubtree(const BoxNode& node, const std::string& parentPath, XMP_Uns8* newPtr,
                                         XMP_Uns8* newEnd) const
{
    if (Dropped(node, parentPath))
        return newPtr;
    XMP_Enforce((XMP_Uns32)(newEnd - newPtr) >= (8 + node.contentSize));
    XMP_Uns8* const boxStart = newPtr;
    PutUns32BE(node.boxType, newPtr + 4);
    if (node.contentSize != 0) {
        // A resized node holds its own bytes; the others still read from the old buffer, which
        // therefore has to stay in place until the whole tree is written.
        const XMP_Uns8* content =
            node.changed ? node.changedContent.data() : fullSubtree.data() + node.offset + node.headerSize;
        std::memcpy(newPtr + 8, content, node.contentSize);
    }
    newPtr += 8 + node.contentSize;
    const std::string path = parentPath + "/" + TypeText(node.boxType);
    for (const BoxNode& child : node.children) {
        newPtr = AppendNewSubtree(child, path, newPtr, newEnd);
        XMP_Enforce(newPtr <= newEnd);
    }
    // The box size is known only once the children are written, so it is filled in last.
    PutUns32BE(XMP_Uns32(newPtr - boxStart), boxStart);
    return newPtr;
}

void MOOV_Manager::UpdateMemoryTree()
{
    if (!moovNode.changed)
        return;
    const XMP_Uns32 newSize = NewSubtreeSize(moovNode, "");
    XMP_Enforce(newSize < 100 * 1024 * 1024);
    std::vector<XMP_Uns8> rebuilt(newSize, 0);
    XMP_Uns8* const newEnd = rebuilt.data() + rebuilt.size();
    XMP_Uns8* const trueEnd = AppendNewSubtree(moovNode, "", rebuilt.data(), newEnd);
    // Measuring and writing walk the tree separately, and this proves they agreed before the old
    // buffer is given up.
    XMP_Enforce(trueEnd == newEnd);
    fullSubtree.swap(rebuilt);
    // Parsing again points the offsets at the new buffer and clears the changed flags along with
    // the old nodes.
    ParseMemoryTree(fileMode);
}

// The size covers only the node's own bytes, so a parsed container reports 0 and null content, and
// a "meta" its 4 bytes.
void MOOV_Manager::FillInfo(const BoxNode& node, BoxInfo* info) const
{
    if (!info)
        return;
    info->boxType = node.boxType;
    info->childCount = XMP_Uns32(node.children.size());
    info->contentSize = node.contentSize;
    if (node.contentSize == 0)
        info->content = nullptr;
    else if (node.changed)
        info->content = node.changedContent.data();
    else
        info->content = fullSubtree.data() + node.offset + node.headerSize;
}

MOOV_Manager::BoxRef MOOV_Manager::GetBox(const std::string& path, BoxInfo* info) const
{
    if (info)
        *info = BoxInfo{};
    if (path.compare(0, 4, "moov") != 0)
        return nullptr;
    BoxRef node = &moovNode;
    // Each step is a slash and a four-character type, so "moov/udta/meta" is read at 5 and 10. A
    // missing box ends the walk with null.
    for (size_t at = 5; node && at + 4 <= path.size(); at += 5)
        node = GetTypeChild(node, TypeAt(path, at), nullptr);
    if (node)
        FillInfo(Node(node), info);
    return node;
}

MOOV_Manager::BoxRef MOOV_Manager::GetTypeChild(BoxRef parent, XMP_Uns32 type, BoxInfo* info) const
{
    if (info)
        *info = BoxInfo{};
    // The first match in file order wins; later boxes of the same type are reached through
    // GetNthChild. The parent must not be null.
    for (const BoxNode& child : Node(parent).children)
        if (child.boxType == type) {
            FillInfo(child, info);
            return &child;
        }
    return nullptr;
}

MOOV_Manager::BoxRef MOOV_Manager::GetNthChild(BoxRef parent, size_t index, BoxInfo* info) const
{
    if (info)
        *info = BoxInfo{};
    const BoxNode& node = Node(parent);
    if (index >= node.children.size())
        return nullptr;
    FillInfo(node.children[index], info);
    return &node.children[index];
}

void MOOV_Manager::GetBoxInfo(BoxRef node, BoxInfo* info) const
{
    if (info)
        *info = BoxInfo{};
    FillInfo(Node(node), info);
}

XMP_Uns32 MOOV_Manager::GetParsedOffset(BoxRef node) const
{
    // A resized node no longer matches its place in the buffer, so it reports 0, as does a box
    // added in memory.
    return Node(node).changed ? 0 : Node(node).offset;
}

XMP_Uns32 MOOV_Manager::GetHeaderSize(BoxRef node) const
{
    return Node(node).changed ? 0 : Node(node).headerSize;
}

// Content of equal size is overwritten where it lies, and identical bytes do not count as a
// change. Another size moves the content into the node's own vector.
void MOOV_Manager::SetBox(BoxRef ref, const void* data, XMP_Uns32 size)
{
    XMP_Enforce(size < 100 * 1024 * 1024);
    BoxNode& node = Node(ref);
    if (size == node.contentSize) {
        if (size == 0)
            return;
        XMP_Uns8* content =
            node.changed ? node.changedContent.data() : fullSubtree.data() + node.offset + node.headerSize;
        if (std::memcmp(content, data, size) == 0)
            return;
        std::memcpy(content, data, size);
        NoteChange();
        return;
    }
    const auto* bytes = static_cast<const XMP_Uns8*>(data);
    node.changedContent.assign(bytes, bytes + size);
    node.contentSize = size;
    node.changed = true;
    NoteChange();
}

void MOOV_Manager::SetBox(const std::string& path, const void* data, XMP_Uns32 size)
{
    if (path.compare(0, 4, "moov") != 0)
        return;
    BoxRef node = &moovNode;
    for (size_t at = 5; at + 4 <= path.size(); at += 5) {
        const XMP_Uns32 type = TypeAt(path, at);
        BoxRef child = GetTypeChild(node, type, nullptr);
        // Missing boxes along the path are added empty, and only the last one gets the data.
        node = child ? child : AddChildBox(node, type, nullptr, 0);
    }
    SetBox(node, data, size);
}

MOOV_Manager::BoxRef MOOV_Manager::AddChildBox(BoxRef parent, XMP_Uns32 type, const void* data, XMP_Uns32 size)
{
    // Growing the vector can move the siblings, so references to the parent's other children may
    // no longer be valid afterwards.
    BoxNode& child = Node(parent).children.emplace_back();
    child.boxType = type;
    NoteChange(); // also an empty box changes the tree
    SetBox(&child, data, size);
    return &child;
}

bool MOOV_Manager::DeleteNthChild(BoxRef parent, size_t index)
{
    auto& children = Node(parent).children;
    if (index >= children.size())
        return false;
    // Later siblings move down by one, so a caller deleting several boxes by index should go from
    // the last to the first.
    children.erase(children.begin() + XMP_Int64(index));
    NoteChange();
    return true;
}

bool MOOV_Manager::DeleteTypeChild(BoxRef parent, XMP_Uns32 type)
{
    auto& children = Node(parent).children;
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].boxType == type)
            return DeleteNthChild(parent, i);
    return false;
}
