/*
 * Exercises the readers that turn SVG path text, coordinate text and coordinate files into shapes,
 * and the writer that turns a shape back into SVG text. The early tests feed short strings and
 * check segment counts, end points, closed flags and logged messages. The last one writes fixtures
 * out, reads them back, and strokes the result both with our own canvas and with rsvg-convert,
 * comparing the two pictures pixel by pixel. It needs rsvg-convert on the command path.
 */
#include "device/vector/VoruzaDeviceVectorPath.h"

#include "platform/ca/Transform3D.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/testing/Command.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/testing/PngPixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include "platform/foundation/testing/RemoveTree.h"

namespace {

using Shape = VoruzaDeviceVectorShape;
using Path = VoruzaDeviceVectorPath;
using Line = VoruzaDeviceVectorSegmentLine;
using Curve = VoruzaDeviceVectorSegmentBezierCurve;

// The lines are declared before the capture, so they exist before its callback can run and outlive
// it. The callback holds this, so a Logged has to stay where it was made.
struct Logged {
    std::vector<std::string> lines;
    ns::LogCapture capture{[this](ns::LogLevel, std::string_view text) { lines.emplace_back(text); }};
};

// Gives null when the segment is not a line. The pointer is borrowed, so the path has to outlive
// its use.
const Line* lineAt(const Path& path, std::size_t i)
{
    return dynamic_cast<const Line*>(path.segments().at(i).get());
}

TEST(VoruzaDeviceVectorReadersTest, SVGPathTextReadsAsTheCommandsSay)
{
    struct Case {
        std::string text;
        std::size_t segments;
        bool closed;
        std::string message; // the start of the one line logged, empty for none
    };
    // Drawing needs an open M: a leading L, or an L after Z, is logged as malformed, and a Z
    // before it still leaves the path closed. Z sets the flag without adding a segment. Surplus
    // numbers, as in "L 1 1 2 2", a lower-case l and a missing operand are passed over without a
    // message, while a lower-case m does set the start.
    for (const Case& c : {
             Case{"M 10,20 L 30,40 Z ", 1, true, ""},
             Case{"L 1 2", 0, false, "Malformed SVG shape path string: L 1 2"},
             Case{"M 0 0 Z L 1 1", 0, true, "Malformed SVG shape path string: M 0 0 Z L 1 1"},
             Case{"M 0 0 CL 1 1", 0, false, "Unknown command found in SVG shape path string: M 0 0 CL 1 1"},
             Case{"M 0 0 L 1 1 2 2", 1, false, ""},
             Case{"m 1 2 L 3 4", 1, false, ""},
             Case{"M 1 2 l 3 4", 0, false, ""},
             Case{"M 1 2", 0, false, ""},
             Case{"M 0 0 L 1", 0, false, ""},
             Case{"M 0 0 H 5 V 6 C 1 1 2 2 3 3", 3, false, ""},
         }) {
        Logged logged;
        const auto path = Path::shapePathForSVGString(c.text);
        EXPECT_EQ(path->segments().size(), c.segments) << c.text;
        EXPECT_EQ(path->isClosedPath(), c.closed) << c.text;
        if (c.message.empty()) {
            EXPECT_TRUE(logged.lines.empty()) << c.text;
        } else {
            ASSERT_EQ(logged.lines.size(), 1u) << c.text;
            EXPECT_EQ(logged.lines[0], c.message);
        }
    }
    EXPECT_EQ(Path::shapePathForSVGString("M 10,20 L 30,40 Z ")->SVGString(), "M 10.00,20.00 L 30.00,40.00 Z ");
    const auto skipped = Path::shapePathForSVGString("M 0 0 L 1 1 2 2");
    EXPECT_EQ(lineAt(*skipped, 0)->end(), (cg::Point{1, 1}));
    const auto either = Path::shapePathForSVGString("m 1 2 L 3 4");
    EXPECT_EQ(lineAt(*either, 0)->start(), (cg::Point{1, 2}));
    EXPECT_EQ(lineAt(*either, 0)->end(), (cg::Point{3, 4}));
    // H keeps the current y and V the current x, so the pen goes from (0, 0) to (5, 0) to (5, 6),
    // where the curve then starts.
    const auto hv = Path::shapePathForSVGString("M 0 0 H 5 V 6 C 1 1 2 2 3 3");
    EXPECT_EQ(lineAt(*hv, 1)->end(), (cg::Point{5, 6}));
    const auto* curve = dynamic_cast<const Curve*>(hv->segments()[2].get());
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->start(), (cg::Point{5, 6}));
    EXPECT_EQ(curve->control2(), (cg::Point{2, 2}));

    // A second M begins another path in the shape, where it does not connect to the one before.
    const auto two = Shape::shapeForSVGString("M 0 0 L 1 1 M 5 5 L 6 6");
    ASSERT_EQ(two->paths().size(), 2u);
    EXPECT_EQ(lineAt(*two->paths()[1], 0)->start(), (cg::Point{5, 5}));
    // Here malformed text leaves the shape with no path at all, while the path reader above
    // returns an empty path.
    EXPECT_TRUE(Shape::shapeForSVGString("L 1 1")->paths().empty());
}

TEST(VoruzaDeviceVectorReadersTest, CoordinateTextClosesWhereTheEndMeetsTheStart)
{
    struct Case {
        std::string text;
        std::vector<std::pair<std::size_t, bool>> paths; // segments and closed, per path
    };
    // Unlike the SVG reader, this one takes further pairs after L as more lines, and z adds a
    // closing line: three lines and z make four segments. An end at (0.005, 0.005) counts as
    // meeting the start and closes the path without a new segment, while (0.02, 0) is too far.
    // That test applies to the last path, so the same end followed by another M stays open. A
    // command cut off inside its operands adds nothing, and a path left with no segments is
    // dropped.
    for (const Case& c : {
             Case{"M 0 0 L 10 0 10 10 0 10 z", {{4, true}}},
             Case{"M 0 0 L 10 0 10 10 0 10", {{3, false}}},
             Case{"M 0 0 L 10 0 L 10 10 L 0.005 0.005", {{3, true}}},
             Case{"M 0 0 L 10 0 L 10 10 L 0.005 0.005 M 20 20 L 30 30", {{3, false}, {1, false}}},
             Case{"M 0 0 L 10 0 L 10 10 L 0.02 0", {{3, false}}},
             Case{"M 0 0 C 1 1 2 2", {}}, // ends inside the operands
             Case{"M 0 0 L 5 5 C 1 1 2", {{1, false}}},
             Case{"  M  1 1   H 4 V 4 ", {{2, false}}},
             Case{"", {}},
         }) {
        const auto shape = Shape::shapeFromCoordString(c.text);
        ASSERT_EQ(shape->paths().size(), c.paths.size()) << c.text;
        for (std::size_t i = 0; i < c.paths.size(); ++i) {
            EXPECT_EQ(shape->paths()[i]->segments().size(), c.paths[i].first) << c.text;
            EXPECT_EQ(shape->paths()[i]->isClosedPath(), c.paths[i].second) << c.text;
            EXPECT_FALSE(shape->paths()[i]->isFilledPath());
        }
    }
    const auto square = Shape::shapeFromCoordString("M 0 0 L 10 0 10 10 0 10 z")->paths()[0];
    EXPECT_EQ(lineAt(*square, 3)->start(), (cg::Point{0, 10}));
    EXPECT_EQ(lineAt(*square, 3)->end(), (cg::Point{0, 0}));
}

TEST(VoruzaDeviceVectorReadersTest, CoordinateFilesTakeTheLastPathOfAnSVGDocument)
{
    const auto dir = std::filesystem::temp_directory_path() / ("vector-coords-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // reader opens the file.
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    };
    const auto bare = Shape::shapeFromCoordFile(write("bare.txt", "M 0,0\nL 10,0\n10,10\nz\n"));
    ASSERT_EQ(bare->paths().size(), 1u);
    EXPECT_TRUE(bare->paths()[0]->isClosedPath());
    // The first path has one segment and the second two, so the count of two below tells which was
    // taken.
    const auto svg = Shape::shapeFromCoordFile(
        write("doc.svg", "<svg><path d=\"M 1 1 L 2 2\"/><path d=\"M 0 0 L 4 0 L 4 4\"/></svg>"));
    ASSERT_EQ(svg->paths().size(), 1u);
    EXPECT_EQ(svg->paths()[0]->segments().size(), 2u);
    {
        Logged quiet;
        // The bytes ff and fe never occur in UTF-8. Undecodable text and a missing file both give
        // an empty shape, not null.
        EXPECT_TRUE(Shape::shapeFromCoordFile(write("bad.txt", "M 0 0 L \xff\xfe 1"))->paths().empty());
        EXPECT_TRUE(Shape::shapeFromCoordFile((dir / "missing.txt").string())->paths().empty());
    }
    (void)ns::testing::removeTree(dir);
}

// Our cairo render of a shape beside rsvg-convert's render of its SVG text.
struct Renders {
    cg::Image ours;
    cg::testing::PngPixels theirs;
};

constexpr int kSide = 120;

Renders render(const Shape& shape, const std::string& name, const std::filesystem::path& dir)
{
    // The top-left origin matches SVG, where y grows downwards.
    auto context = cg::BitmapContext::create(kSide, kSide, cg::PixelFormat::RGBA8Premultiplied, cg::Origin::TopLeft);
    context->setFillColor({1, 1, 1, 1});
    context->addRect({0, 0, kSide, kSide});
    context->fillPath();
    // Width, caps and joins are repeated in the SVG attributes below; the two have to change
    // together.
    context->setStrokeColor({0, 0, 0, 1});
    context->setLineWidth(2);
    context->setLineCap(cg::LineCap::Round);
    context->setLineJoin(cg::LineJoin::Round);
    // The canvas closes what the flags say is closed, as an SVG "Z" does.
    for (const auto& p : shape.paths()) {
        cg::Path path;
        p->addPathToCGPath(path);
        if (p->isClosedPath()) {
            path.closeSubpath();
        }
        context->addPath(path);
    }
    context->strokePath();
    Renders out{context->makeImage(), {}};

    const auto svg = dir / (name + ".svg");
    std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kSide << "\" height=\"" << kSide
                       << "\"><rect width=\"100%\" height=\"100%\" fill=\"white\"/><path d=\"" << shape.SVGString()
                       << "\" fill=\"none\" stroke=\"black\" stroke-width=\"2\" stroke-linecap=\"round\" "
                          "stroke-linejoin=\"round\"/></svg>";
    const auto png = dir / (name + "_rsvg.png");
    const auto result = ns::testing::runCommand("rsvg-convert -o " + ns::testing::shellQuoted(png.string()) + " " +
                                                ns::testing::shellQuoted(svg.string()) + " 2>&1");
    // A gtest ASSERT needs a function returning void, so this one can only note the failure and go
    // on.
    EXPECT_EQ(result.status, 0) << result.output;
    out.theirs = cg::testing::PngPixels::read(png.string());
    if (const char* keep = std::getenv("PELLOC_TEST_PNG_DIR")) {
        cg::writeImageFile(out.ours, (std::filesystem::path(keep) / ("vector_" + name + "_ours.png")).string(),
                           cg::ImageType::PNG);
        std::filesystem::copy_file(png, std::filesystem::path(keep) / ("vector_" + name + "_rsvg.png"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return out;
}

TEST(VoruzaDeviceVectorReadersTest, WrittenTextRendersAsOurPathDoes)
{
    const auto dir = std::filesystem::temp_directory_path() / ("vector-svg-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    ca::Transform3D perspective;
    perspective.m11 = 0.9;
    perspective.m21 = 0.2;
    // These two entries make the perspective divisor depend on position: at (100, 100) they add
    // 0.2 + 0.1 to it. The mapping is therefore not affine, and straight scaling of the points
    // would not reproduce it.
    perspective.m14 = 0.002;
    perspective.m24 = 0.001;
    perspective.m41 = 8;
    perspective.m42 = 4;
    const std::vector<std::pair<std::string, std::shared_ptr<Shape>>> fixtures = {
        {"square", Shape::shapeFromCoordString("M 10 10 L 100 10 100 100 10 100 z")},
        {"curves", Shape::shapeForSVGString("M 10,60 C 10,10 60,10 60,60 C 60,110 110,110 110,60 M 20 100 H 90 V 115")},
        {"circle", Shape::shapeFromCoordString("M 60 15 C 84.85 15 105 35.15 105 60 C 105 84.85 84.85 105 60 105 "
                                               "C 35.15 105 15 84.85 15 60 C 15 35.15 35.15 15 60 15")},
    };
    for (const auto& [name, shape] : fixtures) {
        ASSERT_FALSE(shape->paths().empty()) << name;
        for (const auto& [suffix, drawn] :
             {std::pair{std::string(), shape},
              std::pair{std::string("_projected"), shape->copyWithTransform(perspective)}}) {
            // Our render is of what the text says, so the two decimals of the writer are no difference.
            const auto written = Shape::shapeForSVGString(drawn->SVGString());
            ASSERT_EQ(written->paths().size(), drawn->paths().size());
            for (std::size_t i = 0; i < drawn->paths().size(); ++i) {
                const auto a = drawn->paths()[i]->segments(), b = written->paths()[i]->segments();
                ASSERT_EQ(a.size(), b.size());
                for (std::size_t k = 0; k < a.size(); ++k) {
                    // Rounding to two decimals moves a coordinate by at most 0.005; the extra
                    // 0.0001 absorbs floating-point error.
                    EXPECT_NEAR(a[k]->end().x, b[k]->end().x, 0.0051);
                    EXPECT_NEAR(a[k]->end().y, b[k]->end().y, 0.0051);
                }
            }
            const Renders r = render(*written, name + suffix, dir);
            ASSERT_EQ(r.theirs.width, kSide) << name;
            int worst = 0, inked = 0;
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    const std::uint8_t* ours = r.ours.row(y) + x * 4;
                    const auto theirs = r.theirs.at(x, y);
                    inked += ours[0] < 128;
                    for (int k = 0; k < 3; ++k) {
                        worst = std::max(worst, std::abs(int(ours[k]) - theirs[k]));
                    }
                }
            }
            // Two blank pictures would agree perfectly, so some dark pixels are required before
            // the difference means anything.
            EXPECT_GT(inked, 100) << name << suffix;
            EXPECT_LE(worst, 2) << name << suffix;
        }
    }
    (void)ns::testing::removeTree(dir);
}

} // namespace
