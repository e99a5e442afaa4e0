/*
 * Writes small element trees as XML text and reads text back into trees, comparing exact bytes in
 * one direction and names, contents and attributes in the other. The first three tests work in
 * memory through written and parse, while the last goes through a file. For two documents xmllint
 * also judges whether the text is well formed. A null result means failure when reading but
 * success when writing to a file, where the returned pointer is the error.
 */
#include "color/model/VoruzaColorXMLDocumentGenerator.h"
#include "color/model/VoruzaColorXMLDocumentParser.h"

#include "platform/foundation/testing/Command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace voruza_color_xml_test {

namespace {

using Element = VoruzaColorXMLElement;

// The buffer already holds five bytes, so a generator that replaced its contents instead of
// appending would be caught. Those bytes are cut off again and callers see only the document.
std::string written(const Element& root)
{
    ns::Data data = ns::Data::fromString("kept:");
    VoruzaColorXMLDocumentGenerator::generateOutput(data, root);
    EXPECT_EQ(data.view().substr(0, 5), "kept:");
    return std::string(data.view().substr(5));
}

Element::Ptr parse(const std::string& text)
{
    ns::XMLParser parser(ns::Data::fromString(text));
    return VoruzaColorXMLDocumentParser::parseInput(parser);
}

// xmllint's verdict on a document, through a file of its own.
bool xmllintAccepts(const std::string& document)
{
    // The process id separates processes and the counter separates calls within one, so no two
    // checks share a file.
    static int counter = 0;
    auto path = std::filesystem::temp_directory_path() /
                ("color-xml-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".xml");
    EXPECT_TRUE(ns::Data::fromString(document).writeToFile(path.string(), false));
    // Starting at -1 means that a status left unset counts as a refusal.
    int status = -1;
    ns::testing::run("xmllint --noout " + ns::testing::shellQuoted(path.string()) + " 2>&1", &status);
    std::filesystem::remove(path);
    return status == 0;
}

// Each written document starts with this line, its line break included. Comparisons wrap it in
// std::string because two character pointers cannot be added.
const char* kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST(VoruzaColorXMLTest, WritesTheDocumentByteForByte)
{
    auto value = Element::xmlElementWithName("colorValue");
    value->addChild(Element::xmlElementWithName("colorSpace", "RGB"));
    value->addChild(Element::xmlElementWithName("components", "0.100000,0.200000,0.300000"));
    std::string document = written(*value);
    EXPECT_EQ(document, std::string(kHeader) + "<colorValue><colorSpace>RGB</colorSpace><components>0.100000,0.200000,"
                                               "0.300000</components></colorValue>");
    EXPECT_TRUE(xmllintAccepts(document));

    // An element with neither text nor children is written as a single self-closing tag.
    EXPECT_EQ(written(*Element::xmlElementWithName("components")), std::string(kHeader) + "<components/>");

    // Children take precedence: once b is added, the text of a is not written. The number -7 is
    // stored as its decimal text.
    auto both = Element::xmlElementWithName("a", "ignored text");
    both->addChild(Element::xmlElementWithName("b", -7));
    both->addAttribute("k", "v");
    EXPECT_EQ(written(*both), std::string(kHeader) + "<a k=\"v\"><b>-7</b></a>");

    // A string ends at its first NUL.
    EXPECT_EQ(written(*Element::xmlElementWithName("t", std::string("ab\0cd", 5))), std::string(kHeader) + "<t>ab</t>");
}

TEST(VoruzaColorXMLTest, MarkupInTextAndAttributesIsEscaped)
{
    auto root = Element::xmlElementWithName("theme");
    auto label = Element::xmlElementWithName("label", "Salt & <pepper> \"quoted\"");
    label->addAttribute("note", "a<b & \"c\" >");
    root->addChild(label);
    std::string document = written(*root);
    // Text and attributes follow different rules. In text the signs &, < and > are escaped and
    // quotes stay as they are; in an attribute &, < and the double quote are escaped and > stays.
    // A bare double quote would end the attribute's value early.
    EXPECT_EQ(document, std::string(kHeader) + "<theme><label note=\"a&lt;b &amp; &quot;c&quot; >\">Salt &amp; "
                                               "&lt;pepper&gt; \"quoted\"</label></theme>");
    EXPECT_TRUE(xmllintAccepts(document));

    auto back = parse(document);
    ASSERT_TRUE(back);
    auto readLabel = back->elementWithName("label");
    ASSERT_TRUE(readLabel);
    EXPECT_EQ(readLabel->contents(), label->contents());
    EXPECT_EQ(readLabel->attributeValue("note"), label->attributeValue("note"));
}

TEST(VoruzaColorXMLTest, ReadsTreesAndWhatBreaksOff)
{
    auto root = parse("<root a=\"1\">\n  <item>first</item>\n  <item><inner>x</inner></item>\n</root>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "root");
    EXPECT_EQ(root->attributeValue("a"), "1");
    EXPECT_EQ(root->attributeValue("b"), std::nullopt);
    ASSERT_EQ(root->elements().size(), 2u);
    // The root's own text is joined from the pieces around its children: a line break and two
    // blanks before each item, then a last line break. Text inside the items is not part of it.
    EXPECT_EQ(root->contents(), "\n  \n  \n");
    EXPECT_EQ(root->trimmedContents(), "");
    // The first match wins, and only direct children are searched: inner sits within the second
    // item, so the root does not find it.
    EXPECT_EQ(root->elementWithName("item"), root->elements()[0]);
    EXPECT_EQ(root->elementWithName("inner"), nullptr);
    EXPECT_EQ(root->elementWithName("item")->contents(), "first");

    // Cut off mid-way: the root built so far.
    auto cut = parse("<root><a>1</a><b>2</b><c>3");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->name(), "root");
    // c was never closed, yet it is already attached as the third child and keeps the text read so
    // far.
    ASSERT_EQ(cut->elements().size(), 3u);
    EXPECT_EQ(cut->elements()[2]->contents(), "3");

    EXPECT_EQ(parse("no element here"), nullptr);
    EXPECT_EQ(parse(""), nullptr);
    EXPECT_EQ(VoruzaColorXMLDocumentParser::parseFileAtPath("/nonexistent/colour.xml"), nullptr);

    // Leading blanks are skipped and reading stops at the first character that is not a digit, so
    // this gives 42. Text that starts with letters gives 0.
    EXPECT_EQ(Element::xmlElementWithName("n", "  42ab")->intContents(), 42);
    EXPECT_EQ(Element::xmlElementWithName("n", "ab42")->intContents(), 0);
    auto attributes = Element::xmlElementWithName("n");
    attributes->addAttribute("k", "v");
    // Adding a key without a value removes the earlier entry and stores nothing for it.
    attributes->addAttribute("k", std::nullopt);
    EXPECT_TRUE(attributes->attributes().empty());
}

TEST(VoruzaColorXMLTest, FilesRoundTrip)
{
    auto path =
        (std::filesystem::temp_directory_path() / ("color-file-" + std::to_string(::getpid()) + ".xml")).string();
    auto root = Element::xmlElementWithName("colorValue");
    root->addChild(Element::xmlElementWithName("colorSpace", "HSB"));
    EXPECT_EQ(VoruzaColorXMLDocumentGenerator::generateOutputToFile(path, *root), nullptr);
    auto back = VoruzaColorXMLDocumentParser::parseFileAtPath(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->elementWithName("colorSpace")->contents(), "HSB");
    // The folder does not exist and is not created, so the write returns an error.
    EXPECT_NE(VoruzaColorXMLDocumentGenerator::generateOutputToFile("/nonexistent/dir/x.xml", *root), nullptr);
}

} // namespace

} // namespace voruza_color_xml_test
