#include "StrokerTestSupport.h"

#include "engine/operators/marker/LineCompositingProgram.h"
#include "engine/operators/stroke/InputSequence.h"
#include "engine/operators/testing/StrokeReferences.h"

#include "engine/shapes/BlendMode.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <tuple>
#include <utility>
#include "platform/foundation/testing/RemoveTree.h"

namespace strokes_test {
namespace {

using renderer::PenSettings;
using renderer::PenStroker;

using stroke_testing::AlphaImage;
using stroke_testing::StrokeSample;
using stroke_testing::TipModel;

class PenStrokerTest : public StrokerTest {
protected:
    AlphaImage drawStroke(const DeviceStroke& stroke, float scale, int slot = 1,
                          const V4& color = V4{0.2f, 0.4f, 0.8f, 1})
    {
        makeSurface(stroke.width, stroke.height);
        textured->pushMatrix(geom::Affinity<float>{scale, 0, 0, scale, 0, 0});
        textured->draw(
            figureOf(stroke, scale, color, shapes::BlendModeNormal::get(), shapes::Shading(shapes::PenShading(slot))));
        textured->popMatrix();
        return alphaOf(read());
    }

    // A straight stroke 32 wide across a 128 x 48 surface, drawn with the tip configured in slot 1, and the
    // model's coverage for the tip; written out under `name`.
    std::pair<AlphaImage, AlphaImage> drawAcross(const renderer::TipShape& tip, const std::string& name)
    {
        DeviceStroke stroke;
        stroke.samples = {{8, 24.37f, 32, 1}, {120, 24.37f, 32, 1}};
        stroke.width = 128;
        stroke.height = 48;
        AlphaImage ours = drawStroke(stroke, 1);
        AlphaImage expected = stroke_testing::sweptModel(128, 48, stroke.samples, modelOf(tip));
        stroke_testing::writeComparison(name, ours, expected, 4);
        return {std::move(ours), std::move(expected)};
    }
};

// One shape and width of the table per case, so each runs in its own share of time.
class PenInkTable : public PenStrokerTest, public ::testing::WithParamInterface<std::tuple<const char*, float>> {};

TEST_P(PenInkTable, OpaqueInkMatchesDiscUnionAndModel)
{
    const renderer::PenParameters tip = hardPen();
    PenStroker::configure(*factory, 1, tip);
    const TipModel model = modelOf(tip);
    {
        const char* kind = std::get<0>(GetParam());
        {
            const float width = std::get<1>(GetParam());
            for (const float scale : {0.5f, 1.0f, 4.0f}) {
                const std::string name = std::string("pen_") + kind + "_w" + std::to_string(int(width)) + "_s" +
                                         std::to_string(int(scale * 10));
                SCOPED_TRACE(name);
                const DeviceStroke stroke = makeStroke(kind, width * scale);
                const AlphaImage ours = drawStroke(stroke, scale);
                const AlphaImage discs = stroke_testing::discUnion(stroke.width, stroke.height, stroke.samples);
                const AlphaImage expected =
                    stroke_testing::sweptModel(stroke.width, stroke.height, stroke.samples, model);
                stroke_testing::writeComparison(name + "_discs", ours, discs, width * scale < 16 ? 8 : 2);
                stroke_testing::writeComparison(name + "_model", ours, expected, width * scale < 16 ? 8 : 2);

                const double iou = stroke_testing::maskIoU(ours, discs);
                const double partly =
                    double(stroke_testing::partlyCovered(ours)) / std::max(1, stroke_testing::partlyCovered(discs));
                const stroke_testing::Difference d = stroke_testing::difference(ours, expected);
                const stroke_testing::Difference fromDiscs = stroke_testing::difference(ours, discs);
                std::printf("%-28s iou %.3f partly %.2f mean %5.2f max %5.1f at %d,%d of %dx%d (discs mean %5.2f)\n",
                            name.c_str(), iou, partly, d.mean * 255, d.max * 255, d.maxX, d.maxY, ours.width,
                            ours.height, fromDiscs.mean * 255);
                // The full shape bounds hold from 8 device pixels up; thinner strokes have too few pixels
                // above half coverage for the intersection over union to say much. From 32 device pixels up the
                // mean difference is held to 2/255; thinner strokes are mostly rim, whose hard tip's fall within
                // a small part of a pixel the three points along it see only in part: 3/255. Everywhere the
                // difference stays within 24/255.
                // A dot samples its pixels: within 1.5/255 on the mean and 24/255 everywhere, where the stamp's
                // texels are as coarse as the pixels.
                const float device = width * scale;
                const std::string shape = kind;
                const bool dot = shape == "dot";
                EXPECT_GE(iou, device >= 8 ? 0.97 : 0.95);
                EXPECT_GE(partly, 0.9);
                EXPECT_LE(d.mean, (dot ? 1.5 : device >= 32 ? 2 : 3) / 255.0);
                EXPECT_LE(d.max, 24 / 255.0);
                surface->destroy();
                surface.reset();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PenInkTable,
                         ::testing::Combine(::testing::Values("straight", "sine", "right_angle", "hairpin", "ramp",
                                                              "dot"),
                                            ::testing::Values(2.0f, 4.0f, 16.0f, 64.0f)),
                         [](const ::testing::TestParamInfo<PenInkTable::ParamType>& info) {
                             return std::string(std::get<0>(info.param)) + "_w" +
                                    std::to_string(int(std::get<1>(info.param)));
                         });

// A translucent pen lays its ink down once: no blotches where the geometry turns, at most two passes' build-up
// where the stroke crosses itself.
TEST_F(PenStrokerTest, TranslucentInkHasNoBlotches)
{
    const renderer::PenParameters tip = hardPen();
    PenStroker::configure(*factory, 1, tip);
    const float body = 0.4f;
    const float flow = operators::pelloc::flowForScaledOpacity(body, tip.rate, tip.gamma);
    for (const char* kind : {"sine", "right_angle", "hairpin", "tight_turn", "curl_w14", "curl_w18"}) {
        SCOPED_TRACE(kind);
        DeviceStroke stroke;
        const bool curl = std::string(kind).starts_with("curl");
        if (curl) {
            // A small curl: in along a line, once round a circle of radius 5 (under the half width), out again
            // across its own start, so the stroke crosses itself where it leaves.
            const float w = std::string(kind) == "curl_w14" ? 14 : 18;
            stroke.width = stroke.height = 120;
            stroke.samples.push_back({10.3f, 60.4f, w, 1});
            const float cx = 60.3f, cy = 55.4f, r = 5;
            for (int i = 0; i <= 48; ++i) {
                const float angle = float(M_PI) / 2 + 2 * float(M_PI) * float(i) / 48;
                stroke.samples.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle), w, 1});
            }
            stroke.samples.push_back({110.3f, 60.4f, w, 1});
        } else if (std::string(kind) == "tight_turn") {
            // A quarter turn on a radius under the half width: the inner side of the swept strip folds over
            // itself, yet every place is passed once.
            stroke.width = stroke.height = 200;
            stroke.samples.push_back({40.3f, 60.4f, 64, 1});
            for (int i = 0; i <= 12; ++i) {
                const float angle = float(M_PI) / 2 * float(i) / 12;
                stroke.samples.push_back({110.3f + 10 * std::sin(angle), 70.4f - 10 * std::cos(angle), 64, 1});
            }
            stroke.samples.push_back({120.3f, 150.4f, 64, 1});
        } else {
            stroke = makeStroke(kind, 16);
        }
        for (StrokeSample& s : stroke.samples) {
            s.flow = flow;
        }
        const AlphaImage ours = drawStroke(stroke, 1);
        AlphaImage expected = stroke_testing::discUnion(stroke.width, stroke.height, stroke.samples);
        for (float& a : expected.alpha) {
            a *= body;
        }
        stroke_testing::writeComparison(std::string("pen_translucent_") + kind, ours, expected, 4);
        // The body: halfway along the first segment, on the path.
        const StrokeSample &a = stroke.samples[0], &b = stroke.samples[1];
        const float t = std::string(kind) == "sine" ? 0.5f : 0.5f;
        const int bx = int((a.x + (b.x - a.x) * t)), by = int((a.y + (b.y - a.y) * t));
        EXPECT_NEAR(ours.at(bx, by), body, 3 / 255.0);
        float highest = 0;
        for (const float v : ours.alpha) {
            highest = std::max(highest, v);
        }
        const float limit = std::string(kind) == "hairpin" || curl ? 1 - (1 - body) * (1 - body) : body;
        std::printf("%-12s body %.1f highest %.1f limit %.1f (of 255)\n", kind, ours.at(bx, by) * 255, highest * 255,
                    limit * 255);
        EXPECT_LE(highest, limit + 6 / 255.0);
        if (curl) {
            // No seam: inside the outline, a pixel away from its rim, the ink runs on from pixel to pixel.
            auto interior = [&](int x, int y) {
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (expected.at(x + dx, y + dy) < body - 1e-4f) {
                            return false;
                        }
                    }
                }
                return true;
            };
            float jump = 0;
            int jx = -1, jy = -1;
            for (int y = 1; y + 2 < ours.height; ++y) {
                for (int x = 1; x + 2 < ours.width; ++x) {
                    if (!interior(x, y)) {
                        continue;
                    }
                    for (const auto& [nx, ny] : {std::pair{x + 1, y}, std::pair{x, y + 1}}) {
                        const float step = std::fabs(ours.at(x, y) - ours.at(nx, ny));
                        if (interior(nx, ny) && step > jump) {
                            jump = step;
                            jx = x;
                            jy = y;
                        }
                    }
                }
            }
            std::printf("%-12s largest step inside %.1f (of 255) at %d,%d\n", kind, jump * 255, jx, jy);
            EXPECT_LE(jump, 12 / 255.0);
        }
        surface->destroy();
        surface.reset();
    }
}

// Laying ink once holds within a stroke: a second stroke over the first lays its own.
TEST_F(PenStrokerTest, CrossingStrokesEachLayTheirInk)
{
    const renderer::PenParameters tip = hardPen();
    PenStroker::configure(*factory, 1, tip);
    const float body = 0.4f;
    const float flow = operators::pelloc::flowForScaledOpacity(body, tip.rate, tip.gamma);
    makeSurface(96, 96);
    const V4 colour{0.2f, 0.4f, 0.8f, 1};
    textured->draw(penFigure({V2{8, 48}, V2{88, 48}}, 24, flow, colour, shapes::BlendModeNormal::get(), 1));
    textured->draw(penFigure({V2{48, 8}, V2{48, 88}}, 24, flow, colour, shapes::BlendModeNormal::get(), 1));
    const Picture picture = read();
    writeForInspection("pen_translucent_crossing", picture);
    EXPECT_NEAR(picture.at(20, 48)[3], body * 255, 3);
    EXPECT_NEAR(picture.at(48, 20)[3], body * 255, 3);
    EXPECT_NEAR(picture.at(48, 48)[3], (1 - (1 - body) * (1 - body)) * 255, 3)
        << "the second stroke's ink over the first";
}

// The soft eraser across an opaque layer: nothing left in its core, a ramp at its edge, the rest untouched;
// a half-strength eraser turning a tight corner takes the same share everywhere it passes.
TEST_F(PenStrokerTest, EraserClearsItsCoreSoftlyAndOnce)
{
    makeSurface(128, 128);
    textured->fillRect(0, 0, 128, 128, V4{0.2f, 0.4f, 0.8f, 1});
    const Picture before = read();
    const shapes::BlendModeDefinition* erase = shapes::BlendModeErase::get();
    textured->draw(penFigure({V2{10, 40}, V2{118, 40}}, 32, 1, V4{1, 1, 1, 1}, erase, 0));
    const float half = operators::pelloc::flowForScaledOpacity(0.5f, renderer::EraserParameters::default_eraser().rate,
                                                               renderer::EraserParameters::default_eraser().gamma);
    textured->draw(penFigure({V2{20, 90}, V2{90, 90}, V2{94, 94}, V2{94, 124}}, 24, half, V4{1, 1, 1, 1}, erase, 0));
    const Picture after = read();
    writeForInspection("pen_eraser", after);
    EXPECT_LE(after.at(64, 40)[3], 0) << "the core is cleared";
    int ramp = 0;
    for (int y = 20; y < 40; ++y) {
        ramp += after.at(64, y)[3] > 0 && after.at(64, y)[3] < 255;
    }
    EXPECT_GE(ramp, 3) << "a soft edge";
    for (const int y : {4, 60, 70}) {
        EXPECT_EQ(after.at(64, y), before.at(64, y)) << "row " << y;
    }
    // The half eraser's body, on its first leg and on its second, and nowhere below it at the turn.
    const int body = after.at(50, 90)[3];
    EXPECT_NEAR(body, 128, 8);
    EXPECT_NEAR(after.at(94, 116)[3], body, 2);
    int lowest = 255;
    for (int y = 80; y < 110; ++y) {
        for (int x = 80; x < 110; ++x) {
            lowest = std::min<int>(lowest, after.at(x, y)[3]);
        }
    }
    EXPECT_GE(lowest, body - 2) << "erased twice where the eraser turns";
}

// Each built-in tip's profile across a straight stroke follows the model, and the pens' edges differ from each
// other and from the erasers'.
TEST_F(PenStrokerTest, TipsShowTheirSoftness)
{
    const renderer::TipShape tips[] = {renderer::PenParameters::default_pen(), renderer::PenParameters::default_pen2(),
                                       renderer::EraserParameters::default_eraser(),
                                       renderer::EraserParameters::default_eraser2()};
    const char* names[] = {"default_pen", "default_pen2", "default_eraser", "default_eraser2"};
    std::vector<std::vector<float>> profiles;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        renderer::PenParameters pen;
        static_cast<renderer::TipShape&>(pen) = tips[i];
        PenStroker::configure(*factory, 1, pen);
        const auto [ours, expected] = drawAcross(tips[i], std::string("pen_tip_") + names[i]);
        std::vector<float> profile;
        double worst = 0;
        for (int y = 0; y < 48; ++y) {
            profile.push_back(ours.at(64, y));
            worst = std::max(worst, double(std::fabs(ours.at(64, y) - expected.at(64, y))));
        }
        std::printf("%-16s profile max difference %.1f/255\n", names[i], worst * 255);
        EXPECT_LE(worst, 4 / 255.0);
        profiles.push_back(profile);
        surface->destroy();
        surface.reset();
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) {
            double apart = 0;
            for (int y = 0; y < 48; ++y) {
                apart = std::max(apart, double(std::fabs(profiles[i][y] - profiles[j][y])));
            }
            // The erasers share one fall-off: spread 0.3 over an edge of 5.5 begins 3.85 in from the rim and runs
            // to it, which is the second eraser's edge of 3.85 without spread, at every level.
            if (i == 2 && j == 3) {
                EXPECT_LE(apart, 3 / 255.0) << "the two erasers' edges part";
            } else {
                EXPECT_GT(apart, 4 / 255.0) << names[i] << " and " << names[j] << " draw the same edge";
            }
        }
    }
}

// A tip whose gamma is 2 draws with a program that squares the flow; every other gamma raises it. Both follow
// the model across a straight stroke, and the law's gamma shows in the profile.
TEST_F(PenStrokerTest, EveryGammaFollowsTheModel)
{
    std::vector<float> square;
    for (const float gamma : {2.0f, 1.25f, 3.0f}) {
        SCOPED_TRACE(gamma);
        renderer::PenParameters pen = renderer::PenParameters::default_pen();
        pen.setGamma(gamma);
        PenStroker::configure(*factory, 1, pen);
        const auto [ours, expected] = drawAcross(pen, "pen_gamma_" + std::to_string(int(gamma * 100)));
        double worst = 0, apart = 0;
        for (int y = 0; y < 48; ++y) {
            worst = std::max(worst, double(std::fabs(ours.at(64, y) - expected.at(64, y))));
            if (!square.empty()) {
                apart = std::max(apart, double(std::fabs(ours.at(64, y) - square[std::size_t(y)])));
            }
        }
        EXPECT_LE(worst, 4 / 255.0);
        if (square.empty()) {
            for (int y = 0; y < 48; ++y) {
                square.push_back(ours.at(64, y));
            }
        } else {
            EXPECT_GT(apart, 8 / 255.0) << "gamma " << gamma << " draws the profile of gamma 2";
        }
        surface->destroy();
        surface.reset();
    }
}

TEST_F(PenStrokerTest, InkFlagDrawsWhiteCoverage)
{
    makeSurface(64, 64);
    const shapes::Figure figure =
        penFigure({V2{10, 32}, V2{54, 32}}, 10, 1, V4{1, 0, 0, 0.5f}, shapes::BlendModeNormal::get());
    const auto& layer = figure.paint().strokeLayer();
    const auto& stroker = group->getStroker(&typeid(shapes::PenShading));
    renderer::CompositingParameters parameters;
    parameters.ink = true;
    geom::Box<float> bounds = textured->state().localClip();
    stroker.draw(textured->state(), figure.path()[0], figure.data().curves[0], layer, bounds, false, parameters);
    // White ink, whatever the layer's colour: the compositor brings the colour. The soft tip's ink over the
    // centre pixel is a shade under full.
    const Pixel ink = read().at(32, 32);
    EXPECT_GE(ink[3], 254);
    EXPECT_TRUE(ink[0] == ink[3] && ink[1] == ink[3] && ink[2] == ink[3]) << "white coverage";
    EXPECT_LE(bounds.xmin, 5.01f) << "the drawn bounds come back in the box";
    EXPECT_GE(bounds.xmax, 58.99f);

    surface->clear(target(), false);
    textured->draw(figure);
    // Half a pixel off the centre row a soft tip's ink is a shade under full.
    const Pixel centre = read().at(32, 32);
    EXPECT_NEAR(centre[0], 128, 1) << "premultiplied layer colour";
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[2], 0);
    EXPECT_NEAR(centre[3], 128, 1);
}

TEST_F(PenStrokerTest, ConfiguringAnnouncesOnlyChanges)
{
    ChangeCounter counter;
    factory->addEventListener<ChangeCounter>(counter, &ChangeCounter::onChanged);
    PenSettings& slot = PenSettings::penInstance(*factory, 1);
    renderer::PenParameters tip = renderer::PenParameters::default_pen();
    PenStroker::configure(*factory, 1, tip);
    PenStroker::configure(*factory, 1, tip);
    EXPECT_EQ(counter.count, 1) << "the second, equal configuration changes nothing";
    EXPECT_FLOAT_EQ(slot.flowrate, 1.5f);
    EXPECT_FLOAT_EQ(slot.diameter0, 0) << "no finite edge: one level";

    const gpu::Texture* stamp = slot.stamp.get();
    tip.setRate(2);
    PenStroker::configure(*factory, 1, tip);
    EXPECT_EQ(counter.count, 2);
    EXPECT_EQ(slot.stamp.get(), stamp) << "a new rate keeps the stamp";

    PenStroker::configure(*factory, 1, renderer::PenParameters::default_pen2());
    EXPECT_EQ(counter.count, 3);
    EXPECT_NE(slot.stamp.get(), stamp);
    EXPECT_FLOAT_EQ(slot.diameter0, 16);
    factory->removeEventListener<ChangeCounter>(counter, &ChangeCounter::onChanged);
}

TEST_F(PenStrokerTest, LineCompositingSpreadsThePaperBoxOverTheQuad)
{
    // A shader pair of the test's own that writes the paper coordinate out as red and green.
    const std::string dir = testing::TempDir() + "/line-compositing-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir + "/test.bundle");
    std::ofstream(dir + "/test.bundle/paper.vsh") << "attribute vec2 position;\n"
                                                     "attribute vec2 inputTextureCoordinate;\n"
                                                     "attribute vec2 paperTextureCoordinate;\n"
                                                     "uniform mat4 MVP;\n"
                                                     "varying vec2 paper;\n"
                                                     "void main() {\n"
                                                     "    paper = paperTextureCoordinate;\n"
                                                     "    gl_Position = MVP * vec4(position, 0.0, 1.0);\n"
                                                     "}\n";
    std::ofstream(dir + "/test.bundle/paper.fsh") << "precision highp float;\n"
                                                     "uniform float Opacity;\n"
                                                     "varying vec2 paper;\n"
                                                     "void main() { gl_FragColor = vec4(paper, 0.0, Opacity); }\n";
    ns::Bundle::setMainBundlePath(dir);
    renderer::LineCompositingProgram program("test.bundle/paper.vsh", "test.bundle/paper.fsh");
    ASSERT_TRUE(program.load(context()));
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");

    makeSurface(64, 64);
    target().useProgram(program);
    program.setCurrentOpacity(1);
    program.draw(geom::Box<float>{0, 0.75f, 0, 1}, context().ndcOrientation());
    const Picture picture = read();
    // Texture row 0 is the bottom: with orientation 1 the bottom-left corner has paper (0, 0).
    const Pixel bottomLeft = picture.at(0, 63), topRight = picture.at(63, 0);
    EXPECT_NEAR(bottomLeft[0], 0, 3);
    EXPECT_NEAR(bottomLeft[1], 0, 3);
    EXPECT_NEAR(topRight[0], 0.75 * 255, 3);
    EXPECT_NEAR(topRight[1], 255, 3);
    program.destroy();
    (void)ns::testing::removeTree(dir);
}

TEST_F(PenStrokerTest, SlotsOutsideTheTableAreRefused)
{
    EXPECT_THROW(PenSettings::penInstance(*factory, 2), std::logic_error);
    EXPECT_THROW(PenSettings::eraserInstance(*factory, -1), std::logic_error);
}

} // namespace
} // namespace strokes_test
