/*
 * Checks colour values, each a colour space with three components, in their XML, dictionary and
 * archive forms, and converts them between RGB, HSB and CMYK. The XML cases run text through the
 * document parser and hand the resulting tree to fromXML, which returns null for input it cannot
 * read in full. The other tests write a value out, read it back or damage it first. Spaces are
 * compared by pointer, because reading a value has to lead to the shared space object.
 */
#include "color/model/VoruzaColorValue.h"

#include "color/model/VoruzaColorXMLDocumentParser.h"

#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/testing/Command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

VoruzaColorXMLElement::Ptr parse(const std::string& text)
{
    ns::XMLParser parser(ns::Data::fromString(text));
    return VoruzaColorXMLDocumentParser::parseInput(parser);
}

// When reads is false the document must give no value at all, and first is then not looked at.
struct XMLCase {
    const char* name;
    const char* document;
    bool reads;
    float first;
};

class VoruzaColorValueXMLTest : public ::testing::TestWithParam<XMLCase> {};

TEST_P(VoruzaColorValueXMLTest, Reads)
{
    // fromXML takes a raw pointer, so root holds the tree while it is being read.
    auto root = parse(GetParam().document);
    auto value = VoruzaColorValue::fromXML(root.get());
    ASSERT_EQ(value != nullptr, GetParam().reads);
    // Null is the right result for the refused rows. The accepted rows all end in 3 and use RGB,
    // which is why these two expectations are fixed.
    if (value) {
        EXPECT_EQ(value->components()[0], GetParam().first);
        EXPECT_EQ(value->components()[2], 3.0);
        EXPECT_EQ(value->colorSpace(), VoruzaColorSpace::defaultRGB());
    }
}

// The pieces are joined as adjacent literals, so both arguments must be string literals and not
// variables.
#define VALUE(space, components)                                                                                       \
    "<colorValue><colorSpace>" space "</colorSpace><components>" components "</components></colorValue>"

// Blanks and line breaks around the space name and the numbers are accepted, so the LineBreaks row
// reads as 0.5, 2, 3. There must be exactly three numbers with nothing after the last, which rules
// out 3x. 1e39 is refused because a float ends near 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Cases, VoruzaColorValueXMLTest,
    ::testing::Values(XMLCase{"Commas", VALUE("RGB", "1,2,3"), true, 1},
                      XMLCase{"CommaAndBlank", VALUE("RGB", "1, 2, 3"), true, 1},
                      XMLCase{"LineBreaks", VALUE(" RGB\n", "0.5\n,2 ,3\n"), true, 0.5},
                      XMLCase{"TwoNumbers", VALUE("RGB", "1,2"), false, 0},
                      XMLCase{"FourNumbers", VALUE("RGB", "1,2,3,4"), false, 0},
                      XMLCase{"TrailingWord", VALUE("RGB", "1,2,3x"), false, 0},
                      XMLCase{"Overflow", VALUE("RGB", "1e39,2,3"), false, 0},
                      XMLCase{"UnknownSpace", VALUE("LAB", "1,2,3"), false, 0},
                      XMLCase{"NoComponents", "<colorValue><colorSpace>RGB</colorSpace></colorValue>", false, 0},
                      XMLCase{"NoSpace", "<colorValue><components>1,2,3</components></colorValue>", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VoruzaColorValueTest, DictionaryAndXMLFormsRoundTrip)
{
    // Saturation 1.5 and brightness -1 lie outside 0 to 1 and are clamped to 1 and 0. A hue of
    // 0.25 is exact in binary, so the checks below can compare for equality.
    auto hsb = VoruzaColorValue::colorWithHue(0.25f, 1.5f, -1);
    EXPECT_EQ(hsb->components()[1], 1);
    EXPECT_EQ(hsb->components()[2], 0);

    auto fromDictionary = VoruzaColorValue::fromDictionary(hsb->toDictionary().get());
    ASSERT_TRUE(fromDictionary);
    EXPECT_EQ(fromDictionary->colorSpace(), VoruzaColorSpace::defaultHSB());
    EXPECT_EQ(fromDictionary->components()[0], 0.25);

    // A missing component or an unknown space name makes the whole read fail; no default is put in
    // its place.
    auto broken = hsb->toDictionary();
    broken->removeObjectForKey("component2");
    EXPECT_EQ(VoruzaColorValue::fromDictionary(broken.get()), nullptr);
    auto unknown = hsb->toDictionary();
    unknown->setObject(ns::Dictionary::create({{"colorSpace", "LAB"}}), "cSpace");
    EXPECT_EQ(VoruzaColorValue::fromDictionary(unknown.get()), nullptr);

    auto fromXML = VoruzaColorValue::fromXML(hsb->toXML().get());
    ASSERT_TRUE(fromXML);
    EXPECT_EQ(fromXML->colorSpace(), VoruzaColorSpace::defaultHSB());
    EXPECT_EQ(fromXML->components()[0], 0.25);

    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(hsb->description().rfind("HSB:", 0), 0u) << hsb->description();
    EXPECT_EQ(VoruzaColorValue::colorWithRed(1, 0, 0.5f)->description(), "RGB: 1 0 0.5");
}

TEST(VoruzaColorValueTest, SpacesConvert)
{
    auto red = VoruzaColorValue::colorWithRed(1, 0, 0);
    auto hsb = VoruzaColorSpace::defaultHSB()->convert(*red);
    EXPECT_EQ(hsb->colorSpace(), VoruzaColorSpace::defaultHSB());
    EXPECT_EQ(hsb->components()[0], 0);
    EXPECT_EQ(hsb->components()[1], 1);
    // Hue runs from 0 to 1 for a full turn, so 2/3 is 240 degrees, which is pure blue.
    auto blue = VoruzaColorValue::colorWithHue(2.0f / 3, 1, 1);
    EXPECT_EQ(blue->asUIColorWithOpacity(0.5f), (cg::Color{0, 0, 1, 0.5}));
    // With no cyan and no black, red stays at 1; full magenta takes green down to 0.
    auto fromCMYK = VoruzaColorValue::convertToRGBWithC(0, 1, 1, 0);
    EXPECT_EQ(fromCMYK->components()[0], 1);
    EXPECT_EQ(fromCMYK->components()[1], 0);
}

TEST(VoruzaColorValueTest, ArchivesReadByPlistlibAndDecodeToTheSharedSpace)
{
    VoruzaColorValue::registerArchiveClass();
    auto value = VoruzaColorValue::colorWithHue(0.5f, 0.25f, 1);
    // The process id keeps test processes that run at the same time from sharing one file.
    auto path =
        (std::filesystem::temp_directory_path() / ("color-value-" + std::to_string(::getpid()) + ".plist")).string();
    ns::ErrorPtr error;
    ASSERT_TRUE(ns::KeyedArchiver::archiveRootObject(ns::Archivable(value), path, &error));

    // The script looks up class names and field keys literally, so they are part of the stored
    // format: renaming one in the writer fails this test.
    const std::string script =
        "import plistlib,sys\n"
        "p=plistlib.load(open(sys.argv[1],'rb'))\n"
        "top=p['$top']\n"
        "f=top['$fields']\n"
        "print(p['$archiver'],top['$class'],f['colorSpace']['$class'],f['colorSpace']['$fields']['name'],"
        "f['0'],f['1'],f['2'])\n";
    std::string output = ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                                          ns::testing::shellQuoted(path) + " 2>&1");
    EXPECT_EQ(output, "PellocKeyedArchiver VoruzaColorValue VoruzaColorSpace HSB 0.5 0.25 1.0\n");

    auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithFile(path);
    // The file goes before the assertions, so a failure there leaves nothing behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(decoded);
    auto back = decoded->objectAs<VoruzaColorValue>();
    ASSERT_TRUE(back);
    // The archive names the space as HSB, and decoding turns that name into the shared object, not
    // into an equal new one.
    EXPECT_EQ(back->colorSpace(), VoruzaColorSpace::defaultHSB());
    EXPECT_EQ(back->components()[1], 0.25);

    // A damaged archive with a NaN component decodes to nothing.
    auto damaged =
        ns::Data::dataWithContentsOfFile(PELLOC_SOURCE_DIR "/color/model/fuzz/archives/nan-component.archive");
    ASSERT_TRUE(damaged);
    auto nan = ns::KeyedUnarchiver::unarchiveObjectWithData(*damaged);
    // Two outcomes are accepted: no decoded object, or one that holds no colour value. The null
    // test comes first so that nothing is read through a null pointer.
    EXPECT_TRUE(!nan || !nan->objectAs<VoruzaColorValue>());
}

} // namespace
