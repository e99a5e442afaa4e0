/*
 * Checks the conversion between SVG text and contours in both directions: path data, colours,
 * attribute dictionaries and whole documents. Reading runs from a document through its path
 * elements to contour objects and reports by callbacks for progress, success and error. Writing
 * goes from a contour to a path tag that is set between header and footer. The last test joins
 * both halves by writing a document, having outside tools validate and draw it, and reading it in
 * again. It needs xmllint and rsvg-convert on the machine.
 */
#include "kit/utils/XDCSVGUtility.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/testing/PngPixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include "platform/foundation/testing/RemoveTree.h"

namespace {

using Type = cg::Path::ElementType;

// Reduces a path to its element kinds so that a table row can state them briefly; the points are
// compared separately.
std::vector<Type> typesOf(const ui::BezierPath& p)
{
    std::vector<Type> types;
    for (const auto& e : p.path().elements())
        types.push_back(e.type);
    return types;
}

// The reader takes absolute M, L, C and a closing z, and it is all or nothing: one unknown
// command, missing operand or misplaced token gives null and not the part read so far. White space
// at either end does no harm, but a doubled space inside does.
TEST(XDCSVGUtilityTest, PathDataTable)
{
    struct {
        const char* data;
        bool accepted;
        std::vector<Type> types;
    } cases[] = {
        {"M10 20 L30 40 C1 2 3 4 5 6 z", true, {Type::MoveTo, Type::LineTo, Type::CurveTo, Type::CloseSubpath}},
        {"  M10,20 L30,40\t", true, {Type::MoveTo, Type::LineTo}},
        {"M 10 20", false, {}},                         // M reads x 0, then 20 is no command
        {"M10,20 L30,40 z M50 60 L70 80 z", false, {}}, // a close before the last token
        {"", false, {}},
        {"M10  20", false, {}}, // an empty token between two spaces
        {"m10 20", false, {}},  // relative commands are not read
        {"M10 20 Q1 2 3 4", false, {}},
        {"C1 2 3 4 5", false, {}}, // an operand missing
        {"L1 x", false, {}},       // not numeric
        {"M1e1 .5", true, {Type::MoveTo}},
    };
    for (const auto& c : cases) {
        auto path = XDCSVGUtility::getUIBezierPathFromString(c.data);
        EXPECT_EQ(path != nullptr, c.accepted) << '"' << c.data << '"';
        if (path) {
            EXPECT_EQ(typesOf(*path), c.types) << c.data;
        }
    }
    // Element kinds alone would not reveal swapped operands. For a curve the first two points are
    // the controls and the third is the end point.
    auto path = XDCSVGUtility::getUIBezierPathFromString("M10 20 L30 40 C1 2 3 4 5 6 z");
    const auto& curve = path->path().elements()[2];
    EXPECT_EQ(curve.points[0], (cg::Point{1, 2}));
    EXPECT_EQ(curve.points[1], (cg::Point{3, 4}));
    EXPECT_EQ(curve.points[2], (cg::Point{5, 6}));
    // Numbers may carry an exponent or start with the decimal point: 1e1 is 10 and .5 is 0.5.
    auto m = XDCSVGUtility::getUIBezierPathFromString("M1e1 .5");
    EXPECT_EQ(m->path().elements()[0].points[0], (cg::Point{10, 0.5}));
}

TEST(XDCSVGUtilityTest, ColoursBothWays)
{
    // Channels are cut down, not rounded: 0.5 * 255 = 127.5 becomes 127, or 7F, and 0.25 * 255 =
    // 63.75 becomes 63, or 3F. Alpha has no place in the string.
    EXPECT_EQ(XDCSVGUtility::hexStringForColor({1, 0.5, 0.25, 1}), "#FF7F3F");
    EXPECT_EQ(XDCSVGUtility::hexStringForColor({0.5, 0.5, 0.5, 0.3}), "#7F7F7F");
    // The prefix may be #, 0x or nothing, and a leading space is skipped. Text that is not
    // hexadecimal and a missing string both give opaque black, so a caller cannot tell them from a
    // real black.
    struct {
        std::optional<std::string> text;
        cg::Color color;
    } cases[] = {
        {"#FF0000", {1, 0, 0, 1}},   {"00ff80", {0, 1, 128 / 255.0, 1}},
        {" 0x0000FF", {0, 0, 1, 1}}, {"#1FF0000", {1, 0, 0, 1}}, // higher bits ignored
        {"#zz", {0, 0, 0, 1}},       {std::nullopt, {0, 0, 0, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XDCSVGUtility::colorWithHex(c.text), c.color) << c.text.value_or("(none)");
    // A number at the start is enough; what follows it does not matter, nor does a space before
    // it.
    EXPECT_TRUE(XDCSVGUtility::isNumeric(" 12abc"));
    EXPECT_FALSE(XDCSVGUtility::isNumeric("abc"));
}

TEST(XDCSVGUtilityTest, ContourFromAttributes)
{
    auto red = XDCSVGUtility::pathDictToXDCPath(*ns::Dictionary::create({{"d", "M0 0 L1 1"}, {"fill", "#FF0000"}}));
    ASSERT_TRUE(red);
    EXPECT_EQ(red->fillColor(), (cg::Color{1, 0, 0, 1}));
    // Without a stroke attribute the stroke is fully transparent, not black.
    EXPECT_EQ(red->strokeColor(), (cg::Color{0, 0, 0, 0}));
    EXPECT_FALSE(red->isSelected());
    EXPECT_EQ(red->smoothPath(), nullptr);

    // A fill of "none" becomes the transparent colour, and the selected state is taken from the
    // class attribute.
    auto stroked = XDCSVGUtility::pathDictToXDCPath(*ns::Dictionary::create(
        {{"d", "M0 0 L1 1"}, {"class", "selected"}, {"fill", "none"}, {"stroke", "#00FF00"}, {"stroke-width", "2.5"}}));
    ASSERT_TRUE(stroked);
    EXPECT_TRUE(stroked->isSelected());
    EXPECT_EQ(stroked->fillColor(), (cg::Color{0, 0, 0, 0}));
    EXPECT_EQ(stroked->strokeColor(), (cg::Color{0, 1, 0, 1}));
    EXPECT_EQ(stroked->path()->lineWidth(), 2.5);

    // A contour needs an outline, so missing and empty path data both give null whatever the other
    // attributes say.
    EXPECT_EQ(XDCSVGUtility::pathDictToXDCPath(*ns::Dictionary::create({{"fill", "#FF0000"}})), nullptr);
    EXPECT_EQ(XDCSVGUtility::pathDictToXDCPath(*ns::Dictionary::create({{"d", ""}})), nullptr);
}

// Gathers what the callbacks report. Successes are counted, not just flagged, so that a second
// call of the success callback would be noticed.
struct Outcome {
    std::vector<XDCPathPtr> contours;
    std::vector<float> progress;
    ns::ErrorPtr error;
    int successes = 0;
};

// The callbacks write into a local by reference, and the result is returned as soon as execute
// comes back. This works only while execute makes all its calls before returning.
Outcome run(const std::string& svg)
{
    Outcome out;
    XDCSVGCommandToXDCPath::execute(
        svg,
        [&](std::vector<XDCPathPtr> contours) {
            out.contours = std::move(contours);
            ++out.successes;
        },
        [&](const XDCPathPtr&, float percent) { out.progress.push_back(percent); },
        [&](const ns::ErrorPtr& error) { out.error = error; });
    return out;
}

TEST(XDCSVGCommandTest, ProgressSuccessAndErrors)
{
    auto three = run("<svg><path d=\"M0 0 L1 1\"/><path fill=\"#FF0000\"/><path d=\"M2 2 L3 3 z\"/></svg>");
    EXPECT_EQ(three.successes, 1);
    EXPECT_EQ(three.error, nullptr);
    EXPECT_EQ(three.contours.size(), 2u);
    // The middle element has no path data and yields no contour. The figures fit contours built so
    // far over path elements, cut to whole percent: 1 of 3 is 33 and 2 of 3 is 66. A skipped
    // element thus keeps the last report below 100.
    EXPECT_EQ(three.progress, (std::vector<float>{33, 66}));

    auto one =
        run("<svg><desc><shape:version>1</shape:version></desc><path d=\"M0 0\"/><g><path d=\"M1 1\"/></g></svg>");
    EXPECT_EQ(one.contours.size(), 1u) << "a single path element, and only the root's children";

    // Code 100 stands for a document whose parser version is not accepted; the other refusals use
    // 400. A document with no path under the root is an error, not an empty success, and desc and
    // parser version may each appear only once.
    struct {
        const char* svg;
        const char* message;
        long code;
    } errors[] = {
        {"not xml", "invalid argument", 400},
        {"<html><path d=\"M0 0\"/></html>", "invalid argument", 400},
        {"<svg><g/></svg>", "invalid argument", 400},
        {"<svg><desc/><desc/><path d=\"M0 0\"/></svg>", "invalid desc element", 400},
        {"<svg><desc><shape:parserVersion>2</shape:parserVersion></desc><path d=\"M0 0\"/></svg>",
         "incompatible version", 100},
        {"<svg><desc><shape:parserVersion/><shape:parserVersion/></desc><path d=\"M0 0\"/></svg>",
         "invalid parser version element", 400},
    };
    for (const auto& e : errors) {
        auto out = run(e.svg);
        // The checks below dereference the error, so the test must end here if there is none.
        ASSERT_TRUE(out.error) << e.svg;
        EXPECT_EQ(out.successes, 0);
        EXPECT_EQ(out.error->domain(), "contour");
        EXPECT_EQ(out.error->code(), e.code) << e.svg;
        // The readable message travels in the user info under this key, which is where a caller
        // has to look for it.
        EXPECT_EQ(out.error->userInfo()->objectForKey("NSStringEncodingErrorKey").stringOr(), e.message) << e.svg;
    }
}

TEST(XDCSVGUtilityTest, WrittenDocumentIsValidAndRenders)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    EXPECT_EQ(XDCSVGUtility::getSVGFooter(), "</svg>");
    // The selected state is left alone here, and the tag further down says "selected", so that is
    // what a new contour starts with. The line contour turns it off explicitly.
    auto square = XDCPath::create();
    square->setPath(XDCSVGUtility::getUIBezierPathFromString("M20 20 L60 20 L60 60 L20 60 z"));
    square->setFillColor(cg::Color{1, 0, 0, 1});
    square->setStrokeColor(cg::Color{0, 0, 0, 0});
    auto line = XDCPath::create();
    line->setPath(XDCSVGUtility::getUIBezierPathFromString("M70 10 L90 90"));
    line->path()->setLineWidth(3);
    line->setStrokeColor(cg::Color{0, 0, 1, 1});
    line->setIsSelected(false);
    // Its fill has zero alpha and no stroke colour is set, so there is nothing to draw.
    auto invisible = XDCPath::create();
    invisible->setPath(XDCSVGUtility::getUIBezierPathFromString("M0 0 L1 1"));
    invisible->setFillColor(cg::Color{1, 1, 1, 0});
    // The two empty results differ: nullopt means the contour gets no tag at all, while an empty
    // string means that the requested smooth outline does not exist.
    EXPECT_EQ(XDCSVGUtility::pathTagForContourPath(*invisible, 0), std::nullopt);
    EXPECT_EQ(XDCSVGUtility::pathTagForContourPath(*invisible, 1), "") << "no smooth outline";

    auto squareTag = *XDCSVGUtility::pathTagForContourPath(*square, 0);
    // The text is compared exactly, down to the double space, line breaks and tab, so any change
    // of layout in the writer shows up here. A transparent stroke is written as "none" and leaves
    // out the stroke width.
    EXPECT_EQ(squareTag, "<path class=\"selected\"  fill=\"#FF0000\" opacity=\"1.000000\" stroke=\"none\" \n \td=\"\n"
                         "M20.000000 20.000000 L60.000000 20.000000 L60.000000 60.000000 L20.000000 60.000000 z\"/>");
    auto lineTag = *XDCSVGUtility::pathTagForContourPath(*line, 0);
    EXPECT_EQ(
        lineTag.substr(0, lineTag.find('\n')),
        "<path class=\"unselected\"  fill=\"none\" opacity=\"1.000000\" stroke=\"#0000FF\" stroke-width=\"3.000000\"");
    // The bare form carries only width and outline, without class, colours or opacity.
    EXPECT_EQ(XDCSVGUtility::pathTagForUIBezier(*line->path()),
              "<path stroke-width=\"3.000000\" d=\" M70.000000 10.000000 L90.000000 90.000000 \"/>");

    std::string doc = XDCSVGUtility::getSVGHeaderForWidth(100, 100, cg::Rect(0, 0, 100, 100)) +
                      XDCSVGUtility::getSVGDescripter() + squareTag + lineTag + XDCSVGUtility::getSVGFooter();
    EXPECT_NE(doc.find("viewBox=\"0.000000 0.000000 100.000000 100.000000\""), std::string::npos);
    EXPECT_NE(doc.find("enable-background=\"new 0 0 100.000000 100.000000\""), std::string::npos);
    EXPECT_NE(doc.find("stroke-linecap='round' stroke-linejoin='round'>"), std::string::npos);

    auto dir = std::filesystem::temp_directory_path() / ("xdc_svg_test." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto svg = dir / "contours.svg", png = dir / "contours.png";
    std::ofstream(svg) << doc;
    // A failed validation is only recorded, but a failed rendering ends the test, because the
    // pixel checks need the image.
    EXPECT_EQ(std::system(("xmllint --noout " + svg.string()).c_str()), 0);
    ASSERT_EQ(std::system(("rsvg-convert -w 100 -h 100 -o " + png.string() + " " + svg.string()).c_str()), 0);
    auto pixels = cg::testing::PngPixels::read(png.string());
    ASSERT_EQ(pixels.width, 100);
    // (40, 40) is the middle of the square, (10, 40) lies to its left, and (80, 50) is the
    // midpoint of the line from (70, 10) to (90, 90). These points keep clear of antialiased
    // edges.
    EXPECT_EQ(pixels.at(40, 40), (std::array<int, 4>{255, 0, 0, 255})) << "the filled contour in its place";
    EXPECT_EQ(pixels.at(10, 40)[3], 0);
    EXPECT_EQ(pixels.at(80, 50)[2], 255) << "the stroked contour";
    // The rendering is kept for viewing only when this variable names a folder; otherwise it goes
    // with the temporary directory.
    if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
        std::filesystem::copy_file(png, std::filesystem::path(out) / "contours_rsvg.png",
                                   std::filesystem::copy_options::overwrite_existing);

    // Back through the reader: both contours, the stroke width kept.
    auto back = run(doc);
    // Two contours also show that the description block written above passes the reader's own
    // version check.
    ASSERT_EQ(back.contours.size(), 2u);
    EXPECT_EQ(back.contours[1]->path()->lineWidth(), 3);
    EXPECT_FALSE(back.contours[1]->isSelected());
    (void)ns::testing::removeTree(dir);
}

} // namespace
