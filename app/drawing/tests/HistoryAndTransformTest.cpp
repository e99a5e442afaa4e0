/*
 * Checks how commands on a drawing page meet work that is still going on: strokes that dry, undo
 * and redo, and the animated return of the view to the identity. The fixtures open a page, issue
 * the static commands, then turn the main run loop by hand so that time passes in known steps.
 * Results are read back from the page's edit state, its layers and the task count of its contents.
 * That count links the parts: while it is above zero editing is refused, so the tests of
 * animations check that it returns to zero.
 */
#include "app/drawing/commands/AnimateTransformToIdentityTask.h"
#include "app/drawing/commands/HistoryCommands.h"
#include "app/drawing/commands/TransformDrawingCommands.h"
#include "app/drawing/views/ViewAnimations.h"

#include "app/drawing/tests/CommandFixtures.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/operators/watercolor/AquarellStrokeInterpreter.h"
#include "kit/TWKModelTaskQueue.h"
#include "platform/ca/DisplayLink.h"
#include "platform/ui/controls/ImageView.h"

#include <gtest/gtest.h>

namespace {

using namespace drawing_testing;

// Casts to a reference, so a child that is not a FigureGraphic throws std::bad_cast and fails the
// test instead of yielding a null pointer. The index is not checked, so the caller must know that
// the child exists.
const shapes::Simulation& simulationAt(artwork::Layer& layer, std::size_t index)
{
    return dynamic_cast<graphics::FigureGraphic&>(layer.begin()[std::ptrdiff_t(index)]).simulation();
}

class WatercolourDryingTest : public DrawingCommandsTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, and watercolour is switched on before the page opens, so
        // each test starts on a page that can already take such strokes.
        DrawingCommandsTest::SetUp();
        enableWatercolor(true);
        open(page);
    }
    Page page;
};

// A watercolour stroke keeps the page animating, through the frame loop's display link, for the medium's
// drying time; then the loop pauses.
TEST_F(WatercolourDryingTest, TheFrameLoopRunsForTheDryingTimeThenPauses)
{
    const double drying = operators::AquarellStrokeInterpreter::instance().maxDryingTime();
    // The look at 500 ms has to fall inside the drying. With more than one second of drying, half
    // a second is less than half of it.
    ASSERT_GT(drying, 1);
    // Rendering first lets the loop be seen paused before the stroke, so that its running later
    // can be put down to the stroke.
    render();
    ASSERT_TRUE(loop->displayLink().isPaused());
    select(kMarkingTypeWatercolor);
    drawLine({-200, 0}, {200, 0});
    ASSERT_EQ(page.layer(1).numChildren(), 1u);
    EXPECT_TRUE(page.editState->animator().animating());
    ns::RunLoop::main().runFor(ns::Clock::Duration(std::chrono::milliseconds(500)));
    EXPECT_FALSE(loop->displayLink().isPaused());
    EXPECT_FALSE(simulationAt(page.layer(1), 0).finished());
    // Counted from here and not from the stroke, so about half a second more than the drying time
    // has passed when the loop is checked.
    ns::RunLoop::main().runFor(std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(drying)));
    EXPECT_TRUE(loop->displayLink().isPaused());
    EXPECT_TRUE(simulationAt(page.layer(1), 0).finished());
}

TEST_F(WatercolourDryingTest, APenStrokeDriesItAtOnceAndAWatercolourStrokeOnlyStopsIt)
{
    select(kMarkingTypeWatercolor);
    drawLine({-200, 0}, {200, 0});
    select(kMarkingTypePen);
    drawLine({-200, 100}, {200, 100});
    // Children are in drawing order: 0 is the watercolour stroke, 1 the pen stroke.
    EXPECT_TRUE(simulationAt(page.layer(1), 0).finished()) << "dried at once";
    EXPECT_FALSE(page.editState->animator().animating());

    select(kMarkingTypeWatercolor);
    drawLine({-200, -100}, {200, -100});
    drawLine({-200, -200}, {200, -200});
    ASSERT_EQ(page.layer(1).numChildren(), 4u);
    // Children 2 and 3 are the new pair. Starting stroke 3 halts the simulation of stroke 2 short
    // of its end, while stroke 3 keeps the animator busy.
    EXPECT_FALSE(simulationAt(page.layer(1), 2).finished()) << "stopped, not dried";
    EXPECT_TRUE(page.editState->animator().animating()) << "the newest stroke dries";
}

class HistoryCommandsTest : public DrawingCommandsTest {};

TEST_F(HistoryCommandsTest, UndoWithNothingToUndoIsFalseAndLeavesTheDryingRunning)
{
    Page page;
    open(page);
    EXPECT_FALSE(HistoryCommands::undo(1));
    EXPECT_FALSE(HistoryCommands::redo(1));
    select(kMarkingTypeWatercolor);
    drawLine({-200, 0}, {200, 0});
    ASSERT_TRUE(page.editState->animator().animating());
    // A fresh stroke leaves nothing to redo, so the call has to give up before it touches the
    // animator. The undo further down has one stroke to take back and does stop it.
    EXPECT_FALSE(HistoryCommands::redo(1));
    EXPECT_TRUE(page.editState->animator().animating());
    EXPECT_FALSE(simulationAt(page.layer(1), 0).finished());
    // Undo finishes the drying first.
    EXPECT_TRUE(HistoryCommands::undo(1));
    EXPECT_FALSE(page.editState->animator().animating());
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(HistoryCommandsTest, ACountLargerThanTheHistoryUndoesEverything)
{
    Page page;
    open(page);
    // Three strokes at y 0, 40 and 80 make three history steps. Asking for ten takes back those
    // three and still counts as success; a redo of two then restores two of them.
    for (int i = 0; i < 3; ++i)
        drawLine({-200, 40.0 * i}, {200, 40.0 * i});
    ASSERT_EQ(page.layer(1).numChildren(), 3u);
    EXPECT_TRUE(HistoryCommands::undo(10));
    EXPECT_EQ(page.layer(1).numChildren(), 0u);
    EXPECT_EQ(page.editState->undoCountDrawingLayers(), 0);
    EXPECT_FALSE(HistoryCommands::undo(1));
    EXPECT_TRUE(HistoryCommands::redo(2));
    EXPECT_EQ(page.layer(1).numChildren(), 2u);
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(HistoryCommandsTest, NothingIsUndoneWhileEditingIsRefusedOrWithoutAPage)
{
    // No page is open yet, so undo answers false and the scrub must return without an edit state
    // to work on.
    EXPECT_FALSE(HistoryCommands::undo(1));
    HistoryCommands::beginHistoryScrub();
    Page page;
    open(page);
    drawLine({-200, 0}, {200, 0});
    // A pending task on the contents is enough to refuse editing. The count goes back to zero
    // below, or the scrub could not be expected to start.
    page.contents->setTaskCount(1);
    EXPECT_FALSE(HistoryCommands::undo(1));
    EXPECT_EQ(page.layer(1).numChildren(), 1u);
    page.contents->setTaskCount(0);

    HistoryCommands::beginHistoryScrub();
    EXPECT_TRUE(page.editState->historyScrubInProgress());
    // Starting a scrub takes no step by itself: the one stroke can still be undone.
    EXPECT_EQ(page.editState->undoCountDrawingLayers(), 1);
    HistoryCommands::endHistoryScrub();
    EXPECT_FALSE(page.editState->historyScrubInProgress());
}

class TransformCommandsTest : public DrawingCommandsTest {
protected:
    void SetUp() override
    {
        DrawingCommandsTest::SetUp();
        open(page);
    }
    Page page;
};

TEST_F(TransformCommandsTest, ThePinchAndPanReportTheTransformOnlyWithAPage)
{
    TransformDrawingCommands::beginDrawingViewTransform();
    EXPECT_TRUE(page.editState->viewBeingTransformed());
    TransformDrawingCommands::setDrawingViewTransform({2, 0, 0, 2, 30, -40});
    EXPECT_EQ(page.editState->viewTransform(), (cg::AffineTransform{2, 0, 0, 2, 30, -40}));
    TransformDrawingCommands::endDrawingViewTransform();
    EXPECT_FALSE(page.editState->viewBeingTransformed());

    // With no page on the model the commands must leave the old edit state alone. It keeps the
    // scale of 2 set above, not the 3 sent now.
    model->setPageEditState(nullptr);
    TransformDrawingCommands::beginDrawingViewTransform();
    TransformDrawingCommands::setDrawingViewTransform({3, 0, 0, 3, 0, 0});
    TransformDrawingCommands::animateDrawingViewToIdentityTransformWithFrameCount(10, false);
    EXPECT_FALSE(page.editState->viewBeingTransformed());
    EXPECT_EQ(page.editState->viewTransform().a, 2);
}

// The zoom-back moves linearly to the identity, one frame per turn of the run loop, and refuses editing
// while it runs.
TEST_F(TransformCommandsTest, TheZoomBackReachesTheIdentityInTenTurnsAndRefusesEditingMeanwhile)
{
    const cg::AffineTransform start{3, 0, 0, 3, 200, -100};
    page.editState->setViewTransform(start);
    std::vector<cg::AffineTransform> frames;
    // Added after the start transform is set, so the start is not recorded as a frame. The block
    // refers to locals of this test, so it must be removed before they go out of scope.
    page.editState->addObserver(this, "viewTransform", [&](const std::string&, ns::Object&) {
        frames.push_back(page.editState->viewTransform());
    });
    TransformDrawingCommands::animateDrawingViewToIdentityTransformWithFrameCount(10, true);
    EXPECT_FALSE(page.editState->editingIsAllowed());
    StrokeCommands::begin({0, 0}, 0, 1, StrokeDataMake(false, 0.5, 0.5, false, 0));
    EXPECT_FALSE(page.editState->editInProgress()) << "no stroke begins";
    EXPECT_FALSE(HistoryCommands::undo(1));

    // Turn by turn: the start step, then ten frames.
    ns::RunLoop::main().runMode(ns::RunLoopMode::Default, ns::Clock::currentNow());
    // This first turn starts the task and moves nothing, which is why exactly ten more turns bring
    // ten frames.
    EXPECT_TRUE(page.editState->viewBeingAnimated());
    int turns = 0;
    // The limit of 50 turns makes a stalled animation fail the assertions below instead of hanging
    // the test.
    while (frames.size() < 10 && turns < 50) {
        ns::RunLoop::main().runMode(ns::RunLoopMode::Default, ns::Clock::currentNow());
        ++turns;
    }
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(turns, 10);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Frame i has covered the share (i + 1) / 10 of the way. For i = 4 the share is 0.5, so a
        // and d are 2, tx is 100 and ty is -50.
        const double f = double(i + 1) / 10;
        EXPECT_NEAR(frames[i].a, 3 - 2 * f, 1e-9);
        EXPECT_NEAR(frames[i].d, 3 - 2 * f, 1e-9);
        EXPECT_NEAR(frames[i].tx, 200 - 200 * f, 1e-9);
        EXPECT_NEAR(frames[i].ty, -100 + 100 * f, 1e-9);
        EXPECT_EQ(frames[i].b, 0);
        EXPECT_EQ(frames[i].c, 0);
    }
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(page.editState->viewTransform(), cg::AffineTransform::identity());
    EXPECT_FALSE(page.editState->viewBeingAnimated());
    EXPECT_FALSE(page.editState->viewBeingTransformed());
    EXPECT_EQ(page.contents->taskCount(), 0);
    EXPECT_TRUE(page.editState->editingIsAllowed());
    page.editState->removeObserver(this, "viewTransform");
}

TEST_F(TransformCommandsTest, ACancelOnSuspendJumpsStraightToTheIdentity)
{
    page.editState->setViewTransform({2, 0, 0, 2, 50, 50});
    TransformDrawingCommands::animateDrawingViewToIdentityTransformWithFrameCount(10, true);
    ns::RunLoop::main().runMode(ns::RunLoopMode::Default, ns::Clock::currentNow());
    ns::RunLoop::main().runMode(ns::RunLoopMode::Default, ns::Clock::currentNow());
    // One turn started the task and one applied a frame, so the scale is on its way from 2 to 1.
    EXPECT_NE(page.editState->viewTransform(), cg::AffineTransform::identity());
    TWKModelTaskQueue::mainQueue()->cancelAllForSuspend();
    // Two turns are far fewer than the nine frames still due, so reaching the identity here shows
    // a jump and not a fast animation.
    ns::RunLoop::main().runMode(ns::RunLoopMode::Default, ns::Clock::currentNow());
    ns::RunLoop::main().runMode(ns::RunLoopMode::Default, ns::Clock::currentNow());
    EXPECT_EQ(page.editState->viewTransform(), cg::AffineTransform::identity());
    EXPECT_FALSE(page.editState->viewBeingAnimated());
    EXPECT_EQ(page.contents->taskCount(), 0);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(TWKModelTaskQueue::mainQueue()->tasks().empty());
}

TEST_F(TransformCommandsTest, OneFrameAtOnceAppliesTheIdentityAndFinishes)
{
    page.editState->setViewTransform({0.8, 0, 0, 0.8, -10, 20});
    auto task = AnimateTransformToIdentityTask::initWithFrameCount(1, page.contents, page.editState);
    // The task counts itself on the contents when it is created, before any frame runs, so editing
    // is blocked from that moment.
    EXPECT_EQ(page.contents->taskCount(), 1);
    task->runToCompletion();
    EXPECT_TRUE(task->isFinished());
    EXPECT_EQ(task->frameIndex(), 1);
    // The increment is the start minus the identity, spread over the frames: (0.8 - 1) / 1 = -0.2.
    EXPECT_NEAR(task->incrementalTransform().a, -0.2, 1e-12);
    EXPECT_EQ(page.editState->viewTransform(), cg::AffineTransform::identity());
    EXPECT_EQ(page.contents->taskCount(), 0);
}

TEST(ViewAnimationsTest, FadesInOnlyForTheAssetStillShownAndOnlyOnce)
{
    ns::testing::ManualClockScope clock;
    auto view = ui::ImageView::create();
    auto image = cg::Image::create(4, 4, cg::PixelFormat::RGBA8Premultiplied);
    // Two addresses stand for two assets. The image may be set when the asset it was loaded for is
    // the one the view shows now.
    int asset = 0, other = 0;
    ViewAnimations::fadeInImageIfNeeded(image, view, &asset, &other);
    EXPECT_EQ(view->image().data(), nullptr) << "the cell shows another asset now";
    ViewAnimations::fadeInImageIfNeeded(image, view, &asset, &asset);
    EXPECT_EQ(view->image().data(), image.data());
    EXPECT_EQ(view->alpha(), 1) << "the final value at once";
    // A marker value: a second fade of the same image would put alpha back to 1.
    view->setAlpha(0.5);
    ViewAnimations::fadeInImageIfNeeded(image, view, &asset, &asset);
    EXPECT_EQ(view->alpha(), 0.5) << "the same image is not faded in again";
}

} // namespace
