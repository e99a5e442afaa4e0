#include "StrokerTestSupport.h"

#include "engine/shapes/BlendMode.h"
#include "engine/shapes/MarkerShading.h"
#include "platform/gl/GL.h"

namespace strokes_test {
namespace {

using renderer::ColorMixing;
using renderer::CopicStroker;
using renderer::MarkerParameters;
using renderer::MarkerSettings;
using stroke_testing::AlphaImage;

MarkerParameters hardRound()
{
    renderer::TipShape tip("circle");
    tip.setRadius(16).setSpread(0.98f).setRate(1.5f).setGamma(2).setResolution(8);
    return MarkerParameters(tip, ColorMixing::basic(), "pelloc.bundle/marker_4.png");
}

class CopicStrokerTest : public StrokerTest {
protected:
    void SetUp() override
    {
        StrokerTest::SetUp();
        for (int slot = 0; slot < 4; ++slot) {
            CopicStroker::configure(*factory, slot, hardRound());
        }
    }

    shapes::Figure marker(const std::vector<V2>& points, float width, const V4& color, int seed,
                          const shapes::BlendModeDefinition* mode = shapes::BlendModePigment::get())
    {
        shapes::Figure figure = penFigure(points, width, 1, color, mode);
        figure.mutablePaint().assign(
            shapes::StrokeLayer(color, width, shapes::Shading(shapes::MarkerShading(1, seed)), mode));
        return figure;
    }

    void dropSurface()
    {
        surface->destroy();
        surface.reset();
    }
};

class MarkerEdgeTable : public CopicStrokerTest, public ::testing::WithParamInterface<const char*> {};

// Drawn in colour, the round marker's outline is the disc union with an antialiased rim.
TEST_P(MarkerEdgeTable, RoundMarkerHasTheDiscUnionsRim)
{
    const char* kind = GetParam();
    for (const float width : {4.0f, 16.0f, 64.0f}) {
        const std::string name = std::string("marker_") + kind + "_w" + std::to_string(int(width));
        SCOPED_TRACE(name);
        const DeviceStroke stroke = makeStroke(kind, width);
        makeSurface(stroke.width, stroke.height);
        textured->draw(figureOf(stroke, 1, V4{0.1f, 0.3f, 0.6f, 1}, shapes::BlendModeNormal::get(),
                                shapes::Shading(shapes::MarkerShading(1, 7))));
        const AlphaImage ours = alphaOf(read());
        const AlphaImage discs = stroke_testing::discUnion(stroke.width, stroke.height, stroke.samples);
        stroke_testing::writeComparison(name, ours, discs, width < 16 ? 8 : 2);
        const double iou = stroke_testing::maskIoU(ours, discs);
        const double partly =
            double(stroke_testing::partlyCovered(ours)) / std::max(1, stroke_testing::partlyCovered(discs));
        std::printf("%-28s iou %.3f partly %.2f\n", name.c_str(), iou, partly);
        // The crosswise strips break at a corner and bridge it with stamps, which keep to the disc union.
        EXPECT_GE(iou, 0.97);
        EXPECT_GE(partly, 0.9);
        dropSurface();
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, MarkerEdgeTable, ::testing::Values("straight", "sine", "right_angle", "dot"));

TEST_F(CopicStrokerTest, PigmentMixesBetweenLayerAndStrokeAndKeepsTheRest)
{
    const V4 layerColour{0.9f, 0.8f, 0.2f, 1}, strokeColour{0.1f, 0.3f, 0.8f, 1};
    makeSurface(128, 64);
    textured->fillRect(0, 0, 128, 64, layerColour);
    const Picture before = read();
    textured->draw(marker({V2{20, 32}, V2{108, 32}}, 16, strokeColour, 3));
    const Picture after = read();
    writeForInspection("marker_pigment_on_yellow", after);
    int mixed = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            const Pixel &b = before.at(x, y), &a = after.at(x, y);
            if (x < 10 || x > 118 || y < 22 || y > 42) {
                ASSERT_EQ(a, b) << x << "," << y << " outside the stroke's bounds";
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                const float lo = std::min(layerColour[c], strokeColour[c]) * 255 - 1;
                const float hi = std::max(layerColour[c], strokeColour[c]) * 255 + 1;
                ASSERT_GE(a[c], lo) << x << "," << y << " channel " << c;
                ASSERT_LE(a[c], hi) << x << "," << y << " channel " << c;
            }
            mixed += a != b;
        }
    }
    EXPECT_GT(mixed, 800);
    const Pixel centre = after.at(64, 32);
    EXPECT_LT(centre[0], 0.9 * 255 - 20) << "the blue pigment took red away";
    EXPECT_GT(centre[2], 0.2 * 255 + 20);
}

TEST_F(CopicStrokerTest, OverlappingStrokesOnWhiteNeverLighten)
{
    const V4 colour{0.8f, 0.2f, 0.3f, 0.6f};
    makeSurface(96, 64);
    textured->fillRect(0, 0, 96, 64, V4{1, 1, 1, 1});
    textured->draw(marker({V2{10, 32}, V2{86, 32}}, 20, colour, 1));
    const Picture once = read();
    textured->draw(marker({V2{48, 8}, V2{48, 56}}, 20, colour, 2));
    const Picture twice = read();
    writeForInspection("marker_twice_on_white", twice);
    for (std::size_t i = 0; i < once.pixels.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            ASSERT_LE(twice.pixels[i][c], once.pixels[i][c] + 1) << i;
        }
    }
    EXPECT_LT(twice.at(48, 32)[1] + 4, once.at(48, 32)[1]) << "the crossing is darker";
}

TEST_F(CopicStrokerTest, SeedsShiftThePaper)
{
    auto draw = [&](int seed) {
        makeSurface(96, 48);
        textured->fillRect(0, 0, 96, 48, V4{1, 1, 1, 1});
        textured->draw(marker({V2{8, 24}, V2{88, 24}}, 24, V4{0.2f, 0.5f, 0.3f, 0.7f}, seed));
        Picture picture = read();
        dropSurface();
        return picture;
    };
    const Picture a = draw(11), b = draw(11), c = draw(12);
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_NE(a.pixels, c.pixels);
}

TEST_F(CopicStrokerTest, SettingsRebuildOnlyWhatChanged)
{
    ChangeCounter counter;
    factory->addEventListener<ChangeCounter>(counter, &ChangeCounter::onChanged);
    MarkerSettings& slot = MarkerSettings::instance(*factory, 1);
    CopicStroker::configure(*factory, 1, hardRound());
    EXPECT_EQ(counter.count, 0) << "configured with these already";
    ASSERT_TRUE(slot.kmlut);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(MarkerSettings::instance(*factory, i).shared->texture.get(), slot.shared->texture.get());
    }
    ASSERT_TRUE(slot.shared->texture);

    MarkerParameters p = hardRound();
    const float kappa[4] = {0.4f, 0.04f, 0.9f, 1};
    p.mixing.setKappa(kappa);
    const gpu::Texture* table = slot.kmlut.get();
    CopicStroker::configure(*factory, 1, p);
    EXPECT_EQ(counter.count, 1);
    EXPECT_NE(slot.kmlut.get(), table) << "kappa[3] alone rebuilds the table";

    p.mixing.setMethod(3);
    CopicStroker::configure(*factory, 1, p);
    EXPECT_EQ(counter.count, 2);
    EXPECT_TRUE(slot.kmlut) << "the method alone keeps the table";
    const float kappa3[4] = {0.3f, 0.8f, 0, 0};
    p.mixing.setKappa(kappa3);
    CopicStroker::configure(*factory, 1, p);
    EXPECT_FALSE(slot.kmlut) << "method 3 needs no table";

    CopicStroker::configure(*factory, 1, MarkerParameters::default_round_marker2());
    EXPECT_FLOAT_EQ(slot.diameter0, 32);
    EXPECT_FLOAT_EQ(slot.flowrate, 0.9f);
    EXPECT_THROW(MarkerSettings::instance(*factory, 4), std::logic_error);
    factory->removeEventListener<ChangeCounter>(counter, &ChangeCounter::onChanged);
}

TEST_F(CopicStrokerTest, InkIsDrawnBareWithTheSeparateFactors)
{
    makeSurface(16, 16);
    renderer::MarkerStrokeProgram& program = renderer::MarkerStrokeProgram::instance(target());
    target().useProgram(program);
    auto factors = [] {
        GLint f[4] = {};
        glGetIntegerv(GL_BLEND_SRC_RGB, &f[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &f[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &f[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &f[3]);
        return std::vector<GLint>(f, f + 4);
    };
    program.setCurrentColor(V4{0, 0, 0, 0});
    EXPECT_EQ(factors(), (std::vector<GLint>{GL_ONE, GL_ONE_MINUS_SRC_COLOR, GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    program.setCurrentColor(V4{1, 0, 0, 0.5f});
    EXPECT_EQ(factors(), (std::vector<GLint>{GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
}

TEST_F(CopicStrokerTest, DefaultMarkers)
{
    const MarkerParameters& flat = MarkerParameters::default_flat_marker();
    const MarkerParameters& flat2 = MarkerParameters::default_flat_marker2();
    const MarkerParameters& round2 = MarkerParameters::default_round_marker2();
    EXPECT_EQ(flat.tip.shape, "flat-4.0");
    EXPECT_FLOAT_EQ(flat.tip.scale, 2);
    EXPECT_FLOAT_EQ(flat.tip.spread, 0.8f);
    EXPECT_FLOAT_EQ(flat2.tip.radius, 64);
    EXPECT_FLOAT_EQ(flat2.tip.edge0, 2);
    EXPECT_FLOAT_EQ(round2.tip.edge1, 1.125f);
    EXPECT_FLOAT_EQ(round2.tip.resolution, 4);
    EXPECT_EQ(flat.texture, "pelloc.bundle/marker_4.png");
    EXPECT_EQ(flat.mixing.method, 1);
}

} // namespace
} // namespace strokes_test
