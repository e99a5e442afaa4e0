/*
 * Checks the genie effect in two layers: first the quad computed for a given progress, then the
 * corners of a real view as drawn through its transform while the test clock runs. The second
 * compares itself with the first at half time and with the target rectangle at the end. The last
 * test drops the view midway to see how the completion reports it.
 */
#include "platform/ui/containers/GenieTransition.h"

#include "platform/ui/kernel/View.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

double genieGap(ui::Point a, ui::Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Where the view's corners are drawn in its superview, through its transform.
std::array<ui::Point, 4> drawnCorners(const ui::View& view)
{
    // Corners are returned clockwise from the top left, the same order as the quad's, so the two
    // can be compared index by index.
    const auto t = view.layer()->transform3DToSuperlayer();
    const ui::Rect b = view.bounds();
    return {t.apply({b.minX(), b.minY()}), t.apply({b.maxX(), b.minY()}), t.apply({b.maxX(), b.maxY()}),
            t.apply({b.minX(), b.maxY()})};
}

} // namespace

TEST(GenieTransition, EveryEdgeMovesOnlyTowardsTheTargetAndEndsInIt)
{
    const ui::Rect source{100, 300, 512, 400};
    const ui::Rect target{560, 20, 32, 32};
    for (auto edge : {ui::GenieEdge::Bottom, ui::GenieEdge::Top, ui::GenieEdge::Left, ui::GenieEdge::Right}) {
        auto previous = ui::genieQuadAt(source, target, edge, 0);
        const auto end = ui::genieQuadAt(source, target, edge, 1);
        EXPECT_EQ(previous.corners[0], (ui::Point{100, 300}));
        // Corner 2 is the bottom right one: 560 + 32 = 592 and 20 + 32 = 52.
        EXPECT_EQ(end.corners[2], (ui::Point{592, 52}));
        for (int step = 1; step <= 20; ++step) {
            // In twenty steps no corner may get farther from its end point than it was a step
            // before; the 1e-9 allows for rounding.
            const auto q = ui::genieQuadAt(source, target, edge, step / 20.0);
            for (int i = 0; i < 4; ++i)
                EXPECT_LE(genieGap(q.corners[i], end.corners[i]), genieGap(previous.corners[i], end.corners[i]) + 1e-9);
            previous = q;
        }
    }
    // Through the bottom edge the top edge leads: half way it is nearer the target than the bottom one.
    const auto mid = ui::genieQuadAt(source, target, ui::GenieEdge::Bottom, 0.5);
    // The edges travel different distances, so each remaining distance is divided by the whole
    // one. Corner 0 starts at (100, 300) and corner 3 at (100, 700); the smaller share left is the
    // edge that is ahead.
    EXPECT_LT(genieGap(mid.corners[0], {560, 20}) / genieGap({100, 300}, {560, 20}),
              genieGap(mid.corners[3], {560, 52}) / genieGap({100, 700}, {560, 52}));
}

TEST(GenieTransition, TheViewIsDrawnIntoTheTargetOnTheClockAndTheCompletionRunsOnce)
{
    ui::testing::ApplicationScope app;
    auto parent = ui::View::create({0, 0, 1024, 768});
    auto view = ui::View::create({100, 300, 512, 400});
    parent->addSubview(view);
    int completions = 0;
    bool finished = false;
    ui::genieTransition(view, 0.5, {560, 20, 32, 32}, ui::GenieEdge::Bottom, [&](bool done) {
        ++completions;
        finished = done;
    });
    // Half of the 0.5 duration, to match the quad computed for progress 0.5.
    app.advance(0.25);
    const auto half = drawnCorners(*view);
    const auto expected = ui::genieQuadAt({100, 300, 512, 400}, {560, 20, 32, 32}, ui::GenieEdge::Bottom, 0.5);
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(genieGap(half[i], expected.corners[i]), 12.0) << i << " drawn near the half-way quad";
    EXPECT_FALSE(view->transform3D().isAffine()) << "a perspective warp, not a scale";
    EXPECT_EQ(completions, 0);
    // Brings the total to 0.55, just past the end.
    app.advance(0.3);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(finished);
    const auto end = drawnCorners(*view);
    const ui::Point target[4] = {{560, 20}, {592, 20}, {592, 52}, {560, 52}};
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(genieGap(end[i], target[i]), 1e-6) << i;
    // More time must not bring a second completion.
    app.advance(1);
    EXPECT_EQ(completions, 1);
}

TEST(GenieTransition, AViewThatGoesAwayEndsTheTransitionUnfinished)
{
    ui::testing::ApplicationScope app;
    auto view = ui::View::create({0, 0, 100, 100});
    int completions = 0;
    // Starts as true so that the final check passes only if the completion really passed false.
    bool finished = true;
    ui::genieTransition(view, 0.5, {10, 10, 8, 8}, ui::GenieEdge::Top, [&](bool done) {
        ++completions;
        finished = done;
    });
    // The view has no superview, so this drops the last reference if the transition holds none.
    // The completion then comes with the next advance of the clock.
    view.reset();
    app.advance(0.1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(finished);
}
