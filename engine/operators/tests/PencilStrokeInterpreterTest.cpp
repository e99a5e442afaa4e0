#include "StrokerTestSupport.h"
#include "SharedFactory.h"

#include "engine/graphics/Collective.h"
#include "engine/graphics/Group.h"
#include "engine/operators/PencilStrokeInterpreter.h"
#include "engine/operators/PencilStrokeInterpreterImpl.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/PencilShading.h"

namespace strokes_test {
namespace {

using operators::PencilStrokeInterpreter;
using Taper = PencilStrokeInterpreter::EndTaper;
using Dynamics = PencilStrokeInterpreter::Impl::Dynamics;

TEST(PencilTaperTest, ParsesTwoNumbersOrKeepsItsState)
{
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
            const float r = float(1 - std::pow(1.0 - remaining, double(exponent)));
            EXPECT_NEAR(t[0], 8 * (r + 0.25f * (1 - r)), 1e-5) << exponent << " " << remaining;
            EXPECT_NEAR(t[1], 0.6f * r, 1e-6) << exponent << " " << remaining;
            EXPECT_EQ(t[2], 0);
        }
    }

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
} // namespace strokes_test
