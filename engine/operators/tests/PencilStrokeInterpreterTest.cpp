/*
 * Tests the pencil's stroke dynamics from the bottom up: first the taper text and the width and
 * flow arithmetic on plain values, then the interpreter itself. In the drawing test, timed samples
 * go through setupStroke, beginStroke, addSample and endStroke, which leave a figure in a group;
 * the fixture's canvas draws that figure and the alpha along one row is measured. The interpreter
 * is a single instance reached by both fixture tests, so each configures slot 1 and calls
 * setupStroke before relying on a result.
 */
#include "StrokerTestSupport.h"
#include "SharedFactory.h"

#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/operators/pencil/PencilStrokeInterpreter.h"
#include "engine/operators/pencil/PencilStrokeInterpreterImpl.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/PencilShading.h"

#include <map>

namespace strokes_test {

namespace pencil_stroke_interpreter_test {
namespace {

using operators::PencilStrokeInterpreter;
using Taper = PencilStrokeInterpreter::EndTaper;
using Dynamics = PencilStrokeInterpreter::Impl::Dynamics;

TEST(PencilTaperTest, ParsesTwoNumbersOrKeepsItsState)
{
    // The taper switches on only when both numbers are read, yet a partial read still leaves its
    // mark: "0.5" stores the end width and stays disabled, while "x 2" sets the width to 0, as a
    // failed stream extraction does, and leaves the exponent at 1.
    struct Case {
        const char* text;
        bool enabled;
        float endWidth, exponent;
    } cases[] = {
        {nullptr, false, 1, 1},  {"", false, 1, 1},         {"0.2 2", true, 0.2f, 2},
        {"0.5", false, 0.5f, 1}, {"0.3\t5", true, 0.3f, 5}, {"x 2", false, 0, 1},
    };
    for (const Case& c : cases) {
        Taper taper;
        taper.parse(c.text);
        const std::string text = c.text ? c.text : "(null)";
        EXPECT_EQ(taper.enabled, c.enabled) << text;
        EXPECT_FLOAT_EQ(taper.endWidth, c.endWidth) << text;
        EXPECT_FLOAT_EQ(taper.exponent, c.exponent) << text;
    }
    // An incomplete text does not switch off a taper that is already on; an empty one does.
    Taper enabled;
    enabled.parse("0.2 2");
    enabled.parse("0.7");
    EXPECT_TRUE(enabled.enabled) << "a failed read keeps the taper as it was";
    enabled.parse("");
    EXPECT_FALSE(enabled.enabled);
}

TEST(PencilDynamicsTest, RampTailAndDot)
{
    Dynamics d;
    d.baseFlow = 0.8f;
    d.width.assign(0.5f, 1, 0.5f, 1);
    V3 attrs{10, 0.5f, -1};
    d.apply(0, 3, attrs);
    EXPECT_FLOAT_EQ(attrs[0], 5) << "width at zero velocity term";
    EXPECT_FLOAT_EQ(attrs[1], 0) << "flow 0 at ramp 0";
    // apply overwrites its argument, so the second call needs fresh attributes. With the same
    // input, moving the ramp from 0 to 1 takes the width from 5 to 7.5 and the flow from 0 to the
    // base flow.
    attrs = V3{10, 0.5f, -1};
    d.apply(1, 3, attrs);
    EXPECT_FLOAT_EQ(attrs[0], 7.5f);
    EXPECT_FLOAT_EQ(attrs[1], 0.8f);
    EXPECT_EQ(attrs[2], 0);
    EXPECT_FLOAT_EQ(d.tailSampling(40), 5);
    EXPECT_TRUE(d.tailRewind());
    EXPECT_FLOAT_EQ(d.rampSampling(0.5f, 7), 7);

    V3 tail{8, 0.6f, 3};
    d.applyTail(0.5f, 1, tail);
    EXPECT_EQ(tail, (V3{8, 0.6f, 3})) << "no taper: unchanged";
    for (const float exponent : {1.2f, 5.0f}) {
        d.taper.enabled = true;
        d.taper.endWidth = 0.25f;
        d.taper.exponent = exponent;
        for (const float remaining : {1.0f, 0.7f, 0.3f, 0.0f}) {
            V3 t{8, 0.6f, 3};
            d.applyTail(remaining, 1, t);
            // r is the share of the body left at this point of the tail: flow scales by r, width
            // runs from full down to endWidth. With 0.3 remaining and exponent 5, r = 1 - 0.7^5 =
            // 0.832, giving width 8 * (0.832 + 0.25 * 0.168) = 6.99 and flow 0.499. At 0 remaining
            // the width is 2 and the flow 0.
            const float r = float(1 - std::pow(1.0 - remaining, double(exponent)));
            EXPECT_NEAR(t[0], 8 * (r + 0.25f * (1 - r)), 1e-5) << exponent << " " << remaining;
            EXPECT_NEAR(t[1], 0.6f * r, 1e-6) << exponent << " " << remaining;
            EXPECT_EQ(t[2], 0);
        }
    }

    // The taper is still enabled from the loop above, and the dot's width and flow come out
    // without it.
    d.dotWidth.assign(1.3f, 1, 1);
    d.dotFlow.assign(1, 1, 1);
    V3 dot{10, 0, -1};
    d.applyDot(dot);
    EXPECT_FLOAT_EQ(dot[0], 13) << "a tap without pressure is 1.3 widths across";
    EXPECT_FLOAT_EQ(dot[1], 0.8f);
}

class PencilInterpreterTest : public StrokerTest {};

TEST_F(PencilInterpreterTest, BaseFlowIsTheOpacityThroughTheSlotGamma)
{
    renderer::GPUTargetFactory& shared = sharedFactory();
    renderer::TipShape tip = renderer::PencilParameters::default_pencil().tip;
    // Gamma 2 makes the conversion visible: flow is opacity^(1/2), so 0.25 becomes 0.5, while 0
    // and 1 map to themselves under any positive gamma.
    tip.setGamma(2);
    renderer::PencilStroker::configure(
        shared, 1, renderer::PencilParameters(tip, renderer::PencilParameters::default_pencil().texture));
    ASSERT_TRUE(context().makeCurrent());
    PencilStrokeInterpreter& pencil = PencilStrokeInterpreter::instance();
    EXPECT_EQ(&PencilStrokeInterpreter::instance(), &pencil);
    graphics::Collective collective;
    std::shared_ptr<graphics::Group> group = graphics::Group::create(&collective);
    const shapes::StrokeLayer layer(V4{0, 0, 0, 1}, 4, shapes::Shading(shapes::PencilShading(1)),
                                    shapes::BlendModeNormal::get());
    for (const auto& [opacity, flow] : {std::pair{0.25f, 0.5f}, std::pair{1.0f, 1.0f}, std::pair{0.0f, 0.0f}}) {
        pencil.setupStroke(group.get(), layer, opacity);
        EXPECT_FLOAT_EQ(pencil.impl().dynamics.baseFlow, flow) << opacity;
    }
}

} // namespace
} // namespace pencil_stroke_interpreter_test
} // namespace strokes_test

namespace strokes_test {
namespace pencil_stroke_interpreter_test {
namespace {

// The application's pencil (its second tip on the paper grain, its width, flow and taper settings) drawing
// straight strokes of constant pressure and speed: a stroke starts with its body's lead, no blob, and at the
// widths people hatch with the grain keeps at least half the contrast it has on a broad line.
TEST_F(PencilInterpreterTest, StrokesStartWithTheirBodyAndKeepTheGrainWhenThin)
{
    renderer::PencilParameters tip = renderer::PencilParameters::default_pencil2();
    tip.tip.setEdge(1.5f, 1.05f, 8.0f, 3.0f);
    tip.tip.setRate(1.2f);
    tip.tip.setGamma(1);
    tip.texture = "pelloc.bundle/pencil_s2-50_30b.png";
    renderer::PencilStroker::configure(sharedFactory(), 1, tip);
    // The tip is configured twice because the interpreter takes its slot from the shared factory,
    // while the canvas draws with the fixture's own.
    renderer::PencilStroker::configure(*factory, 1, tip);
    ASSERT_TRUE(context().makeCurrent());
    PencilStrokeInterpreter& pencil = PencilStrokeInterpreter::instance();
    PencilStrokeInterpreter::Parameters p;
    p.filter.assign("", 1);
    p.width.assign(0.8f, 1.3f, 0.8f, 1.2f);
    p.dotWidth.assign(1.3f, 0.8f, 1.2f);
    p.flow.assign(1.0f, 0.3f, 0.2f, 0.8f);
    p.dotFlow.assign(1.0f, 0.4f, 1.6f);
    p.taper.parse("0.5 3");
    pencil.setParameters(p);
    pencil.setPostFit(false);
    pencil.setClipRect(geom::Box<float>{0, 400, 0, 200});
    // A straight stroke from x0 to 380 along the row y = 100.
    auto draw = [&](float w, float x0) {
        graphics::Collective collective;
        std::shared_ptr<graphics::Group> group = graphics::Group::create(&collective);
        pencil.setupStroke(group.get(),
                           shapes::StrokeLayer(V4{0, 0, 0, 1}, 1, shapes::Shading(shapes::PencilShading(1)),
                                               shapes::BlendModeNormal::get()),
                           1);
        double time = 0;
        // Samples lie 4 pixels apart whatever the start: 90 steps from 20, 115 from -80. At 120
        // samples a second both strokes run at 480 pixels a second, so speed cannot account for a
        // difference between them.
        const int n = int((380 - x0) / 4);
        for (int i = 0; i <= n; ++i, time += 1.0 / 120) {
            const V2 at{x0 + (380 - x0) * float(i) / float(n), 100.3f};
            const V3 attrs{w, 0.5f, 0.3f};
            if (i == 0) {
                pencil.beginStroke(time, at, attrs);
            } else {
                pencil.addSample(time, at, attrs);
            }
        }
        // The loop leaves time one step past the last sample; taking it back ends the stroke at
        // that sample's own time.
        pencil.endStroke(time - 1.0 / 120);
        makeSurface(400, 200);
        // The figure belongs to the local group, so it is drawn and read back before the lambda
        // returns.
        textured->draw(static_cast<const graphics::FigureGraphic&>(group->getLastChild()).figure());
        Picture picture = read();
        surface->destroy();
        surface.reset();
        textured.reset();
        return picture;
    };
    auto mean = [](const Picture& picture, int from, int to) {
        double sum = 0;
        for (int x = from; x < to; ++x) {
            sum += picture.at(x, 100)[3];
        }
        return sum / (to - from);
    };
    std::map<int, double> grain;
    for (const float w : {3.0f, 12.0f}) {
        SCOPED_TRACE(w);
        // The grain stays put on the paper, so the start is held against the same pixels in the body of a
        // stroke that began further back.
        const Picture stroke = draw(w, 20), longer = draw(w, -80);
        writeForInspection("pencil_straight_w" + std::to_string(int(w)), stroke);
        // Outermost inked pixels on the row; gaps the grain leaves between them do not matter. A
        // blank row leaves both at -1 and fails the length check below.
        int first = -1, last = -1;
        for (int x = 0; x < stroke.width; ++x) {
            if (stroke.at(x, 100)[3] > 0) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        ASSERT_GT(last - first, 300);
        // The first twentieth past the cap's rim.
        const int length = last - first, from = first + 3, to = first + length / 20;
        const double start = mean(stroke, from, to), body = mean(longer, from, to);
        const double middle = mean(stroke, first + length / 3, last - length / 3);
        double variance = 0;
        for (int x = first + length / 3; x < last - length / 3; ++x) {
            variance += std::pow(stroke.at(x, 100)[3] - middle, 2);
        }
        // Grain is the standard deviation of alpha over the middle third, away from the ramp and
        // the tapered tail. The divisor matches the loop despite integer division: a length of 361
        // gives 361 - 2 * 120 = 121 pixels.
        grain[int(w)] = std::sqrt(variance / (length - 2 * (length / 3)));
        std::printf("pencil %2.0f px: start %.1f, the same pixels in a body %.1f, grain %.1f (of 255)\n", w, start,
                    body, grain[int(w)]);
        EXPECT_NEAR(start, body, 10);
    }
    EXPECT_GE(grain[3], 0.5 * grain[12]);
}

} // namespace

} // namespace pencil_stroke_interpreter_test
} // namespace strokes_test
