/*
 * Walks a metadata tree one node per Next call, using its own list of paths and options instead of
 * holding pointers to tree nodes. The constructor lists the starting nodes, and GetNextXMPNode
 * looks each one up again in the live tree and lists its offspring on the first visit.
 * AdvanceIterPos moves through a node's qualifiers and then its children, keeping the way back on
 * the ancestors stack. Each entry's visitStage records how far its visit has come, and Skip and
 * the constructor steer the walk by changing it. The XMPMeta object is kept by pointer and must
 * outlive the iterator.
 */
#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPIterator.h"

#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPMeta.h"

#include <cstdio>

XMP_Node* sDummySchema = nullptr;

bool XMPIterator::Initialize()
{
    // Repeated calls keep the first node, which stands in for any schema that has left the tree.
    if (!sDummySchema)
        sDummySchema = new XMP_Node(nullptr, "dummy:schema/", kXMP_SchemaNode);
    return true;
}

namespace {

XMP_Node* LiveTree(const IterInfo& info)
{
    // The lookups take a non-const tree because they can create nodes; every call here passes
    // createNodes as false.
    return const_cast<XMP_Node*>(&info.xmpObj->tree);
}

void AddSchemaProps(IterNode& iterSchema, const XMP_Node* xmpSchema)
{
    // Paths start at the property, without the schema name, so the leaf offset is 0.
    for (const XMP_Node* prop : xmpSchema->children)
        iterSchema.children.emplace_back(prop->options, prop->name, 0);
}

// Lists one level only. The last argument of each entry is where its leaf name begins: under
// "a:b", a field gives "a:b/c:d" with offset 4, an item "a:b[1]" with offset 3, and a qualifier
// "a:b/?x:y" with offset 5, which leaves out the "?".
void AddNodeOffspring(const IterInfo& info, IterNode& iterParent, const XMP_Node* xmpParent)
{
    const XMP_VarString& parentPath = iterParent.fullPath;
    if (!(info.options & kXMP_IterOmitQualifiers)) {
        for (const XMP_Node* qual : xmpParent->qualifiers)
            iterParent.qualifiers.emplace_back(qual->options, parentPath + "/?" + qual->name, parentPath.size() + 2);
    }
    const bool isStruct = (xmpParent->options & kXMP_PropValueIsStruct) != 0;
    size_t itemIndex = 0;
    for (const XMP_Node* child : xmpParent->children) {
        if (isStruct) {
            iterParent.children.emplace_back(child->options, parentPath + "/" + child->name, parentPath.size() + 1);
        } else {
            char buffer[32];
            // The increment comes before use, so the first item is [1], not [0].
            std::snprintf(buffer, sizeof buffer, "[%lu]", static_cast<unsigned long>(++itemIndex));
            iterParent.children.emplace_back(child->options, parentPath + buffer, parentPath.size());
        }
    }
}

IterNode* CurrentNode(const IterInfo& info)
{
    return info.currPos.AtEnd() ? nullptr : &info.currPos.Node();
}

// Leaves currPos on the next unvisited entry, or at the end with no ancestors when the walk is
// over. An entry passes through its stages in turn; a stage with nothing to descend into breaks
// out and the loop takes the same entry to its next stage.
void AdvanceIterPos(IterInfo& info)
{
    for (;;) {
        while (info.currPos.AtEnd()) {
            if (info.ancestors.empty())
                return;
            // The parent comes back with the stage it had on descent, so it goes on from there.
            info.currPos = info.ancestors.back();
            info.ancestors.pop_back();
        }
        IterNode& node = info.currPos.Node();
        switch (node.visitStage) {
        case kIter_BeforeVisit:
            if (node.options & kXMP_SchemaNode)
                info.currSchema = node.fullPath;
            return;
        case kIter_VisitSelf:
            // The stage must change before descending, or the return to this entry would enter its
            // qualifiers again.
            node.visitStage = kIter_VisitQualifiers;
            if (!node.qualifiers.empty()) {
                info.ancestors.push_back(info.currPos);
                info.currPos = IterPos{&node.qualifiers, 0};
                return;
            }
            break;
        case kIter_VisitQualifiers:
            // currPos has left this list by now, so its entries can be freed.
            node.qualifiers.clear();
            node.visitStage = kIter_VisitChildren;
            if (!node.children.empty()) {
                info.ancestors.push_back(info.currPos);
                info.currPos = IterPos{&node.children, 0};
                return;
            }
            break;
        default:
            node.children.clear();
            ++info.currPos.index;
            break;
        }
    }
}

const XMP_Node* GetNextXMPNode(IterInfo& info)
{
    for (;;) {
        IterNode* node = CurrentNode(info);
        // A BeforeVisit entry has not been reported yet, so it is used as it is. This keeps the
        // first call, or one after skipping siblings, from passing over an entry.
        if (node && node->visitStage != kIter_BeforeVisit) {
            AdvanceIterPos(info);
            node = CurrentNode(info);
        }
        if (!node)
            return nullptr;

        const XMP_Node* xmpNode = nullptr;
        const bool isSchema = (node->options & kXMP_SchemaNode) != 0;
        if (isSchema) {
            info.currSchema = node->fullPath;
            // A schema that has gone is still reported through the dummy node; its listed
            // properties then fail their own lookups and are dropped.
            xmpNode = FindSchemaNode(LiveTree(info), info.currSchema.c_str(), false);
            if (!xmpNode)
                xmpNode = sDummySchema;
        } else {
            XMP_ExpandedXPath expPath;
            ExpandXPath(info.currSchema.c_str(), node->fullPath.c_str(), &expPath);
            xmpNode = FindNode(LiveTree(info), expPath, false);
        }

        if (xmpNode) {
            // Runs once per entry, before the stage changes. Schemas are left out because the
            // constructor has listed their properties, and a path built here would wrongly start
            // with the schema name.
            if (node->visitStage == kIter_BeforeVisit && !isSchema && !(info.options & kXMP_IterJustChildren))
                AddNodeOffspring(info, *node, xmpNode);
            node->visitStage = kIter_VisitSelf;
            return xmpNode;
        }
        // Gone from the tree since the walk listed it.
        node->visitStage = kIter_VisitChildren;
        // With no offspring and a late stage, the next pass of the loop steps over this entry to
        // its sibling.
        node->children.clear();
        node->qualifiers.clear();
    }
}

} // namespace

// A property starts the walk at that node, a schema alone at that schema, and neither at all
// schemas. A null argument counts as empty. If the start is not found, the list stays empty and
// the first Next returns false.
XMPIterator::XMPIterator(const XMPMeta& xmpObj, XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_OptionBits options)
{
    if (options & kXMP_IterClassMask)
        XMP_Throw("Unsupported iteration kind", kXMPErr_BadOptions);
    info.options = options;
    info.xmpObj = &xmpObj;
    const XMP_VarString schema = schemaNS ? schemaNS : "";
    const XMP_VarString prop = propName ? propName : "";
    XMP_Node* tree = LiveTree(info);

    if (!prop.empty()) {
        XMP_ExpandedXPath expPath;
        ExpandXPath(schema.c_str(), prop.c_str(), &expPath);
        const XMP_Node* propNode = FindNode(tree, expPath, false);
        if (propNode) {
            XMP_VarString fullPath = expPath[kRootPropStep].step;
            for (size_t i = kRootPropStep + 1; i < expPath.size(); ++i) {
                const XMP_OptionBits kind = GetStepKind(expPath[i].options);
                // Index steps bring their own bracket, so only fields and qualifiers need a slash:
                // a:b, c:d and [2] join to "a:b/c:d[2]".
                if (kind == kXMP_StructFieldStep || kind == kXMP_QualifierStep)
                    fullPath += '/';
                fullPath += expPath[i].step;
            }
            size_t leafOffset = 0;
            const size_t slash = fullPath.rfind('/');
            const size_t bracket = fullPath.rfind('[');
            if (slash != XMP_VarString::npos)
                leafOffset = slash + 1;
            // The later separator wins. In "a:b/c:d[2]" the slash is at 3 and the bracket at 7, so
            // the leaf is "[2]"; without the index it would be "c:d" at 4.
            if (bracket != XMP_VarString::npos && (slash == XMP_VarString::npos || bracket > slash))
                leafOffset = bracket;
            info.tree.children.emplace_back(propNode->options, fullPath, leafOffset);
            info.currSchema = schema;
            if (options & kXMP_IterJustChildren)
                AddNodeOffspring(info, info.tree.children.back(), propNode);
        }
    } else if (!schema.empty()) {
        const XMP_Node* schemaNode = FindSchemaNode(tree, schema.c_str(), false);
        if (schemaNode && !schemaNode->children.empty()) {
            info.tree.children.emplace_back(kXMP_SchemaNode, schema, 0);
            AddSchemaProps(info.tree.children.back(), schemaNode);
            // Set here because with kXMP_IterJustChildren the schema entry starts past
            // BeforeVisit, where AdvanceIterPos would have set it.
            info.currSchema = schema;
        }
    } else {
        for (const XMP_Node* schemaNode : tree->children) {
            // Just the schemas are wanted here, so empty ones are listed too and no properties are
            // added.
            if (options & kXMP_IterJustChildren) {
                info.tree.children.emplace_back(kXMP_SchemaNode, schemaNode->name, 0);
            } else if (!schemaNode->children.empty()) {
                info.tree.children.emplace_back(kXMP_SchemaNode, schemaNode->name, 0);
                AddSchemaProps(info.tree.children.back(), schemaNode);
            }
        }
    }

    info.currPos = IterPos{&info.tree.children, 0};
    // Marks the starting node as already visited, so the first Next moves to its offspring instead
    // of reporting the node itself.
    if ((options & kXMP_IterJustChildren) && !info.tree.children.empty() && !schema.empty())
        info.tree.children.front().visitStage = kIter_VisitSelf;
}

XMPIterator::~XMPIterator() = default;

// The strings handed out point into the iterator and the live node, so copy them before the next
// call or any edit to the tree. When the result is false, the outputs are left untouched.
bool XMPIterator::Next(XMP_StringPtr* schemaNS, XMP_StringLen* nsSize, XMP_StringPtr* propPath, XMP_StringLen* pathSize,
                       XMP_StringPtr* propValue, XMP_StringLen* valueSize, XMP_OptionBits* propOptions)
{
    if (info.currPos.AtEnd() && info.ancestors.empty())
        return false;
    const XMP_Node* xmpNode = GetNextXMPNode(info);
    if (!xmpNode)
        return false;
    if (info.options & kXMP_IterJustLeafNodes) {
        // The schema test is needed as well, since the dummy schema has no children and would pass
        // for a leaf.
        while ((xmpNode->options & kXMP_SchemaNode) || !xmpNode->children.empty()) {
            // Moves the stage past the qualifiers, so those of a non-leaf node are not reported,
            // while its children still are.
            info.currPos.Node().visitStage = kIter_VisitQualifiers;
            xmpNode = GetNextXMPNode(info);
            if (!xmpNode)
                return false;
        }
    }

    const IterNode& node = info.currPos.Node();
    *schemaNS = info.currSchema.c_str();
    *nsSize = static_cast<XMP_StringLen>(info.currSchema.size());
    *propOptions = node.options;
    *propPath = "";
    *pathSize = 0;
    *propValue = "";
    *valueSize = 0;
    if (!(node.options & kXMP_SchemaNode)) {
        *propPath = node.fullPath.c_str();
        *pathSize = static_cast<XMP_StringLen>(node.fullPath.size());
        // For "a:b/c:d" with offset 4, this gives "c:d" and length 3. The namespace is then taken
        // from the node, as a field may belong to another one than the schema.
        if (info.options & kXMP_IterJustLeafName) {
            *propPath += node.leafOffset;
            *pathSize -= static_cast<XMP_StringLen>(node.leafOffset);
            xmpNode->GetLocalURI(schemaNS, nsSize);
        }
        // Tests the live node, not the listed options, because the value is read from there.
        if (!(xmpNode->options & kXMP_PropCompositeMask)) {
            *propValue = xmpNode->value.c_str();
            *valueSize = static_cast<XMP_StringLen>(xmpNode->value.size());
        }
    }
    return true;
}

void XMPIterator::Skip(XMP_OptionBits options)
{
    if (options == 0)
        XMP_Throw("Must specify what to skip", kXMPErr_BadOptions);
    if (options > (kXMP_IterSkipSubtree | kXMP_IterSkipSiblings))
        XMP_Throw("Undefined options", kXMPErr_BadOptions);
    // The last stage makes the next advance drop both qualifiers and children and go to the
    // sibling. If both bits are given, this branch is the one taken.
    if (options & kXMP_IterSkipSubtree) {
        if (IterNode* node = CurrentNode(info))
            node->visitStage = kIter_VisitChildren;
    } else {
        // Moving to the end makes AdvanceIterPos climb to the parent. If the current entry is a
        // qualifier, the walk therefore goes on with the parent's children.
        info.currPos.index = info.currPos.list->size();
        AdvanceIterPos(info);
    }
}
