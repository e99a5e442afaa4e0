#pragma once

// A movie box ("moov") in memory: one byte buffer and a tree of box nodes over it. Only the boxes the metadata
// code looks into are parsed as containers; everything else is an opaque leaf carried through unchanged, and
// content is copied only when it changes or the tree is rebuilt.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/ISOMedia.hpp"

#include <string>
#include <vector>

class MOOV_Manager {
public:
    // How the movie's file was recognised: "meta" boxes outside "moov/udta" are leaves in the last mode.
    enum FileMode : XMP_Uns8 { kFileIsMPEG4 = 0, kFileIsQuickTime = 1, kFileIsQuickTimeWithoutFtyp = 2 };

    struct BoxNode {
        XMP_Uns32 offset = 0; // of the header within fullSubtree; 0 for boxes added in memory
        XMP_Uns32 boxType = 0;
        XMP_Uns32 headerSize = 0;
        XMP_Uns32 contentSize = 0; // content owned by the node itself
        std::vector<BoxNode> children;
        std::vector<XMP_Uns8> changedContent;
        bool changed = false;
    };

    struct BoxInfo {
        XMP_Uns32 boxType = 0;
        XMP_Uns32 childCount = 0;
        XMP_Uns32 contentSize = 0;
        const XMP_Uns8* content = nullptr;
    };

    // Valid until its parent's children change or the tree is parsed again.
    using BoxRef = const void*;

    virtual ~MOOV_Manager() = default;

    void ParseMemoryTree(XMP_Uns8 fileMode);
    void UpdateMemoryTree();
    void NoteChange() { moovNode.changed = true; }
    bool IsChanged() const { return moovNode.changed; }

    BoxRef GetBox(const std::string& path, BoxInfo* info) const;
    BoxRef GetTypeChild(BoxRef parent, XMP_Uns32 type, BoxInfo* info) const;
    BoxRef GetNthChild(BoxRef parent, size_t index, BoxInfo* info) const;
    void GetBoxInfo(BoxRef node, BoxInfo* info) const;
    XMP_Uns32 GetParsedOffset(BoxRef node) const;
    XMP_Uns32 GetHeaderSize(BoxRef node) const;

    void SetBox(BoxRef node, const void* data, XMP_Uns32 size);
    void SetBox(const std::string& path, const void* data, XMP_Uns32 size);
    // A literal path would otherwise pick the node form.
    void SetBox(const char* path, const void* data, XMP_Uns32 size) { SetBox(std::string(path), data, size); }
    BoxRef AddChildBox(BoxRef parent, XMP_Uns32 type, const void* data, XMP_Uns32 size);
    bool DeleteNthChild(BoxRef parent, size_t index);
    bool DeleteTypeChild(BoxRef parent, XMP_Uns32 type);

    std::vector<XMP_Uns8> fullSubtree;
    XMP_Uns8 fileMode = kFileIsMPEG4;
    BoxNode moovNode;

private:
    void ParseNestedBoxes(BoxNode& parent, const std::string& parentPath, bool ignoreMeta, size_t depth,
                          size_t& boxCount);
    XMP_Uns32 NewSubtreeSize(const BoxNode& node, const std::string& parentPath) const;
    XMP_Uns8* AppendNewSubtree(const BoxNode& node, const std::string& parentPath, XMP_Uns8* newPtr,
                               XMP_Uns8* newEnd) const;
    static BoxNode& Node(BoxRef ref) { return *const_cast<BoxNode*>(static_cast<const BoxNode*>(ref)); }
    void FillInfo(const BoxNode& node, BoxInfo* info) const;
};
