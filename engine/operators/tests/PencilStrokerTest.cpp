/*
 * Draws pencil strokes offscreen and compares their alpha with a reference built from discs, then
 * checks the colour a stroke leaves and the settings that configuring stores on the factory. The
 * fixture writes two grain images to a temporary bundle and points the process-wide bundle path
 * there only while it configures a slot. The outline tests configure slot 1 first, since
 * drawStroke draws with that slot, and drop the surface after each width because makeSurface
 * overwrites the pointer without calling destroy(). The later tests work on the factory's slots
 * directly.
 */
#include "StrokerTestSupport.h"

#include "engine/operators/testing/StrokeReferences.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/PencilShading.h"

#include <unistd.h>

#include <filesystem>
#include "platform/foundation/testing/RemoveTree.h"

namespace strokes_test {
namespace {

using renderer::PencilParameters;
using renderer::PencilSettings;
using renderer::PencilStroker;
using stroke_testing::AlphaImage;

// A tip whose flow holds to its rim, so the stroke's outline is what is judged.
renderer::TipShape hardTip()
{
    renderer::TipShape tip("circle");
    tip.setRadius(16).setSpread(0.98f).setRate(1.5f).setGamma(2).setResolution(8);
    return tip;
}

class PencilStrokerTest : public StrokerTest {
protected:
    void SetUp() override
    {
        StrokerTest::SetUp();
        // The process id keeps test processes that run at the same time apart. Cases within one
        // process reuse the name, which works because TearDown removes the tree.
        bundle = testing::TempDir() + "/pencil-" + std::to_string(::getpid());
        std::filesystem::create_directories(bundle + "/test.bundle");
        // A white mip strip: paper without tooth.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2048, 1024);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(s, (bundle + "/test.bundle/flat.png").c_str());
        cairo_surface_destroy(s);
        // Without options copy_file throws when the target exists, so a tree left behind by an
        // earlier case would stop SetUp here.
        std::filesystem::copy_file(PELLOC_SOURCE_DIR "/resources/pelloc.bundle/pencil_s2-50_30b.png",
                                   bundle + "/test.bundle/grain.png");
    }
    void TearDown() override
    {
        StrokerTest::TearDown();
        (void)ns::testing::removeTree(bundle);
    }

    // Grain images are looked up in the test's own bundle.
    void configure(int slot, const renderer::TipShape& tip, const std::string& grain)
    {
        // The texture name is relative and resolves against the path set here. The default pencils
        // name a file under pelloc.bundle, so the resources path has to be back before the next
        // configuration.
        ns::Bundle::setMainBundlePath(bundle);
        PencilStroker::configure(*factory, slot, PencilParameters(tip, "test.bundle/" + grain));
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    }

    AlphaImage drawStroke(const DeviceStroke& stroke, const V4& color = V4{0.2f, 0.3f, 0.3f, 1})
    {
        // Samples are already in device pixels, hence the scale of 1 below. The default colour is
        // opaque, so the alpha read back is the stroke's cover alone.
        makeSurface(stroke.width, stroke.height);
        textured->draw(
            figureOf(stroke, 1, color, shapes::BlendModeNormal::get(), shapes::Shading(shapes::PencilShading(1))));
        return alphaOf(read());
    }

    void dropSurface()
    {
        // TearDown destroys the surface only while the pointer is set, so the reset keeps it from
        // being destroyed twice.
        surface->destroy();
        surface.reset();
    }

    std::string bundle;
};

// The parameter is a shape name for makeStroke, and each shape is drawn at three widths inside the
// test body.
class PencilEdgeTable : public PencilStrokerTest, public ::testing::WithParamInterface<const char*> {};

// Without tooth the pencil's outline is the pen's: the disc union with an antialiased rim.
TEST_P(PencilEdgeTable, FlatGrainHasTheDiscUnionsAntialiasedRim)
{
    configure(1, hardTip(), "flat.png");
    const char* kind = GetParam();
    for (const float width : {4.0f, 16.0f, 64.0f}) {
        const std::string name = std::string("pencil_flat_") + kind + "_w" + std::to_string(int(width));
        SCOPED_TRACE(name);
        // The surface size follows from the width: a straight stroke of width 4 spans 32 by 12
        // pixels, and with a margin of 6.3 on each side and one extra row it gets 45 by 26.
        const DeviceStroke stroke = makeStroke(kind, width);
        const AlphaImage ours = drawStroke(stroke);
        const AlphaImage discs = stroke_testing::discUnion(stroke.width, stroke.height, stroke.samples);
        stroke_testing::writeComparison(name, ours, discs, width < 16 ? 8 : 2);
        const double iou = stroke_testing::maskIoU(ours, discs);
        // Compares how many pixels are partly covered in each image. The max keeps the division
        // defined when the reference has none.
        const double partly =
            double(stroke_testing::partlyCovered(ours)) / std::max(1, stroke_testing::partlyCovered(discs));
        std::printf("%-32s iou %.3f partly %.2f\n", name.c_str(), iou, partly);
        EXPECT_GE(iou, 0.97);
        // Only a lower bound: a hard, stepped rim has too few partly covered pixels and fails
        // here, while a rim that spreads too far is left to the overlap check above.
        EXPECT_GE(partly, 0.9);
        dropSurface();
    }
}

// With the real grain the tooth leaves holes inside, but the stroke keeps its width and reaches no further
// than the disc union's one-pixel rim.
TEST_P(PencilEdgeTable, RealGrainStaysWithinTheOutline)
{
    configure(1, hardTip(), "grain.png");
    const char* kind = GetParam();
    for (const float width : {4.0f, 16.0f, 64.0f}) {
        const std::string name = std::string("pencil_grain_") + kind + "_w" + std::to_string(int(width));
        SCOPED_TRACE(name);
        const DeviceStroke stroke = makeStroke(kind, width);
        const AlphaImage ours = drawStroke(stroke);
        const AlphaImage discs = stroke_testing::discUnion(stroke.width, stroke.height, stroke.samples);
        stroke_testing::writeComparison(name, ours, discs, width < 16 ? 8 : 2);
        int outside = 0;
        for (int y = 0; y < ours.height; ++y) {
            for (int x = 0; x < ours.width; ++x) {
                // Alpha comes in steps of 1/255, so levels 0 to 2 count as empty and level 3 is
                // the first that must lie near the reference.
                if (ours.at(x, y) <= 2 / 255.0f) {
                    continue;
                }
                // Looks for any reference cover in the 3 by 3 block around the pixel and stops at
                // the first hit. The bounds are tested before discs.at, because the block reaches
                // past the image at its border.
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy) {
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        const int u = x + dx, v = y + dy;
                        near = u >= 0 && v >= 0 && u < ours.width && v < ours.height && discs.at(u, v) > 0;
                    }
                }
                outside += near ? 0 : 1;
            }
        }
        EXPECT_EQ(outside, 0) << "pixels beyond the rim";
        if (std::string(kind) == "straight") {
            // Across the body at five stations: the outermost lead on each side lies within a pixel of cairo's.
            const stroke_testing::StrokeSample &a = stroke.samples[0], &b = stroke.samples[1];
            // For the straight shape the two samples are the stroke's ends, so (dx, dy) runs along
            // the body and (nx, ny) is the unit normal across it.
            const float dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
            const float nx = -dy / l, ny = dx / l;
            for (int i = 1; i <= 5; ++i) {
                // Stations at 1/6 to 5/6 of the length stay clear of the round ends: at width 64
                // the body is about 224 pixels long, so the first station lies 37 from the end,
                // beyond the cap's radius of 32.
                const float t = i / 6.0f;
                auto extent = [&](const AlphaImage& image, float threshold) {
                    float widest = 0;
                    for (float side : {1.0f, -1.0f}) {
                        float reach = 0;
                        // The walk goes a full width out on each side, twice the expected half, so
                        // a stroke that is too wide shows up as well. It does not stop at an empty
                        // sample, so holes in the grain do not end it.
                        for (float d = 0; d < width; d += 0.25f) {
                            // Two pixels either way along the stroke, so a pit of the grain does not read as
                            // a narrower stroke.
                            for (float along = -2; along <= 2; along += 1) {
                                const float px = a.x + dx * t + side * nx * d + along * dx / l;
                                const float py = a.y + dy * t + side * ny * d + along * dy / l;
                                const int x = int(px), y = int(py);
                                if (x >= 0 && y >= 0 && x < image.width && y < image.height &&
                                    image.at(x, y) > threshold) {
                                    reach = std::max(reach, d);
                                }
                            }
                        }
                        // Both sides add up to the whole width: at width 16 each side should reach
                        // about 8.
                        widest += reach;
                    }
                    return widest;
                };
                // The tooth keeps at least 0.65 of full cover and takes more where cover is thin: a quarter marks our
                // rim.
                const float ourWidth = extent(ours, 0.25f), cairoWidth = extent(discs, 0.5f);
                std::printf("%s station %d: %.2f against %.2f\n", name.c_str(), i, ourWidth, cairoWidth);
                EXPECT_NEAR(ourWidth, cairoWidth, 1.0f) << "station " << i;
            }
        }
        dropSurface();
    }
}

// makeStroke has no branch named "dot"; the name falls through to its last case, a single sample.
INSTANTIATE_TEST_SUITE_P(Shapes, PencilEdgeTable, ::testing::Values("straight", "sine", "right_angle", "dot"));

TEST_F(PencilStrokerTest, InkDrawsWhiteAndTheLayerColourArrivesPremultiplied)
{
    configure(1, hardTip(), "flat.png");
    makeSurface(64, 64);
    shapes::Figure figure =
        penFigure({V2{10, 32}, V2{54, 32}}, 10, 1, V4{1, 0, 0, 0.5f}, shapes::BlendModeNormal::get());
    shapes::StrokeLayer layer = figure.paint().strokeLayer();
    // Keeps the colour and width of the pen layer and swaps in pencil shading on slot 1, the slot
    // configured above.
    layer = shapes::StrokeLayer(layer.color(), layer.width(), shapes::Shading(shapes::PencilShading(1)),
                                shapes::BlendModeNormal::get());
    figure.mutablePaint().setStroke(layer);
    const auto& stroker = group->getStroker(&typeid(shapes::PencilShading));
    renderer::CompositingParameters parameters;
    parameters.ink = true;
    geom::Box<float> bounds = textured->state().localClip();
    // Calls the stroker directly so that the ink flag can be set. The layer is half-transparent
    // red, yet the pixel must come out opaque white.
    stroker.draw(textured->state(), figure.path()[0], figure.data().curves[0], layer, bounds, false, parameters);
    EXPECT_EQ(read().at(32, 32), (Pixel{255, 255, 255, 255}));
    // The box must still cover the stroke with half its width at both ends: 10 - 5 = 5 and 54 + 5
    // = 59, with 0.01 of slack for rounding.
    EXPECT_LE(bounds.xmin, 5.01f);
    EXPECT_GE(bounds.xmax, 58.99f);

    // The ink pass left opaque white at the centre, which would show through the half-transparent
    // red drawn next.
    surface->clear(target(), false);
    textured->draw(figure);
    const Pixel centre = read().at(32, 32);
    // Premultiplied red is 1 * 0.5 * 255, about 128, the same as the alpha; without premultiplying
    // it would read 255.
    EXPECT_NEAR(centre[0], 128, 2);
    EXPECT_EQ(centre[1], 0);
    EXPECT_NEAR(centre[3], 128, 2);
}

TEST_F(PencilStrokerTest, ConfiguringAnnouncesOnlyChangesAndSharesTheGrain)
{
    ChangeCounter counter;
    factory->addEventListener<ChangeCounter>(counter, &ChangeCounter::onChanged);
    PencilSettings& slot0 = PencilSettings::instance(*factory, 0);
    PencilSettings& slot1 = PencilSettings::instance(*factory, 1);
    EXPECT_EQ(slot0.shared, slot1.shared);

    PencilStroker::configure(*factory, 0, PencilParameters::default_pencil());
    PencilStroker::configure(*factory, 0, PencilParameters::default_pencil());
    EXPECT_EQ(counter.count, 1) << "the second, equal configuration changes nothing";
    ASSERT_TRUE(slot0.shared->texture);
    EXPECT_EQ(slot0.shared->textureName, "pelloc.bundle/pencil_s2-50_30b.png");
    EXPECT_FLOAT_EQ(slot0.diameter0, 0);
    EXPECT_FLOAT_EQ(slot0.flowrate, 1.2f);

    // Kept only to compare addresses: an unchanged pointer shows that the grain was not replaced.
    const gpu::Texture* grain = slot0.shared->texture.get();
    PencilStroker::configure(*factory, 1, PencilParameters::default_pencil2());
    EXPECT_EQ(counter.count, 2);
    EXPECT_EQ(slot1.shared->texture.get(), grain) << "the second slot loads no grain of its own";
    // Twice the radius of 8, as edge0 of 0.6 lies inside the radius. modelOf() in the support
    // header follows the same rule for its diameter.
    EXPECT_FLOAT_EQ(slot1.diameter0, 16);

    const gpu::Texture* stamp = slot0.stamp.get();
    // A copy, so the setters below leave the shared default_pencil() object as it is.
    renderer::TipShape tip = PencilParameters::default_pencil().tip;
    tip.setGamma(3);
    PencilStroker::configure(*factory, 0, PencilParameters(tip, PencilParameters::default_pencil().texture));
    EXPECT_EQ(counter.count, 3);
    EXPECT_EQ(slot0.stamp.get(), stamp) << "a new gamma keeps the stamp";
    EXPECT_EQ(slot0.shared->texture.get(), grain);
    EXPECT_FLOAT_EQ(slot0.gamma, 3);
    tip.setRate(2);
    PencilStroker::configure(*factory, 0, PencilParameters(tip, PencilParameters::default_pencil().texture));
    EXPECT_EQ(counter.count, 4);
    EXPECT_EQ(slot0.stamp.get(), stamp);

    // The tip equals the one already set, so the grain name is the only difference in this call.
    PencilStroker::configure(*factory, 0, PencilParameters(tip, "pelloc.bundle/no-such-grain.png"));
    EXPECT_EQ(counter.count, 4) << "a grain that does not load changes nothing";
    EXPECT_EQ(slot0.shared->texture.get(), grain);
    // The counter is a local, while the factory lives until TearDown, so the listener must go
    // before the counter does.
    factory->removeEventListener<ChangeCounter>(counter, &ChangeCounter::onChanged);
}

TEST_F(PencilStrokerTest, DefaultsAndSlots)
{
    const PencilParameters& one = PencilParameters::default_pencil();
    const PencilParameters& two = PencilParameters::default_pencil2();
    EXPECT_EQ(one.tip.shape, "circle");
    EXPECT_FLOAT_EQ(one.tip.spread, 0.3f);
    EXPECT_FLOAT_EQ(one.tip.radius, 16);
    EXPECT_FLOAT_EQ(two.tip.radius, 8);
    EXPECT_FLOAT_EQ(two.tip.edge0, 0.6f);
    EXPECT_FLOAT_EQ(two.tip.edge1, 3);
    EXPECT_FLOAT_EQ(two.tip.resolution, 4);
    EXPECT_EQ(&PencilParameters::default_pencil(), &one);
    // Slots 0 and 1 are used above; index 2 must throw rather than yield settings.
    EXPECT_THROW(PencilSettings::instance(*factory, 2), std::logic_error);
}

} // namespace
} // namespace strokes_test
