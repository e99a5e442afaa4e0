// Turns expat's events into the XML_Node tree. Names in a namespace arrive as "URI@local" and are
// rewritten with the prefix the namespace table holds for the URI.

#include "model/xmp/xmp_sdk/xmpcore/parsing/XMLParserAdapter.h"
#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPCore_Impl.h"

// Debian's expat is built with DTD support; this makes its amplification settings visible.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <random>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace std::string_view_literals;

constexpr char kFullNameSeparator = '@';

class ExpatAdapter : public XMLParserAdapter {
public:
    explicit ExpatAdapter(bool useGlobalNamespaces);
    ~ExpatAdapter() override;

    void ParseBuffer(const void* buffer, size_t length, bool last) override;
    std::string NamespaceURIOf(const XML_Node& node) const override;

    XML_Parser expatParser = nullptr;
    XMP_NamespaceTable* namespaceTable = nullptr;

    // A handler must not unwind through expat, so it stops the parser and leaves its failure here.
    std::exception_ptr pendingFailure;
    size_t fedBytes = 0;
    bool tooDeep = false;

    // The prefixes the table gave for the namespaces seen so far: a packet uses a few namespaces for thousands of
    // names, and each lookup in the table takes its lock and a copy of the URI. The table never drops or remaps a
    // URI, so what it said stays true: for the process's table the list is kept by the thread from parse to parse.
    struct KnownPrefix {
        std::string uri;
        XMP_StringPtr prefix;
        XMP_StringLen prefixLength;
    };
    struct KnownNamespaces {
        std::vector<KnownPrefix> prefixes;
        // Declarations the table took already: declaring one again changes nothing and cannot fail.
        std::vector<std::pair<std::string, std::string>> declared;
    };
    static constexpr size_t kKnownNamespacesMax = 32;
    KnownNamespaces ownKnown;
    // The process's table is known per thread, found again at each event: a parse over several buffers may go on
    // from another thread, and the thread it began on may have ended.
    KnownNamespaces& Known();
    const KnownNamespaces& Known() const;

    // Empty when the table has no prefix for the URI. The text is the table's, which keeps it.
    std::optional<std::string_view> PrefixFor(std::string_view uri);
    void Declare(XMP_StringPtr uri, XMP_StringPtr prefix);

    // White space read in the innermost open element and not yet known to sit beside an element: it becomes a
    // node only if the element's next event is text, a processing instruction or its end, with no element beside.
    // Each run stays a node of its own, as expat cut them.
    std::vector<std::string> pendingWhitespace;
    size_t pendingRuns = 0;
    // Settles the pending run before the next event in the open element; `elementFollows` drops it.
    void SettleWhitespace(bool elementFollows);
    // Adds a text run to the open element: for RDF to the text node before it, if there is one.
    void AppendText(XML_Node* parent, std::string_view text, bool whitespace);

    void Stop() { XML_StopParser(expatParser, XML_FALSE); }

    XML_Node* NewNode(XML_Node* parent, XMP_StringPtr name, XMP_Uns8 kind)
    {
        if (!nodeArena)
            return new XML_Node(parent, name, kind);
        auto* node = new (nodeArena->Allocate()) XML_Node(parent, name, kind);
        node->arena = nodeArena.get();
        return node;
    }
};

thread_local ExpatAdapter::KnownNamespaces tKnownGlobalNamespaces;

ExpatAdapter::KnownNamespaces& ExpatAdapter::Known()
{
    return namespaceTable == sRegisteredNamespaces ? tKnownGlobalNamespaces : ownKnown;
}

const ExpatAdapter::KnownNamespaces& ExpatAdapter::Known() const
{
    return namespaceTable == sRegisteredNamespaces ? tKnownGlobalNamespaces : ownKnown;
}

std::string ExpatAdapter::NamespaceURIOf(const XML_Node& node) const
{
    if (!node.namespaceURI.empty() || node.prefixLength == 0)
        return node.namespaceURI;
    const std::string_view prefix(node.name.data(), node.prefixLength);
    for (const KnownPrefix& entry : Known().prefixes) {
        if (std::string_view(entry.prefix, entry.prefixLength) == prefix)
            return entry.uri;
    }
    // Past the known ones the table says; it gave the prefix for this URI and never remaps either.
    XMP_StringPtr uri = nullptr;
    XMP_StringLen uriLength = 0;
    if (!namespaceTable->GetURI(std::string(prefix).c_str(), &uri, &uriLength))
        return {};
    return std::string(uri, uriLength);
}

std::optional<std::string_view> ExpatAdapter::PrefixFor(std::string_view uri)
{
    KnownNamespaces& known = Known();
    for (const KnownPrefix& entry : known.prefixes) {
        if (entry.uri == uri)
            return std::string_view(entry.prefix, entry.prefixLength);
    }
    std::string key(uri);
    XMP_StringPtr found = nullptr;
    XMP_StringLen foundLen = 0;
    if (!namespaceTable->GetPrefix(key.c_str(), &found, &foundLen))
        return std::nullopt;
    if (known.prefixes.size() < kKnownNamespacesMax)
        known.prefixes.push_back({std::move(key), found, foundLen});
    return std::string_view(found, foundLen);
}

void ExpatAdapter::Declare(XMP_StringPtr uri, XMP_StringPtr prefix)
{
    KnownNamespaces& known = Known();
    for (const auto& [knownURI, knownPrefix] : known.declared) {
        if (knownURI == uri && knownPrefix == prefix)
            return;
    }
    namespaceTable->Define(uri, prefix, nullptr, nullptr);
    if (known.declared.size() < kKnownNamespacesMax)
        known.declared.emplace_back(uri, prefix);
}

void AppendChild(XML_Node* parent, XML_Node* child);

bool IsXMLWhitespace(const XML_Char* text, int length)
{
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

void ExpatAdapter::SettleWhitespace(bool elementFollows)
{
    if (pendingRuns == 0)
        return;
    const size_t runs = pendingRuns;
    pendingRuns = 0;
    XML_Node* parent = openElements.back();
    if (elementFollows || parent->LastChildIsElement())
        return;
    for (size_t i = 0; i < runs; ++i)
        AppendText(parent, pendingWhitespace[i], true);
}

void ExpatAdapter::AppendText(XML_Node* parent, std::string_view text, bool whitespace)
{
    if (dropsWhitespaceBesideElements) {
        if (!parent->children.empty() && parent->children.back()->kind == kCDataNode) {
            XML_Node* last = parent->children.back();
            last->value.append(text);
            last->textRuns += whitespace ? 0 : 1;
            return;
        }
    }
    auto* node = NewNode(parent, "", kCDataNode);
    AppendChild(parent, node);
    node->value.assign(text);
    if (dropsWhitespaceBesideElements)
        node->textRuns = whitespace ? 0 : 1;
}

unsigned long NextExpatHashSalt()
{
    static std::atomic<unsigned long> salt{[] {
        std::random_device entropy;
        return (static_cast<unsigned long>(entropy()) << 32) ^ entropy();
    }()};
    // An odd step visits every value before one comes back.
    return salt.fetch_add(0x9E3779B97F4A7C15ul, std::memory_order_relaxed);
}

const char* OldDCSafe(const char* uri)
{
    return std::strcmp(uri, kXMP_NS_DC_1_1_Old) == 0 ? kXMP_NS_DC : uri;
}

void SetQualName(ExpatAdapter* adapter, XMP_StringPtr fullName, XML_Node* node)
{
    const char* sep = std::strrchr(fullName, kFullNameSeparator);
    if (!sep) {
        node->name = fullName;
        if (node->parent && node->parent->name == "rdf:Description"sv &&
            (node->name == "about"sv || node->name == "ID"sv)) {
            if (!adapter->namesNamespacesByPrefix)
                node->namespaceURI = kXMP_NS_RDF;
            node->name = "rdf:" + node->name;
            node->prefixLength = 4;
        }
        return;
    }

    std::string_view uri(fullName, static_cast<size_t>(sep - fullName));
    if (uri == kXMP_NS_DC_1_1_Old)
        uri = kXMP_NS_DC;

    const std::string_view local(sep + 1);
    if (const std::optional<std::string_view> prefix = adapter->PrefixFor(uri)) {
        if (!adapter->namesNamespacesByPrefix)
            node->namespaceURI.assign(uri);
        node->name.reserve(prefix->size() + local.size());
        node->name.assign(*prefix);
    } else {
        // With no prefix the URI is the node's only mark of its namespace.
        node->namespaceURI.assign(uri);
        XMP_Error error(kXMPErr_ExternalFailure, "Unknown URI in Expat full name");
        adapter->NotifyClient(kXMPErrSev_OperationFatal, error);
        node->name.clear();
    }
    node->prefixLength = node->name.size();
    node->name.append(local);
}

// Text runs, elements and the white space between them come in fours and more: room for four at the first
// child saves the vector's first regrowths.
void AppendChild(XML_Node* parent, XML_Node* child)
{
    if (parent->children.capacity() == 0)
        parent->children.reserve(4);
    parent->children.push_back(child);
}

template <typename Body> void Guarded(void* userData, Body body)
{
    auto* adapter = static_cast<ExpatAdapter*>(userData);
    if (adapter->pendingFailure || adapter->tooDeep)
        return;
    try {
        body(adapter);
    } catch (...) {
        adapter->pendingFailure = std::current_exception();
        adapter->Stop();
    }
}

void StartNamespaceDeclHandler(void* userData, const XML_Char* prefix, const XML_Char* uri)
{
    Guarded(userData, [&](ExpatAdapter* adapter) {
        if (!uri)
            return;
        adapter->Declare(OldDCSafe(uri), prefix ? prefix : "_dflt_");
    });
}

void EndNamespaceDeclHandler(void*, const XML_Char*) {}

void StartElementHandler(void* userData, const XML_Char* name, const XML_Char** attrs)
{
    Guarded(userData, [&](ExpatAdapter* adapter) {
        // The document root sits at the bottom of the stack and is not an element.
        if (adapter->openElements.size() > kXMLMaxNestingDepth) {
            adapter->tooDeep = true;
            adapter->Stop();
            return;
        }

        size_t attrCount = 0;
        while (attrs[attrCount])
            ++attrCount;
        if (attrCount % 2 != 0) {
            XMP_Error error(kXMPErr_ExternalFailure, "Expat attribute info has odd length");
            adapter->NotifyClient(kXMPErrSev_OperationFatal, error);
            --attrCount;
        }

        adapter->SettleWhitespace(true);
        XML_Node* parent = adapter->openElements.back();
        auto* element = adapter->NewNode(parent, "", kElemNode);
        AppendChild(parent, element); // owned from here on, whatever follows
        SetQualName(adapter, name, element);

        element->attributes.reserve(attrCount / 2);
        for (size_t i = 0; i < attrCount; i += 2) {
            auto* attr = adapter->NewNode(element, "", kAttrNode);
            element->attributes.push_back(attr);
            SetQualName(adapter, attrs[i], attr);
            attr->value = attrs[i + 1];
            if (attr->name == "xml:lang"sv)
                NormalizeLangValue(&attr->value);
        }

        adapter->openElements.push_back(element);
        const bool isRoot = element->name == "rdf:RDF"sv || element->name == "txmp:XMP_Packet"sv;
        if (isRoot) {
            adapter->rdfRoot = element;
            ++adapter->rdfRootCount;
        }
        if (adapter->streamReader)
            adapter->streamReader->ElementStarted(*element, isRoot);
    });
}

void EndElementHandler(void* userData, const XML_Char*)
{
    Guarded(userData, [&](ExpatAdapter* adapter) {
        adapter->SettleWhitespace(false);
        if (adapter->openElements.size() > 1) {
            if (adapter->streamReader)
                adapter->streamReader->ElementEnded(*adapter->openElements.back());
            adapter->openElements.pop_back();
        }
    });
}

void CharacterDataHandler(void* userData, const XML_Char* text, int length)
{
    Guarded(userData, [&](ExpatAdapter* adapter) {
        if (adapter->dropsWhitespaceBesideElements && text && length > 0 && IsXMLWhitespace(text, length)) {
            // After an element the run is dropped whatever comes next, so it is not kept even for a while.
            if (adapter->openElements.back()->LastChildIsElement())
                return;
            // The buffers are kept for the next runs: a packet's indentation repeats.
            if (adapter->pendingRuns == adapter->pendingWhitespace.size())
                adapter->pendingWhitespace.emplace_back();
            adapter->pendingWhitespace[adapter->pendingRuns++].assign(text, static_cast<size_t>(length));
            return;
        }
        adapter->SettleWhitespace(false);
        const bool empty = !text || length <= 0;
        adapter->AppendText(adapter->openElements.back(),
                            empty ? std::string_view() : std::string_view(text, static_cast<size_t>(length)), empty);
    });
}

void StartCdataSectionHandler(void*) {}
void EndCdataSectionHandler(void*) {}

void ProcessingInstructionHandler(void* userData, const XML_Char* target, const XML_Char* data)
{
    Guarded(userData, [&](ExpatAdapter* adapter) {
        if (!target || std::strcmp(target, "xpacket") != 0)
            return;
        adapter->SettleWhitespace(false);
        XML_Node* parent = adapter->openElements.back();
        auto* node = adapter->NewNode(parent, "xpacket", kPINode);
        AppendChild(parent, node);
        if (data)
            node->value = data;
    });
}

void CommentHandler(void*, const XML_Char*) {}

// One idle parser a thread: making a parser costs a small packet as much as reading it. One that read a large
// document is not kept, since expat keeps its buffer.
struct ExpatIdleParser {
    XML_Parser parser = nullptr;
    ~ExpatIdleParser()
    {
        if (parser)
            XML_ParserFree(parser);
    }
};
thread_local ExpatIdleParser tExpatIdleParser;
constexpr size_t kExpatKeptParserBytes = 64 * 1024;

ExpatAdapter::ExpatAdapter(bool useGlobalNamespaces)
{
    // A reset parser keeps its namespace mode, which is the one all parsers here are made with.
    expatParser = std::exchange(tExpatIdleParser.parser, nullptr);
    if (expatParser && !XML_ParserReset(expatParser, nullptr)) {
        XML_ParserFree(expatParser);
        expatParser = nullptr;
    }
    if (!expatParser)
        expatParser = XML_ParserCreateNS(nullptr, kFullNameSeparator);
    if (!expatParser)
        XMP_Throw("Failure creating Expat parser", kXMPErr_NoMemory);
    namespaceTable = useGlobalNamespaces ? sRegisteredNamespaces : new XMP_NamespaceTable(*sRegisteredNamespaces);

    // A salt of our own spares each parse expat's call for fresh entropy: the process's random start, stepped
    // for every parser, keeps the hashes as unguessable from outside.
    XML_SetHashSalt(expatParser, NextExpatHashSalt());
    // No external-entity handler is installed, so nothing outside the document is ever read.
    XML_SetUserData(expatParser, this);
    XML_SetNamespaceDeclHandler(expatParser, StartNamespaceDeclHandler, EndNamespaceDeclHandler);
    XML_SetElementHandler(expatParser, StartElementHandler, EndElementHandler);
    XML_SetCharacterDataHandler(expatParser, CharacterDataHandler);
    XML_SetCdataSectionHandler(expatParser, StartCdataSectionHandler, EndCdataSectionHandler);
    XML_SetProcessingInstructionHandler(expatParser, ProcessingInstructionHandler);
    XML_SetCommentHandler(expatParser, CommentHandler);
    // Packets hardly ever use entities, so expat's amplification guard starts early rather than after
    // its default of 8 MB.
    XML_SetBillionLaughsAttackProtectionActivationThreshold(expatParser, 1 << 20);
}

ExpatAdapter::~ExpatAdapter()
{
    if (expatParser && fedBytes <= kExpatKeptParserBytes && !tExpatIdleParser.parser)
        tExpatIdleParser.parser = std::exchange(expatParser, nullptr);
    if (expatParser)
        XML_ParserFree(expatParser);
    if (namespaceTable != sRegisteredNamespaces)
        delete namespaceTable;
}

void ExpatAdapter::ParseBuffer(const void* buffer, size_t length, bool last)
{
    if (length == 0 && !last)
        return;
    fedBytes += length;
    if (length == 0) {
        buffer = " ";
        length = 1;
    }

    // expat takes an int length, so a huge buffer goes in slices.
    constexpr size_t kSlice = size_t{1} << 30;
    const auto* bytes = static_cast<const char*>(buffer);
    bool ok = true;
    while (ok) {
        const size_t piece = length > kSlice ? kSlice : length;
        const bool pieceIsLast = last && piece == length;
        ok = XML_Parse(expatParser, bytes, static_cast<int>(piece), pieceIsLast) == XML_STATUS_OK;
        bytes += piece;
        length -= piece;
        if (length == 0)
            break;
    }

    if (pendingFailure) {
        std::exception_ptr failure = pendingFailure;
        pendingFailure = nullptr;
        std::rethrow_exception(failure);
    }
    if (!ok) {
        XMP_Error error(kXMPErr_BadXML, "XML parsing failure");
        NotifyClient(kXMPErrSev_Recoverable, error);
    }
}

} // namespace

XMLParserAdapter* XMP_NewExpatAdapter(bool useGlobalNamespaces)
{
    return new ExpatAdapter(useGlobalNamespaces);
}
