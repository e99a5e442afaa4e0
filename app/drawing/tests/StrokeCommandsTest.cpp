#include "app/drawing/StrokeCommands.h"

#include "app/drawing/ActiveStrokingState.h"
#include "app/drawing/HistoryCommands.h"
#include "app/drawing/tests/CommandFixtures.h"
#include "app/model/ColorData.h"
#include "engine/artwork/Serialization.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/operators/AquarellStrokeInterpreter.h"
#include "engine/operators/BrushesStrokeInterpreter.h"
#include "engine/operators/CopicStrokeInterpreter.h"
#include "engine/operators/EraseStrokeInterpreter.h"
#include "engine/operators/PenStrokeInterpreter.h"
#include "engine/operators/PencilStrokeInterpreter.h"
#include "engine/renderer/testing/RendererTestSupport.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/BrushesShading.h"
#include "engine/shapes/MarkerShading.h"
#include "platform/graphics/ImageIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace drawing_testing;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int run(const std::string& command)
{
    return std::system(command.c_str());
}

// Top-down RGBA rows of an image whose rows may be stored bottom-up.
std::vector<std::uint8_t> topDown(const cg::Image& image, bool flipped)
{
    std::vector<std::uint8_t> rows(std::size_t(image.width()) * image.height() * 4);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(rows.data() + std::size_t(y) * image.width() * 4,
                    image.row(flipped ? image.height() - 1 - y : y), std::size_t(image.width()) * 4);
    return rows;
}

int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3)
            most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

double distanceToSegment(double x, double y, cg::Point a, cg::Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

const shapes::Figure& lastFigure(artwork::Layer& layer)
{
    return dynamic_cast<graphics::FigureGraphic&>(layer.getLastChild()).figure();
}

struct MediaEnvironment : ::testing::Environment {
    void SetUp() override { requireMedia(); }
};
const auto* const kMedia = ::testing::AddGlobalTestEnvironment(new MediaEnvironment);

class StrokeCommandsTest : public DrawingCommandsTest {
protected:
    std::string saveSVG(Page& page, const std::string& name)
    {
        const std::string path = root + "/" + name + ".svg";
        artwork::SVGSerialization(page.artwork()).save(path, nullptr);
        return path;
    }

    std::vector<std::uint8_t> canvasPixels(const std::string& name)
    {
        const cg::Image image = canvas->artworkImage();
        std::vector<std::uint8_t> rows = topDown(image, true);
        renderer::test::writeForInspection(name, rows.data(), image.width(), image.height());
        return rows;
    }
};

// The main road: a stylus stroke on the open page becomes one figure and one undo step, is saved as a pen
// path that independent readers accept and draw where it was drawn, and undo and redo bring the pixels back.
TEST_F(StrokeCommandsTest, APenStrokeOnTheOpenPageIsOneFigureOneUndoStepAndAValidPenPath)
{
    Page page;
    open(page);
    render();
    const std::vector<std::uint8_t> before = canvasPixels("stroke_commands_pen_before");

    const cg::Point a{-300, -100}, b{300, 150};
    drawLine(a, b);
    EXPECT_TRUE(presenter->errors.empty());
    EXPECT_EQ(ActiveStrokingState::instance().drawingPhase, 0);
    ASSERT_EQ(page.layer(1).numChildren(), 1u);
    EXPECT_EQ(page.layer(0).numChildren(), 0u);
    EXPECT_EQ(page.layer(2).numChildren(), 0u);
    page.editState->updateUndoRedoCounts();
    EXPECT_EQ(page.editState->undoCountDrawingLayers(), 1);
    EXPECT_FALSE(page.editState->isStroking());
    EXPECT_FALSE(page.editState->editInProgress());

    const std::string svg = saveSVG(page, "pen");
    EXPECT_EQ(run("xmllint --noout '" + svg + "'"), 0);
    const std::string text = readFile(svg);
    EXPECT_NE(text.find("stroke-shading:pen"), std::string::npos) << text.substr(0, 2000);

    // rsvg-convert draws the saved page: ink along the stroke, none far from it. The file's view box is the
    // artwork's box around the drawing, y up.
    const std::size_t box = text.find("pelloc:viewSource=\"");
    ASSERT_NE(box, std::string::npos);
    double x0 = 0, y0 = 0, w = 0, h = 0;
    std::istringstream(text.substr(box + 19)) >> x0 >> y0 >> w >> h;
    const std::string png = root + "/pen.png";
    ASSERT_EQ(run("rsvg-convert -b white '" + svg + "' -o '" + png + "'"), 0);
    const cg::Image drawn = cg::decodeImageFile(png);
    const int width = drawn.width(), height = drawn.height();
    ASSERT_NEAR(width, w, 1);
    ASSERT_NEAR(height, h, 1);
    const std::vector<std::uint8_t> rendered = topDown(drawn.converted(cg::PixelFormat::RGBA8Premultiplied), false);
    renderer::test::writeForInspection("stroke_commands_pen_rsvg", rendered.data(), width, height);
    const cg::Point pa{a.x - x0, y0 + h - a.y}, pb{b.x - x0, y0 + h - b.y};
    int near = 0, inked = 0, far = 0, stray = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &rendered[(std::size_t(y) * width + x) * 4];
            const bool ink = p[0] < 200 || p[1] < 200 || p[2] < 200;
            const double d = distanceToSegment(x + 0.5, y + 0.5, pa, pb);
            if (d < 1.0 && std::hypot(x - pa.x, y - pa.y) > 20 && std::hypot(x - pb.x, y - pb.y) > 20) {
                ++near;
                inked += ink;
            } else if (d > 12) {
                ++far;
                stray += ink;
            }
        }
    }
    EXPECT_GT(near, 600);
    EXPECT_GT(inked, near * 9 / 10) << "of " << near << " pixels on the stroke's centre line";
    EXPECT_EQ(stray, 0) << "of " << far << " pixels far from the stroke";

    // The canvas shows it; undo restores the pixels from before it and redo brings it back.
    render();
    const std::vector<std::uint8_t> after = canvasPixels("stroke_commands_pen_after");
    EXPECT_GT(largestDifference(before, after), 100);
    ASSERT_TRUE(HistoryCommands::undo(1));
    EXPECT_EQ(page.layer(1).numChildren(), 0u);
    render();
    EXPECT_LE(largestDifference(canvasPixels("stroke_commands_pen_undone"), before), 2);
    ASSERT_TRUE(HistoryCommands::redo(1));
    EXPECT_EQ(page.layer(1).numChildren(), 1u);
    render();
    EXPECT_LE(largestDifference(canvasPixels("stroke_commands_pen_redone"), after), 2);
}

} // namespace
