/*
 * Draws min-multiply strokes over coloured, half-covered and empty layers and compares the pixels
 * with the product of layer and stroke colour. It also checks the paper box for a given size and
 * which media a context group receives. Registration is process-wide and reaches only groups made
 * after it, so the drawing fixture registers the compositor before its base class builds the
 * group. The registration cases run in child processes and report through their exit code.
 */
#include "StrokerTestSupport.h"

#include "engine/operators/MediaLibraries.h"
#include "engine/operators/marker/PigmentCompositors.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/MarkerShading.h"
#include "engine/shapes/PencilShading.h"

namespace strokes_test {
namespace {

using renderer::MinMulCompositor;

class MinMulTest : public StrokerTest {
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which makes the factory and the context group; a group
        // made earlier would lack the compositor.
        MinMulCompositor::require("pelloc.bundle");
        StrokerTest::SetUp();
    }

    // A layer of three bands of colour, then one min-multiply pen stroke across them.
    Picture layerWithStroke(const V4* strokeColor)
    {
        makeSurface(96, 64);
        textured->fillRect(0, 0, 32, 64, V4{0.9f, 0.6f, 0.3f, 1});
        textured->fillRect(32, 0, 32, 64, V4{0.2f, 0.8f, 0.5f, 1});
        textured->fillRect(64, 0, 32, 64, V4{1, 1, 1, 0.5f});
        // A null colour gives the bare layer, which serves as the reference for the strokes.
        if (strokeColor) {
            textured->draw(penFigure({V2{8, 32}, V2{88, 32}}, 16, 1, *strokeColor, shapes::BlendModeMinMul::get(), 1));
        }
        return read();
    }
};

TEST_F(MinMulTest, StrokesMultiplyTheLayerAndNeverLightenIt)
{
    // The picture is a copy in main memory, so it outlives the surface destroyed next.
    const Picture layer = layerWithStroke(nullptr);
    surface->destroy();
    surface.reset();
    const V4 white{1, 1, 1, 1}, blue{0.3f, 0.4f, 0.9f, 1};

    const Picture whiteStroke = layerWithStroke(&white);
    writeForInspection("minmul_white", whiteStroke);
    for (std::size_t i = 0; i < layer.pixels.size(); ++i) {
        for (int c = 0; c < 4; ++c) {
            ASSERT_NEAR(whiteStroke.pixels[i][c], layer.pixels[i][c], 1) << "a white stroke leaves the layer";
        }
    }
    surface->destroy();
    surface.reset();

    const Picture blueStroke = layerWithStroke(&blue);
    writeForInspection("minmul_blue", blueStroke);
    int darker = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 96; ++x) {
            const Pixel &before = layer.at(x, y), &after = blueStroke.at(x, y);
            // The stroke covers rows 24 to 40, that is 32 plus or minus 8; two more rows on each
            // side allow for its rim. Columns need no test, as the round ends reach from x = 0 to
            // x = 96.
            const bool outside = y < 22 || y > 42;
            for (int c = 0; c < 3; ++c) {
                if (outside) {
                    // Only opaque pixels are compared, because there the premultiplied channels
                    // are the colour itself. One level is allowed for rounding.
                    ASSERT_EQ(after[c], before[c]) << x << "," << y << " outside the stroke";
                } else if (before[3] == 255) {
                    ASSERT_LE(after[c], before[c] + 1) << x << "," << y << " channel " << c;
                    darker += after[c] + 3 < before[c];
                }
            }
        }
    }
    // Without this count a stroke that drew nothing would pass the loop above. The stroke crosses
    // about 64 by 16 opaque pixels with three channels each, roughly 3000 samples.
    EXPECT_GT(darker, 500);
    // On the opaque orange band, the centre is the product of the two colours.
    const Pixel centre = blueStroke.at(16, 32);
    // For red this is 0.9 * 0.3 * 255, about 69.
    EXPECT_NEAR(centre[0], 0.9 * 0.3 * 255, 3);
    EXPECT_NEAR(centre[1], 0.6 * 0.4 * 255, 3);
    EXPECT_NEAR(centre[2], 0.3 * 0.9 * 255, 3);
}

// A layer of a layered canvas starts transparent: a min-multiply stroke on it shows as the stroke's colour
// multiplying the white paper, and over a half-covered layer it multiplies what the layer shows over white.
TEST_F(MinMulTest, StrokesOnATransparentLayerShowTheirColour)
{
    renderer::TipShape tip("circle");
    tip.setRadius(16).setSpread(0.98f).setRate(1.5f).setGamma(2).setResolution(8);
    renderer::CopicStroker::configure(
        *factory, 1, renderer::MarkerParameters(tip, renderer::ColorMixing::basic(), "pelloc.bundle/marker_4.png"));
    const V4 blue{0.3f, 0.4f, 0.9f, 1};
    shapes::Figure pen = penFigure({V2{8, 32}, V2{88, 32}}, 16, 1, blue, shapes::BlendModeMinMul::get(), 1);
    // The copy shares the pen's path and widths, so the two figures differ only in their paint.
    shapes::Figure marker = pen;
    marker.mutablePaint().assign(
        shapes::StrokeLayer(blue, 16, shapes::Shading(shapes::MarkerShading(1, 7)), shapes::BlendModeMinMul::get()));
    for (const shapes::Figure* figure : {&pen, &marker}) {
        SCOPED_TRACE(figure == &pen ? "pen" : "marker");
        // A fresh surface is transparent, and only columns 64 to 95 are filled, so x = 32 lies on
        // the empty part and x = 80 on the half-covered one.
        makeSurface(96, 64);
        textured->fillRect(64, 0, 32, 64, V4{1, 1, 1, 0.5f});
        textured->draw(*figure);
        const Picture picture = read();
        writeForInspection(figure == &pen ? "minmul_transparent_pen" : "minmul_transparent_marker", picture);
        // On the empty part, seen over white paper, the stroke's own colour; the marker's paper may shade it a
        // little. Over half-covered white the same: white times the stroke's colour.
        const Pixel centre = picture.at(32, 32), half = picture.at(80, 32);
        const double expected[3] = {0.3 * 255, 0.4 * 255, 0.9 * 255};
        EXPECT_GE(centre[3], 0.6 * 255) << "the ink shows";
        for (int c = 0; c < 3; ++c) {
            // Adding 255 minus alpha puts the premultiplied pixel over white paper: with alpha 204
            // the paper adds 51, so a red of about 25 shows as 76, which is 0.3 * 255.
            EXPECT_NEAR(centre[c] + (255 - centre[3]), expected[c], 12) << "channel " << c;
            EXPECT_NEAR(half[c] + (255 - half[3]), expected[c], 12) << "channel " << c;
        }
        EXPECT_EQ(picture.at(32, 4)[3], 0) << "nothing outside the stroke";
        EXPECT_EQ(picture.at(80, 4)[3], 128) << "the layer outside the stroke as it was";
        surface->destroy();
        surface.reset();
    }
}

TEST(MinMulPaperTest, LongerSideSpansThePaper)
{
    // The longer side maps to 1 and the shorter to its share of it: 400 by 200 gives 1 by 200 /
    // 400 = 0.5. These values are exact in floating point, so the test compares them with
    // EXPECT_EQ.
    struct Case {
        float w, h;
        geom::Box<float> box;
    } cases[] = {{400, 200, {0, 1, 0, 0.5f}}, {200, 400, {0, 0.5f, 0, 1}}, {300, 300, {0, 1, 0, 1}}};
    for (const Case& c : cases) {
        const geom::Box<float> box = MinMulCompositor::paperBox(c.w, c.h);
        EXPECT_EQ(box.xmin, c.box.xmin);
        EXPECT_EQ(box.xmax, c.box.xmax) << c.w << "x" << c.h;
        EXPECT_EQ(box.ymin, c.box.ymin);
        EXPECT_EQ(box.ymax, c.box.ymax) << c.w << "x" << c.h;
    }
}

// Registration happens once per process, so each case runs in a fresh one.
class RegistrationTest : public ::testing::Test {
protected:
    // The threadsafe style starts the test program anew for each death test, whereas a plain fork
    // would inherit what earlier cases had registered.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

bool hasStroker(const renderer::TexturedContextGroup& group, const std::type_info& type)
{
    // The lookup throws for a type without a stroker; that is turned into a plain answer here so
    // that absence can be tested too.
    try {
        group.getStroker(&type);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool hasCompositor(const renderer::TexturedContextGroup& group, const shapes::BlendModeDefinition* mode)
{
    try {
        group.getCompositor(mode);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

TEST_F(RegistrationTest, GroupsMadeAfterTheFirstCallGetTheMedia)
{
    // The verdict leaves the child as its exit code. The group made before the first call must
    // stay without the media, and the later call with false must not take min-multiply away again.
    EXPECT_EXIT(
        {
            renderer::TexturedContextGroup before;
            voruzapelloc::VoruzaPelloc::require(true);
            voruzapelloc::VoruzaPelloc::require(false);
            renderer::TexturedContextGroup after;
            const bool ok = !hasStroker(before, typeid(shapes::PencilShading)) &&
                            !hasCompositor(before, shapes::BlendModeMinMul::get()) &&
                            hasStroker(after, typeid(shapes::PenShading)) &&
                            hasStroker(after, typeid(shapes::PencilShading)) &&
                            hasCompositor(after, shapes::BlendModeMinMul::get());
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(RegistrationTest, WithoutMinMulTheFirstCallWins)
{
    // The reverse order: once the first call has passed false, a later true adds no min-multiply
    // compositor, while the pencil is there all the same.
    EXPECT_EXIT(
        {
            voruzapelloc::VoruzaPelloc::require(false);
            voruzapelloc::VoruzaPelloc::require(true);
            renderer::TexturedContextGroup group;
            std::exit(!hasCompositor(group, shapes::BlendModeMinMul::get()) &&
                              hasStroker(group, typeid(shapes::PencilShading))
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace strokes_test
