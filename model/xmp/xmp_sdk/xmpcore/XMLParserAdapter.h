#pragma once

// The XML tree the RDF parser reads, and the adapter base that builds it from a parser's events.
// A metadata object owns one adapter while a parse spans several buffers.

#include "model/xmp/xmp_sdk/xmpcore/XMP_LibUtils.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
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

    // An element or attribute in a namespace: one with a URI, or, in a tree that names namespaces by prefix
    // alone, one with a prefix.
    bool InNamespace() const { return !namespaceURI.empty() || prefixLength != 0; }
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

    // A node taken from an arena is only destroyed here; its memory goes back with the arena's.
    static void operator delete(XML_Node* node, std::destroying_delete_t);

    XMP_Uns8 kind;
    std::string namespaceURI;
    std::string name;
    std::string value;
    size_t prefixLength = 0;
    // Text read for RDF is joined to the text just before it, as expat cuts runs at line ends and references. The
    // runs that were not white space alone are counted: each one is a report where text stands out of place.
    size_t textRuns = 1;
    bool fromArena = false;
    XML_Node* parent;
    XML_NodeVector attributes;
    XML_NodeVector children;
};

// Room for the nodes of one parse, taken in blocks and given back all at once. Blocks start small, since a typical
// packet makes a few dozen nodes, and double up to a bound; their bytes are not cleared, a node is built in each.
// A thread keeps its last arena's first blocks for its next parse, which spares a packet its largest allocations.
class XML_NodeArena {
public:
    void* Allocate()
    {
        if (used == blockSize) {
            blockSize = BlockNodes(nextBlock);
            if (nextBlock == blocks.size())
                blocks.push_back(std::make_unique_for_overwrite<Slot[]>(blockSize));
            current = blocks[nextBlock++].get();
            used = 0;
        }
        return &current[used++];
    }

    // The thread's kept arena, or a new one.
    static std::unique_ptr<XML_NodeArena> Take();
    // Keeps the arena for the thread's next parse; every node built in it must be destroyed already.
    static void Keep(std::unique_ptr<XML_NodeArena> arena);

private:
    struct alignas(XML_Node) Slot {
        std::byte bytes[sizeof(XML_Node)];
    };
    static constexpr size_t kFirstBlockNodes = 32;
    static constexpr size_t kLargestBlockNodes = 1024;
    static constexpr size_t kKeptBlocks = 4;
    static constexpr size_t BlockNodes(size_t index)
    {
        return index >= 5 ? kLargestBlockNodes : kFirstBlockNodes << index;
    }
    std::vector<std::unique_ptr<Slot[]>> blocks;
    Slot* current = nullptr;
    size_t nextBlock = 0;
    size_t blockSize = 0;
    size_t used = 0;
};

class XMLParserAdapter {
public:
    XMLParserAdapter() : documentRoot(nullptr, "", kRootNode) { openElements.push_back(&documentRoot); }
    virtual ~XMLParserAdapter();
    XMLParserAdapter(const XMLParserAdapter&) = delete;
    XMLParserAdapter& operator=(const XMLParserAdapter&) = delete;

    virtual void ParseBuffer(const void* buffer, size_t length, bool last) = 0;
    virtual void SetErrorCallback(GenericErrorCallback* errorCallback) { errorNotifier = errorCallback; }
    virtual void NotifyClient(XMP_ErrorSeverity severity, XMP_Error& error)
    {
        if (errorNotifier)
            errorNotifier->NotifyClient(severity, error);
    }

    // Set for a tree the RDF reader reads once and drops whole: its nodes come from the arena, white space alone
    // beside an element, no content to RDF, makes no node, and text runs side by side make one node. A name's
    // namespace is told by its prefix alone, which the namespace table maps one to one to the URI, so no node
    // copies the URI: NamespaceURIOf gives it where the reader needs it. A plain XML reader that writes its tree
    // back keeps every run as a node and every URI in its node.
    void ReadForRDF()
    {
        dropsWhitespaceBesideElements = true;
        namesNamespacesByPrefix = true;
        nodeArena = XML_NodeArena::Take();
    }
    bool dropsWhitespaceBesideElements = false;
    bool namesNamespacesByPrefix = false;
    // The namespace URI of a node of this adapter's tree; empty for a name in no namespace.
    virtual std::string NamespaceURIOf(const XML_Node& node) const { return node.namespaceURI; }
    // Before the root, so that it outlives the nodes.
    std::unique_ptr<XML_NodeArena> nodeArena;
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
