/*
 * Sends simulated pen and finger touches to a drawing screen and checks what they cause: strokes
 * on the layer, undo and redo counts, the view transform, the calls recorded by the host, and
 * rendered pixels. Touches go in through `driver`, and recognisers that depend on time need
 * driver->advance() between them. Several tests run one set of touches under two conditions, so
 * that a gesture which does nothing is set against one that works. Where cases share a fixture,
 * state left by one is reset or subtracted before the next.
 */
#include "app/drawing/tests/GestureFixtures.h"
#include "device/ruler/VoruzaDeviceStravenView.h"

namespace {

using namespace gesture_testing;

// The main road: a pen drag on the canvas commits one stroke, which independent readers of the saved
// artwork accept and draw where the pen went, and which the canvas shows. With the pen's button held the
// same drag draws nothing, while two fingers still pan the page.
TEST_F(GestureTest, APenDragIsOneStrokeDrawnWhereThePenWent)
{
    artworkView->attachPage(contents, editState, nullptr);
    render();
    // Taken before the drag as the baseline. The canvas checks further down look at differences
    // from it and so needn't know the page's background.
    const std::vector<std::uint8_t> before = canvasPixels("gesture_spine_before");

    const ui::Point from{300, 300}, to{600, 400};
    penDrag(from, to);
    ASSERT_EQ(strokes(), 1u);
    editState->updateUndoRedoCounts();
    EXPECT_EQ(editState->undoCountDrawingLayers(), 1);
    EXPECT_FALSE(controller->stroking());
    EXPECT_EQ(controller->numActiveContinuousGestures(), 0u);
    EXPECT_FALSE(controller->activeGestureHandler());

    const std::string svg = (dir / "spine.svg").string();
    artwork::SVGSerialization(*contents->artwork()).save(svg, nullptr);
    // run() passes on the shell's status, and a missing tool gives a non-zero one as well, so
    // xmllint and rsvg-convert must both be installed for this test to pass.
    EXPECT_EQ(run("xmllint --noout '" + svg + "'"), 0);
    // rsvg-convert draws the file, whose view box is the artwork's box around the drawing, y up.
    std::ifstream in(svg);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t box = text.find("pelloc:viewSource=\"");
    ASSERT_NE(box, std::string::npos);
    double x0 = 0, y0 = 0, w = 0, h = 0;
    // 19 is the length of the searched text up to and including the opening quote. The stream then
    // reads four numbers separated by spaces and stops before the closing quote.
    std::istringstream(text.substr(box + 19)) >> x0 >> y0 >> w >> h;
    const std::string png = (dir / "spine.png").string();
    ASSERT_EQ(run("rsvg-convert -b white '" + svg + "' -o '" + png + "'"), 0);
    const cg::Image drawn = cg::decodeImageFile(png).converted(cg::PixelFormat::RGBA8Premultiplied);
    // Equal widths mean that one image pixel is one artwork unit, which the distances below rely
    // on.
    ASSERT_NEAR(drawn.width(), w, 1);
    image_testing::writePng(drawn, "gesture_spine_rsvg");
    auto canvas = container->canvasView();
    const cg::Point a = canvas->viewToTarget(from), b = canvas->viewToTarget(to);
    // The box's left edge becomes column 0, and rows count down from its top edge at y0 + h. With
    // y0 = 100 and h = 50, for example, a point at y = 140 falls on row 10.
    const cg::Point pa{a.x - x0, y0 + h - a.y}, pb{b.x - x0, y0 + h - b.y};
    // Against the white background, one channel below 200 is enough, so coloured ink counts while
    // a faint edge pixel doesn't.
    auto inked = [](const std::uint8_t* p) { return p[0] < 200 || p[1] < 200 || p[2] < 200; };
    int near = 0, inkedNear = 0, stray = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const std::uint8_t* p = drawn.row(y) + std::size_t(x) * 4;
            const double d = distanceToSegment({x + 0.5, y + 0.5}, pa, pb);
            // The stretches within 20 pixels of either end are left out, so the shape of the
            // stroke's ends doesn't matter. Pixels between 1 and 15 away from the line are not
            // judged at all, which leaves room for the stroke's width.
            if (d < 1 && std::hypot(x - pa.x, y - pa.y) > 20 && std::hypot(x - pb.x, y - pb.y) > 20) {
                ++near;
                inkedNear += inked(p);
            } else if (d > 15) {
                stray += inked(p);
            }
        }
    }
    // Guards the ratio below: if the mapping put the line outside the image, few or no pixels
    // would be near it and nine tenths of them would prove nothing.
    EXPECT_GT(near, 200);
    EXPECT_GT(inkedNear, near * 9 / 10) << "of " << near << " pixels on the drag's line";
    EXPECT_EQ(stray, 0);

    // The canvas shows it along the drag, and nowhere far from it.
    render();
    const std::vector<std::uint8_t> after = canvasPixels("gesture_spine_after");
    const int width = int(canvas->bounds().width()), height = int(canvas->bounds().height());
    // Compares the first byte of the pixel alone. The index isn't checked, so x and y must lie on
    // the canvas.
    auto change = [&](int x, int y) {
        const std::size_t i = (std::size_t(y) * width + x) * 4;
        return std::abs(int(after[i]) - int(before[i]));
    };
    // Every point along the drag has ink within a pixel of it: no gap.
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    // The drag is about 316 points long, so the loop takes 277 samples, from 20 to 296. Taking the
    // strongest change in a 3 by 3 block allows for the rounding of each sample to a whole pixel.
    int gaps = 0;
    for (double s = 20; s < length - 20; s += 1) {
        const int cx = int(from.x + (to.x - from.x) * s / length), cy = int(from.y + (to.y - from.y) * s / length);
        int most = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                most = std::max(most, change(cx + dx, cy + dy));
        gaps += most < 60;
    }
    EXPECT_EQ(gaps, 0);
    // The limit is lower here than along the line: a change above 30 already counts as stray,
    // while ink on the line must reach 60.
    int changedFar = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            changedFar += distanceToSegment({x + 0.5, y + 0.5}, from, to) > 15 && change(x, y) > 30;
    EXPECT_EQ(changedFar, 0);

    // The fixture's pen is the connected stylus, so setting the flag acts like pressing its button
    // from here on.
    pen->held = true;
    penDrag({300, 500}, {600, 600});
    EXPECT_EQ(strokes(), 1u) << "the stylus recognisers get no touches while the button is held";
    heldTwoFingerPan();
    // The pan moves both fingers down by 5 steps of 20 points, and the view hasn't been moved
    // before, so the translation is the full 100.
    EXPECT_NEAR(editState->viewTransform().ty, 100, 1e-9) << "fingers still pan";
    // This test attached the page itself, so it detaches it before TearDown() releases the
    // controller and the window.
    artworkView->detachPage();
}

TEST_F(GestureTest, PalmRejectionDisablesTheViewGesturesInDrawingModeOnly)
{
    // The flags come in the order press, pan, pinch, rotate; comparing with four equal values
    // checks them all at once.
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
    // Palm rejection stays on through both mode changes, so the switch of mode alone must bring
    // the gestures back and take them away again.
    full->setAppMode(AppMode::Image);
    EXPECT_EQ(viewGestures(), std::vector<bool>(4, true));
    full->setAppMode(AppMode::Drawing);
    EXPECT_EQ(viewGestures(), std::vector<bool>(4, false));
}

TEST_F(GestureTest, TheThreeFingerPressNeedsAllThreeForItsDurationAndRunsWhileTwoStay)
{
    auto press = controller->threeFingerPressGesture();
    // A finger lifted before 0.1 s fails it.
    auto f = driver->downAll({{300, 300}, {400, 300}, {500, 300}});
    driver->advance(0.05);
    driver->up(f[2]);
    // By now more than 0.1 s have passed since the fingers landed, but the two that remain must
    // not make up for the one lifted early.
    driver->advance(0.2);
    EXPECT_NE(press->state(), State::Began);
    // All fingers have to leave before the second attempt, which must start as a new gesture.
    driver->up({f[0], f[1]});
    turn();

    std::vector<State> seen;
    // The target is added after the failed attempt, so `seen` holds the states of the second
    // attempt alone.
    press->addTarget(this, "record", [&](ui::GestureRecognizer& r) { seen.push_back(r.state()); });
    f = driver->downAll({{300, 300}, {400, 300}, {500, 300}});
    driver->advance(0.11);
    ASSERT_EQ(seen, std::vector<State>{State::Began});
    auto fourth = driver->down({600, 300});
    EXPECT_EQ(press->gestureTouches().size(), 3u) << "a finger after recognition never joins";
    driver->up(fourth);
    driver->up(f[2]);
    EXPECT_EQ(seen.back(), State::Began) << "two fingers keep it running";
    // This leaves one finger, which is too few to keep the press going.
    driver->up(f[1]);
    EXPECT_EQ(seen.back(), State::Ended);
}

TEST_F(GestureTest, AThreeFingerScrubUndoesByDraggingLeftAndRedoesByDraggingRight)
{
    // Four strokes, 50 points apart, give the scrub a history of four steps to move through.
    for (int i = 0; i < 4; ++i)
        penDrag({300, 200.0 + 50 * i}, {600, 220.0 + 50 * i}, 8, 0.1);
    ASSERT_EQ(editState->undoCountDrawingLayers(), 4);

    auto f = driver->downAll({{600, 400}, {620, 400}, {640, 400}});
    driver->advance(0.11);
    // dx is measured from where the fingers landed, not from the last move. x(0) therefore brings
    // them back to the start, and the full count expected there shows that the scrub follows the
    // total distance.
    auto x = [&](double dx) {
        driver->move({{f[0], {600 + dx, 400}}, {f[1], {620 + dx, 400}}, {f[2], {640 + dx, 400}}});
    };
    x(-200);
    EXPECT_LT(editState->undoCountDrawingLayers(), 4);
    // How many steps 200 points undo is left open; the test asks for fewer than four left and no
    // negative count.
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
    // Four moves within 0.08 s and a lift make a swipe, in contrast to heldTwoFingerPan(), which
    // waits 0.6 s before it moves. A negative dx goes left and undoes, a positive one goes right
    // and redoes.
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

// The limit is tested from both sides: 39 steps commit the stroke without asking, 40 raise the
// alert. Button 0 then lets the stroke through and button 1 drops it. Both a drag and a tap have
// to pass this check.
TEST_F(GestureTest, FortyRedoStepsAskBeforeTheStrokeIsCommitted)
{
    struct Case {
        std::int64_t redo;
        long answer; // -1: no alert expected
        std::size_t strokesAdded;
    };
    for (const bool tap : {false, true}) {
        for (const Case c : {Case{39, -1, 1}, Case{40, 0, 1}, Case{40, 1, 0}}) {
            // Packs the case into one number for failure messages: 40 steps answered with button 1
            // show as 401 for a drag and 1401 for a tap, and 39 steps without an alert as 389.
            SCOPED_TRACE(c.redo * 10 + c.answer + (tap ? 1000 : 0));
            // Strokes from earlier cases stay on the layer, so each case counts its own as a
            // difference.
            const std::size_t before = strokes();
            // Sets the count directly, which spares the test from drawing and undoing forty
            // strokes.
            editState->setRedoCountDrawingLayers(c.redo);
            if (tap) {
                ui::testing::TouchDetails d{{400, 300}, ui::TouchType::Stylus, 2, 4};
                driver->up(driver->downWith(d));
                driver->advance(0.5);
            } else {
                penDrag({300, 300}, {600, 400}, 10, 0.1);
            }
            auto alerts = ui::AlertView::visibleAlerts();
            if (c.answer < 0) {
                EXPECT_TRUE(alerts.empty());
            } else {
                ASSERT_EQ(alerts.size(), 1u);
                EXPECT_EQ(alerts[0]->title(), "Erase History?");
                // The history slider is shown while the question is open and hidden as soon as it
                // is answered.
                EXPECT_EQ(host->slider.back(), true);
                alerts[0]->dismissWithClickedButtonIndex(c.answer, false);
                EXPECT_EQ(host->slider.back(), false);
            }
            turn();
            EXPECT_EQ(strokes() - before, c.strokesAdded);
        }
    }
}

TEST_F(GestureTest, InEyedropperModeADragMovesTheLoupe)
{
    full->setAppMode(AppMode::Eyedropper);
    driver->drag({300, 300}, {400, 350}, 5, 0.1);
    turn();
    ASSERT_FALSE(host->loupe.empty());
    // The host writes one letter per loupe call: b for begin, c for continue, e for end and x for
    // cancel.
    EXPECT_EQ(host->loupe.front(), 'b');
    EXPECT_EQ(host->loupe.back(), 'e');
    EXPECT_NE(host->loupe.find('c'), std::string::npos);
    EXPECT_NEAR(host->loupeEnd.x, 400, 1e-9);
    EXPECT_EQ(strokes(), 0u);

    // A drag the platform cancels stops the loupe's tracking.
    host->loupe.clear();
    const int f = driver->down({300, 300});
    for (int i = 1; i <= 3; ++i) {
        driver->advance(0.02);
        driver->move(f, {300.0 + 20 * i, 300});
    }
    driver->cancelAll();
    // Of the three moves, the first begins the tracking and the other two continue it. The
    // cancelled touch then adds x, and no e may appear.
    EXPECT_EQ(host->loupe, "bccx");

    host->loupe.clear();
    full->setAppMode(AppMode::Drawing);
    driver->drag({300, 300}, {400, 350}, 5, 0.1);
    turn();
    EXPECT_EQ(host->loupe, "") << "no other mode moves the loupe";
}

// With palm rejection on in drawing mode, fingers neither pan nor zoom the page, but they still swipe and
// scrub; image mode gives them the page back.
TEST_F(GestureTest, PalmRejectionLeavesFingersTheSwipesAndTheScrubOnly)
{
    penDrag({300, 300}, {600, 300}, 8, 0.1);
    ASSERT_EQ(editState->undoCountDrawingLayers(), 1);
    stylus->setPalmRejectionEnabled(true);
    heldTwoFingerPan();
    EXPECT_EQ(editState->viewTransform(), cg::AffineTransform::identity());
    EXPECT_EQ(host->panSigns, 0);
    // The fingers spread from 200 to 400 points apart, which would be a clear zoom if pinching
    // were enabled.
    auto f = driver->downAll({{400, 300}, {600, 300}});
    for (int i = 1; i <= 5; ++i) {
        driver->advance(0.02);
        driver->move({{f[0], {400.0 - 20 * i, 300}}, {f[1], {600.0 + 20 * i, 300}}});
    }
    driver->up(f);
    EXPECT_EQ(editState->viewTransform(), cg::AffineTransform::identity()) << "no zoom";

    // A two-finger swipe left undoes.
    f = driver->downAll({{500, 300}, {500, 360}});
    // The fingers go 160 points to the left in 0.08 s, quickly enough for a swipe.
    for (int i = 1; i <= 4; ++i) {
        driver->advance(0.02);
        driver->move({{f[0], {500.0 - 40 * i, 300}}, {f[1], {500.0 - 40 * i, 360}}});
    }
    driver->up(f);
    EXPECT_EQ(editState->undoCountDrawingLayers(), 0);
    EXPECT_EQ(host->undoSigns, 1);
    // Three fingers still scrub.
    std::vector<State> scrub;
    controller->threeFingerPressGesture()->addTarget(this, "watch",
                                                     [&](ui::GestureRecognizer& r) { scrub.push_back(r.state()); });
    f = driver->downAll({{600, 400}, {620, 400}, {640, 400}});
    driver->advance(0.11);
    // One single move, so exactly one Changed is expected between Began and Ended. It goes right,
    // because the swipe above has just left one step to redo.
    driver->move({{f[0], {750, 400}}, {f[1], {770, 400}}, {f[2], {790, 400}}});
    driver->up(f);
    EXPECT_EQ(scrub, (std::vector<State>{State::Began, State::Changed, State::Ended}));
    EXPECT_EQ(editState->undoCountDrawingLayers(), 1) << "dragging right redoes";

    full->setAppMode(AppMode::Image);
    heldTwoFingerPan();
    EXPECT_NEAR(editState->viewTransform().ty, 100, 1e-9);
}

// The handler that took a running gesture takes those that join it, even where another would take them
// alone; and image mode asks the image handlers first.
TEST_F(GestureTest, AGestureJoiningARunningOneGoesToItsHandler)
{
    full->setAppMode(AppMode::Image);
    auto* image = insert(300, 300, 0xC03030, {250, 384});
    turn();
    // Baseline for both halves: the image must still be here after the first and must have moved
    // after the second.
    const geom::Affinity<float> placed = image->transform();
    auto images = controller->imageGestureHandlers();
    // A pinch beside the image goes to the canvas; the fingers then jump onto the image together.
    auto f = driver->downAll({{700, 384}, {760, 384}});
    driver->advance(0.02);
    // The gap widens from 60 to 84 points, and this starts the pinch away from the image.
    driver->move({{f[0], {688, 384}}, {f[1], {772, 384}}});
    ASSERT_EQ(controller->pinchGesture()->state(), State::Began);
    EXPECT_EQ(controller->activeGestureHandler(), controller->canvasGestureHandlers());
    // Zooming lets two fingers move the page at once.
    driver->advance(0.02);
    driver->move({{f[0], {680, 384}}, {f[1], {780, 384}}});
    ASSERT_TRUE(controller->canvasGestureHandlers()->scaling());
    driver->advance(0.02);
    // The fingers stay 100 points apart, as in the move before, so this jump changes their
    // position and not the zoom.
    driver->move({{f[0], {200, 384}}, {f[1], {300, 384}}});
    EXPECT_TRUE(controller->twoFingerPanGesture()->state() == State::Began ||
                controller->twoFingerPanGesture()->state() == State::Changed);
    EXPECT_EQ(controller->activeGestureHandler(), controller->canvasGestureHandlers());
    driver->up(f);
    EXPECT_EQ(image->transform(), placed);
    EXPECT_FALSE(controller->activeGestureHandler());

    // The same fingers landing on the image move the image.
    editState->setViewTransform(cg::AffineTransform::identity());
    f = driver->downAll({{220, 384}, {300, 384}});
    std::shared_ptr<GestureHandlerDelegate> during;
    for (int i = 1; i <= 5; ++i) {
        driver->advance(0.02);
        driver->move({{f[0], {220, 384.0 + 10 * i}}, {f[1], {300, 384.0 + 10 * i}}});
        // Sampled while the fingers are down, because the active handler is cleared once they
        // lift, as the check above shows.
        during = controller->activeGestureHandler();
    }
    driver->up(f);
    EXPECT_EQ(during, images);
    EXPECT_NE(image->transform(), placed);
    EXPECT_EQ(editState->viewTransform(), cg::AffineTransform::identity());
}

// The ruler's own touches start nothing: its rings, and the fingers of a ruler lying on the screen.
TEST_F(GestureTest, TheRulersTouchesStartNothing)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    // In the first case the rings cover everything left of x = 400, which takes in the whole drag
    // from 100 to 300 and the tap at 200. In the second, the ruler claims the fingers wherever
    // they are.
    for (const Case& c : {Case{"on the rings", [&] { ruler->rings = [](ui::Point p) { return p.x < 400; }; }},
                          Case{"the ruler lying", [&] {
                                   ruler->on = true;
                                   ruler->fingersAreRuler = true;
                               }}}) {
        SCOPED_TRACE(c.name);
        c.arrange();
        penDrag({100, 300}, {300, 400}, 10, 0.1);
        driver->tap({200, 200});
        turn();
        EXPECT_EQ(strokes(), 0u);
        EXPECT_FALSE(controller->activeGestureHandler());
        EXPECT_EQ(controller->numActiveContinuousGestures(), 0u);
        // Undoes the arrangement, so that the next case tests its own condition alone and the pen
        // can draw after the loop.
        ruler->rings = nullptr;
        ruler->on = ruler->fingersAreRuler = false;
    }
    // The same drag that had no effect inside the loop, so what stopped it there was the ruler.
    penDrag({100, 300}, {300, 400}, 10, 0.1);
    EXPECT_EQ(strokes(), 1u) << "and once the ruler is away, the pen draws";
}

// The drawing screen with the real ruler controller: unscripted gestures go through as with the recorder,
// and with ruler support on, two fingers one ruler length apart are the ruler, not a pan or a stroke.
class RealRulerGestureTest : public GestureTest {
protected:
    // Set in the constructor because SetUp(), which runs later, prepares the screen.
    RealRulerGestureTest() { realRuler = true; }
};

TEST_F(RealRulerGestureTest, GesturesGoThroughTheRealRuler)
{
    const auto straven = VoruzaDevice::sharedInstance()->straven();
    ASSERT_TRUE(straven);
    // With the recording ruler in place the rest would prove nothing about the real one, so the
    // test stops here.
    ASSERT_FALSE(dynamic_cast<RecordingStraven*>(straven.get()));
    penDrag({300, 300}, {600, 400});
    EXPECT_EQ(strokes(), 1u);
    EXPECT_EQ(controller->numActiveContinuousGestures(), 0u);

    straven->setStravenOn(true);
    const auto fingers = driver->downAll({{260, 400}, {740, 400}});
    driver->advance(0.3);
    EXPECT_EQ(straven->stravenGesture()->state(), ui::GestureRecognizerState::Began);
    EXPECT_FALSE(straven->stravenView()->isHidden());
    // Both fingers move by the same 10 and 20 points, which keeps them 480 points apart.
    driver->move({{fingers[0], {270, 420}}, {fingers[1], {750, 420}}});
    EXPECT_FALSE(controller->activeGestureHandler()) << "the ruler's fingers start nothing";
    driver->up(fingers);
    // The ruler's view is checked a second after the lift, not at once.
    driver->advance(1);
    EXPECT_TRUE(straven->stravenView()->isHidden());
    penDrag({300, 500}, {600, 600});
    EXPECT_EQ(strokes(), 2u) << "and once the ruler is away, the pen draws";
    // The device is a shared instance that outlives this test, so its ruler support is switched
    // off again.
    straven->setStravenOn(false);
}

} // namespace
