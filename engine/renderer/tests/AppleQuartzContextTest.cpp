/*
 * Draws shapes, strokes, erasing fills, layers and images through a Quartz context into a 200 ×
 * 200 bitmap and checks the bytes that come out. The fixture owns the bitmap and lends it to the
 * context; tests with several cases call SetUp again for a blank canvas. Results are read back
 * either as a sum of alpha, compared with an area worked out by hand, or as single pixels. Drawing
 * coordinates count y from the bottom and pixel rows from the top, so checks convert with kSide.
 * The last test drives the image cache directly, without the fixture.
 */
#include "engine/renderer/testing/RendererTestSupport.h"

#include "engine/renderer/AppleQuartzContext.h"
#include "engine/shapes/AppleImageProvider.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"

#include <cmath>
#include <numbers>
#include <string>

#include <unistd.h>

namespace renderer::test {
namespace {

using V4 = geom::Vector<4, float>;

constexpr int kSide = 200;

// A Quartz context over a transparent bitmap of its own, bottom-left origin as on the platform.
class QuartzTest : public ::testing::Test {
protected:
    // Tests also call this between cases, which replaces the bitmap with a fresh one. The context
    // gets a bare pointer, so the new bitmap has to be handed over before the next drawing call.
    // Other settings made on the context are not reset here.
    void SetUp() override
    {
        bitmap = cg::BitmapContext::create(kSide, kSide);
        quartz.setCGContext(bitmap.get());
    }

    // Covered area in pixels: the sum of alpha.
    double coverage()
    {
        cg::Image image = bitmap->makeImage();
        double sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Alpha is the fourth byte. An edge pixel that is half covered adds about 0.5, so
                // antialiased outlines still sum to their true area. This holds for opaque paint
                // on an empty bitmap; half-transparent paint would count as half its area.
                sum += image.row(y)[x * 4 + 3] / 255.0;
            }
        }
        return sum;
    }

    Pixel pixel(int x, int yFromTop)
    {
        cg::Image image = bitmap->makeImage().converted(cg::PixelFormat::RGBA8Premultiplied);
        // Row r shows user y from kSide - r - 1 to kSide - r, so row 175 covers y 24 to 25. Both
        // arguments must lie in 0..199.
        const std::uint8_t* p = image.row(yFromTop) + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    void inspect(const std::string& name)
    {
        cg::Image image = bitmap->makeImage().converted(cg::PixelFormat::RGBA8Premultiplied);
        writeForInspection(name, image.data(), image.width(), image.height(), image.bytesPerRow());
    }

    std::unique_ptr<cg::BitmapContext> bitmap;
    AppleQuartzContext quartz;
};

shapes::Figure circle(float cx, float cy, float r, const shapes::FillLayer& fill)
{
    // Four cubic quarter arcs.
    const float k = 0.5522847498f * r;
    shapes::Figure figure;
    shapes::Path& path = figure.mutablePath();
    // The control points lie k from the ends of their arc, the usual cubic fit of a quarter
    // circle; for r = 60, k is about 33.1. The 3 goes with the cubic curveTo calls, where straight
    // paths pass 1.
    path.moveTo({cx + r, cy}, 3);
    path.curveTo({cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r});
    path.curveTo({cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy});
    path.curveTo({cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r});
    path.curveTo({cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy});
    figure.mutablePaint().assign(fill);
    return figure;
}

shapes::Figure rectangle(float x, float y, float w, float h)
{
    shapes::Figure figure;
    shapes::Path& path = figure.mutablePath();
    path.moveTo({x, y}, 1);
    path.lineTo({x + w, y});
    path.lineTo({x + w, y + h});
    path.lineTo({x, y + h});
    // Going back to the start draws the fourth side, which a stroke would otherwise leave open. No
    // paint is set: the caller assigns a fill or a stroke.
    path.lineTo({x, y});
    return figure;
}

TEST_F(QuartzTest, FilledCircleCoversItsArea)
{
    const float r = 60;
    quartz.draw(circle(100, 100, r, shapes::FillLayer(V4{0, 0, 1, 1}, false)));
    inspect("quartz_circle");
    const double area = std::numbers::pi * r * r;
    // For r = 60 the area is about 11310 pixels, so the tolerance is about 113, enough for the
    // curve fit and the antialiased edge.
    EXPECT_NEAR(coverage(), area, area * 0.01);
    EXPECT_EQ(pixel(100, 100), (Pixel{0, 0, 255, 255}));
}

TEST_F(QuartzTest, StrokedRectanglesCoverTheirBand)
{
    struct Case {
        const char* name;
        float width;
        bool figure; // a figure with round joins, else the rectangle call with mitred corners
        double area;
    };
    const float s = 100, w = 8;
    // The stroke straddles the outline: with s = 100 and w = 8 the band is 108² - 92² = 3200
    // pixels. Round joins cut 16 · (1 - π/4), about 3.4, from each corner, which leaves about
    // 3186. Width 0 is expected to give a line one pixel wide, 101² - 99² = 400.
    const Case cases[] = {
        {"rect_call", w, false, 4 * s * w},
        {"rect_figure", w, true, 4 * s * w - 4 * (w / 2) * (w / 2) * (1 - std::numbers::pi / 4)},
        {"rect_call_zero_width", 0, false, 4 * s * 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Coverage sums the whole bitmap, so paint left by the previous case would be counted
        // again.
        SetUp();
        if (c.figure) {
            shapes::Figure figure = rectangle(50, 50, s, s);
            figure.mutablePaint().assign(shapes::StrokeLayer(V4{1, 0, 0, 1}, c.width, false));
            quartz.draw(figure);
        } else {
            quartz.strokeRect(50, 50, s, s, c.width, V4{1, 0, 0, 1});
        }
        inspect(std::string("quartz_") + c.name);
        EXPECT_NEAR(coverage(), c.area, c.area * 0.01);
    }
}

TEST_F(QuartzTest, EraseFillScalesOnlyThePixelsInsideThePath)
{
    for (bool ignoreBlending : {false, true}) {
        SCOPED_TRACE(ignoreBlending);
        SetUp();
        quartz.fillRect(0, 0, kSide, kSide, V4{1, 0.5f, 0, 1});
        // This pixel lies outside the 50..150 square, so it serves both as the untouched neighbour
        // and as the colour the inside had before the erase.
        const Pixel before = pixel(10, 10);
        quartz.setIgnoreBlending(ignoreBlending);
        shapes::Figure figure = rectangle(50, 50, 100, 100);
        figure.mutablePaint().assign(shapes::FillLayer(V4{0, 0, 1, 0.5f}, true));
        quartz.draw(figure);
        inspect(ignoreBlending ? "quartz_erase_ignored" : "quartz_erase");
        EXPECT_EQ(pixel(10, 10), before) << "outside the path";
        const Pixel inside = pixel(100, 100);
        if (ignoreBlending) {
            // Painted like normal paint: half blue over the orange.
            EXPECT_NEAR(inside[2], 128, 1);
            EXPECT_EQ(inside[3], 255);
        } else {
            for (int i = 0; i < 4; ++i) {
                // An erase at alpha 0.5 multiplies the four premultiplied channels by 1 - 0.5,
                // whatever colour the fill has: 255 becomes about 128 and the blue of the fill
                // does not appear.
                EXPECT_NEAR(inside[i], before[i] / 2.0, 1.0) << i;
            }
        }
    }
}

TEST_F(QuartzTest, MatricesLayersAndSinglePointCurves)
{
    // A single point adds a move only: nothing is stroked.
    shapes::Figure dot;
    dot.mutablePath().moveTo({100, 100}, 1);
    dot.mutablePaint().assign(shapes::StrokeLayer(V4{1, 0, 0, 1}, 10, false));
    quartz.draw(dot);
    EXPECT_EQ(coverage(), 0);

    // The affinity (a, b, c, d) maps x to a·x + b·y: a shear along x by y.
    quartz.pushMatrix({1, 1, 0, 1, 0, 0});
    // With x' = x + y the rectangle leans to the right. Between y 24 and 25 its left edge runs
    // from x 24 to 25 and its right edge from 34 to 35, so pixel 25 is fully covered and pixel 5,
    // inside the unsheared rectangle's x range, stays empty.
    quartz.fillRect(0, 20, 10, 10, V4{1, 1, 1, 1});
    quartz.popMatrix();
    EXPECT_EQ(pixel(25, kSide - 25)[3], 255) << "x + y at y = 25";
    EXPECT_EQ(pixel(5, kSide - 25)[3], 0);

    quartz.beginLayer(0.5f);
    quartz.fillRect(100, 100, 10, 10, V4{0, 1, 0, 1});
    quartz.endLayer();
    // The opaque green is composited at 0.5 when the layer ends: 255 · 0.5 rounds to 127 or 128.
    EXPECT_NEAR(pixel(105, kSide - 105)[3], 128, 1);
}

TEST_F(QuartzTest, ImagesDrawAtTheirPlacementWithTheirOpacity)
{
    // A name of this process's own: another run of the program, side by side, writes the same picture.
    const std::string path = testing::TempDir() + "/quartz-red-" + std::to_string(::getpid()) + ".png";
    cg::writeImageFile(
        cg::Image::create(4, 4, cg::PixelFormat::RGBA8Premultiplied,
                          std::vector<std::uint8_t>{255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                                                    255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                                                    255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                                                    255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}),
        path, cg::ImageType::PNG);
    const shapes::Image image = shapes::AppleImageProvider::createFromFile(path, "file://red");
    AppleQuartzContext::Cache cache;
    // One pass runs without a cache and one with it, and both must give the same pixels. The cast
    // gives the two list elements one type; a bare nullptr beside &cache would not let the list's
    // type be deduced.
    for (AppleQuartzContext::Cache* through : {static_cast<AppleQuartzContext::Cache*>(nullptr), &cache}) {
        SetUp();
        quartz.setCache(through);
        quartz.draw(image, {1, 0, 0, 1, 10, 20}, 1.0f);
        quartz.draw(image, {1, 0, 0, 1, 50, 20}, 0.5f);
        // Bottom-left origin: user y 20..24 are the rows 176..179 from the top.
        EXPECT_EQ(pixel(11, kSide - 22), (Pixel{255, 0, 0, 255}));
        // The image is four units wide and starts at x 10, so column 9 is the first one outside
        // it.
        EXPECT_EQ(pixel(9, kSide - 22), (Pixel{0, 0, 0, 0}));
        EXPECT_NEAR(pixel(51, kSide - 22)[3], 128, 1);
        EXPECT_EQ(bitmap->alpha(), 1.0) << "the opacity does not outlive the image";
    }
    // Two draws of one image share one entry, and the pass without a cache added none.
    EXPECT_EQ(cache.count(), 1u);
    // The file stays in place until the drawing is over, so the test does not depend on when the
    // provider reads it.
    std::remove(path.c_str());
}

TEST(QuartzCacheTest, MarksAndBatchesDecideWhatIsKept)
{
    AppleQuartzContext::Cache cache;
    EXPECT_EQ(cache.acquireMark(), 1u);
    EXPECT_EQ(cache.acquireMark(), 2u);
    EXPECT_EQ(cache.acquireMark(), 4u);
    // Marks are single bits, 1, 2, 4. Releasing one makes it free again, and the next request gets
    // the lowest free bit, here 1 and not 8.
    cache.releaseMark(1);
    EXPECT_EQ(cache.acquireMark(), 1u);

    auto target = cg::BitmapContext::create(8, 8);
    const cg::Image a =
        cg::Image::create(2, 2, cg::PixelFormat::RGBA8Premultiplied, std::vector<std::uint8_t>(16, 255));
    const cg::Image b = cg::Image::create(3, 3, cg::PixelFormat::RGBA8Premultiplied);
    cache.beginMarking(1);
    auto first = cache.textureFor(7, a, *target);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), 2);
    EXPECT_EQ(cache.textureFor(7, a, *target), first) << "a hit";
    EXPECT_NE(cache.textureFor(8, b, *target), first);
    // Key 7 was cached before, but the miss on key 8 threw it out, so it is made anew. That leaves
    // one entry at the end of the batch, the last one made.
    EXPECT_NE(cache.textureFor(7, a, *target), first) << "each miss empties the cache";
    cache.endMarking();
    EXPECT_EQ(cache.count(), 1u) << "used in the batch: kept";
    cache.beginMarking(1);
    cache.endMarking();
    EXPECT_EQ(cache.count(), 0u) << "a batch without use frees the cache";

    AppleQuartzContext quartz;
    quartz.setCGContext(target.get());
    quartz.setCache(&cache);
    quartz.drawRasterImage(7, a, 1.0f);
    EXPECT_EQ(cache.count(), 1u);
    // Row 7 is the bottom row of the 8-pixel bitmap, so its first pixel is the user origin. No
    // batch is open here, yet the image is still cached.
    EXPECT_EQ(target->makeImage().row(7)[3], 255) << "drawn at the origin";
}

} // namespace
} // namespace renderer::test
