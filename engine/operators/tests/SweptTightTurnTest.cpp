#include "StrokerTestSupport.h"

#include "engine/operators/stroke/InputSequence.h"
#include "engine/shapes/BlendMode.h"

#include <cstdio>

namespace strokes_test {
namespace {

using renderer::PenStroker;
using stroke_testing::AlphaImage;
using stroke_testing::StrokeSample;

// One period of a sine as cubic pieces. Amplitude 100 and period 400 turn on a radius of 40 at the peaks, under
// the half width of a 128-wide stroke, so the inner side of the swept strip would fold there; amplitude 150 and
// period 150 turn on a radius under 4, too tight for the flattener's finest step to follow at width 96.
struct SmoothStroke {
    shapes::Figure figure;
    std::vector<StrokeSample> samples; // the same curve, densely, for the references
    int width = 0, height = 0;
};

SmoothStroke tightSine(float amplitude, float period, float w, float flow, const V4& color)
{
    const float k = 2 * float(M_PI) / period;
    const float x0 = w / 2 + 10.3f, y0 = amplitude + w / 2 + 10.4f;
    auto at = [&](float x) { return V2{x0 + x, y0 - amplitude * std::sin(k * x)}; };
    auto slope = [&](float x) { return V2{1, -amplitude * k * std::cos(k * x)}; };
    SmoothStroke s;
    s.width = int(period + w + 21);
    s.height = int(2 * amplitude + w + 21);
    s.figure.mutablePaint().assign(
        shapes::StrokeLayer(color, w, shapes::Shading(shapes::PenShading(1)), shapes::BlendModeNormal::get()));
    shapes::Path& path = s.figure.mutablePath();
    shapes::PathData& data = s.figure.mutableData();
    const int pieces = 16, dense = 16;
    const float step = period / pieces;
    float distance = 0;
    path.moveTo(at(0), 3);
    data.moveTo(V3{w, flow, distance}, 3, 1);
    s.samples.push_back({at(0)[0], at(0)[1], w, flow});
    for (int i = 0; i < pieces; ++i) {
        const float a = step * float(i), b = a + step;
        path.curveTo(at(a) + slope(a) * (step / 3), at(b) - slope(b) * (step / 3), at(b));
        for (int j = 1; j <= dense; ++j) {
            const V2 p = at(a + step * float(j) / dense);
            distance += geom::length(p - V2{s.samples.back().x, s.samples.back().y});
            s.samples.push_back({p[0], p[1], w, flow});
        }
        data.lineTo(V3{w, flow, distance});
    }
    return s;
}

class SweptTightTurnTest : public StrokerTest {
protected:
    AlphaImage draw(const SmoothStroke& stroke)
    {
        makeSurface(stroke.width, stroke.height);
        textured->draw(stroke.figure);
        return alphaOf(read());
    }
};

} // namespace

TEST_F(SweptTightTurnTest, WideStrokeThroughTurnsTighterThanItsHalfWidth)
{
    // The trimmed inner side keeps the outline and the strip coordinates, and a turn too tight for the finest
    // step keeps its outer bulge: opaque ink matches the disc union and the coverage model as the pen's table
    // does, and translucent ink is laid once, with no blotch where the geometry would have folded or restarted.
    const renderer::PenParameters tip = hardPen();
    PenStroker::configure(*factory, 1, tip);
    const stroke_testing::TipModel model = modelOf(tip);

    struct Case {
        const char* name;
        float amplitude, period, w;
    };
    for (const Case& c : {Case{"pen_tight_sine_w128", 100, 400, 128}, Case{"pen_tighter_sine_w96", 150, 150, 96}}) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const SmoothStroke opaque = tightSine(c.amplitude, c.period, c.w, 1, V4{0.2f, 0.4f, 0.8f, 1});
        const AlphaImage ours = draw(opaque);
        const AlphaImage discs = stroke_testing::discUnion(opaque.width, opaque.height, opaque.samples);
        const AlphaImage expected = stroke_testing::sweptModel(opaque.width, opaque.height, opaque.samples, model);
        stroke_testing::writeComparison(name + "_discs", ours, discs, 2);
        stroke_testing::writeComparison(name + "_model", ours, expected, 2);
        const double iou = stroke_testing::maskIoU(ours, discs);
        const double partly =
            double(stroke_testing::partlyCovered(ours)) / std::max(1, stroke_testing::partlyCovered(discs));
        const stroke_testing::Difference d = stroke_testing::difference(ours, expected);
        // Pixels half or more short of the model's ink: where the geometry misses part of the outline.
        int holes = 0;
        for (std::size_t k = 0; k < ours.alpha.size(); ++k) {
            holes += expected.alpha[k] - ours.alpha[k] > 0.5f ? 1 : 0;
        }
        std::printf("%s: iou %.3f partly %.2f mean %.2f max %.1f at %d,%d holes %d\n", c.name, iou, partly,
                    d.mean * 255, d.max * 255, d.maxX, d.maxY, holes);
        EXPECT_GE(iou, 0.97);
        EXPECT_GE(partly, 0.9);
        EXPECT_LE(d.mean, 3 / 255.0);
        EXPECT_EQ(holes, 0);
        surface->destroy();
        surface.reset();

        const float body = 0.4f;
        const SmoothStroke translucent =
            tightSine(c.amplitude, c.period, c.w, operators::pelloc::flowForScaledOpacity(body, tip.rate, tip.gamma),
                      V4{0.2f, 0.4f, 0.8f, 1});
        const AlphaImage light = draw(translucent);
        AlphaImage uniform = discs;
        for (float& a : uniform.alpha) {
            a *= body;
        }
        stroke_testing::writeComparison(name + "_translucent", light, uniform, 2);
        float highest = 0;
        for (const float v : light.alpha) {
            highest = std::max(highest, v);
        }
        // On the path at a peak, where the strip fans or restarts about the turn.
        const StrokeSample& peak = translucent.samples[translucent.samples.size() / 4];
        std::printf("%s at 0.4: peak %.1f highest %.1f (of 255)\n", c.name, light.at(int(peak.x), int(peak.y)) * 255,
                    highest * 255);
        EXPECT_NEAR(light.at(int(peak.x), int(peak.y)), body, 3 / 255.0);
        EXPECT_LE(highest, body + 6 / 255.0);
        surface->destroy();
        surface.reset();
    }
}

TEST_F(SweptTightTurnTest, SoftTipsKeepTheirProfileInsideTheBody)
{
    // Along a smooth curve the inside of a wide stroke's body draws with a program of its own, which reads its
    // ink at one point through one filtered read, between bands along the rims that the strips' program
    // draws: a soft tip keeps the model's profile across both, with no seam where they meet.
    const renderer::TipShape tip = renderer::PenParameters::default_pen();
    renderer::PenParameters pen;
    static_cast<renderer::TipShape&>(pen) = tip;
    PenStroker::configure(*factory, 1, pen);
    const SmoothStroke stroke = tightSine(30, 240, 40, 1, V4{0.2f, 0.4f, 0.8f, 1});
    const AlphaImage ours = draw(stroke);
    const AlphaImage expected = stroke_testing::sweptModel(stroke.width, stroke.height, stroke.samples, modelOf(tip));
    stroke_testing::writeComparison("pen_soft_sine", ours, expected, 2);
    const stroke_testing::Difference d = stroke_testing::difference(ours, expected);
    std::printf("pen_soft_sine: mean %5.2f max %5.1f at %d,%d\n", d.mean * 255, d.max * 255, d.maxX, d.maxY);
    EXPECT_LE(d.mean, 1 / 255.0);
    EXPECT_LE(d.max, 6 / 255.0);
}

} // namespace strokes_test
