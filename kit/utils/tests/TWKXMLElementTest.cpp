/*
 * Exercises the XML element tree in both directions, along with the dictionary form of the same
 * input. Elements are built by hand and written by the generator, or parsed from text into a tree
 * whose names, attributes and contents are then inspected. The two readers treat bad input
 * differently: the element parser keeps what it had built, while the dictionary reader returns
 * null.
 */
#include "kit/utils/TWKXMLElement.h"

#include "platform/foundation/archives/XMLParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string written(const TWKXMLElement& root)
{
    ns::Data data;
    TWKXMLDocumentGenerator::generateOutput(data, root);
    return data.toString();
}

// The result is null when no root element was ever opened, so callers that go on to use the tree
// assert it first.
TWKXMLElementPtr parsed(const std::string& text)
{
    ns::XMLParser parser(ns::Data::fromString(text));
    return TWKXMLDocumentParser::parseInput(parser);
}

TEST(TWKXMLElementTest, WritesTheDocumentOnOneLineAsHeld)
{
    auto r = TWKXMLElement::xmlElementWithName("r");
    auto b = TWKXMLElement::xmlElementWithName("b", "1");
    b->addAttribute("x", "y");
    r->addChild(b);
    // The only line break follows the declaration. Nothing is indented, since added white space
    // would become part of the contents when read back.
    EXPECT_EQ(written(*r), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><b x=\"y\">1</b></r>");

    auto empty = TWKXMLElement::xmlElementWithName("e");
    empty->addAttribute("a", "1");
    empty->addAttribute("b", "2");
    // Setting a name again replaces its value but keeps its place, so a="3" still comes before
    // b="2". Passing nullopt, as below, removes the attribute.
    empty->addAttribute("a", "3");
    EXPECT_EQ(written(*empty), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e a=\"3\" b=\"2\"/>");
    empty->addAttribute("a", std::nullopt);
    EXPECT_EQ(empty->attributeValue("a"), std::nullopt);
    EXPECT_EQ(empty->attributeValue("b"), "2");

    // An element is written with either children or contents. Once a child is added, "lost" no
    // longer reaches the output.
    auto both = TWKXMLElement::xmlElementWithName("p", "lost");
    both->addChild(TWKXMLElement::xmlElementWithNameIntContents("n", -42));
    EXPECT_EQ(written(*both), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p><n>-42</n></p>")
        << "an element with children loses its contents";

    // Escaped by the caller, written as held.
    auto text = TWKXMLElement::xmlElementWithName("t", "a &amp; b &lt; c");
    text->addAttribute("q", "&quot;x&quot;");
    // The process id in the name keeps test runs at the same time from overwriting each other's
    // file.
    auto path = std::filesystem::temp_directory_path() / ("twk_xml_writer_test." + std::to_string(::getpid()) + ".xml");
    auto root = TWKXMLElement::xmlElementWithName("root");
    root->addChild(text);
    root->addChild(both);
    root->addChild(empty);
    // A null error means the file was written. The steps after it read that file, so a failure has
    // to end the test here.
    ASSERT_EQ(TWKXMLDocumentGenerator::generateOutputToFile(path.string(), *root), nullptr);
    std::string command = "xmllint --noout " + path.string() + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "xmllint refuses " << path;
    auto back = TWKXMLDocumentParser::parseFileAtPath(path.string());
    ASSERT_TRUE(back);
    // Reading decodes entities whereas writing does not encode them. Contents taken from a parsed
    // tree must therefore be escaped again before they are handed to the generator.
    EXPECT_EQ(back->elementWithName("t")->contents(), "a & b < c");
    EXPECT_EQ(back->elementWithName("t")->attributeValue("q"), "\"x\"");
    std::filesystem::remove(path);

    EXPECT_NE(TWKXMLDocumentGenerator::generateOutputToFile("/nonexistent/folder/x.xml", *root), nullptr);
}

TEST(TWKXMLElementTest, ParsesCharactersButNotCDATACommentsOrInstructions)
{
    auto root = parsed("<?xml version=\"1.0\"?>\n<a k=\"v\">head<!-- note --><?pi data?><![CDATA[<raw>]]>"
                       "<b>one</b><b>two</b> <c:d xmlns:c=\"urn:c\"/></a>tail");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "a");
    EXPECT_EQ(root->attributeValue("k"), "v");
    EXPECT_EQ(root->contents(), "head tail") << "CDATA, comments and instructions are dropped";
    ASSERT_EQ(root->elements().size(), 3u);
    EXPECT_EQ(root->elementWithName("b")->contents(), "one") << "the first of two";
    EXPECT_EQ(root->elements()[2]->name(), "c:d") << "qualified as written";
    // Names are matched whole, prefix included, so the local name on its own finds nothing.
    EXPECT_EQ(root->elementWithName("d"), nullptr);
}

// The error comes at </c>, while d is still open. By then all four elements are linked into the
// tree and d already holds its "2", so the caller gets them all. Input without any element leaves
// nothing to return.
TEST(TWKXMLElementTest, MalformedInputGivesThePartialTree)
{
    auto root = parsed("<a><b>1</b><c><d>2</c></a>");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->elements().size(), 2u);
    EXPECT_EQ(root->elements()[1]->elementWithName("d")->contents(), "2");
    EXPECT_EQ(parsed("not xml"), nullptr);
    EXPECT_EQ(parsed(""), nullptr);
}

TEST(TWKXMLElementTest, NestingStopsAt256Levels)
{
    // The 300 elements are opened and never closed. What stops the parser is the depth limit,
    // reached long before the missing end tags could matter.
    std::string doc;
    for (int i = 0; i < 300; ++i)
        doc += "<e>";
    ns::XMLParser parser(ns::Data::fromString(doc));
    auto root = TWKXMLDocumentParser::parseInput(parser);
    ASSERT_TRUE(root);
    // The count starts at 1 for the root and follows the first child down, so 256 includes the
    // root itself.
    int depth = 1;
    for (auto e = root; !e->elements().empty(); e = e->elements()[0])
        ++depth;
    EXPECT_EQ(depth, 256) << "the tree up to where the parser stopped";
    // A second parser is used because the first has already run; this one is asked for its error,
    // which the returned tree does not carry.
    ns::XMLParser again(ns::Data::fromString(doc));
    EXPECT_FALSE(again.parse());
    EXPECT_EQ(again.errorDescription(), "the document is nested too deeply");
    EXPECT_EQ(ns::dictionaryForXMLData(ns::Data::fromString(doc)), nullptr);
}

// One entity points to a real file holding a marker word, the other to a network location. The
// marker must not turn up in the contents.
TEST(TWKXMLElementTest, ExternalEntitiesAreNeverRead)
{
    auto secret = std::filesystem::temp_directory_path() / ("twk_xml_secret." + std::to_string(::getpid()) + ".txt");
    std::ofstream(secret) << "SECRET";
    std::string doc = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret.string() +
                      "\"><!ENTITY n SYSTEM \"http://127.0.0.1:9/x\">]><a>&e;&n;</a>";
    auto root = parsed(doc);
    // Either outcome is accepted: the parser may refuse the document and give null, or build a
    // tree in which the entity has no text.
    if (root) {
        EXPECT_EQ(root->contents().find("SECRET"), std::string::npos);
    }
    std::filesystem::remove(secret);
}

// Integer reading skips leading white space, takes the digits it finds and ignores the rest, gives
// 0 when there are none, and stops at 2147483647 instead of wrapping. Trimming also removes the
// no-break and ideographic spaces of the last row, which are several bytes long in UTF-8.
TEST(TWKXMLElementTest, ContentsHelpers)
{
    struct {
        const char* contents;
        std::int64_t value;
        const char* trimmed;
    } cases[] = {
        {"42abc", 42, "42abc"},
        {"abc", 0, "abc"},
        {" \n 7 \t", 7, "7"},
        {"-12", -12, "-12"},
        {"99999999999", 2147483647, "99999999999"},
        {"\xC2\xA0x\xE3\x80\x80", 0, "x"},
    };
    for (const auto& c : cases) {
        TWKXMLElement e("e", c.contents);
        EXPECT_EQ(e.intContents(), c.value) << c.contents;
        EXPECT_EQ(e.trimmedContents(), c.trimmed) << c.contents;
    }
    const auto& set = TWKXMLDocumentParser::whitespaceNewlineAndCommaCharacterSet();
    EXPECT_TRUE(set.contains(U','));
    EXPECT_TRUE(set.contains(U'\n'));
    EXPECT_FALSE(set.contains(U'a'));
}

TEST(XMLDictionaryTest, RootNameAttributesRepeatedChildrenAndText)
{
    auto d = ns::dictionaryForXMLData(ns::Data::fromString(
        "<svg w=\"1\"><desc><v>3</v></desc><path d=\"M0 0\"/><path d=\"M1 1\"> t </path><g><path/></g></svg>"));
    ASSERT_TRUE(d);
    // The root's name is the single key of the outer dictionary, and everything else hangs below
    // it.
    ASSERT_EQ(d->count(), 1u);
    auto svg = d->objectForKey("svg").dictionary();
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->objectForKey("w").stringOr(), "1");
    // Two path children with the same name are gathered into an array in document order. A name
    // that occurs once, like desc, maps straight to a dictionary, so callers must be ready for
    // both shapes.
    auto paths = svg->objectForKey("path").array();
    ASSERT_TRUE(paths);
    ASSERT_EQ(paths->count(), 2u);
    EXPECT_EQ((*paths)[1].dictionary()->objectForKey("d").stringOr(), "M1 1");
    // Text sits under the key "text" with its surrounding white space removed, so " t " becomes
    // "t".
    EXPECT_EQ((*paths)[1].dictionary()->objectForKey("text").stringOr(), "t");
    EXPECT_EQ(svg->objectForKey("desc").dictionary()->objectForKey("v").dictionary()->objectForKey("text").stringOr(),
              "3");
    EXPECT_TRUE(svg->objectForKey("g").dictionary()->objectForKey("path").dictionary());
    // Unlike the element parser, this reader gives no partial result for a mismatched tag.
    EXPECT_EQ(ns::dictionaryForXMLData(ns::Data::fromString("<a><b></a>")), nullptr);
}

} // namespace
