/*
 * Parses small documents through the expat-backed adapter and checks the node tree that results:
 * names, namespaces, white space, nesting and entity limits, queries, edits and serialized output.
 * The cases go through the fixture's ParseAll, which feeds the text in one piece, closes the
 * document and returns the adapter. Parse errors don't end that call; they collect in the
 * fixture's recorder, so a case looks at recorder.heard afterwards. The tree hangs off the
 * adapter's documentRoot, so the adapter has to outlive the node pointers taken from it.
 */
#include "model/xmp/xmp_sdk/xmpcore/parsing/XMLParserAdapter.h"
#include "model/xmp/xmp_sdk/xmpcore/tests/PacketTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace xmptest;

namespace {

// Keeps what the adapter reports as a list of notices in order of arrival, so a test can compare
// the first one with an expected severity, cause and message.
struct Recorder : GenericErrorCallback {
    bool CanNotify() const override { return true; }
    bool ClientCallbackWrapper(XMP_StringPtr, XMP_ErrorSeverity severity, XMP_Int32 cause,
                               XMP_StringPtr message) const override
    {
        heard.push_back({severity, cause, message});
        return true;
    }
    // Mutable because ClientCallbackWrapper is const in the base class and still has to append
    // here.
    mutable std::vector<Notice> heard;
};

class XMLAdapter : public CoreTest {
protected:
    // The returned adapter has been given the address of the fixture's recorder. Two calls in one
    // test share that recorder, so notices of the second parse are added to those of the first.
    std::unique_ptr<XMLParserAdapter> ParseAll(const std::string& xml, bool shared = true, bool dropsWhitespace = false)
    {
        std::unique_ptr<XMLParserAdapter> adapter(XMP_NewExpatAdapter(shared));
        // Set before the first ParseBuffer call, since nodes are made while the text is being
        // parsed.
        adapter->dropsWhitespaceBesideElements = dropsWhitespace;
        recorder.limit = 1000;
        adapter->SetErrorCallback(&recorder);
        adapter->ParseBuffer(xml.data(), xml.size(), false);
        // The empty last buffer tells the parser that the document is over. Without it an element
        // left open would not be noticed.
        adapter->ParseBuffer(nullptr, 0, true);
        return adapter;
    }
    Recorder recorder;
};

TEST_F(XMLAdapter, NamesAttributesTextAndInstructions)
{
    // The default namespace has no prefix to use in node names, so r is expected as _dflt_:r. The
    // attributes about and ID are written without a prefix and are expected under rdf, while other
    // stays plain.
    auto adapter = ParseAll("<?xpacket begin='x'?><r xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                            "xmlns:old='http://purl.org/dc/1.1/' xmlns='http://ns.example.com/dflt/'>"
                            "<!-- dropped --><?other dropped?><rdf:Description about='a' ID='i' other='o'>"
                            "<old:title xml:lang='EN-us'>t<![CDATA[<c>]]></old:title></rdf:Description>"
                            "<rdf:RDF/><rdf:RDF/></r>");
    EXPECT_TRUE(recorder.heard.empty());
    const XML_Node& root = adapter->documentRoot;
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0]->kind, kPINode);
    EXPECT_EQ(root.children[0]->value, "begin='x'");
    const XML_Node* r = root.children[1];
    EXPECT_EQ(r->name, "_dflt_:r");
    ASSERT_EQ(r->children.size(), 3u); // comment and other instruction leave nothing
    const XML_Node* desc = r->children[0];
    EXPECT_EQ(desc->name, "rdf:Description");
    ASSERT_EQ(desc->attributes.size(), 3u);
    EXPECT_EQ(desc->attributes[0]->name, "rdf:about");
    EXPECT_EQ(desc->attributes[0]->namespaceURI, kXMP_NS_RDF);
    // The length counts the colon: "rdf:" is 4.
    EXPECT_EQ(desc->attributes[0]->prefixLength, 4u);
    EXPECT_EQ(desc->attributes[1]->name, "rdf:ID");
    EXPECT_EQ(desc->attributes[2]->name, "other");
    EXPECT_TRUE(desc->attributes[2]->namespaceURI.empty());
    const XML_Node* title = desc->children[0];
    // The document wrote the prefix old. The expected dc shows that a node's name follows its
    // namespace and not the prefix used in the text.
    EXPECT_EQ(title->name, "dc:title");
    EXPECT_EQ(title->namespaceURI, kXMP_NS_DC);
    // Language tags are normalized: EN-us becomes en-US.
    EXPECT_EQ(title->attributes[0]->value, "en-US");
    ASSERT_EQ(title->children.size(), 2u); // runs are not merged; CDATA markers leave no node
    EXPECT_EQ(title->children[1]->value, "<c>");
    EXPECT_EQ(adapter->rdfRootCount, 2u);
    // With two rdf:RDF elements the count is 2 and rdfRoot points at the later one, child 2 of r
    // after the Description and the first RDF.
    EXPECT_EQ(adapter->rdfRoot, r->children[2]);

    XMP_StringPtr prefix = nullptr;
    // A parse with the shared table registers the declared namespaces there, so XMPMeta can answer
    // for them afterwards.
    EXPECT_TRUE(XMPMeta::GetNamespacePrefix("http://ns.example.com/dflt/", &prefix, nullptr));
    EXPECT_STREQ(prefix, "_dflt_:");
}

// Lists the direct children, text in single quotes and other nodes by name, so that text "b" and
// an element b can't be mistaken for each other.
std::vector<std::string> XMLAdapterChildTexts(const XML_Node& node)
{
    std::vector<std::string> texts;
    for (const XML_Node* child : node.children)
        texts.push_back(child->kind == kCDataNode ? "'" + child->value + "'" : child->name);
    return texts;
}

// Indentation beside an element makes no node for the RDF reader; white space that is an element's whole text, or
// lies between runs of text, stays. A plain reader keeps every run.
TEST_F(XMLAdapter, WhiteSpaceBesideElementsIsDroppedOnlyWhenAsked)
{
    // The blanks in b and c are all or part of the element's own text, those around b, c, d and e
    // are indentation, and d holds three runs: an ampersand, a space and a less-than sign.
    const std::string xml = "<a>\n  <b> x </b>\n  <c>  \t</c>\n  <d>&amp; &lt;</d>\n  <e>t\n<f/>\n</e>\n"
                            "  <?xpacket end='w'?>\n</a>";
    using Texts = std::vector<std::string>;
    auto dropped = ParseAll(xml, true, true);
    EXPECT_TRUE(recorder.heard.empty());
    const XML_Node& a = *dropped->documentRoot.children[0];
    EXPECT_EQ(XMLAdapterChildTexts(a), (Texts{"b", "c", "d", "e", "xpacket", "'\n'"}))
        << "after an instruction, with no element beside";
    EXPECT_EQ(XMLAdapterChildTexts(*a.children[0]), (Texts{"' x '"}));
    EXPECT_EQ(XMLAdapterChildTexts(*a.children[1]), (Texts{"'  \t'"}));
    EXPECT_EQ(XMLAdapterChildTexts(*a.children[2]), (Texts{"'& <'"})) << "runs side by side, one node";
    EXPECT_EQ(XMLAdapterChildTexts(*a.children[3]), (Texts{"'t'", "f"}));

    auto kept = ParseAll(xml);
    const XML_Node& plain = *kept->documentRoot.children[0];
    const Texts all = XMLAdapterChildTexts(plain);
    EXPECT_EQ(Texts(all.begin(), all.begin() + 3), (Texts{"'\n'", "'  '", "b"})) << "expat's runs, each a node";
    // The element e is fifth from the end: e, the newline, the two spaces, the instruction and the
    // last newline.
    EXPECT_EQ(XMLAdapterChildTexts(*plain.children[all.size() - 5]), (Texts{"'t'", "'\n'", "f", "'\n'"}));
}

TEST_F(XMLAdapter, APrivateTableKeepsDeclarationsLocal)
{
    auto adapter = ParseAll("<p:a xmlns:p='http://ns.example.com/private-only/'/>", false);
    EXPECT_EQ(adapter->documentRoot.children[0]->name, "p:a");
    // Same query as for a shared parse, but the namespace must be unknown to XMPMeta because the
    // adapter was built with shared set to false.
    EXPECT_FALSE(XMPMeta::GetNamespacePrefix("http://ns.example.com/private-only/", nullptr, nullptr));
}

TEST_F(XMLAdapter, MalformedXMLIsReportedAndTheTreeSoFarStays)
{
    // The end tag of a arrives while c is still open. b was complete by then and has to remain in
    // the tree.
    auto adapter = ParseAll("<a><b>text</b><c></a>");
    ASSERT_FALSE(recorder.heard.empty());
    EXPECT_EQ(recorder.heard[0], (Notice{0, 201, "XML parsing failure"}));
    EXPECT_EQ(adapter->documentRoot.children[0]->children[0]->name, "b");
}

TEST_F(XMLAdapter, NestingPastTheLimitStopsTheParser)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    // The open tags would fail at the end of the document anyway, so the notice alone proves
    // little. The depth measured below shows that parsing stopped at the limit.
    auto adapter = ParseAll(deep);
    ASSERT_FALSE(recorder.heard.empty());
    EXPECT_EQ(recorder.heard[0], (Notice{0, 201, "XML parsing failure"}));
    size_t depth = 0;
    // Follows first children down from the document root, which itself isn't counted, so depth is
    // the number of nested elements.
    for (const XML_Node* node = &adapter->documentRoot; !node->children.empty(); node = node->children[0])
        ++depth;
    EXPECT_EQ(depth, kXMLMaxNestingDepth);
}

TEST_F(XMLAdapter, EntityExpansionStaysBounded)
{
    // Entity a is 10 characters and each of b to k repeats the one before it ten times. So b is
    // 100 characters and k, fully expanded, would be 10 to the power 11.
    std::string laughs = "<?xml version='1.0'?><!DOCTYPE r [<!ENTITY a 'aaaaaaaaaa'>";
    for (char c = 'b'; c <= 'k'; ++c) {
        laughs += std::string("<!ENTITY ") + c + " '";
        for (int i = 0; i < 10; ++i)
            laughs += std::string("&") + static_cast<char>(c - 1) + ";";
        laughs += "'>";
    }
    laughs += "<!ENTITY ext SYSTEM 'file:///etc/passwd'>]><r>&k;&ext;</r>";
    auto adapter = ParseAll(laughs);
    ASSERT_FALSE(recorder.heard.empty());
    EXPECT_EQ(recorder.heard[0].id, 201);
    // Adds up the text directly inside the top element, where the expansion of k would land. The
    // bound is 16,777,216 bytes.
    size_t text = 0;
    for (const XML_Node* root : adapter->documentRoot.children)
        for (const XML_Node* child : root->children)
            text += child->value.size();
    EXPECT_LT(text, size_t{1} << 24);
}

TEST_F(XMLAdapter, NodeQueriesAndEdits)
{
    auto adapter = ParseAll("<e xmlns:n='http://ns.example.com/queries/' a='1' n:b='2'>"
                            "<n:x>one</n:x><x>other</x><n:x>two</n:x><n:y>p<z/>q</n:y><n:w/></e>");
    XML_Node* e = adapter->documentRoot.children[0];
    EXPECT_STREQ(e->GetAttrValue("a"), "1");
    EXPECT_EQ(e->GetAttrValue("n:b"), nullptr); // namespaced attributes are not plain ones
    // Setting an attribute that doesn't exist adds nothing. The count stays at 2, for a and n:b;
    // the namespace declaration is not among the attributes.
    e->SetAttrValue("missing", "v");
    EXPECT_EQ(e->attributes.size(), 2u);
    e->SetAttrValue("a", "3");
    EXPECT_STREQ(e->GetAttrValue("a"), "3");

    // The match is on namespace and local name together, so the x without a prefix is left out.
    // The index counts from 0 among the matches: 1 finds "two" and 2 finds nothing.
    EXPECT_EQ(e->CountNamedElements("http://ns.example.com/queries/", "x"), 2u);
    XML_Node* second = e->GetNamedElement("http://ns.example.com/queries/", "x", 1);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetLeafContentValue(), "two");
    EXPECT_EQ(e->GetNamedElement("http://ns.example.com/queries/", "x", 2), nullptr);
    EXPECT_TRUE(second->IsLeafContentNode());

    // y mixes text with an element and so is no leaf. Its value reads as an empty string, and the
    // null content pointer is what tells it from a leaf with empty text.
    XML_Node* y = e->GetNamedElement("http://ns.example.com/queries/", "y");
    EXPECT_STREQ(y->GetLeafContentValue(), "");
    EXPECT_EQ(y->GetLeafContentPtr(), nullptr);
    XML_Node* w = e->GetNamedElement("http://ns.example.com/queries/", "w");
    EXPECT_TRUE(w->IsEmptyLeafNode());
    // w has no child yet, so setting the value must create the text node that GetLeafContentPtr
    // then exposes for editing.
    w->SetLeafContentValue("new");
    EXPECT_STREQ(w->GetLeafContentValue(), "new");
    *w->GetLeafContentPtr() = "edited";
    EXPECT_STREQ(w->GetLeafContentValue(), "edited");
    y->RemoveContent();
    EXPECT_TRUE(y->IsEmptyLeafNode());
    e->RemoveAttrs();
    EXPECT_TRUE(e->attributes.empty());
}

TEST_F(XMLAdapter, SerializeWritesDeclarationsOnTheTopElement)
{
    // The inner default declaration is expected to move up to sr:a. That changes no meaning there,
    // since sr:a has a prefix and an unprefixed attribute takes no default namespace.
    auto adapter = ParseAll("<sr:a xmlns:sr='http://ns.example.com/serialize/' q='&quot;&lt;'>x&amp;y<item "
                            "xmlns='http://ns.example.com/dflt/'/></sr:a>");
    std::string out;
    adapter->documentRoot.Serialize(&out);
    EXPECT_EQ(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<sr:a xmlns=\"http://ns.example.com/dflt/\" xmlns:sr=\"http://ns.example.com/serialize/\" "
                   "q=\"&quot;&lt;\">x&amp;y<item/></sr:a>");
    // The text x, ampersand, y arrives as three runs, so child 1 is the ampersand alone. The
    // output replaces the earlier content of out and has no XML declaration, which came only with
    // the document root.
    adapter->documentRoot.children[0]->children[1]->Serialize(&out);
    EXPECT_EQ(out, "&amp;");

    // What a reader would change or refuse is escaped: "]]>" in text, line breaks and tabs in attributes.
    auto escaped = ParseAll("<a t='1&#xA;2&#x9;3'>]]&gt;</a>");
    escaped->documentRoot.Serialize(&out);
    EXPECT_EQ(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a t=\"1&#xA;2&#x9;3\">]]&gt;</a>");
}

} // namespace
