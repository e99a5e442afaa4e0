/*
 * Models metadata as a tree of named nodes and declares the paths used to reach a node in it.
 * Schema nodes sit under the root, top-level properties under them, and fields, array items and
 * qualifiers deeper down. ExpandXPath turns a schema and a path text into a list of steps, and
 * FindNode takes that list to look the node up. Lookups share a createNodes flag, so a caller that
 * only reads must pass false, and the optional XMP_NodePtrPos tells a caller such as DeleteSubtree
 * which list holds the node.
 */
#pragma once

// The core's node tree, expanded paths and the lookups over them.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"
#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMP_NamespaceTable.h"

#include <map>
#include <string>
#include <vector>

class XMP_Node;

using XMP_VarString = std::string;
using XMP_NodeOffspring = std::vector<XMP_Node*>;

class XMP_Node {
public:
    XMP_Node(XMP_Node* parent, const XMP_VarString& name, XMP_OptionBits options)
        : options(options), name(name), parent(parent)
    {
    }
    XMP_Node(XMP_Node* parent, const XMP_VarString& name, const XMP_VarString& value, XMP_OptionBits options)
        : options(options), name(name), value(value), parent(parent)
    {
    }
    // The C string forms turn a null name or value into an empty string, since building a
    // std::string from null is undefined.
    XMP_Node(XMP_Node* parent, XMP_StringPtr name, XMP_OptionBits options)
        : options(options), name(name ? name : ""), parent(parent)
    {
    }
    XMP_Node(XMP_Node* parent, XMP_StringPtr name, XMP_StringPtr value, XMP_OptionBits options)
        : options(options), name(name ? name : ""), value(value ? value : ""), parent(parent)
    {
    }
    virtual ~XMP_Node();
    // A member-wise copy would leave two nodes pointing at the same offspring, so copying is
    // barred; CloneSubtree is there for duplicates.
    XMP_Node(const XMP_Node&) = delete;
    XMP_Node& operator=(const XMP_Node&) = delete;

    void RemoveChildren();
    void RemoveQualifiers();
    void ClearNode();
    void GetLocalURI(XMP_StringPtr* uriStr, XMP_StringLen* uriSize) const;

    XMP_OptionBits options;
    XMP_VarString name;
    // Read it only when options has no kXMP_PropCompositeMask bit; structs and arrays carry their
    // content in children.
    XMP_VarString value;
    XMP_Node* parent;
    // Order matters for arrays: an item's path index is its position here plus one, so children[0]
    // is "[1]".
    XMP_NodeOffspring children;
    XMP_NodeOffspring qualifiers;
};

// Where a node sits: the list that holds it (its parent's children or qualifiers) and the node.
// The slot is found again when used, so edits to the list in between do not stale it.
struct XMP_NodePtrPos {
    // Points at a list inside the parent node, so the parent must outlive this object even though
    // edits to the list are allowed.
    XMP_NodeOffspring* list = nullptr;
    XMP_Node* node = nullptr;

    bool IsSet() const { return list != nullptr && node != nullptr; }
    XMP_NodeOffspring::iterator Iter() const;
};

struct XPathStepInfo {
    XPathStepInfo(const XMP_VarString& step, XMP_OptionBits options) : step(step), options(options) {}
    // Unlike the XMP_Node constructors, this one has no null check, so step must be a real string.
    XPathStepInfo(XMP_StringPtr step, XMP_OptionBits options) : step(step), options(options) {}
    XMP_VarString step;
    XMP_OptionBits options;
};

inline XMP_OptionBits GetStepKind(XMP_OptionBits options)
{
    // The kind is a value within the mask, not a set of separate flags: compare the result with
    // ==, as in kind == kXMP_QualifierStep.
    return options & kXMP_StepKindMask;
}

using XMP_ExpandedXPath = std::vector<XPathStepInfo>;
using XMP_AliasMap = std::map<XMP_VarString, XMP_ExpandedXPath>;

// Code that rebuilds path text starts at kRootPropStep, because step 0 holds the schema, which is
// not part of the text.
constexpr size_t kSchemaStep = 0;
constexpr size_t kRootPropStep = 1;
constexpr size_t kAliasIndexStep = 2;

// ---- Process-wide state, made by XMPMeta::Initialize and never destroyed.

extern XMP_NamespaceTable* sRegisteredNamespaces;
extern XMP_AliasMap* sRegisteredAliasMap;
extern XMP_VarString* xdefaultName;

// ---- Tree helpers.

void DeleteSubtree(XMP_NodePtrPos rootNodePos);
void DeleteEmptySchema(XMP_Node* schemaNode);
void CloneOffspring(const XMP_Node* origParent, XMP_Node* cloneParent, bool skipEmpty = false);
XMP_Node* CloneSubtree(const XMP_Node* origRoot, XMP_Node* cloneParent, bool skipEmpty = false);
void NormalizeLangValue(XMP_VarString* value);
void NormalizeLangArray(XMP_Node* array);
void DetectAltText(XMP_Node* xmpParent);
XMP_OptionBits VerifySetOptions(XMP_OptionBits options, XMP_StringPtr propValue);

// Adds one entry to the alias map; the array form is 0, kXMP_PropArrayIsOrdered or kXMP_PropArrayIsAltText.
void RegisterAlias(XMP_StringPtr aliasNS, XMP_StringPtr aliasProp, XMP_StringPtr actualNS, XMP_StringPtr actualProp,
                   XMP_OptionBits arrayForm);

// ---- Paths.

void ExpandXPath(XMP_StringPtr schemaNS, XMP_StringPtr propPath, XMP_ExpandedXPath* expandedXPath);

// With createNodes false, a null result means that nothing sits at the path; the iterator relies
// on this to notice removed nodes.
XMP_Node* FindNode(XMP_Node* xmpTree, const XMP_ExpandedXPath& expandedXPath, bool createNodes,
                   XMP_OptionBits leafOptions = 0, XMP_NodePtrPos* ptrPos = nullptr);
XMP_Node* FindSchemaNode(XMP_Node* xmpTree, XMP_StringPtr nsURI, bool createNodes, XMP_NodePtrPos* ptrPos = nullptr);
XMP_Node* FindChildNode(XMP_Node* parent, XMP_StringPtr childName, bool createNodes, XMP_NodePtrPos* ptrPos = nullptr);
XMP_Node* FindQualifierNode(XMP_Node* parent, XMP_StringPtr qualName, bool createNodes,
                            XMP_NodePtrPos* ptrPos = nullptr);
XMP_Node* FollowXPathStep(XMP_Node* parentNode, const XMP_ExpandedXPath& fullPath, size_t stepNum, bool createNodes,
                          XMP_NodePtrPos* ptrPos, bool aliasedArrayItem = false);

XMP_Index LookupFieldSelector(const XMP_Node* arrayNode, XMP_StringPtr fieldName, XMP_StringPtr fieldValue);
XMP_Index LookupLangItem(const XMP_Node* arrayNode, const XMP_VarString& lang);
void SplitNameAndValue(const XMP_VarString& selStep, XMP_VarString* nameStr, XMP_VarString* valueStr);

void VerifyQualName(XMP_StringPtr qualName, XMP_StringPtr nameEnd);
void VerifySimpleXMLName(XMP_StringPtr name, XMP_StringPtr nameEnd);
