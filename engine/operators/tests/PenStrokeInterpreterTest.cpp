#include "StrokerTestSupport.h"
#include "SharedFactory.h"

#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/operators/pen/EraseStrokeInterpreter.h"
#include "engine/operators/pen/PenStrokeInterpreter.h"
#include "engine/operators/stroke/InputSequence.h"
#include "engine/shapes/BlendMode.h"

namespace strokes_test {
namespace {

using operators::PenStrokeInterpreter;

const float kBreakpoints[4] = {1.0f, 3.5f, 10.0f, 100.0f};

// Strokes of the pen interpreter into a group of its own, drawn with the pen stroker.
class PenInterpreterTest : public StrokerTest {
protected:
    void SetUp() override
    {
        StrokerTest::SetUp();
        // The interpreter reads the slot's scalars from the process-wide factory; the drawing target is ours.
        sharedFactory();
        ASSERT_TRUE(context().makeCurrent());
    }

    void setup(PenStrokeInterpreter& pen, const PenStrokeInterpreter::Parameters& parameters,
               const shapes::BlendModeDefinition* mode, float width = 1)
    {
        pen.setParameters(parameters);
        pen.setPostFit(false);
        pen.setClipRect(geom::Box<float>{0, 320, 0, 160});
        pen.setupStroke(group_.get(), shapes::StrokeLayer(color, width, shapes::Shading(shapes::PenShading(0)), mode),
                        1);
    }

    // Samples every 2 units along y = y0 + a·sin(2π(x − x0)/period), widths running from w0 to w1.
    void sine(PenStrokeInterpreter& pen, float x0, float x1, float y0, float a, float period, float w0, float w1)
    {
        double time = 0;
        for (float x = x0; x <= x1; x += 2, time += 0.004) {
            const V2 p{x, y0 + a * std::sin(2 * float(M_PI) * (x - x0) / period)};
            const V3 attrs{w0 + (w1 - w0) * (x - x0) / (x1 - x0), 0.5f, -1};
            if (x == x0) {
                pen.beginStroke(time, p, attrs);
            } else {
                pen.addSample(time, p, attrs);
            }
        }
        pen.endStroke(time);
    }

    const shapes::Figure& lastFigure() const
    {
        return static_cast<const graphics::FigureGraphic&>(group_->getLastChild()).figure();
    }

    V4 color{0.1f, 0.1f, 0.1f, 1};
    graphics::Collective collective_;
    std::shared_ptr<graphics::Group> group_ = graphics::Group::create(&collective_);
};

// Covered length along the line through p in direction n, in quarter-pixel steps.
float crossSection(const Picture& picture, V2 p, V2 n)
{
    auto covered = [&](V2 q) {
        const int x = int(std::floor(q[0])), y = int(std::floor(q[1]));
        return x >= 0 && y >= 0 && x < picture.width && y < picture.height && picture.at(x, y)[3] >= 128;
    };
    float length = 0;
    for (const float side : {1.0f, -1.0f}) {
        for (float t = side > 0 ? 0 : 0.25f; t < 100 && covered(p + n * (side * t)); t += 0.25f) {
            length += 0.25f;
        }
    }
    return length;
}

TEST_F(PenInterpreterTest, SineStrokeHasTheSampleWidths)
{
    // The widths are the interpreter's; a hard tip draws them without a soft rim of its own.
    renderer::PenStroker::configure(*factory, 0, hardPen());
    makeSurface(320, 160);
    PenStrokeInterpreter pen;
    setup(pen, PenStrokeInterpreter::Parameters(), shapes::BlendModeNormal::get());
    const float x0 = 40, x1 = 280, w0 = 10, w1 = 20;
    sine(pen, x0, x1, 80, 40, 160, w0, w1);
    ASSERT_TRUE(pen.applyStroke(1));
    textured->draw(lastFigure());
    const Picture picture = read();
    writeForInspection("pen_interpreter_sine", picture);

    for (const float x : {70.0f, 110.0f, 160.0f, 200.0f, 250.0f}) {
        SCOPED_TRACE(x);
        const float phase = 2 * float(M_PI) * (x - x0) / 160;
        const V2 p{x, 80 + 40 * std::sin(phase)};
        const V2 slope{1, 40 * 2 * float(M_PI) / 160 * std::cos(phase)};
        const V2 tangent = slope / geom::length(slope);
        const float expected = w0 + (w1 - w0) * (x - x0) / (x1 - x0);
        EXPECT_NEAR(crossSection(picture, p, V2{-tangent[1], tangent[0]}), expected, 1.0f);
    }
}

TEST_F(PenInterpreterTest, OneSampleIsADot)
{
    // The widths are the interpreter's; a hard tip draws them without a soft rim of its own.
    renderer::PenStroker::configure(*factory, 0, hardPen());
    makeSurface(64, 64);
    PenStrokeInterpreter pen;
    PenStrokeInterpreter::Parameters parameters;
    parameters.dotFlow.assign(1.2f, 1, 1);
    setup(pen, parameters, shapes::BlendModeNormal::get());
    pen.beginStroke(0, V2{32, 32}, V3{12, 0.5f, -1});
    pen.endStroke(0.01);
    ASSERT_TRUE(pen.applyStroke(1));
    const shapes::Figure& dot = lastFigure();
    ASSERT_EQ(dot.path().size(), 1u);
    EXPECT_EQ(dot.path()[0].numSegments(), 0);
    EXPECT_FLOAT_EQ(dot.data().curves[0].values[0][0], 12) << "no real pressure: the tool width";
    EXPECT_FLOAT_EQ(dot.data().curves[0].values[0][1], 1.2f) << "1.2 x the base flow of 1";

    textured->draw(dot);
    const Picture picture = read();
    writeForInspection("pen_interpreter_dot", picture);
    EXPECT_NEAR(crossSection(picture, V2{32.5f, 32.5f}, V2{1, 0}), 12, 1.0f);
    EXPECT_NEAR(crossSection(picture, V2{32.5f, 32.5f}, V2{0, 1}), 12, 1.0f);
}

TEST_F(PenInterpreterTest, BulbsShapeBothEnds)
{
    PenStrokeInterpreter::BulbParams bulb;
    bulb.parseSizes(kBreakpoints, "4 7 20 200");
    EXPECT_EQ(std::vector<float>(bulb.sizes.y, bulb.sizes.y + 4), (std::vector<float>{4, 2, 2, 2}));
    EXPECT_FLOAT_EQ(bulb.sizes(3.5f), 2);
    bulb.parseFlows(kBreakpoints, "1.5");
    EXPECT_EQ(std::vector<float>(bulb.flows.y, bulb.flows.y + 4), (std::vector<float>{1.5f, 1.5f, 1.5f, 1.5f}))
        << "the last number repeats";
    bulb.enabled = 1;

    struct Case {
        int enabled;
        float length;
    };
    for (const Case c : {Case{0, 60}, Case{1, 60}, Case{1, 10}}) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << " length " << c.length);
        PenStrokeInterpreter pen;
        PenStrokeInterpreter::Parameters parameters;
        parameters.bulb = bulb;
        parameters.bulb.enabled = c.enabled;
        setup(pen, parameters, shapes::BlendModeNormal::get());
        double time = 0;
        pen.beginStroke(time, V2{20, 20}, V3{3.5f, 0.5f, -1});
        for (float x = 1; x <= c.length; x += 1) {
            pen.addSample(time += 0.004, V2{20 + x, 20}, V3{3.5f, 0.5f, -1});
        }
        pen.endStroke(time + 0.004);
        ASSERT_TRUE(pen.applyStroke(1));
        const shapes::Figure& figure = lastFigure();
        const auto& values = figure.data().curves.back().values;
        const float start = values.front()[2], end = values.back()[2];
        // The start bulb is measured along the samples, the end bulb along the stored distances.
        for (const V3& v : values) {
            if (!c.enabled || (v[2] - start >= 20 && end - v[2] >= 14)) {
                EXPECT_FLOAT_EQ(v[0], 3.5f) << "at " << v[2];
                EXPECT_FLOAT_EQ(v[1], 1) << "at " << v[2];
            } else if (v[2] - start < 4 || end - v[2] < 10) {
                EXPECT_GT(v[0], 3.5f) << "at " << v[2];
            }
        }
        if (c.enabled) {
            // On a short stroke the end bulb is laid over the start bulb's widths.
            EXPECT_GE(values.front()[0], 7) << "the start point has the bulb width";
            EXPECT_GE(values.back()[0], 7);
            EXPECT_GE(figure.paint().strokeLayer().width(), values.back()[0]);
            if (c.length > 30) {
                EXPECT_FLOAT_EQ(values.front()[0], 7);
                EXPECT_FLOAT_EQ(values.back()[0], 7) << "so has the end point";
                EXPECT_FLOAT_EQ(values.back()[1], 1.5f) << "and the bulb flow";
            }
        }
    }
}

TEST_F(PenInterpreterTest, OpacityBecomesFlowWithTheSlotScalars)
{
    renderer::GPUTargetFactory& shared = sharedFactory();
    renderer::PenStroker::configure(shared, 0, renderer::EraserParameters::default_eraser());
    ASSERT_TRUE(context().makeCurrent());
    const renderer::PenSettings& pen = renderer::PenSettings::penInstance(shared, 0);
    const renderer::PenSettings& eraser = renderer::PenSettings::eraserInstance(shared, 0);
    ASSERT_NE(pen.flowrate, eraser.flowrate);

    for (const auto* mode : {static_cast<const shapes::BlendModeDefinition*>(shapes::BlendModeNormal::get()),
                             static_cast<const shapes::BlendModeDefinition*>(shapes::BlendModeErase::get())}) {
        const renderer::PenSettings& settings = mode == shapes::BlendModeErase::get() ? eraser : pen;
        PenStrokeInterpreter interpreter;
        interpreter.setParameters(PenStrokeInterpreter::Parameters());
        interpreter.setClipRect(geom::Box<float>{0, 320, 0, 160});
        interpreter.setupStroke(group_.get(),
                                shapes::StrokeLayer(color, 4, shapes::Shading(shapes::PenShading(0)), mode), 0.5f);
        interpreter.beginStroke(0, V2{20, 20}, V3{4, 0.5f, -1});
        for (int i = 1; i <= 20; ++i) {
            interpreter.addSample(0.004 * i, V2{20.0f + 2 * float(i), 20}, V3{4, 0.5f, -1});
        }
        interpreter.endStroke(0.1);
        ASSERT_TRUE(interpreter.applyStroke(1));
        EXPECT_FLOAT_EQ(lastFigure().data().curves[0].values[1][1],
                        operators::pelloc::flowForScaledOpacity(0.5f, settings.flowrate, settings.gamma));
    }
}

TEST_F(PenInterpreterTest, EraserRemovesThePenStrokeAndNothingElse)
{
    makeSurface(160, 120);
    PenStrokeInterpreter pen;
    setup(pen, PenStrokeInterpreter::Parameters(), shapes::BlendModeNormal::get());
    double time = 0;
    pen.beginStroke(time, V2{20, 60}, V3{24, 0.5f, -1});
    for (float x = 22; x <= 140; x += 2) {
        pen.addSample(time += 0.004, V2{x, 60}, V3{24, 0.5f, -1});
    }
    pen.endStroke(time + 0.004);
    ASSERT_TRUE(pen.applyStroke(1));
    textured->draw(lastFigure());
    const Picture before = read();

    // The pen-shaped eraser goes across it, through the eraser interpreter, as the stroke commands hand it over.
    PenStrokeInterpreter& shaped = PenStrokeInterpreter::instance(0);
    setup(shaped, PenStrokeInterpreter::Parameters(), shapes::BlendModeErase::get());
    operators::EraseStrokeInterpreter& eraser = operators::EraseStrokeInterpreter::instance();
    eraser.setInterpreters({&shaped});
    eraser.setMinimumVelocity(0.16f);
    time = 1;
    eraser.beginStroke(time, V2{80, 10}, V3{20, 0.5f, -1});
    for (float y = 12; y <= 110; y += 2) {
        eraser.addSample(time += 0.004, V2{80, y}, V3{20, 0.5f, -1});
    }
    eraser.endStroke(time + 0.004);
    ASSERT_TRUE(eraser.applyStroke(1));
    textured->draw(lastFigure());
    const Picture after = read();
    writeForInspection("pen_before_eraser", before);
    writeForInspection("pen_after_eraser", after);
    eraser.setInterpreters({});

    int core = 0, far = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) {
            // Inside the eraser's soft edge of 5.5 pixels.
            if (std::abs(x + 0.5f - 80) < 3 && std::abs(y + 0.5f - 60) < 8) {
                ++core;
                EXPECT_LT(after.at(x, y)[3], 1) << x << ", " << y << " was " << int(before.at(x, y)[3]);
            } else if (std::abs(x + 0.5f - 80) > 12) {
                ++far;
                EXPECT_EQ(after.at(x, y), before.at(x, y)) << x << ", " << y;
            }
        }
    }
    EXPECT_GT(core, 0);
    EXPECT_GT(far, 0);
    // The eraser's soft edge erases softly: partly erased pixels rising towards the stroke on either side.
    for (const int side : {-1, 1}) {
        int partly = 0;
        int previous = -1;
        for (int d = 3; d <= 11; ++d) {
            const int x = 80 + side * d - (side < 0 ? 1 : 0);
            const int a = after.at(x, 60)[3];
            partly += a > 0 && a < before.at(x, 60)[3];
            EXPECT_GE(a, previous) << x;
            previous = a;
        }
        EXPECT_GE(partly, 3) << "side " << side;
    }
    EXPECT_EQ(before.at(80, 60)[3], 255);
}

} // namespace
} // namespace strokes_test
