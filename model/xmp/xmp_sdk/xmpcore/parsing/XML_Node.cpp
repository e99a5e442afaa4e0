/*
 * Handles the life of the XML tree's nodes, small queries and edits on them, and writing a tree
 * back as XML text. Deleting a node takes its attributes and children with it, and its room goes
 * back to the arena or the heap, whichever it came from. An adapter reading for RDF takes its
 * arena from a slot kept per thread and returns it there on destruction, once its nodes are gone.
 * Writing first gathers the namespaces used under a top-level element, so that they can all be
 * declared on its start tag.
 */
#include "model/xmp/xmp_sdk/xmpcore/parsing/XMLParserAdapter.h"

#include <cstring>
#include <map>
#include <memory>

void XML_Node::operator delete(XML_Node* node, std::destroying_delete_t)
{
    // Read before the destructor runs, as no member may be used afterwards.
    XML_NodeArena* arena = node->arena;
    node->~XML_Node();
    if (arena)
        arena->Free(node);
    else
        ::operator delete(node);
}

XML_Node::~XML_Node()
{
    RemoveAttrs();
    RemoveContent();
}

namespace {
thread_local std::unique_ptr<XML_NodeArena> tKeptArena;
} // namespace

std::unique_ptr<XML_NodeArena> XML_NodeArena::Take()
{
    // The move leaves the slot null, so a second parse begun on this thread while the first still
    // runs gets an arena of its own.
    if (tKeptArena)
        return std::move(tKeptArena);
    return std::make_unique<XML_NodeArena>();
}

void XML_NodeArena::Keep(std::unique_ptr<XML_NodeArena> arena)
{
    // The first four blocks hold 32 + 64 + 128 + 256 = 480 nodes; larger ones go back to the heap.
    if (arena->blocks.size() > kKeptBlocks)
        arena->blocks.resize(kKeptBlocks);
    // The free list may point into blocks just dropped, so it cannot outlive them.
    arena->freed = nullptr;
    arena->current = nullptr;
    // With used equal to blockSize at 0, the next Allocate steps to block 0 and works out its size
    // again from its index, reusing the memory.
    arena->nextBlock = 0;
    arena->blockSize = 0;
    arena->used = 0;
    tKeptArena = std::move(arena);
}

XMLParserAdapter::~XMLParserAdapter()
{
    if (!nodeArena)
        return;
    // The nodes go before their room does.
    documentRoot.RemoveAttrs();
    // The root itself is destroyed only after this body, when the arena has already been handed
    // on; by then it must have no nodes left to free.
    documentRoot.RemoveContent();
    XML_NodeArena::Keep(std::move(nodeArena));
}

// Text of length zero counts as white space too.
bool XML_Node::IsWhitespaceNode() const
{
    if (kind != kCDataNode)
        return false;
    for (char c : value) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

bool XML_Node::IsLeafContentNode() const
{
    if (kind != kElemNode)
        return false;
    return children.empty() || (children.size() == 1 && children[0]->kind == kCDataNode);
}

bool XML_Node::IsEmptyLeafNode() const
{
    return kind == kElemNode && children.empty();
}

// The name is compared whole, prefix included. Null means no such attribute, while an empty value
// gives "". The pointer holds only until the value is changed or the attribute removed.
XMP_StringPtr XML_Node::GetAttrValue(XMP_StringPtr attrName) const
{
    for (const XML_Node* attr : attributes) {
        if (attr->namespaceURI.empty() && attr->name == attrName)
            return attr->value.c_str();
    }
    return nullptr;
}

void XML_Node::SetAttrValue(XMP_StringPtr attrName, XMP_StringPtr attrValue)
{
    for (XML_Node* attr : attributes) {
        if (attr->namespaceURI.empty() && attr->name == attrName) {
            attr->value = attrValue;
            return;
        }
    }
}

// Anything but an element with a single text child gives "", the same as empty text;
// GetLeafContentPtr tells the two apart by returning null.
XMP_StringPtr XML_Node::GetLeafContentValue() const
{
    if (kind != kElemNode || children.size() != 1 || children[0]->kind != kCDataNode)
        return "";
    return children[0]->value.c_str();
}

std::string* XML_Node::GetLeafContentPtr() const
{
    if (kind != kElemNode || children.size() != 1 || children[0]->kind != kCDataNode)
        return nullptr;
    return &children[0]->value;
}

void XML_Node::SetLeafContentValue(XMP_StringPtr newValue)
{
    if (children.empty()) {
        // Made on the heap with a null arena, so deleting it later frees it correctly even within
        // a tree whose other nodes come from an arena.
        XML_Node* text = new XML_Node(this, "", kCDataNode);
        children.push_back(text);
        text->value = newValue;
    } else {
        children[0]->value = newValue;
    }
}

size_t XML_Node::CountNamedElements(XMP_StringPtr nsURI, XMP_StringPtr localName) const
{
    size_t count = 0;
    for (const XML_Node* child : children) {
        // The prefix length covers the colon: "dc:title" with length 3 is compared from "title"
        // on. The URI is matched against the node's own copy, so a tree that names namespaces by
        // prefix alone matches only an empty URI here.
        if (child->namespaceURI == nsURI && child->name.compare(child->prefixLength, std::string::npos, localName) == 0)
            ++count;
    }
    return count;
}

XML_Node* XML_Node::GetNamedElement(XMP_StringPtr nsURI, XMP_StringPtr localName, size_t which)
{
    for (XML_Node* child : children) {
        if (child->namespaceURI == nsURI &&
            child->name.compare(child->prefixLength, std::string::npos, localName) == 0) {
            // Counts down over the matches, so 0 gives the first and 1 the second; null when there
            // are too few.
            if (which == 0)
                return child;
            --which;
        }
    }
    return nullptr;
}

void XML_Node::RemoveAttrs()
{
    for (XML_Node* attr : attributes)
        delete attr;
    attributes.clear();
}

// Each delete runs the child's destructor, which comes back here for its own children, so the
// recursion goes as deep as the tree.
void XML_Node::RemoveContent()
{
    // The RDF reader empties the slots of the elements it has read and dropped already.
    for (XML_Node* child : children) {
        if (child)
            delete child;
    }
    children.clear();
}

// ---- Writing XML text.

namespace {

const char kDefaultPrefix[] = "_dflt_:";

std::string WrittenName(const std::string& name)
{
    // The size less one leaves out the terminating zero, so seven characters are compared:
    // "_dflt_:title" is written as "title", and its namespace as a plain xmlns.
    if (name.compare(0, sizeof(kDefaultPrefix) - 1, kDefaultPrefix) == 0)
        return name.substr(sizeof(kDefaultPrefix) - 1);
    return name;
}

// Going byte by byte cannot split a character, since in UTF-8 these ASCII values never occur
// inside a longer sequence.
void AppendEscaped(std::string* out, const std::string& text, bool forAttribute)
{
    for (char c : text) {
        // ">" too: a text holding "]]>" written bare would not be XML.
        if (c == '&')
            out->append("&amp;");
        else if (c == '<')
            out->append("&lt;");
        else if (c == '>')
            out->append("&gt;");
        else if (c == '"' && forAttribute)
            out->append("&quot;");
        else if ((c == '\n' || c == '\t' || c == '\r') && forAttribute)
            out->append(c == '\n' ? "&#xA;" : c == '\t' ? "&#x9;" : "&#xD;"); // a reader would turn them into blanks
        else
            out->push_back(c);
    }
}

void SerializeOneNode(std::string* out, const XML_Node* node);

void SerializeElement(std::string* out, const XML_Node* node, const std::map<std::string, std::string>* decls)
{
    const std::string name = WrittenName(node->name);
    out->push_back('<');
    out->append(name);
    // Given only for a top-level element; nested ones come through SerializeOneNode with null and
    // rely on the declarations above them.
    if (decls) {
        for (const auto& [prefix, uri] : *decls) {
            out->append(" xmlns");
            if (prefix != "_dflt_") {
                out->push_back(':');
                out->append(prefix);
            }
            out->append("=\"");
            out->append(uri);
            out->push_back('"');
        }
    }
    for (const XML_Node* attr : node->attributes)
        SerializeOneNode(out, attr);
    if (node->children.empty()) {
        out->append("/>");
        return;
    }
    out->push_back('>');
    for (const XML_Node* child : node->children)
        SerializeOneNode(out, child);
    out->append("</");
    out->append(name);
    out->push_back('>');
}

void SerializeOneNode(std::string* out, const XML_Node* node)
{
    switch (node->kind) {
    case kElemNode:
        SerializeElement(out, node, nullptr);
        break;
    case kAttrNode:
        out->push_back(' ');
        out->append(WrittenName(node->name));
        out->append("=\"");
        AppendEscaped(out, node->value, true);
        out->push_back('"');
        break;
    case kCDataNode:
        AppendEscaped(out, node->value, false);
        break;
    case kPINode:
        // Only xpacket instructions are kept, and their data is all a sidecar needs back.
        out->append(node->value);
        break;
    default:
        break;
    }
}

// Maps each prefix to its URI, "dc:title" giving "dc". The map holds a prefix once, however many
// nodes use it, as an element may not repeat a declaration.
void CollectNamespaceDecls(std::map<std::string, std::string>* decls, const XML_Node* node)
{
    if (!node->namespaceURI.empty()) {
        const size_t colon = node->name.find(':');
        (*decls)[node->name.substr(0, colon)] = node->namespaceURI;
    }
    for (const XML_Node* attr : node->attributes)
        CollectNamespaceDecls(decls, attr);
    for (const XML_Node* child : node->children) {
        if (child->kind == kElemNode)
            CollectNamespaceDecls(decls, child);
    }
}

} // namespace

void XML_Node::Serialize(std::string* buffer)
{
    buffer->clear();
    // A node other than the root is written as a bare fragment, with neither the XML declaration
    // nor namespace declarations.
    if (kind != kRootNode) {
        SerializeOneNode(buffer, this);
        return;
    }
    buffer->append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    for (const XML_Node* child : children) {
        if (child->kind == kElemNode) {
            std::map<std::string, std::string> decls;
            CollectNamespaceDecls(&decls, child);
            SerializeElement(buffer, child, &decls);
        } else {
            SerializeOneNode(buffer, child);
        }
    }
}
