/*
 * Draws through the textured context into a small surface, reads the pixels back and checks which
 * were covered. The fixture supplies context, surface and group, while requireMedia registers the
 * simple stroker the tests depend on. Between shapes the surface is cleared, so each coverage
 * check sees just the latest drawing.
 */
#include "engine/operators/simple/SimpleStroker.h"
#include "engine/renderer/textured/TexturedContext.h"
#include "engine/renderer/testing/TexturedContextFixture.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/ConstantShading.h"
#include "engine/shapes/Figure.h"

#include <typeinfo>

// The textured context's lines, rectangles and constant strokes, which the simple stroker draws.
namespace renderer::test {
namespace {

using V2 = geom::Vector<2, float>;
using V4 = geom::Vector<4, float>;
using Box = geom::Box<float>;

class TexturedContextTest : public TexturedContextFixture {
protected:
    void requireMedia() override { SimpleStroker::require(); }
};

// A horizontal line from x 20 to 80 at y 50. The third value of the data triples runs from 0 to
// 60, matching the line's length, so path and data have one segment each.
shapes::Figure constantLine(const V4& color, float width, const shapes::BlendModeDefinition* mode)
{
    shapes::Figure figure;
    figure.mutablePaint().assign(shapes::StrokeLayer(color, width, shapes::Shading(shapes::ConstantShading()), mode));
    figure.mutablePath().moveTo(V2{20, 50}, 1);
    figure.mutablePath().lineTo(V2{80, 50});
    figure.mutableData().moveTo(geom::Vector<3, float>{width, 1, 0}, 3, 1);
    figure.mutableData().lineTo(geom::Vector<3, float>{width, 1, 60});
    return figure;
}

TEST_F(TexturedContextTest, RectanglesHitExactlyTheirPixels)
{
    // Origin and size, not two corners: columns 10 to 39 and rows 20 to 59 are filled, and
    // boxPixels takes both ends inclusively.
    textured->fillRect(10, 20, 30, 40, V4{1, 0, 0, 1});
    EXPECT_EQ(covered(), boxPixels(10, 20, 39, 59, false));
    const auto pixels = read(*surface->colorBuffer());
    // Rows are stored bottom up, so y is flipped to find the pixel at x 20, y 30.
    EXPECT_EQ(pixels[std::size_t(kSize - 1 - 30) * kSize + 20], (Pixel{255, 0, 0, 255}));

    surface->clear(target(), false);
    // Corners just off the pixel centres, where line rasterisation leaves no tie: a closed one-pixel outline.
    textured->strokeRect(10.3f, 20.3f, 30, 40, 1, V4{0, 0, 1, 1});
    EXPECT_EQ(covered(), boxPixels(10, 20, 40, 60, true));

    surface->clear(target(), false);
    textured->strokeLine(5.3f, 7.3f, 15.3f, 7.3f, 1, V4{0, 1, 0, 1});
    EXPECT_EQ(covered(), boxPixels(5, 7, 15, 7, false)) << "a loop of two points runs there and back";
}

TEST_F(TexturedContextTest, DeviceClipBecomesTheScissor)
{
    TexturedContextState& state = textured->state();
    EXPECT_EQ(state.deviceClip(), (Box{0, 100, 0, 100}));
    // This clip is given in the range -1 to 1 across the surface: -0.5 maps to (-0.5 + 1) / 2 *
    // 100 = 25 and 0.5 to 75.
    state.pushDeviceClip(Box{-0.5f, 0.5f, -0.5f, 0.5f}, false);
    EXPECT_EQ(state.deviceClip(), (Box{25, 75, 25, 75}));
    textured->fillRect(0, 0, kSize, kSize, V4{1, 1, 1, 1});
    EXPECT_EQ(covered(), boxPixels(25, 25, 74, 74, false));

    // A clip that does not meet the one below draws nothing; popping it gives the outer clip back.
    surface->clear(target(), false);
    state.pushClip(Box{0, 10, 0, 10}, true);
    EXPECT_TRUE(state.deviceClip().isEmpty());
    textured->fillRect(0, 0, kSize, kSize, V4{1, 1, 1, 1});
    EXPECT_TRUE(covered().empty());
    state.popClip();
    textured->fillRect(0, 0, kSize, kSize, V4{1, 1, 1, 1});
    EXPECT_EQ(covered().size(), 50u * 50u);
    // The second pop matches the first push, after which the whole surface is open again.
    state.popClip();
    EXPECT_EQ(state.deviceClip(), (Box{0, 100, 0, 100}));
    textured->finish();
}

TEST_F(TexturedContextTest, SimpleStrokesDrawAndErase)
{
    textured->draw(constantLine(V4{1, 0, 0, 1}, 10, shapes::BlendModeNormal::get()));
    auto pixels = read(*surface->colorBuffer());
    // Captures pixels by reference, so after the later read the same helper looks at the new
    // contents.
    auto at = [&](int x, int y) { return pixels[std::size_t(kSize - 1 - y) * kSize + x]; };
    EXPECT_EQ(at(50, 50), (Pixel{255, 0, 0, 255}));
    // Width 10 reaches 5 to each side of y 50, so row 46 is inside and row 56 outside. The cap
    // likewise extends the line left to x 15, which covers 17 but not 10.
    EXPECT_EQ(at(50, 46), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(at(50, 56)[3], 0) << "beyond half the width";
    EXPECT_EQ(at(17, 50), (Pixel{255, 0, 0, 255})) << "round cap";
    EXPECT_EQ(at(10, 50)[3], 0);

    // The stroker reports what it drew and leaves the caller's box alone.
    Box bounds{1, 2, 3, 4};
    const shapes::Figure line = constantLine(V4{1, 0, 0, 1}, 10, shapes::BlendModeNormal::get());
    const Box drawn = group->getStroker(&typeid(shapes::ConstantShading))
                          .draw(textured->state(), line.path()[0], line.data().curves[0], line.paint().strokeLayer(),
                                bounds, false, CompositingParameters());
    EXPECT_EQ(bounds, (Box{1, 2, 3, 4}));
    // The line spans 15 to 85 by 45 to 55 with its caps. The reported box may be larger than that,
    // but smaller only by the rounding slack of 0.01.
    EXPECT_LE(drawn.xmin, 15.01f);
    EXPECT_GE(drawn.xmax, 84.99f);
    EXPECT_LE(drawn.ymin, 45.01f);
    EXPECT_GE(drawn.ymax, 54.99f);

    // An eraser of width 4 clears about y 48 to 52, leaving row 46 red.
    textured->draw(constantLine(V4{0, 0, 0, 1}, 4, shapes::BlendModeErase::get()));
    pixels = read(*surface->colorBuffer());
    EXPECT_EQ(at(50, 50)[3], 0) << "erased";
    EXPECT_EQ(at(50, 46), (Pixel{255, 0, 0, 255})) << "outside the eraser";
}

TEST_F(TexturedContextTest, SampleDataShorterThanItsCurveDrawsNothing)
{
    shapes::Figure figure = constantLine(V4{1, 0, 0, 1}, 10, shapes::BlendModeNormal::get());
    figure.mutablePath()[0].points.push_back(V2{80, 90}); // two segments, data for one
    // The whole curve is dropped, including the first segment, for which data exists.
    textured->draw(figure);
    EXPECT_TRUE(covered().empty()) << "nothing is read past the data";
}

TEST_F(TexturedContextTest, RequireRegistersTheSimpleStrokerInEveryGroup)
{
    TexturedContextGroup fresh;
    EXPECT_NO_THROW(fresh.getStroker(&typeid(shapes::ConstantShading))) << "registered by require";
}

} // namespace
} // namespace renderer::test
