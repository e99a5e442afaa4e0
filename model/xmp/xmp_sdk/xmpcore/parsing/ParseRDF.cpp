// Reads the RDF/XML subset that XMP uses from the XML tree into the metadata tree. Forms outside the
// subset are reported and skipped, so one bad construct does not lose the rest of a packet.

#include "model/xmp/xmp_sdk/xmpcore/parsing/XMLParserAdapter.h"
#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPCore_Impl.h"
#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPMeta.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace std::string_view_literals;

// Builds XMP metadata nodes from RDF/XML along two routes that share one set of rules. ProcessRDF
// hands a finished XML tree to RDF_Parser, which walks it recursively; ReadRDFAsBuilt installs an
// RDF_StreamReader, which calls the same methods on pieces of the tree while expat is still adding
// to it. On both routes node elements and property elements alternate, AddChildNode and
// AddQualifierNode attach the results, and XML that has been read is freed along the way.
// ReadRDFAsBuilt has to come before the XML is parsed and FinishRDFAsBuilt after it; the latter
// closes what is still open and passes on the reports held until then.
enum RDFTermKind {
    kRDFTerm_Other = 0,
    kRDFTerm_RDF = 1,
    kRDFTerm_ID = 2,
    kRDFTerm_about = 3,
    kRDFTerm_parseType = 4,
    kRDFTerm_resource = 5,
    kRDFTerm_nodeID = 6,
    kRDFTerm_datatype = 7,
    kRDFTerm_Description = 8,
    kRDFTerm_li = 9,
    kRDFTerm_aboutEach = 10,
    kRDFTerm_aboutEachPrefix = 11,
    kRDFTerm_bagID = 12,
};

// Matches the literal prefix and name, not the namespace URI. An rdf: name missing from the table,
// such as rdf:value, rdf:type, rdf:Bag or rdf:_1, comes back as kRDFTerm_Other, and callers depend
// on that: it lets these names pass as ordinary properties or typed nodes.
RDFTermKind GetRDFTermKind(std::string_view name)
{
    if (name.size() <= 4 || !name.starts_with("rdf:"sv))
        return kRDFTerm_Other;
    static constexpr struct {
        std::string_view name;
        RDFTermKind kind;
    } kTerms[] = {
        {"rdf:RDF"sv, kRDFTerm_RDF},
        {"rdf:ID"sv, kRDFTerm_ID},
        {"rdf:about"sv, kRDFTerm_about},
        {"rdf:parseType"sv, kRDFTerm_parseType},
        {"rdf:resource"sv, kRDFTerm_resource},
        {"rdf:nodeID"sv, kRDFTerm_nodeID},
        {"rdf:datatype"sv, kRDFTerm_datatype},
        {"rdf:Description"sv, kRDFTerm_Description},
        {"rdf:li"sv, kRDFTerm_li},
        {"rdf:aboutEach"sv, kRDFTerm_aboutEach},
        {"rdf:aboutEachPrefix"sv, kRDFTerm_aboutEachPrefix},
        {"rdf:bagID"sv, kRDFTerm_bagID},
    };
    for (const auto& term : kTerms) {
        if (name == term.name)
            return term.kind;
    }
    return kRDFTerm_Other;
}

// Accepts rdf:_ followed by one or more digits: rdf:_12 passes, while rdf:_ and rdf:_1a do not.
// The number itself is not used, so items keep the order in which they are read.
bool IsNumberedArrayItemName(const std::string& name)
{
    if (name.size() <= 5 || name.compare(0, 5, "rdf:_") != 0)
        return false;
    for (size_t i = 5; i < name.size(); ++i) {
        // The cast matters because isdigit is undefined for negative values, which a plain char
        // can hold for bytes above 127.
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

// The tree is read once, front to back, and nothing looks back at what was read: each element goes as soon as it
// is read, while still in cache, and the metadata nodes made next take its room, so a large packet's tree is never
// walked again cold. The slot stays, empty, for the tree's own teardown to pass over.
void DropRead(XML_Node*& slot)
{
    delete slot;
    slot = nullptr;
}

// Holds the reading rules and no position of its own, so the stream reader can call its methods
// one at a time. A method that meets a form it does not accept reports it and returns, leaving in
// place whatever was already added to the metadata tree.
class RDF_Parser {
public:
    RDF_Parser(GenericErrorCallback* notifier, const XMLParserAdapter& xml) : errorCallback(notifier), xml(xml) {}

    void RDF(XMP_Node* xmpTree, XML_Node& xmlNode);
    void RDFAttrs(const XML_Node& xmlNode);
    void NodeElementList(XMP_Node* xmpParent, XML_Node& xmlParent, bool isTopLevel);
    void NodeElementListItem(XMP_Node* xmpParent, XML_Node*& child, bool isTopLevel);
    void NodeElement(XMP_Node* xmpParent, XML_Node& xmlNode, bool isTopLevel);
    // Reads a node element's own name and attributes; true when its property elements are to be read.
    bool NodeElementBegin(XMP_Node* xmpParent, const XML_Node& xmlNode, bool isTopLevel);
    void NodeElementAttrs(XMP_Node* xmpParent, const XML_Node& xmlNode, bool isTopLevel);
    void PropertyElementList(XMP_Node* xmpParent, XML_Node& xmlParent, bool isTopLevel);
    void PropertyElementListItem(XMP_Node* xmpParent, XML_Node*& child, bool isTopLevel);
    void PropertyElement(XMP_Node* xmpParent, XML_Node& xmlNode, bool isTopLevel);
    // True when the property element's attributes leave its form to its children, and an element child makes it
    // a resource property element.
    static bool FormFollowsChildren(const XML_Node& xmlNode);
    void ResourcePropertyElement(XMP_Node* xmpParent, XML_Node& xmlNode, bool isTopLevel);
    // The compound node the content of a resource property element goes in, or null when nothing more of the
    // element is read.
    XMP_Node* ResourcePropertyBegin(XMP_Node* xmpParent, const XML_Node& xmlNode, bool isTopLevel);
    // Marks the compound by its content's kind; false when the content is not read.
    bool ResourceContentBegin(XMP_Node* newCompound, const XML_Node& content);
    void ResourceContentEnd(XMP_Node* newCompound);
    void ResourceTrailingChild(const XML_Node& child);
    void LiteralPropertyElement(XMP_Node* xmpParent, const XML_Node& xmlNode, bool isTopLevel);
    void ParseTypeResourcePropertyElement(XMP_Node* xmpParent, XML_Node& xmlNode, bool isTopLevel);
    void EmptyPropertyElement(XMP_Node* xmpParent, const XML_Node& xmlNode, bool isTopLevel);

    XMP_Node* AddChildNode(XMP_Node* xmpParent, const XML_Node& xmlNode, const std::string& value, bool isTopLevel);
    XMP_Node* AddQualifierNode(XMP_Node* xmpParent, const std::string& name, const std::string& value);
    XMP_Node* AddQualifierNode(XMP_Node* xmpParent, const XML_Node& attr);
    void FixupQualifiedNode(XMP_Node* xmpParent);

    // While the tree is read as it is built, the reports wait here, so that the client hears them after the XML
    // reader's own, in the order a read of the whole tree gives.
    struct Report {
        XMP_Int32 id;
        // Kept as a bare pointer, so a message has to outlive the list; the string literals passed
        // to Notify do.
        XMP_StringPtr message;
    };
    // While this is null, Notify sends reports straight to the client.
    std::vector<Report>* heldReports = nullptr;

private:
    void Notify(XMP_Int32 id, XMP_StringPtr message)
    {
        if (heldReports) {
            heldReports->push_back({id, message});
            return;
        }
        XMP_Error error(id, message);
        if (errorCallback)
            errorCallback->NotifyClient(kXMPErrSev_Recoverable, error);
    }

    // May be null, as it is for the stream reader's parser; a report that is not held is then
    // dropped.
    GenericErrorCallback* errorCallback;
    const XMLParserAdapter& xml;
};

void RDF_Parser::RDF(XMP_Node* xmpTree, XML_Node& xmlNode)
{
    RDFAttrs(xmlNode);
    NodeElementList(xmpTree, xmlNode, true);
}

void RDF_Parser::RDFAttrs(const XML_Node& xmlNode)
{
    if (!xmlNode.attributes.empty())
        Notify(kXMPErr_BadRDF, "Invalid attributes of rdf:RDF element");
}

void RDF_Parser::NodeElementList(XMP_Node* xmpParent, XML_Node& xmlParent, bool isTopLevel)
{
    for (XML_Node*& child : xmlParent.children)
        NodeElementListItem(xmpParent, child, isTopLevel);
}

// Takes the slot by reference so that DropRead can clear it in the parent's child list. White
// space is left there for whoever owns the list to free.
void RDF_Parser::NodeElementListItem(XMP_Node* xmpParent, XML_Node*& child, bool isTopLevel)
{
    if (child->IsWhitespaceNode())
        return;
    // A text child gives one report for each of its runs. An element relies on a count of exactly
    // one: zero would skip it, and a second pass would meet child slots that the first has already
    // nulled.
    for (size_t run = 0; run < child->textRuns; ++run)
        NodeElement(xmpParent, *child, isTopLevel);
    DropRead(child);
}

void RDF_Parser::NodeElement(XMP_Node* xmpParent, XML_Node& xmlNode, bool isTopLevel)
{
    if (NodeElementBegin(xmpParent, xmlNode, isTopLevel))
        PropertyElementList(xmpParent, xmlNode, isTopLevel);
}

// Kept apart from the reading of the children because the stream reader calls it at the start tag,
// when the attributes are complete but the children have not arrived. Below the top level a typed
// node is accepted like rdf:Description, which is also how rdf:Bag, rdf:Seq and rdf:Alt get
// through.
bool RDF_Parser::NodeElementBegin(XMP_Node* xmpParent, const XML_Node& xmlNode, bool isTopLevel)
{
    const RDFTermKind kind = GetRDFTermKind(xmlNode.name);
    if (kind == kRDFTerm_Description || (kind == kRDFTerm_Other && !isTopLevel)) {
        NodeElementAttrs(xmpParent, xmlNode, isTopLevel);
        return true;
    }
    if (kind == kRDFTerm_Other)
        Notify(kXMPErr_BadXMP, "Top level typedNode not allowed");
    else
        Notify(kXMPErr_BadRDF, "Node element must be rdf:Description or typedNode");
    return false;
}

void RDF_Parser::NodeElementAttrs(XMP_Node* xmpParent, const XML_Node& xmlNode, bool isTopLevel)
{
    bool sawIdentity = false;
    for (const XML_Node* attr : xmlNode.attributes) {
        const RDFTermKind kind = GetRDFTermKind(attr->name);
        switch (kind) {
        case kRDFTerm_ID:
        case kRDFTerm_nodeID:
        case kRDFTerm_about:
            // One identity attribute is accepted per element. A later one is reported and skipped,
            // and the remaining attributes are still read.
            if (sawIdentity) {
                Notify(kXMPErr_BadRDF, "Mutally exclusive about, ID, nodeID attributes");
                continue;
            }
            sawIdentity = true;
            if (isTopLevel && kind == kRDFTerm_about) {
                XMP_Node* root = xmpParent;
                while (root->parent)
                    root = root->parent;
                // The tree's name comes from the first rdf:about that is not empty, and an empty
                // one agrees with anything. With the values "", "a", "" and "b" on successive top
                // level elements, the name becomes "a" at the second, the third passes, and the
                // fourth is reported.
                if (root->name.empty()) {
                    root->name = attr->value;
                } else if (!attr->value.empty() && root->name != attr->value) {
                    Notify(kXMPErr_BadXMP, "Mismatched top level rdf:about values");
                }
            }
            break;
        case kRDFTerm_Other:
            // Property attributes become simple child nodes. An xml:lang attribute is not singled
            // out here, so it becomes a child as well; FixupQualifiedNode later turns it into a
            // qualifier if the node also has an rdf:value.
            AddChildNode(xmpParent, *attr, attr->value, isTopLevel);
            break;
        default:
            Notify(kXMPErr_BadRDF, "Invalid nodeElement attribute");
            break;
        }
    }
}

void RDF_Parser::PropertyElementList(XMP_Node* xmpParent, XML_Node& xmlParent, bool isTopLevel)
{
    for (XML_Node*& child : xmlParent.children)
        PropertyElementListItem(xmpParent, child, isTopLevel);
}

void RDF_Parser::PropertyElementListItem(XMP_Node* xmpParent, XML_Node*& child, bool isTopLevel)
{
    if (child->IsWhitespaceNode())
        return;
    // Text between property elements is reported once per run and stays in its slot.
    if (child->kind != kElemNode) {
        for (size_t run = 0; run < child->textRuns; ++run)
            Notify(kXMPErr_BadRDF, "Expected property element node not found");
        return;
    }
    PropertyElement(xmpParent, *child, isTopLevel);
    DropRead(child);
}

// Has to agree with PropertyElement on the accepted names, the limit of three attributes and the
// two attributes that do not decide the form. If they differed, the stream reader would go into an
// element that the whole-tree read treats as another form. An element with no attributes gives
// true.
bool RDF_Parser::FormFollowsChildren(const XML_Node& xmlNode)
{
    const RDFTermKind kind = GetRDFTermKind(xmlNode.name);
    if ((kind != kRDFTerm_Other && kind != kRDFTerm_li) || xmlNode.attributes.size() > 3)
        return false;
    return std::all_of(xmlNode.attributes.begin(), xmlNode.attributes.end(),
                       [](const XML_Node* attr) { return attr->name == "xml:lang"sv || attr->name == "rdf:ID"sv; });
}

// Chooses the form of a property element. The first attribute other than xml:lang and rdf:ID
// decides it alone, since the loop returns after handling it; without such an attribute the
// children decide. For example, xml:lang with rdf:datatype gives a literal, xml:lang with
// rdf:resource gives the empty form, and xml:lang alone leaves the choice to the children.
void RDF_Parser::PropertyElement(XMP_Node* xmpParent, XML_Node& xmlNode, bool isTopLevel)
{
    const RDFTermKind kind = GetRDFTermKind(xmlNode.name);
    if (kind != kRDFTerm_Other && kind != kRDFTerm_li) {
        Notify(kXMPErr_BadRDF, "Invalid property element name");
        return;
    }

    // The other forms take xml:lang, rdf:ID and at most one more attribute, so four or more can
    // fit the empty form alone.
    if (xmlNode.attributes.size() > 3) {
        EmptyPropertyElement(xmpParent, xmlNode, isTopLevel);
        return;
    }

    for (const XML_Node* attr : xmlNode.attributes) {
        if (attr->name == "xml:lang"sv || attr->name == "rdf:ID"sv)
            continue;
        if (attr->name == "rdf:datatype"sv) {
            LiteralPropertyElement(xmpParent, xmlNode, isTopLevel);
        } else if (attr->name != "rdf:parseType"sv) {
            EmptyPropertyElement(xmpParent, xmlNode, isTopLevel);
        } else if (attr->value == "Literal"sv) {
            Notify(kXMPErr_BadXMP, "ParseTypeLiteral property element not allowed");
        } else if (attr->value == "Resource"sv) {
            ParseTypeResourcePropertyElement(xmpParent, xmlNode, isTopLevel);
        } else if (attr->value == "Collection"sv) {
            Notify(kXMPErr_BadXMP, "ParseTypeCollection property element not allowed");
        } else {
            Notify(kXMPErr_BadXMP, "ParseTypeOther property element not allowed");
        }
        return;
    }

    if (xmlNode.children.empty()) {
        EmptyPropertyElement(xmpParent, xmlNode, isTopLevel);
        return;
    }
    // One child that is not text is enough for the resource form, so the white space around a
    // nested element does not make it a literal. Text alone, even if it is all white space, is a
    // literal value.
    for (const XML_Node* child : xmlNode.children) {
        if (child->kind != kCDataNode) {
            ResourcePropertyElement(xmpParent, xmlNode, isTopLevel);
            return;
        }
    }
    LiteralPropertyElement(xmpParent, xmlNode, isTopLevel);
}

// The first child that is not white space is the content, and the metadata node is filled from it.
// The stream reader takes the same steps in the same order through ResourcePropertyBegin,
// ResourceContentBegin and ResourceContentEnd, so a change of order here has to be made there too.
void RDF_Parser::ResourcePropertyElement(XMP_Node* xmpParent, XML_Node& xmlNode, bool isTopLevel)
{
    XMP_Node* newCompound = ResourcePropertyBegin(xmpParent, xmlNode, isTopLevel);
    if (!newCompound)
        return;

    auto pos = xmlNode.children.begin();
    const auto end = xmlNode.children.end();
    while (pos != end && (*pos)->IsWhitespaceNode())
        ++pos;
    if (pos == end) {
        Notify(kXMPErr_BadRDF, "Missing child of resource property element");
        return;
    }

    XML_Node& content = **pos;
    if (!ResourceContentBegin(newCompound, content))
        return;
    NodeElement(newCompound, content, false);
    // Has to wait until the whole content is read, because an rdf:value may come after its sibling
    // fields and the alternatives of an array are complete only then.
    ResourceContentEnd(newCompound);

    for (++pos; pos != end; ++pos)
        ResourceTrailingChild(**pos);
}

XMP_Node* RDF_Parser::ResourcePropertyBegin(XMP_Node* xmpParent, const XML_Node& xmlNode, bool isTopLevel)
{
    // This element is passed over without a report, and callers treat the null result like a
    // failed add.
    if (isTopLevel && xmlNode.name == "iX:changes"sv)
        return nullptr;

    XMP_Node* newCompound = AddChildNode(xmpParent, xmlNode, "", isTopLevel);
    if (!newCompound)
        return nullptr;

    for (const XML_Node* attr : xmlNode.attributes) {
        if (attr->name == "xml:lang"sv)
            AddQualifierNode(newCompound, *attr);
        else if (attr->name != "rdf:ID"sv)
            Notify(kXMPErr_BadRDF, "Invalid attribute for resource property element");
    }
    return newCompound;
}

// Has to run before the content's children are read: AddChildNode accepts rdf:li only under a node
// marked as an array, and rdf:value only under one marked as a struct. The compound is already in
// the tree, so it stays there when this returns false.
bool RDF_Parser::ResourceContentBegin(XMP_Node* newCompound, const XML_Node& content)
{
    if (content.kind != kElemNode) {
        Notify(kXMPErr_BadRDF, "Children of resource property element must be XML elements");
        return false;
    }

    if (content.name == "rdf:Bag"sv) {
        newCompound->options |= kXMP_PropValueIsArray;
    } else if (content.name == "rdf:Seq"sv) {
        newCompound->options |= kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered;
    } else if (content.name == "rdf:Alt"sv) {
        // The bits build on each other: an alternative array is also ordered, and an ordered one
        // is also an array, so a test for the array bit covers all three kinds.
        newCompound->options |= kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered | kXMP_PropArrayIsAlternate;
    } else {
        newCompound->options |= kXMP_PropValueIsStruct;
        if (content.name != "rdf:Description"sv) {
            const size_t colon = content.name.find(':');
            if (colon == std::string::npos) {
                Notify(kXMPErr_BadXMP, "All XML elements must be in a namespace");
                return false;
            }
            // A typed node is kept as a struct with an rdf:type qualifier holding the namespace
            // URI followed by the local name; for ex:Point the part appended is Point. The
            // overload that takes a name does not return null, so the result can be used directly.
            XMP_Node* typeQual =
                AddQualifierNode(newCompound, "rdf:type", xml.NamespaceURIOf(content) + content.name.substr(colon + 1));
            typeQual->options |= kXMP_PropValueIsURI;
        }
    }
    return true;
}

// The two cases cannot meet in one node: the rdf:value mark is set only on a struct, and the
// alternate bit only on an array.
void RDF_Parser::ResourceContentEnd(XMP_Node* newCompound)
{
    if (newCompound->options & kRDF_HasValueElem)
        FixupQualifiedNode(newCompound);
    else if (newCompound->options & kXMP_PropArrayIsAlternate)
        DetectAltText(newCompound);
}

void RDF_Parser::ResourceTrailingChild(const XML_Node& child)
{
    if (child.IsWhitespaceNode())
        return;
    for (size_t run = 0; run < child.textRuns; ++run)
        Notify(kXMPErr_BadRDF, "Invalid child of resource property element");
}

// Reads text content into a simple value. Element children can turn up here when rdf:datatype has
// chosen the form; they are reported while the text around them is still collected, so "ab", an
// element and "cd" give "abcd".
void RDF_Parser::LiteralPropertyElement(XMP_Node* xmpParent, const XML_Node& xmlNode, bool isTopLevel)
{
    XMP_Node* newChild = AddChildNode(xmpParent, xmlNode, "", isTopLevel);
    if (!newChild)
        return;

    for (const XML_Node* attr : xmlNode.attributes) {
        if (attr->name == "xml:lang"sv)
            AddQualifierNode(newChild, *attr);
        else if (attr->name != "rdf:ID"sv && attr->name != "rdf:datatype"sv)
            Notify(kXMPErr_BadRDF, "Invalid attribute for literal property element");
    }

    // The XML tree is dropped once read, so its text moves over rather than being copied.
    for (XML_Node* child : xmlNode.children) {
        if (child->kind != kCDataNode)
            Notify(kXMPErr_BadRDF, "Invalid child of literal property element");
        else if (newChild->value.empty())
            newChild->value = std::move(child->value);
        else
            newChild->value += child->value;
    }
}

// The property element itself stands for the struct here, with no node element in between, so its
// children are read directly as fields. They are not top level, whatever the property is, and so
// get no schema node.
void RDF_Parser::ParseTypeResourcePropertyElement(XMP_Node* xmpParent, XML_Node& xmlNode, bool isTopLevel)
{
    XMP_Node* newStruct = AddChildNode(xmpParent, xmlNode, "", isTopLevel);
    if (!newStruct)
        return;
    newStruct->options |= kXMP_PropValueIsStruct;

    for (const XML_Node* attr : xmlNode.attributes) {
        if (attr->name == "rdf:parseType"sv || attr->name == "rdf:ID"sv)
            continue;
        if (attr->name == "xml:lang"sv)
            AddQualifierNode(newStruct, *attr);
        else
            Notify(kXMPErr_BadRDF, "Invalid attribute for ParseTypeResource property element");
    }

    PropertyElementList(newStruct, xmlNode, false);
    // Once the fields are all read, an rdf:value among them turns the struct into a qualified
    // value.
    if (newStruct->options & kRDF_HasValueElem)
        FixupQualifiedNode(newStruct);
}

// Works in two passes. The first checks the attributes and settles the form before anything is
// added, so a conflict leaves no node behind; the second adds fields or qualifiers. The value
// comes from rdf:value or rdf:resource if either is present; failing that, property attributes
// make a struct, and without them the value stays empty.
void RDF_Parser::EmptyPropertyElement(XMP_Node* xmpParent, const XML_Node& xmlNode, bool isTopLevel)
{
    if (!xmlNode.children.empty()) {
        Notify(kXMPErr_BadRDF, "Nested content not allowed with rdf:resource or property attributes");
        return;
    }

    bool hasPropertyAttrs = false;
    bool hasResourceAttr = false;
    bool hasNodeIDAttr = false;
    bool hasValueAttr = false;
    const XML_Node* valueNode = nullptr;

    for (const XML_Node* attr : xmlNode.attributes) {
        const RDFTermKind kind = GetRDFTermKind(attr->name);
        switch (kind) {
        case kRDFTerm_ID:
            break;
        case kRDFTerm_resource:
            if (hasNodeIDAttr) {
                Notify(kXMPErr_BadRDF, "Empty property element can't have both rdf:resource and rdf:nodeID");
                return;
            }
            if (hasValueAttr) {
                Notify(kXMPErr_BadXMP, "Empty property element can't have both rdf:value and rdf:resource");
                return;
            }
            hasResourceAttr = true;
            if (!hasValueAttr)
                valueNode = attr;
            break;
        case kRDFTerm_nodeID:
            if (hasResourceAttr) {
                Notify(kXMPErr_BadRDF, "Empty property element can't have both rdf:resource and rdf:nodeID");
                return;
            }
            // Noted only for the conflict with rdf:resource; the identifier itself is not stored.
            hasNodeIDAttr = true;
            break;
        case kRDFTerm_Other:
            if (attr->name == "rdf:value"sv) {
                if (hasResourceAttr) {
                    Notify(kXMPErr_BadXMP, "Empty property element can't have both rdf:value and rdf:resource");
                    return;
                }
                hasValueAttr = true;
                valueNode = attr;
            } else if (attr->name != "xml:lang"sv) {
                hasPropertyAttrs = true;
            }
            break;
        default:
            Notify(kXMPErr_BadRDF, "Unrecognized attribute of empty property element");
            return;
        }
    }

    XMP_Node* childNode = AddChildNode(xmpParent, xmlNode, "", isTopLevel);
    if (!childNode)
        return;

    bool childIsStruct = false;
    if (hasValueAttr || hasResourceAttr) {
        childNode->value = valueNode->value;
        // A value from rdf:resource is marked as a URI, one from rdf:value is not.
        if (!hasValueAttr)
            childNode->options |= kXMP_PropValueIsURI;
    } else if (hasPropertyAttrs) {
        childNode->options |= kXMP_PropValueIsStruct;
        childIsStruct = true;
    }

    // The same attribute is a field or a qualifier depending on the form. With ex:note alone the
    // node is a struct with the field ex:note; with rdf:resource beside it, the node is a URI
    // value and ex:note becomes its qualifier. xml:lang is a qualifier in both cases.
    for (const XML_Node* attr : xmlNode.attributes) {
        if (attr == valueNode)
            continue;
        const RDFTermKind kind = GetRDFTermKind(attr->name);
        if (kind == kRDFTerm_Other) {
            if (childIsStruct && attr->name != "xml:lang"sv)
                AddChildNode(childNode, *attr, attr->value, false);
            else
                AddQualifierNode(childNode, *attr);
        }
    }
}

// Adds a property, field or array item and returns it, or reports and returns null when the name
// does not fit the parent. The checks depend on form bits already set on the parent, so these have
// to be in place before children are read. A top level property goes under the schema node for its
// namespace, which is created if needed.
XMP_Node* RDF_Parser::AddChildNode(XMP_Node* xmpParent, const XML_Node& xmlNode, const std::string& value,
                                   bool isTopLevel)
{
    if (!xmlNode.InNamespace()) {
        Notify(kXMPErr_BadRDF, "XML namespace required for all elements and attributes");
        return nullptr;
    }

    bool isAlias = false;
    XMP_OptionBits childOptions = 0;
    if (isTopLevel) {
        XMP_Node* schemaNode = FindSchemaNode(xmpParent, xml.NamespaceURIOf(xmlNode).c_str(), true);
        if (!schemaNode)
            return nullptr;
        // The schema node is about to take a property from the input, so it no longer counts as
        // one made in passing.
        schemaNode->options &= ~kXMP_NewImplicitNode;
        if (sRegisteredAliasMap->count(xmlNode.name) != 0) {
            isAlias = true;
            xmpParent->options |= kXMP_PropHasAliases; // xmpParent is still the tree root here
        }
        xmpParent = schemaNode;
    }

    const bool isArray = (xmpParent->options & kXMP_PropValueIsArray) != 0;
    bool isValueNode = false;
    static const std::string kArrayItemName = "[]";
    const std::string* childName = &xmlNode.name;

    if (*childName == "rdf:li"sv) {
        if (!isArray) {
            Notify(kXMPErr_BadRDF, "Misplaced rdf:li element");
            return nullptr;
        }
        // Items written as rdf:li and as rdf:_1 are stored alike under this name. Because items
        // share it, the duplicate check further down is not applied to arrays.
        childName = &kArrayItemName;
    } else if (isArray) {
        if (!IsNumberedArrayItemName(*childName)) {
            Notify(kXMPErr_BadRDF, "Array items cannot have arbitrary child names");
            return nullptr;
        }
        childName = &kArrayItemName;
    } else if (*childName == "rdf:value"sv) {
        if (isTopLevel || !(xmpParent->options & kXMP_PropValueIsStruct)) {
            Notify(kXMPErr_BadRDF, "Misplaced rdf:value element");
            return nullptr;
        }
        // Tells ResourceContentEnd and ParseTypeResourcePropertyElement that this struct has to go
        // through FixupQualifiedNode.
        xmpParent->options |= kRDF_HasValueElem;
        isValueNode = true;
    } else if (FindChildNode(xmpParent, childName->c_str(), false)) {
        Notify(kXMPErr_BadXMP, "Duplicate property or field node");
        return nullptr;
    }

    if (isAlias)
        childOptions |= kXMP_PropIsAlias;
    auto* newChild = new XMP_Node(xmpParent, *childName, value, childOptions);
    // The value goes to the front wherever it stood in the XML, because FixupQualifiedNode looks
    // for it at index 0.
    if (isValueNode && !xmpParent->children.empty())
        xmpParent->children.insert(xmpParent->children.begin(), newChild);
    else
        xmpParent->children.push_back(newChild);
    return newChild;
}

// Keeps the qualifiers in a fixed order: xml:lang first, rdf:type next, the rest as they come.
// Adding ex:a, rdf:type and xml:lang in that order gives xml:lang, rdf:type, ex:a. Other code here
// takes the language from index 0 without searching, so this order has to hold. No check for
// duplicates is made.
XMP_Node* RDF_Parser::AddQualifierNode(XMP_Node* xmpParent, const std::string& name, const std::string& value)
{
    auto* newQual = new XMP_Node(xmpParent, name, value, kXMP_PropIsQualifier);
    auto& quals = xmpParent->qualifiers;
    if (name == "xml:lang"sv) {
        quals.insert(quals.begin(), newQual);
        xmpParent->options |= kXMP_PropHasLang;
    } else if (name == "rdf:type"sv) {
        // rdf:type goes to index 1 if a language is present and to index 0 otherwise.
        const size_t at = (xmpParent->options & kXMP_PropHasLang) && !quals.empty() ? 1 : 0;
        quals.insert(quals.begin() + static_cast<std::ptrdiff_t>(at), newQual);
        xmpParent->options |= kXMP_PropHasType;
    } else {
        quals.push_back(newQual);
    }
    xmpParent->options |= kXMP_PropHasQualifiers;
    return newQual;
}

// Returns null when the attribute has no namespace; the callers here ignore the result, so the
// attribute is reported and left out.
XMP_Node* RDF_Parser::AddQualifierNode(XMP_Node* xmpParent, const XML_Node& attr)
{
    if (!attr.InNamespace()) {
        Notify(kXMPErr_BadRDF, "XML namespace required for all elements and attributes");
        return nullptr;
    }
    return AddQualifierNode(xmpParent, attr.name, attr.value);
}

// Turns a struct that has an rdf:value field into that value, with the other fields as its
// qualifiers. A struct with rdf:value "5" and ex:unit "cm" becomes the value "5" with the
// qualifier ex:unit "cm". The node keeps its address and its place in the tree, and only the value
// child is deleted in the end.
void RDF_Parser::FixupQualifiedNode(XMP_Node* xmpParent)
{
    XMP_Enforce((xmpParent->options & kXMP_PropValueIsStruct) && !xmpParent->children.empty());
    XMP_Node* valueNode = xmpParent->children[0];
    XMP_Enforce(valueNode->name == "rdf:value"sv);

    // Room for the largest possible result: the qualifiers of both nodes plus the fields other
    // than rdf:value. Dropped duplicates only make it smaller.
    xmpParent->qualifiers.reserve(xmpParent->qualifiers.size() + valueNode->qualifiers.size() +
                                  xmpParent->children.size() - 1);

    size_t qualNum = 0;
    if (valueNode->options & kXMP_PropHasLang) {
        // The language on the value itself replaces the one on the enclosing node, which is
        // removed first so that a single xml:lang stays at index 0.
        if (xmpParent->options & kXMP_PropHasLang) {
            Notify(kXMPErr_BadXMP, "Duplicate xml:lang for rdf:value element");
            XMP_Enforce(xmpParent->qualifiers[0]->name == "xml:lang"sv);
            delete xmpParent->qualifiers[0];
            xmpParent->qualifiers.erase(xmpParent->qualifiers.begin());
        }
        XMP_Node* langQual = valueNode->qualifiers[0];
        XMP_Enforce(langQual->name == "xml:lang"sv);
        langQual->parent = xmpParent;
        xmpParent->options |= kXMP_PropHasLang;
        xmpParent->qualifiers.insert(xmpParent->qualifiers.begin(), langQual);
        // Moved pointers are cleared from the value node so that it does not still refer to them
        // when it is deleted.
        valueNode->qualifiers[0] = nullptr;
        valueNode->options &= ~kXMP_PropHasLang;
        qualNum = 1;
    }

    for (; qualNum < valueNode->qualifiers.size(); ++qualNum) {
        XMP_Node* currQual = valueNode->qualifiers[qualNum];
        XMP_NodePtrPos existingPos;
        XMP_Node* existing = FindQualifierNode(xmpParent, currQual->name.c_str(), false, &existingPos);
        // A qualifier of the value node replaces one of the same name on the parent. The loop over
        // the fields below goes the other way and keeps the qualifier that is already there.
        if (existing) {
            Notify(kXMPErr_BadXMP, "Duplicate qualifier node");
            xmpParent->qualifiers.erase(existingPos.Iter());
            delete existing;
        }
        currQual->parent = xmpParent;
        xmpParent->qualifiers.push_back(currQual);
        valueNode->qualifiers[qualNum] = nullptr;
    }
    valueNode->qualifiers.clear();

    for (size_t childNum = 1; childNum < xmpParent->children.size(); ++childNum) {
        XMP_Node* currQual = xmpParent->children[childNum];
        // Cleared before the field is either deleted or moved, so the child list holds no pointer
        // to a node it no longer owns.
        xmpParent->children[childNum] = nullptr;
        if (FindQualifierNode(xmpParent, currQual->name.c_str(), false)) {
            Notify(kXMPErr_BadXMP, "Duplicate qualifier");
            delete currQual;
            continue;
        }
        currQual->options |= kXMP_PropIsQualifier;
        currQual->parent = xmpParent;
        // A field with this name can come from an attribute of the node element. As a qualifier it
        // has to go to the front, where the language is looked for.
        if (currQual->name == "xml:lang"sv) {
            xmpParent->options |= kXMP_PropHasLang;
            xmpParent->qualifiers.insert(xmpParent->qualifiers.begin(), currQual);
        } else {
            if (currQual->name == "rdf:type"sv)
                xmpParent->options |= kXMP_PropHasType;
            xmpParent->qualifiers.push_back(currQual);
        }
    }
    // The slots past the first are all null by now; the remaining one is the value node.
    xmpParent->children.resize(1);

    if (!xmpParent->qualifiers.empty())
        xmpParent->options |= kXMP_PropHasQualifiers;

    // The struct bit is cleared before the value's options are merged in. If the value is itself a
    // struct the bit comes back with them, and if it is an array or a URI the node takes that form
    // instead. The merge also brings over the mark for an rdf:type qualifier taken from the value.
    xmpParent->options &= ~(kXMP_PropValueIsStruct | kRDF_HasValueElem);
    xmpParent->options |= valueNode->options;

    xmpParent->value.swap(valueNode->value);
    // The value node receives this list in the swap, so its own pointer has to be taken out first
    // or it would be listed as its own child when deleted.
    xmpParent->children[0] = nullptr;
    xmpParent->children.swap(valueNode->children);
    for (XMP_Node* child : xmpParent->children)
        child->parent = xmpParent;
    delete valueNode;
}

// Reads the tree as expat builds it. Each element the reader has gone into has a frame: what its complete children
// are read as, and what it reads into. Complete children are read a batch at a time and dropped: few enough to be
// still in cache, enough that the reader's code and expat's do not take turns in the instruction cache at every
// element. An element whose reading needs all of it is read whole, as the whole-tree read does; one the reader goes
// into is read piece by piece, so a large array is read some items at a time. Before the reader goes into an
// element, what came before it is read: the reads come in document order, the order of the whole-tree read.
class RDF_StreamReader final : public XML_StreamReader {
public:
    RDF_StreamReader(XMP_Node* xmpTree, const XMLParserAdapter& xml) : xmpTree(xmpTree), parser(nullptr, xml)
    {
        // The parser has no callback, so without this its reports would be lost. The pointer
        // refers to a member of this object, which therefore must not be copied or moved.
        parser.heldReports = &reports;
        // A packet goes a few levels deep: root, description, property, array, item.
        frames.reserve(8);
    }

    void ElementStarted(XML_Node& element, bool isRoot) override;
    void ElementEnded(XML_Node& element) override;

    // Reads what is left open, as the whole-tree read would read a tree cut short by bad XML.
    void Finish()
    {
        while (!frames.empty())
            ElementEnded(*frames.back().element);
    }

    // Set at the first root element; FinishRDFAsBuilt uses it to tell whether anything was read
    // here.
    bool began = false;
    std::vector<RDF_Parser::Report> reports;

private:
    enum class Mode {
        Root,     // children are node elements
        Node,     // a node element: children are property elements
        Pending,  // a property element whose form waits for its first element child
        Resource, // a resource property element: its content has been read or is being read
        Skipped,  // nothing more of it is read
    };
    struct Frame {
        // Except for the root's, this is a child of the element in the frame below it.
        XML_Node* element;
        Mode mode;
        // Where the element's children are read into, which is the compound node once the mode is
        // Resource. For a Pending property it is the node the property will be added to. The
        // metadata tree stores pointers, so this stays valid while siblings are added.
        XMP_Node* xmpNode;
        bool isTopLevel;
        // A resource property element's content while it is still a child here.
        const XML_Node* content = nullptr;
    };

    // White space nodes count too: an array laid out as white space, item, white space, item
    // reaches four at the end of its second item, so two items are read together.
    static constexpr size_t kReadBatch = 4;

    // Reads and drops the first `count` children of the frame's element.
    void ReadChildren(Frame& frame, size_t count);
    // Reads everything the element has, including the child that just ended, so it may be called
    // only when none of the children is still open.
    void ReadBatch(Frame& frame)
    {
        if (frame.element->children.size() >= kReadBatch)
            ReadChildren(frame, frame.element->children.size());
    }
    // The innermost frame's element dropped its last child, which was read already.
    void DropLastChild(Frame& frame);
    void BeginResource(Frame& frame, XML_Node& content);

    XMP_Node* xmpTree;
    RDF_Parser parser;
    std::vector<Frame> frames;
};

// The first count children must be complete; a later one may still be open, and it moves to the
// front of the list. In Pending mode they are the white space before the content and are freed
// unread, as are the children of a Skipped element.
void RDF_StreamReader::ReadChildren(Frame& frame, size_t count)
{
    XML_NodeVector& children = frame.element->children;
    if (count == 0)
        return;
    bool lastWasElement = false;
    for (size_t i = 0; i < count; ++i) {
        XML_Node*& child = children[i];
        // Taken before the read, which may free the child and null its slot.
        lastWasElement = child->kind == kElemNode;
        switch (frame.mode) {
        case Mode::Root:
            parser.NodeElementListItem(frame.xmpNode, child, true);
            break;
        case Mode::Node:
            parser.PropertyElementListItem(frame.xmpNode, child, frame.isTopLevel);
            break;
        case Mode::Resource:
            // The content is still in the list when NodeElementBegin refused it and it got no
            // frame of its own. It has been dealt with already, so it is freed without being
            // reported as a trailing child.
            if (child == frame.content)
                frame.content = nullptr;
            else
                parser.ResourceTrailingChild(*child);
            break;
        case Mode::Pending:
        case Mode::Skipped:
            break;
        }
        // Frees what the item methods leave in place, such as white space and stray text; for a
        // child they dropped, the slot is already null and this does nothing.
        delete child;
        child = nullptr;
    }
    // The slots are removed rather than left empty, so that the size keeps counting unread
    // children for the batch test.
    children.erase(children.begin(), children.begin() + static_cast<std::ptrdiff_t>(count));
    // An emptied list can no longer show what its last child was, so the element remembers whether
    // it was an element.
    if (children.empty())
        frame.element->readElementLast = lastWasElement;
}

void RDF_StreamReader::DropLastChild(Frame& frame)
{
    XML_NodeVector& children = frame.element->children;
    if (children.back() == frame.content)
        frame.content = nullptr;
    delete children.back();
    children.pop_back();
    // Only elements with a frame of their own are dropped this way, so the answer is known without
    // looking.
    if (children.empty())
        frame.element->readElementLast = true;
}

// Goes into a Pending property at the start of its first element child. The frame below exists
// because a Pending frame is pushed only on top of a Node frame.
void RDF_StreamReader::BeginResource(Frame& frame, XML_Node& content)
{
    XML_Node& property = *frame.element;
    // What came before the property is read first; before the content there is only white space, passed over.
    Frame& parent = frames[frames.size() - 2];
    // One child is left out of the count in both calls: the property, and then the content, which
    // are the open last children of their lists. Reading the earlier siblings now keeps nodes and
    // reports in document order.
    ReadChildren(parent, parent.element->children.size() - 1);
    ReadChildren(frame, property.children.size() - 1);
    XMP_Node* newCompound = parser.ResourcePropertyBegin(frame.xmpNode, property, frame.isTopLevel);
    if (!newCompound || !parser.ResourceContentBegin(newCompound, content)) {
        frame.mode = Mode::Skipped;
        return;
    }
    frame.mode = Mode::Resource;
    frame.xmpNode = newCompound;
    frame.content = &content;
    if (parser.NodeElementBegin(newCompound, content, false)) {
        // This may reallocate the frames and leave the references to them dangling, so nothing may
        // use them afterwards.
        frames.push_back({&content, Mode::Node, newCompound, false});
        return;
    }
    // A refused content element adds no fields, but the whole-tree read takes this step then too.
    // The mode stays Resource so that trailing children are still reported.
    parser.ResourceContentEnd(newCompound);
}

void RDF_StreamReader::ElementStarted(XML_Node& element, bool isRoot)
{
    if (isRoot) {
        // A second root leaves the choice to the whole tree, and the first one's children may be gone.
        if (began)
            throw XML_ReadTreeWhole();
        began = true;
        parser.RDFAttrs(element);
        frames.push_back({&element, Mode::Root, xmpTree, true});
        return;
    }
    // Elements outside the root, or deeper than a child of the innermost frame, need no action:
    // they are read as part of the element that contains them.
    if (frames.empty() || element.parent != frames.back().element)
        return;

    Frame& frame = frames.back();
    // The element that is starting is already in the list, so this counts the complete siblings
    // before it.
    const size_t before = frame.element->children.size() - 1;
    switch (frame.mode) {
    case Mode::Root:
        // Comes before NodeElementBegin, which adds properties from the attributes at once; the
        // other way round, they would go ahead of those of earlier siblings.
        ReadChildren(frame, before);
        frames.push_back(
            {&element, parser.NodeElementBegin(xmpTree, element, true) ? Mode::Node : Mode::Skipped, xmpTree, true});
        break;
    case Mode::Node:
        // What came before is read only if the reader goes into the element, once its form is known.
        if (RDF_Parser::FormFollowsChildren(element))
            frames.push_back({&element, Mode::Pending, frame.xmpNode, frame.isTopLevel});
        break;
    case Mode::Pending: {
        const auto& children = frame.element->children;
        if (std::all_of(children.begin(), children.end() - 1, [](const XML_Node* c) { return c->IsWhitespaceNode(); }))
            BeginResource(frame, element);
        else
            frames.pop_back(); // text before the first element: the element is read whole at its end
        break;
    }
    case Mode::Resource:
    case Mode::Skipped:
        break;
    }
}

// Called when an element is complete. If it has a frame, the rest of its children are read and the
// frame is closed; if it is a direct child of the innermost frame's element, it waits there for a
// batch. Deeper elements are left to the read of their ancestor.
void RDF_StreamReader::ElementEnded(XML_Node& element)
{
    if (frames.empty())
        return;
    if (frames.back().element == &element) {
        // A copy, because the frame is popped before its mode is last looked at. A Pending element
        // keeps its children, since PropertyElement will need them all.
        Frame ended = frames.back();
        if (ended.mode != Mode::Pending)
            ReadChildren(ended, element.children.size());
        frames.pop_back();
        if (frames.empty())
            return;
        Frame& parent = frames.back();
        if (ended.mode == Mode::Pending) {
            // Its form was never known before its end: it is read whole, as a child of its parent.
            ReadBatch(parent);
            return;
        }
        // The content's last children have just been read, so the compound can be finished now.
        // This is the counterpart of the ResourceContentEnd call in ResourcePropertyElement.
        if (parent.mode == Mode::Resource && parent.content == &element)
            parser.ResourceContentEnd(parent.xmpNode);
        // The earlier siblings were read when the reader went into this element, so it is the one
        // left to remove, and it must not be read a second time.
        DropLastChild(parent);
        return;
    }
    if (element.parent == frames.back().element)
        ReadBatch(frames.back());
}

} // namespace

// Reads a finished tree and reports to the client as it goes. It consumes the tree: the slots of
// elements that were read are null afterwards.
void XMPMeta::ProcessRDF(XML_Node& rdfNode, XMP_OptionBits /*options*/)
{
    RDF_Parser parser(&errorCallback, *xmlParser);
    parser.RDF(&tree, rdfNode);
}

// The XML parser owns the reader, while the reader keeps a pointer to the metadata tree and a
// reference to the parser, so both have to stay in place until the reading is finished.
void XMPMeta::ReadRDFAsBuilt()
{
    xmlParser->streamReader = std::make_unique<RDF_StreamReader>(&tree, *xmlParser);
}

// Returns false if no reader is installed or it saw no root element; the reader has then added
// nothing to the metadata tree.
bool XMPMeta::FinishRDFAsBuilt()
{
    // The cast relies on ReadRDFAsBuilt having installed the reader, since the type is not checked
    // here.
    auto* reader = static_cast<RDF_StreamReader*>(xmlParser->streamReader.get());
    if (!reader || !reader->began)
        return false;
    // Comes before the reports are passed on, because reading what is still open can add more of
    // them.
    reader->Finish();
    for (const RDF_Parser::Report& report : reader->reports) {
        XMP_Error error(report.id, report.message);
        errorCallback.NotifyClient(kXMPErrSev_Recoverable, error);
    }
    return true;
}
