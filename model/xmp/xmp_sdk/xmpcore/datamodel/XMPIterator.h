#pragma once

// Walks one metadata object's tree: each node, then its qualifiers, then its children. The walk keeps
// a shadow tree of paths and finds every node again in the live tree, so nodes deleted meanwhile are
// passed over.

#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPCore_Impl.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"

#include <utility>
#include <vector>

class XMPMeta;

enum : XMP_Uns8 {
    kIter_BeforeVisit = 0,
    kIter_VisitSelf = 1,
    kIter_VisitQualifiers = 2,
    kIter_VisitChildren = 3,
};

struct IterNode;
using IterOffspring = std::vector<IterNode>;

struct IterNode {
    IterNode() = default;
    IterNode(XMP_OptionBits options, const XMP_VarString& fullPath, size_t leafOffset)
        : options(options), fullPath(fullPath), leafOffset(leafOffset)
    {
    }

    XMP_OptionBits options = 0;
    XMP_VarString fullPath;
    size_t leafOffset = 0;
    IterOffspring children;
    IterOffspring qualifiers;
    XMP_Uns8 visitStage = kIter_BeforeVisit;
};

// A place in one sibling list. The list is never resized while a position points into it; lists are
// only emptied once the walk has left them.
struct IterPos {
    IterOffspring* list = nullptr;
    size_t index = 0;

    bool AtEnd() const { return index >= list->size(); }
    IterNode& Node() const { return (*list)[index]; }
};

struct IterInfo {
    XMP_OptionBits options = 0;
    const XMPMeta* xmpObj = nullptr;
    XMP_VarString currSchema;
    IterPos currPos;
    std::vector<IterPos> ancestors;
    IterNode tree;
};

class XMPIterator {
public:
    // Makes the process-wide schema node the walks start from; always true.
    static bool Initialize();

    XMPIterator(const XMPMeta& xmpObj, XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_OptionBits options);
    virtual ~XMPIterator();
    XMPIterator(const XMPIterator&) = delete;
    XMPIterator& operator=(const XMPIterator&) = delete;

    // The texts point into the iterator or the tree and stay valid until the next call.
    bool Next(XMP_StringPtr* schemaNS, XMP_StringLen* nsSize, XMP_StringPtr* propPath, XMP_StringLen* pathSize,
              XMP_StringPtr* propValue, XMP_StringLen* valueSize, XMP_OptionBits* propOptions);
    void Skip(XMP_OptionBits options);

    XMP_Int32 clientRefs = 0;
    XMP_ReadWriteLock lock;
    IterInfo info;
};

// Options kXMP_SchemaNode, name "dummy:schema/"; made by XMPIterator::Initialize.
extern XMP_Node* sDummySchema;
