#include "app/drawing/commands/StrokeCommands.h"
#include "app/drawing/tests/GestureFixtures.h"
#include "engine/graphics/FigureGraphic.h"
#include "platform/ca/DisplayLink.h"

#include <algorithm>

namespace {

using namespace gesture_testing;
using drawing_testing::RecordingInterpreter;
using drawing_testing::useInterpreter;

// Distance from p to the infinite line through a and b.
double offLine(cg::Point p, cg::Point a, cg::Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    return std::abs((p.x - a.x) * dy - (p.y - a.y) * dx) / std::hypot(dx, dy);
}

// How far along the line from a to b the point lies, in units of the line's length.
double along(cg::Point p, cg::Point a, cg::Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    return ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
}

class RulerTest : public GestureTest {
public:
    void SetUp() override
    {
        GestureTest::SetUp();
        ruler->traceLine = {{200, 300}, {800, 500}};
    }
    // The trace line in artwork coordinates.
    cg::Point lineStart() const { return container->canvasView()->viewToTarget(ruler->traceLine->first); }
    cg::Point lineEnd() const { return container->canvasView()->viewToTarget(ruler->traceLine->second); }
    // A pen drag that wanders up to 12 points to either side of the line as it goes.
    void wobblyDragAlongTheRuler(int moves = 30)
    {
        penDrag({320, 330}, {620, 430}, moves, 0.3, false);
        for (int i = 0; i < 6; ++i) {
            driver->advance(0.01);
            driver->move(pen_, {620.0 + 5 * i, 430.0 + (i % 2 ? 12 : -12)}, 3.2);
        }
        // An end at the very time of the last move would carry no pressure, and so no tail.
        driver->advance(0.01);
        driver->up(pen_);
        turn();
    }
};

TEST_F(RulerTest, AStrokeAlongTheRulerFollowsItsLineTailIncluded)
{
    artworkView->attachPage(contents, editState, nullptr);
    render();
    wobblyDragAlongTheRuler();
    ASSERT_EQ(strokes(), 1u);
    EXPECT_EQ(ruler->drawingStarts.size(), 1u);
    EXPECT_EQ(ruler->drawingEnds, 1);
    EXPECT_FALSE(ruler->tracePath) << "the ruler was told the drawing ended";

    const shapes::Figure& figure = dynamic_cast<graphics::FigureGraphic&>(layer(1).getLastChild()).figure();
    const cg::Point a = lineStart(), b = lineEnd();
    double furthest = 0, worst = 0;
    std::size_t points = 0;
    for (const shapes::Curve& curve : figure.path()) {
        for (const auto& v : curve.points) {
            const cg::Point p{v.c[0], v.c[1]};
            worst = std::max(worst, offLine(p, a, b));
            furthest = std::max(furthest, along(p, a, b));
            ++points;
        }
    }
    ASSERT_GT(points, 10u);
    EXPECT_LT(worst, 0.5) << "every point of the figure lies on the ruler's line";
    // The last pen sample projects to about 0.75 of the way; the traced tail carries it on.
    EXPECT_GT(furthest, 0.76);
    EXPECT_LE(furthest, 1.0 + 1e-6);
    render();
    canvasPixels("gesture_ruler_traced_stroke");
    artworkView->detachPage();
}

TEST_F(RulerTest, TracedSamplesArriveAsCurvesAndTheTailWithTheEnd)
{
    RecordingInterpreter recorder;
    useInterpreter(&recorder);
    wobblyDragAlongTheRuler(10);
    useInterpreter(nullptr);

    const auto names = recorder.names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "addSample"), 0);
    EXPECT_GE(std::count(names.begin(), names.end(), "addCurve"), 10);
    const cg::Point a = lineStart(), b = lineEnd();
    ASSERT_EQ(recorder.calls.front().name, "beginStroke");
    EXPECT_LT(offLine({recorder.calls.front().point.c[0], recorder.calls.front().point.c[1]}, a, b), 1e-3)
        << "the first point is moved onto the ruler";
    for (const auto& curve : recorder.curves)
        for (const auto& v : curve)
            EXPECT_LT(offLine({v.c[0], v.c[1]}, a, b), 1e-3);
    ASSERT_EQ(names.back(), "applyStroke");
    const auto& end = recorder.calls[recorder.calls.size() - 2];
    ASSERT_EQ(end.name, "endStroke");
    EXPECT_EQ(end.count, 1) << "one straight segment to the end of the line";
    ASSERT_EQ(recorder.tailPoints.size(), 3u);
    EXPECT_NEAR(along({recorder.tailPoints[2].c[0], recorder.tailPoints[2].c[1]}, a, b), 1, 1e-5);

    // A pen tap on the ruler lands on its line too.
    recorder.calls.clear();
    useInterpreter(&recorder);
    ui::testing::TouchDetails d{{500, 380}, ui::TouchType::Stylus, 2, 4};
    driver->up(driver->downWith(d));
    turn();
    useInterpreter(nullptr);
    ASSERT_FALSE(recorder.calls.empty());
    ASSERT_EQ(recorder.calls.front().name, "beginStroke");
    EXPECT_LT(offLine({recorder.calls.front().point.c[0], recorder.calls.front().point.c[1]}, a, b), 1e-3);
}

// Forty redo steps: OK ends the waiting stroke with its traced tail, Cancel drops it.
TEST_F(RulerTest, TheAlertKeepsTheTracedTailForOK)
{
    for (const long answer : {0L, 1L}) {
        SCOPED_TRACE(answer);
        RecordingInterpreter recorder;
        useInterpreter(&recorder);
        editState->setRedoCountDrawingLayers(40);
        wobblyDragAlongTheRuler(10);
        auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(recorder.names().back(), "addCurve") << "the stroke waits for the answer";
        alerts[0]->dismissWithClickedButtonIndex(answer, false);
        turn();
        useInterpreter(nullptr);
        const auto names = recorder.names();
        if (answer == 0) {
            ASSERT_GE(names.size(), 2u);
            EXPECT_EQ(names[names.size() - 2], "endStroke");
            EXPECT_EQ(recorder.tailPoints.size(), 3u);
        } else {
            EXPECT_EQ(names.back(), "cancelStroke");
        }
    }
}

} // namespace

namespace {

using namespace gesture_testing;

class ViewGestureTest : public GestureTest {
public:
    // Two fingers about a centre, their distance growing from `from` to `to` over `steps` moves of 20 ms.
    std::vector<int> pinch(ui::Point centre, double from, double to, int steps = 10, bool lift = true)
    {
        auto f = driver->downAll({{centre.x - from / 2, centre.y}, {centre.x + from / 2, centre.y}});
        for (int i = 1; i <= steps; ++i) {
            driver->advance(0.02);
            const double d = from + (to - from) * i / steps;
            driver->move({{f[0], {centre.x - d / 2, centre.y}}, {f[1], {centre.x + d / 2, centre.y}}});
        }
        if (lift)
            driver->up(f);
        return f;
    }
    double zoom() const { return twk::CGAffineTransformGetScale(editState->viewTransform()); }
};

// Two fingers spreading evenly about a point do not swipe: the swipes fail at once and the pinch zooms
// while the fingers move, not half a second later.
TEST_F(ViewGestureTest, ASymmetricPinchZoomsAtOnce)
{
    double beganAt = -1;
    const double start = ca::mediaTime();
    controller->pinchGesture()->addTarget(this, "watch", [&](ui::GestureRecognizer& r) {
        if (r.state() == State::Began)
            beganAt = ca::mediaTime() - start;
    });
    auto f = pinch({512, 384}, 100, 300, 10, false);
    EXPECT_GE(beganAt, 0) << "the pinch began while the fingers spread";
    EXPECT_LT(beganAt, 0.1);
    EXPECT_GT(zoom(), 1.5);
    driver->up(f);
}

// A pinch within 0.9 to 1.15 of its start changes nothing; beyond that the page zooms about the fingers,
// from the scale the pinch reached, and never past 4 or below 1/sqrt(2).
TEST_F(ViewGestureTest, ThePinchHasADeadZoneAndZoomLimits)
{
    struct Case {
        double to; // finger distance reached, from 200
        double zoom;
    };
    for (const Case c : {Case{210, 1}, Case{185, 1}, Case{300, 1.5}, Case{1000, 4}, Case{100, 0.7071067811865476}}) {
        SCOPED_TRACE(c.to);
        editState->setViewTransform(cg::AffineTransform::identity());
        pinch({512, 384}, 200, c.to);
        EXPECT_NEAR(zoom(), c.zoom, 1e-9);
        // Scaled about the fingers' centre, which stays where it was.
        const cg::Point centre = editState->viewTransform().apply({512, 384});
        EXPECT_NEAR(centre.x, 512, 1e-6);
        EXPECT_NEAR(centre.y, 384, 1e-6);
        EXPECT_FALSE(editState->viewBeingTransformed());
    }
}

// Two fingers that travel 50 points before the press is recognised cancel the pan and the pinch; held
// until it is, they pan the page, which never leaves the centre of the view uncovered.
TEST_F(ViewGestureTest, TwoFingersPanOnlyOnceHeldAndThePageKeepsCoveringTheCentre)
{
    std::vector<State> pan;
    controller->twoFingerPanGesture()->addTarget(this, "watch",
                                                 [&](ui::GestureRecognizer& r) { pan.push_back(r.state()); });
    auto drag = [&](double dx, double dy, double hold) {
        auto f = driver->downAll({{300, 300}, {300, 360}});
        driver->advance(hold);
        for (int i = 1; i <= 10; ++i) {
            driver->advance(0.02);
            driver->move(
                {{f[0], {300 + dx * i / 10, 300 + dy * i / 10}}, {f[1], {300 + dx * i / 10, 360 + dy * i / 10}}});
        }
        driver->up(f);
        turn();
    };
    drag(0, 100, 0);
    EXPECT_EQ(editState->viewTransform(), cg::AffineTransform::identity());
    ASSERT_FALSE(pan.empty());
    EXPECT_EQ(pan.back(), State::Cancelled);
    EXPECT_EQ(host->panSigns, 0);

    drag(0, 100, 0.6);
    EXPECT_EQ(host->panSigns, 1);
    EXPECT_NEAR(editState->viewTransform().tx, 0, 1e-9);
    EXPECT_NEAR(editState->viewTransform().ty, 100, 1e-9);

    // Far to the right: the page's left edge stops at the view's centre.
    editState->setViewTransform(cg::AffineTransform::identity());
    auto f = driver->downAll({{100, 300}, {100, 360}});
    driver->advance(0.6);
    for (int i = 1; i <= 16; ++i) {
        driver->advance(0.02);
        driver->move({{f[0], {100.0 + 50 * i, 300}}, {f[1], {100.0 + 50 * i, 360}}});
    }
    driver->up(f);
    EXPECT_EQ(editState->viewTransform().tx, 512);
    EXPECT_EQ(editState->viewTransform().ty, 0);
}

// A pinch closed fast zooms back to the whole page over ten frames.
TEST_F(ViewGestureTest, AFastClosingPinchAnimatesBackToTheIdentity)
{
    editState->setViewTransform({2, 0, 0, 2, -512, -384});
    auto f = pinch({512, 384}, 600, 580, 2, false);
    std::vector<cg::AffineTransform> frames;
    editState->addObserver(this, "viewTransform",
                           [&](const std::string&, ns::Object&) { frames.push_back(editState->viewTransform()); });
    for (int i = 1; i <= 4; ++i) {
        driver->advance(0.02);
        const double d = 580 - 120.0 * i;
        driver->move({{f[0], {512 - d / 2, 384}}, {f[1], {512 + d / 2, 384}}});
    }
    EXPECT_LT(controller->pinchGesture()->velocity(), -4);
    const std::size_t whilePinching = frames.size();
    driver->up(f);
    runFor(1);
    editState->removeObserver(this, "viewTransform");
    EXPECT_EQ(editState->viewTransform(), cg::AffineTransform::identity());
    // Ten steps from where the pinch left it (held at the smallest zoom), the tenth the identity.
    ASSERT_GE(frames.size(), whilePinching + 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(frames[whilePinching + i].a, 0.7071067811865476 + (1 - 0.7071067811865476) * (i + 1) / 10, 1e-9);
    EXPECT_EQ(frames[whilePinching + 9], cg::AffineTransform::identity());

    // The same pinch closed slowly stays where it was left.
    editState->setViewTransform({2, 0, 0, 2, -512, -384});
    pinch({512, 384}, 600, 200, 40);
    EXPECT_NEAR(zoom(), 2.0 / 3, 0.05);
}

} // namespace
