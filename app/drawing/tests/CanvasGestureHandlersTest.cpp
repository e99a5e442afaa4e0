#include "app/drawing/StrokeCommands.h"
#include "app/drawing/tests/GestureFixtures.h"
#include "engine/graphics/FigureGraphic.h"

#include <algorithm>

namespace {

using namespace gesture_testing;
using drawing_testing::RecordingInterpreter;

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
}

TEST_F(RulerTest, TracedSamplesArriveAsCurvesAndTheTailWithTheEnd)
{
    RecordingInterpreter recorder;
    StrokeCommands::setInterpreterOverride(&recorder);
    wobblyDragAlongTheRuler(10);
    StrokeCommands::setInterpreterOverride(nullptr);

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
    StrokeCommands::setInterpreterOverride(&recorder);
    ui::testing::TouchDetails d{{500, 380}, ui::TouchType::Stylus, 2, 4};
    driver->up(driver->downWith(d));
    turn();
    StrokeCommands::setInterpreterOverride(nullptr);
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
        StrokeCommands::setInterpreterOverride(&recorder);
        editState->setRedoCountDrawingLayers(40);
        wobblyDragAlongTheRuler(10);
        auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(recorder.names().back(), "addCurve") << "the stroke waits for the answer";
        alerts[0]->dismissWithClickedButtonIndex(answer, false);
        turn();
        StrokeCommands::setInterpreterOverride(nullptr);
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
