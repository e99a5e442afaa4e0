#pragma once

// The XML tree the RDF parser reads, and the adapter base that builds it from a parser's events.
// A metadata object owns one adapter while a parse spans several buffers.

#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

class XML_Node;
class XML_NodeArena;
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
    // Also true when the children were read and dropped and the last of them was an element.
    bool LastChildIsElement() const { return children.empty() ? readElementLast : children.back()->kind == kElemNode; }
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

    // A node taken from an arena is only destroyed here; its memory goes back to the arena.
    static void operator delete(XML_Node* node, std::destroying_delete_t);

    XMP_Uns8 kind;
    bool readElementLast = false;
    std::string namespaceURI;
    std::string name;
    std::string value;
    size_t prefixLength = 0;
    // Text read for RDF is joined to the text just before it, as expat cuts runs at line ends and references. The
    // runs that were not white space alone are counted: each one is a report where text stands out of place.
    size_t textRuns = 1;
    // The arena the node was built in, which takes its room back; null for a node of the heap.
    XML_NodeArena* arena = nullptr;
    XML_Node* parent;
    XML_NodeVector attributes;
    XML_NodeVector children;
};

// Room for the nodes of one parse, taken in blocks and given back to the heap all at once. Blocks start small, since a
// typical packet makes a few dozen nodes, and double up to a bound; their bytes are not cleared, a node is built in
// each. A thread keeps its last arena's first blocks for its next parse, which spares a packet its largest allocations.
// The room of a node destroyed before the parse ends is used again, latest first while it is still in cache: a
// tree read as it is built needs only the room of what is not read yet.
class XML_NodeArena {
public:
    void* Allocate()
    {
        if (freed) {
            FreeSlot* slot = freed;
            freed = slot->next;
            return slot;
        }
        if (used == blockSize) {
            blockSize = BlockNodes(nextBlock);
            if (nextBlock == blocks.size())
                blocks.push_back(std::make_unique_for_overwrite<Slot[]>(blockSize));
            current = blocks[nextBlock++].get();
            used = 0;
        }
        return &current[used++];
    }
    // Takes back the room of a node already destroyed.
    void Free(void* room)
    {
        auto* slot = static_cast<FreeSlot*>(room);
        slot->next = freed;
        freed = slot;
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
    struct FreeSlot {
        FreeSlot* next;
    };
    std::vector<std::unique_ptr<Slot[]>> blocks;
    FreeSlot* freed = nullptr;
    Slot* current = nullptr;
    size_t nextBlock = 0;
    size_t blockSize = 0;
    size_t used = 0;
};

// Reads the tree while it is built, each part as soon as it is complete, and drops what it has read: a large
// packet's tree then never exists whole, and each part is read while it is still in cache.
class XML_StreamReader {
public:
    XML_StreamReader() = default;
    virtual ~XML_StreamReader() = default;
    XML_StreamReader(const XML_StreamReader&) = delete;
    XML_StreamReader& operator=(const XML_StreamReader&) = delete;

    // The element has its name and attributes and is its parent's last child; `isRoot` for one the tree is read
    // from (rdf:RDF and the like).
    virtual void ElementStarted(XML_Node& element, bool isRoot) = 0;
    // The element's content is all in, before its end tag is taken off the open elements.
    virtual void ElementEnded(XML_Node& element) = 0;
};

// Raised by a stream reader that finds the tree it has begun to read is not the one to read, when what it dropped
// would be needed: the parse starts again with the whole tree kept.
struct XML_ReadTreeWhole {};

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
    // Told of each element as it starts and ends; null when the tree is read once it is whole.
    std::unique_ptr<XML_StreamReader> streamReader;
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
