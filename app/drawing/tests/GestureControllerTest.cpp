#include "app/drawing/tests/GestureFixtures.h"

namespace {

using namespace gesture_testing;

TEST_F(GestureTest, APenDragCommitsOneStrokeAndAHeldButtonDrawsNothing)
{
    penDrag({300, 300}, {600, 400});
    EXPECT_EQ(strokes(), 1u);
    EXPECT_EQ(editState->undoCountDrawingLayers(), 1);
    EXPECT_FALSE(controller->stroking());
    EXPECT_EQ(controller->numActiveContinuousGestures(), 0u);
    EXPECT_FALSE(controller->activeGestureHandler());

    pen->held = true;
    penDrag({300, 500}, {600, 600});
    EXPECT_EQ(strokes(), 1u) << "the stylus recognisers get no touches while the button is held";
}

TEST_F(GestureTest, PalmRejectionDisablesTheViewGesturesInDrawingModeOnly)
{
    auto viewGestures = [&] {
        return std::vector<bool>{controller->twoFingerPressGesture()->isEnabled(),
                                 controller->twoFingerPanGesture()->isEnabled(),
                                 controller->pinchGesture()->isEnabled(), controller->rotateGesture()->isEnabled()};
    };
    EXPECT_EQ(viewGestures(), std::vector<bool>(4, true));
    stylus->setPalmRejectionEnabled(true);
    EXPECT_EQ(viewGestures(), std::vector<bool>(4, false));
    EXPECT_TRUE(controller->twoFingerSwipeLeftGesture()->isEnabled());
    EXPECT_TRUE(controller->threeFingerPressGesture()->isEnabled());
    EXPECT_TRUE(controller->stylusStrokeGesture()->isEnabled());
    full->setAppMode(6);
    EXPECT_EQ(viewGestures(), std::vector<bool>(4, true));
    full->setAppMode(5);
    EXPECT_EQ(viewGestures(), std::vector<bool>(4, false));
}

TEST_F(GestureTest, TheThreeFingerPressNeedsAllThreeForItsDurationAndRunsWhileTwoStay)
{
    auto press = controller->threeFingerPressGesture();
    // A finger lifted before 0.1 s fails it.
    auto f = driver->downAll({{300, 300}, {400, 300}, {500, 300}});
    driver->advance(0.05);
    driver->up(f[2]);
    driver->advance(0.2);
    EXPECT_NE(press->state(), State::Began);
    driver->up({f[0], f[1]});
    turn();

    std::vector<State> seen;
    press->addTarget(this, "record", [&](ui::GestureRecognizer& r) { seen.push_back(r.state()); });
    f = driver->downAll({{300, 300}, {400, 300}, {500, 300}});
    driver->advance(0.11);
    ASSERT_EQ(seen, std::vector<State>{State::Began});
    auto fourth = driver->down({600, 300});
    EXPECT_EQ(press->gestureTouches().size(), 3u) << "a finger after recognition never joins";
    driver->up(fourth);
    driver->up(f[2]);
    EXPECT_EQ(seen.back(), State::Began) << "two fingers keep it running";
    driver->up(f[1]);
    EXPECT_EQ(seen.back(), State::Ended);
}

TEST_F(GestureTest, AThreeFingerScrubUndoesByDraggingLeftAndRedoesByDraggingRight)
{
    for (int i = 0; i < 4; ++i)
        penDrag({300, 200.0 + 50 * i}, {600, 220.0 + 50 * i}, 8, 0.1);
    ASSERT_EQ(editState->undoCountDrawingLayers(), 4);

    auto f = driver->downAll({{600, 400}, {620, 400}, {640, 400}});
    driver->advance(0.11);
    auto x = [&](double dx) {
        driver->move({{f[0], {600 + dx, 400}}, {f[1], {620 + dx, 400}}, {f[2], {640 + dx, 400}}});
    };
    x(-200);
    EXPECT_LT(editState->undoCountDrawingLayers(), 4);
    const auto undone = editState->undoCountDrawingLayers();
    x(0);
    EXPECT_EQ(editState->undoCountDrawingLayers(), 4) << "back to where the scrub began";
    EXPECT_GE(undone, 0);
    driver->up(f);
    turn();

    // Begun at x <= 200, one point left undoes everything.
    f = driver->downAll({{180, 400}, {190, 400}, {200, 400}});
    driver->advance(0.11);
    driver->move({{f[0], {179, 400}}, {f[1], {189, 400}}, {f[2], {199, 400}}});
    EXPECT_EQ(editState->undoCountDrawingLayers(), 0);
    driver->up(f);
}

TEST_F(GestureTest, SwipesUndoAndRedoWithTheirSignsOnlyWhenAStepWasTaken)
{
    auto swipe = [&](double dx) {
        auto f = driver->downAll({{500, 300}, {500, 360}});
        for (int i = 1; i <= 4; ++i) {
            driver->advance(0.02);
            driver->move({{f[0], {500 + dx * i / 4, 300}}, {f[1], {500 + dx * i / 4, 360}}});
        }
        driver->up(f);
        turn();
    };
    swipe(-150);
    EXPECT_EQ(host->undoSigns, 0) << "nothing to undo shows no sign";
    penDrag({300, 300}, {600, 300}, 8, 0.1);
    ASSERT_EQ(editState->undoCountDrawingLayers(), 1);
    swipe(-150);
    EXPECT_EQ(editState->undoCountDrawingLayers(), 0);
    EXPECT_EQ(host->undoSigns, 1);
    swipe(150);
    EXPECT_EQ(editState->undoCountDrawingLayers(), 1);
    EXPECT_EQ(host->redoSigns, 1);
}

TEST_F(GestureTest, FortyRedoStepsAskBeforeTheStrokeIsCommitted)
{
    struct Case {
        std::int64_t redo;
        long answer; // -1: no alert expected
        std::size_t strokesAdded;
    };
    for (const Case c : {Case{39, -1, 1}, Case{40, 0, 1}, Case{40, 1, 0}}) {
        SCOPED_TRACE(c.redo * 10 + c.answer);
        const std::size_t before = strokes();
        editState->setRedoCountDrawingLayers(c.redo);
        penDrag({300, 300}, {600, 400}, 10, 0.1);
        auto alerts = ui::AlertView::visibleAlerts();
        if (c.answer < 0) {
            EXPECT_TRUE(alerts.empty());
        } else {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0]->title(), "Erase History?");
            EXPECT_EQ(host->slider.back(), true);
            alerts[0]->dismissWithClickedButtonIndex(c.answer, false);
            EXPECT_EQ(host->slider.back(), false);
        }
        turn();
        EXPECT_EQ(strokes() - before, c.strokesAdded);
    }
}

TEST_F(GestureTest, InEyedropperModeADragMovesTheLoupe)
{
    full->setAppMode(7);
    driver->drag({300, 300}, {400, 350}, 5, 0.1);
    turn();
    ASSERT_FALSE(host->loupe.empty());
    EXPECT_EQ(host->loupe.front(), 'b');
    EXPECT_EQ(host->loupe.back(), 'e');
    EXPECT_NE(host->loupe.find('c'), std::string::npos);
    EXPECT_NEAR(host->loupeEnd.x, 400, 1e-9);
    EXPECT_EQ(strokes(), 0u);

    host->loupe.clear();
    full->setAppMode(5);
    driver->drag({300, 300}, {400, 350}, 5, 0.1);
    turn();
    EXPECT_EQ(host->loupe, "") << "no other mode moves the loupe";
}

} // namespace
