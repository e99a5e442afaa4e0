/*
 * Drives a BrushesStrokeInterpreter over a bare group and checks the figure it builds there. A
 * typical test stores a brush record under a guid, calls setupStroke with a ribbon layer naming
 * that guid, feeds samples through beginStroke and addSample or addCurve, and closes with
 * applyStroke or cancelStroke. The records live in the settings group of the process-wide factory,
 * so tests share that group and keep apart by guid. The last test uses it from two threads, the
 * main one adding brushes while a render job draws with others.
 */
#include "StrokerTestSupport.h"
#include "SharedFactory.h"

#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/operators/brushes/BrushesPrograms.h"
#include "engine/operators/brushes/BrushesStrokeInterpreter.h"
#include "engine/operators/brushes/BrushesStroker.h"
#include "engine/operators/MediaLibraries.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/BrushesShading.h"

#include "engine/base/jobs/Job.h"
#include "engine/base/jobs/JobQueue.h"
#include "engine/renderer/groups/GPURenderGroupUniverse.h"

#include <atomic>
#include <functional>
#include <future>
#include <cmath>

namespace strokes_test {
namespace {

using operators::BrushesStrokeInterpreter;
using renderer::AllBrushesSettings;

// The process-wide factory, which the interpreter reads its brushes from.
renderer::GPUTargetFactory& brushesFactory()
{
    // The bundle path comes first because defining the settings group loads the shader programs
    // from the bundle.
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    voruzabrushes::VoruzaBrushes::require();
    renderer::TexturedContext::require();
    renderer::GPUTargetFactory& factory = sharedFactory();
    if (!factory.hasResourceGroup(renderer::settingsKey())) {
        // Another test of this process made the factory before the registration.
        AllBrushesSettings::define(factory);
    }
    return factory;
}

// The guid ties the layer to a record made by brush(); the two must match for a test's parameters
// to take effect.
shapes::StrokeLayer ribbonLayer(const std::string& guid, float width)
{
    return shapes::StrokeLayer(V4{0, 0, 0, 1}, width, shapes::Shading(shapes::BrushesShading(guid, "")),
                               shapes::BlendModeNormal::get());
}

class BrushesInterpreterTest : public ::testing::Test {
protected:
    void SetUp() override { factory = &brushesFactory(); }

    // Puts a fresh record without parameters under the guid, replacing an older one. The
    // interpreter reads the same object, so parameters set through the returned pointer count from
    // the next setupStroke.
    std::shared_ptr<renderer::BrushesSettings> brush(const std::string& guid)
    {
        return AllBrushesSettings::instance(*factory).newBrushesSettings(guid);
    }

    // Expects the stroke's figure as the last child; the cast to a reference throws std::bad_cast
    // if something else sits on top.
    const shapes::Figure& figure() { return dynamic_cast<graphics::FigureGraphic&>(group->getLastChild()).figure(); }

    renderer::GPUTargetFactory* factory = nullptr;
    // Declared before the group, which takes its address, and so destroyed after it.
    graphics::Collective collective;
    std::shared_ptr<graphics::Group> group = graphics::Group::create(&collective);
    BrushesStrokeInterpreter interpreter;
};

TEST_F(BrushesInterpreterTest, ReachBoundsTheWidestRibbon)
{
    // The expected reach is twice the width plus what the parameters may add: 2 * (10 + 8 * 10) =
    // 180 for vw 1, 2 * (10 + 10) = 40 for pw -1, and 2 * (10 + 5) = 30 for rp 0.5. A negative vw
    // adds nothing. The result stops at 1000, which pw 4.01 at width 100 would pass with 2 * (100
    // + 401) = 1002.
    struct Case {
        float width, vw, pw, rp, reach;
        // A flag left false keeps the parameter absent from the record, which is a different case
        // from a stored 0.
        bool setVw, setPw, setRp;
    };
    const Case cases[] = {
        {10, 0, 0, 0, 20, false, false, false},       {10, 1, 0, 0, 180, true, false, false},
        {10, -3, 0, 0, 20, true, false, false},       {10, 0, -1, 0, 40, false, true, false},
        {250, 0, 0, 0, 500, false, false, false},     {100, 0, 4, 0, 1000, false, true, false},
        {100, 0, 4.01f, 0, 1000, false, true, false}, {10, 0, 0, 0.5f, 30, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " vw " + std::to_string(c.vw) + " pw " + std::to_string(c.pw));
        auto record = brush("reach");
        if (c.setVw) {
            record->parameters["velocitywidth"].SetNumber(c.vw);
        }
        if (c.setPw) {
            record->parameters["pressurewidth"].SetNumber(c.pw);
        }
        if (c.setRp) {
            record->parameters["randposition"].SetNumber(c.rp);
        }
        interpreter.setupStroke(group.get(), ribbonLayer("reach", c.width));
        EXPECT_FLOAT_EQ(interpreter.reach(), c.reach);
    }
    // A bound of 500 exactly, and of 501.
    auto record = brush("bound");
    // Pressure width 1 doubles the ribbon: 2 * (250 + 250) lands on the limit of 1000, while 2 *
    // (250.5 + 250.5) = 1002 is cut back to it.
    record->parameters["pressurewidth"].SetNumber(1);
    interpreter.setupStroke(group.get(), ribbonLayer("bound", 250));
    EXPECT_FLOAT_EQ(interpreter.reach(), 1000);
    interpreter.setupStroke(group.get(), ribbonLayer("bound", 250.5f));
    EXPECT_FLOAT_EQ(interpreter.reach(), 1000);
    // Not a number counts as 0.
    record->parameters["pressurewidth"].SetString("much");
    interpreter.setupStroke(group.get(), ribbonLayer("bound", 10));
    EXPECT_FLOAT_EQ(interpreter.reach(), 20);
}

TEST_F(BrushesInterpreterTest, AFingerSampleDropsEveryPressure)
{
    brush("finger");
    // The pen-only pass is the control: it shows that pressures do reach the figure, without which
    // the zeros of the finger pass would prove nothing.
    for (const bool finger : {false, true}) {
        SCOPED_TRACE(finger ? "with a finger sample" : "pen only");
        interpreter.setupStroke(group.get(), ribbonLayer("finger", 8));
        interpreter.beginStroke(1.0, V2{10, 10}, V3{8, 0.6f, 0.5f});
        for (int i = 1; i <= 30; ++i) {
            // One negative third component marks a finger. Samples 1 to 14 came before it with
            // pressure 0.5, so the check below also covers values stored earlier.
            const float z = finger && i == 15 ? -1 : 0.5f;
            interpreter.addSample(1.0 + i / 60.0, V2{10.0f + 4 * i, 10 + 20 * std::sin(i / 5.0f)}, V3{8, 0.6f, z});
        }
        const shapes::Figure& f = figure();
        ASSERT_EQ(f.data().curves.size(), 1u);
        bool anyPressure = false;
        for (const V3& v : f.data().curves[0].values) {
            EXPECT_EQ(v[0], 8);
            anyPressure = anyPressure || v[2] != 0;
            if (finger) {
                EXPECT_EQ(v[2], 0);
            }
        }
        EXPECT_EQ(anyPressure, !finger);
        ASSERT_TRUE(interpreter.applyStroke(1));
    }
}

TEST_F(BrushesInterpreterTest, ShortStrokesAreStraightLongerOnesCubic)
{
    brush("shape");
    interpreter.setupStroke(group.get(), ribbonLayer("shape", 8));
    interpreter.beginStroke(0, V2{0, 0}, V3{8, 0.5f, 0.5f});
    const shapes::Figure& f = figure();
    ASSERT_EQ(f.path().size(), 1u);
    EXPECT_EQ(f.path()[0].degree, 1);
    EXPECT_EQ(f.data().dimension, 3);
    for (int i = 1; i <= 40; ++i) {
        interpreter.addSample(i / 60.0, V2{5.0f * i, 30 * std::sin(i / 6.0f)}, V3{8, 0.5f, 0.5f});
    }
    const shapes::Figure& g = figure();
    ASSERT_EQ(g.path().size(), 1u);
    EXPECT_EQ(g.path()[0].degree, 3);
    // A cubic path has one start point and three more per segment, while values sit on the segment
    // ends: 10 segments give 31 points and (31 - 1) / 3 + 1 = 11 values.
    EXPECT_EQ((g.path()[0].points.size() - 1) / 3 + 1, g.data().curves[0].values.size());
    // The stroke's stored shading carries the reach as its maximum width.
    const auto* shading = static_cast<const shapes::BrushesShading*>(g.paint().strokeLayer().shading().value());
    // The record has no widening parameters, so the reach is 2 * 8 = 16.
    EXPECT_EQ(shading->maxWidth(), 16);
    EXPECT_TRUE(interpreter.applyStroke(1));
    EXPECT_FALSE(interpreter.applyStroke(1)) << "the group is forgotten";
}

TEST_F(BrushesInterpreterTest, CurvePiecesAreAtMostOneSecondApart)
{
    brush("curve");
    interpreter.setupStroke(group.get(), ribbonLayer("curve", 8));
    interpreter.beginStroke(10, V2{0, 0}, V3{8, 0.5f, 0.5f});
    // Two cubic pieces of three points each; the first starts where beginStroke left off.
    const V2 pieces[6] = {V2{10, 0}, V2{20, 0}, V2{30, 0}, V2{40, 0}, V2{50, 0}, V2{60, 0}};
    interpreter.addCurve(20, 2, pieces, V3{8, 0.5f, 0.5f});
    // Times count in milliseconds from beginStroke, whereas the calls take seconds.
    const std::vector<float>& times = interpreter.sampleTimes();
    ASSERT_GE(times.size(), 3u);
    // Ten seconds for two pieces: each still takes one, so the curve ends two seconds in.
    EXPECT_NEAR(times.back(), 2000, 1e-2);
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i], times[i - 1]);
    }
}

TEST_F(BrushesInterpreterTest, SetUpNeedsARibbonShadingAndCancelKeepsForeignChildren)
{
    const shapes::StrokeLayer pen(V4{0, 0, 0, 1}, 4, shapes::Shading(shapes::PenShading(0)),
                                  shapes::BlendModeNormal::get());
    try {
        interpreter.setupStroke(group.get(), pen);
        ADD_FAILURE() << "a pen shading was taken";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Assertion failed");
    }

    brush("cancel");
    interpreter.setupStroke(group.get(), ribbonLayer("cancel", 8));
    interpreter.beginStroke(0, V2{0, 0}, V3{8, 0.5f, 0.5f});
    ASSERT_EQ(group->numChildren(), 1u);
    // A foreign child on top of the stroke's figure. cancelStroke removes the last child if it is
    // the stroke's own, so here both stay, and applyStroke refuses as well.
    const auto other = graphics::Group::create(&collective);
    group->addChild(*other);
    interpreter.cancelStroke();
    EXPECT_EQ(group->numChildren(), 2u);
    EXPECT_FALSE(interpreter.applyStroke(1));
    group->removeLastChild();
    interpreter.cancelStroke();
    EXPECT_EQ(group->numChildren(), 0u) << "the binding was kept, so the figure goes now";
    EXPECT_FALSE(interpreter.applyStroke(1));
}

// The main thread sets brushes and strokes up while the render worker draws ribbon strokes: every use of the
// settings group is locked, which ThreadSanitizer checks in its build.
TEST_F(BrushesInterpreterTest, SetUpAndDrawingOnTwoThreads)
{
    class Resolver : public renderer::BrushesStroker::BrushResolver {
    public:
        void parametersForBrush(BrushEngine::Parameters& p, const shapes::BrushesShading&) override
        {
            p["width"].SetNumber(12);
            p["noise"].SetNumber(0);
            p["velocitywidth"].SetNumber(0.5);
        }
    };
    renderer::BrushesStroker::setBrushResolver(std::make_shared<Resolver>());
    ASSERT_TRUE(factory->mainTarget().renderContext()->makeCurrent());
    // The worker's three brushes are configured before its job is pushed, so its draws find
    // finished records; the main thread's later configure calls use other guids.
    for (int k = 0; k < 3; ++k) {
        renderer::BrushesStroker::configure(shapes::BrushesShading("worker" + std::to_string(k), ""));
    }
    renderer::TexturedContextGroup contexts;
    std::atomic<bool> done{false};
    std::atomic<int> drawn{0};
    std::atomic<bool> current{true};
    std::promise<void> finished;
    // The drawing runs as a job of the render queue: the background context belongs to its one thread, which
    // keeps it current between jobs, so no other thread could take it.
    struct Draws : base::Job {
        std::function<void()> body;
        void run() override { body(); }
    };
    auto draws = std::make_shared<Draws>();
    draws->body = [&] {
        // Declared first in the body, so destroyed last: the promise is fulfilled after the
        // surface and context objects have gone out of scope, and on the early returns too.
        // Without it the wait at the end would block forever.
        struct Finish {
            std::promise<void>& p;
            ~Finish() { p.set_value(); }
        } finish{finished};
        renderer::GPUTarget& target = factory->localTarget();
        if (!target.renderContext()->makeCurrent()) {
            current = false;
            return;
        }
        renderer::AllBrushesPrograms::load(target);
        auto surface = renderer::TexturedSurface::Factory().create(target, 96, 96, false);
        ASSERT_TRUE(surface);
        target.renderContext()->bindBuffer(gpu::RenderContext::BufferName::Color, *surface->colorBuffer(), 0);
        renderer::TexturedContext textured(contexts);
        textured.setTarget(target, *surface, 96, 96, true);
        // Draws as long as the main thread is busy, but ten times at least, so the count checked
        // at the end holds even if that thread finishes first.
        for (int i = 0; !done || i < 10; ++i) {
            shapes::Figure figure;
            figure.mutablePaint().assign(ribbonLayer("worker" + std::to_string(i % 3), 12));
            figure.mutablePath().moveTo(V2{10, 10}, 1);
            figure.mutableData().moveTo(V3{12, 0, 0}, 3, 1);
            figure.mutablePath().lineTo(V2{80, 20.0f + float(i % 50)});
            figure.mutableData().lineTo(V3{12, 0, 0});
            textured.draw(figure);
            ++drawn;
        }
        // Waits for the GPU to complete the draws before their surface is destroyed.
        target.renderContext()->finish();
        surface->destroy();
    };
    base::JobQueue& queue = renderer::GPURenderGroupUniverse::instance().queue;
    queue.acquire();
    queue.push(draws);
    queue.release();
    for (int i = 0; i < 20; ++i) {
        // A new guid per round, so configure adds a record while the worker looks up its own.
        const std::string guid = "main" + std::to_string(i);
        const shapes::BrushesShading shading(guid, "");
        renderer::BrushesStroker::configure(shading);
        interpreter.setupStroke(group.get(), ribbonLayer(guid, 6));
        interpreter.beginStroke(0, V2{0, 0}, V3{6, 0.5f, 0.5f});
        interpreter.addSample(0.02, V2{20, 5}, V3{6, 0.5f, 0.5f});
        interpreter.addSample(0.04, V2{40, 0}, V3{6, 0.5f, 0.5f});
        EXPECT_TRUE(interpreter.applyStroke(1));
        EXPECT_FLOAT_EQ(interpreter.reach(), 2 * (6 + 0.5f * 6 * 8));
    }
    // Must come before the wait, since the worker's loop runs on until it sees the flag. The wait
    // in turn keeps the locals that the job captured by reference alive until its body has ended.
    done = true;
    finished.get_future().wait();
    EXPECT_TRUE(current) << "the render thread takes the background context";
    EXPECT_GE(drawn.load(), 10);
    renderer::BrushesStroker::setBrushResolver(nullptr);
}

} // namespace
} // namespace strokes_test
