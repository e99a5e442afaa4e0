#pragma once

// The XML tree the RDF parser reads, and the adapter base that builds it from a parser's events.
// A metadata object owns one adapter while a parse spans several buffers.

#include "model/xmp/xmp_sdk/xmpcore/XMP_LibUtils.h"

#include <string>
#include <vector>

class XML_Node;
using XML_NodeVector = std::vector<XML_Node*>;

enum { kRootNode = 0, kElemNode = 1, kAttrNode = 2, kCDataNode = 3, kPINode = 4 };

class XML_Node {
public:
    XML_Node(XML_Node* parent, const std::string& name, XMP_Uns8 kind) : kind(kind), name(name), parent(parent) {}
    XML_Node(XML_Node* parent, XMP_StringPtr name, XMP_Uns8 kind) : kind(kind), name(name ? name : ""), parent(parent)
    {
    }
    virtual ~XML_Node();
    XML_Node(const XML_Node&) = delete;
    XML_Node& operator=(const XML_Node&) = delete;

    bool IsWhitespaceNode() const;
    bool IsLeafContentNode() const;
    bool IsEmptyLeafNode() const;

    XMP_StringPtr GetAttrValue(XMP_StringPtr attrName) const;
    void SetAttrValue(XMP_StringPtr attrName, XMP_StringPtr attrValue);

    XMP_StringPtr GetLeafContentValue() const;
    std::string* GetLeafContentPtr() const;
    void SetLeafContentValue(XMP_StringPtr value);

    size_t CountNamedElements(XMP_StringPtr nsURI, XMP_StringPtr localName) const;
    XML_Node* GetNamedElement(XMP_StringPtr nsURI, XMP_StringPtr localName, size_t which = 0);

    void Serialize(std::string* buffer);

    void RemoveAttrs();
    void RemoveContent();

    XMP_Uns8 kind;
    std::string namespaceURI;
    std::string name;
    std::string value;
    size_t prefixLength = 0;
    XML_Node* parent;
    XML_NodeVector attributes;
    XML_NodeVector children;
};

class XMLParserAdapter {
public:
    XMLParserAdapter() : documentRoot(nullptr, "", kRootNode) { openElements.push_back(&documentRoot); }
    virtual ~XMLParserAdapter() = default;
    XMLParserAdapter(const XMLParserAdapter&) = delete;
    XMLParserAdapter& operator=(const XMLParserAdapter&) = delete;

    virtual void ParseBuffer(const void* buffer, size_t length, bool last) = 0;
    virtual void SetErrorCallback(GenericErrorCallback* errorCallback) { errorNotifier = errorCallback; }
    virtual void NotifyClient(XMP_ErrorSeverity severity, XMP_Error& error)
    {
        if (errorNotifier)
            errorNotifier->NotifyClient(severity, error);
    }

    XML_Node documentRoot;
    XML_NodeVector openElements;
    XML_Node* rdfRoot = nullptr;
    size_t rdfRootCount = 0;
    XMP_Int32 inputEncoding = -1;
    size_t heldCount = 0;
    XMP_Uns8 heldBytes[16] = {};
    GenericErrorCallback* errorNotifier = nullptr;
};

// Far deeper than any XMP needs; a deeper document is treated as malformed so that no recursive walk
// over the trees can run out of stack.
constexpr size_t kXMLMaxNestingDepth = 512;

XMLParserAdapter* XMP_NewExpatAdapter(bool useGlobalNamespaces);
