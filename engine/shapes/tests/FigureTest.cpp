/*
 * Checks how figures are built, cut, copied and measured. A figure holds a path, a data curve set
 * and a paint, each read through a const getter and changed through a mutable one; copies share
 * these parts until a holder asks to change one. The tests build a known stroke, act on it through
 * one holder, then read the others to see that nothing leaked. The last test works on a single
 * curve, sampling it to a polyline and fitting cubics again.
 */
#include "engine/shapes/Figure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace shapes;
using V2 = geom::Vector<2, float>;
using V3 = geom::Vector<3, float>;

namespace {

// One cubic curve of four segments (13 points) with a degree-1 data curve of one value per segment end.
Figure fourSegmentStroke()
{
    // Path and data stay in step by segment: joint k lies at path point 3k, at x = 3k, and has
    // data value k, whose last component is k. That makes 1 + 4 * 3 = 13 points against 1 + 4 = 5
    // values, so a cut at any segment can be read off both.
    Figure f;
    Path& path = f.mutablePath();
    path.moveTo({0, 0}, 3);
    for (int k = 0; k < 4; ++k) {
        const float x = float(3 * k);
        path.curveTo({x + 1, 1}, {x + 2, 1}, {x + 3, 0});
    }
    PathData& data = f.mutableData();
    data.moveTo({1, 0, 0}, 3, 1);
    for (int k = 1; k <= 4; ++k) {
        data.lineTo({1, 0, float(k)});
    }
    f.mutablePaint().setStroke(StrokeLayer({0, 0, 0, 1}, 2, false));
    return f;
}

} // namespace

TEST(Path, BuildingCurves)
{
    Path path;
    path.moveTo({0, 0}, 3);
    path.curveTo({1, 0}, {2, 1}, {3, 1});
    ASSERT_EQ(path[0].points.size(), 4u);
    EXPECT_EQ(path[0].degree, 3);
    // The four points so far end at (3, 1). A line on a degree-3 curve must still add three points
    // to keep the count at 3n + 1, so the size goes to 7 and numSegments to (7 - 1) / 3 = 2.
    path.lineTo({5, 5}); // a straight cubic segment: P, Q, Q
    EXPECT_EQ(path[0].points.size(), 7u);
    EXPECT_EQ(path[0].points[4], (V2{3, 1}));
    EXPECT_EQ(path[0].points[5], (V2{5, 5}));
    EXPECT_EQ(path.endPoint(), (V2{5, 5}));
    EXPECT_EQ(path[0].numSegments(), 2);

    path.moveTo({9, 9}, 1);
    path.lineTo({10, 9});
    EXPECT_EQ(path[1].points, (std::vector<V2>{{9, 9}, {10, 9}}));
    // Scales x by 2 and then shifts it by 1, so the end point's x goes from 10 to 2 * 10 + 1 = 21
    // while y stays 9.
    path.transform({2, 0, 0, 1, 1, 0});
    EXPECT_EQ(path.endPoint(), (V2{21, 9}));

    PathData data;
    // The arguments after the value are the dimension, 2, and the degree, 3. A line at this degree
    // adds three values as it does in a path, hence 4 in all.
    data.moveTo({1, 2, 3}, 2, 3);
    data.lineTo({4, 5, 6});
    EXPECT_EQ(data.dimension, 2);
    EXPECT_EQ(data.curves[0].values.size(), 4u);
    EXPECT_EQ(data.endAttrs(), (V3{4, 5, 6}));
    // Clearing drops the curves but keeps the dimension that the first moveTo set.
    data.clear();
    EXPECT_TRUE(data.curves.empty());
    EXPECT_EQ(data.dimension, 2);
}

TEST(Figure, TailStartsAtTheGivenSegment)
{
    // A second, straight curve with its own data is added so that the cut in curve 0 can be told
    // from what follows it, which must arrive whole.
    Figure f = fourSegmentStroke();
    f.mutablePath().moveTo({50, 50}, 1);
    f.mutablePath().lineTo({60, 50});
    f.mutableData().moveTo({2, 0, 0}, 3, 1);
    f.mutableData().lineTo({2, 0, 1});

    Figure t;
    // Cutting at segment 2 of curve 0 drops 2 * 3 = 6 of its 13 points and 2 of its 5 values. The
    // first point kept is old point 6, the joint where segment 2 starts, so 7 points and the
    // values 2, 3 and 4 remain.
    f.tail(t, 0, 2);
    EXPECT_TRUE(t.isTail());
    EXPECT_FALSE(f.isTail());
    ASSERT_EQ(t.path().size(), 2u);
    EXPECT_EQ(t.path()[0].degree, 3);
    ASSERT_EQ(t.path()[0].points.size(), 7u);
    EXPECT_EQ(t.path()[0].points[0], f.path()[0].points[6]);
    EXPECT_EQ(t.path()[1].points, f.path()[1].points);
    ASSERT_EQ(t.data().curves.size(), 2u);
    EXPECT_EQ(t.data().dimension, 3);
    EXPECT_EQ(t.data().curves[0].values, (std::vector<V3>{{1, 0, 2}, {1, 0, 3}, {1, 0, 4}}));
    EXPECT_TRUE(t.paint().strokeLayer() == f.paint().strokeLayer());

    // At or beyond the segment count the curve is left out; later curves still come along.
    for (int j : {4, 7}) {
        Figure beyond;
        f.tail(beyond, 0, j);
        ASSERT_EQ(beyond.path().size(), 1u);
        EXPECT_EQ(beyond.path()[0].points, f.path()[1].points);
        EXPECT_EQ(beyond.data().curves.size(), 1u);
        EXPECT_TRUE(beyond.isTail());
    }

    // A change drops the tail mark.
    t.mutablePath();
    EXPECT_FALSE(t.isTail());

    // A figure can be cut down to its own tail.
    Figure self = fourSegmentStroke();
    // Source and output are the same object here, so the cut must not destroy points it has yet to
    // read. Starting at segment 3 leaves 13 - 9 = 4 points and 5 - 3 = 2 values.
    self.tail(self, 0, 3);
    ASSERT_EQ(self.path().size(), 1u);
    EXPECT_EQ(self.path()[0].points.size(), 4u);
    EXPECT_EQ(self.data().curves[0].values.size(), 2u);
    EXPECT_TRUE(self.isTail());
}

TEST(Figure, CopyOnWrite)
{
    Figure live = fourSegmentStroke();
    // The address of the path serves as the witness: it stays the same as long as no copy is made
    // on change.
    const Path* ownPath = &live.path();
    live.mutablePath().lineTo({20, 0}); // unshared: changed in place
    EXPECT_EQ(&live.path(), ownPath);

    const Figure memento = live;
    EXPECT_TRUE(memento.sharesDataWith(live));
    // The memento still holds the path and data at this point, so each mutable getter has to give
    // live its own copy before the write lands. The paint is not asked for and keeps its width in
    // the memento.
    live.mutablePath()[0].points[0] = {-5, -5};
    live.mutableData().curves.clear();
    EXPECT_FALSE(memento.sharesDataWith(live));
    EXPECT_EQ(memento.path()[0].points[0], (V2{0, 0}));
    EXPECT_EQ(memento.data().curves.size(), 1u);
    EXPECT_EQ(memento.paint().strokeLayer().width(), 2.0f);

    const Figure second = live;
    // Assigning a fill replaces the whole layer list, so live loses its stroke while second, which
    // shared the paint until now, keeps it.
    live.mutablePaint().assign(FillLayer({1, 1, 1, 1}, false));
    EXPECT_TRUE(second.paint().hasStroke());
    EXPECT_FALSE(live.paint().hasStroke());
}

TEST(Figure, EmptyFiguresChangeApart)
{
    // Empty figures read the same empty data; the first change of one must not reach any other.
    const Figure untouched;
    Figure a;
    // Taken before the first change, so it covers a copy of an empty figure as well as one that
    // was never copied.
    const Figure copyOfEmpty = a;
    a.mutablePath().moveTo({0, 0}, 1);
    a.mutablePath().lineTo({4, 0});
    a.mutablePaint().setStroke(StrokeLayer({0, 0, 0, 1}, 2, false));
    Figure b;
    b.mutableData().moveTo({1, 0, 0}, 1, 1);
    for (const Figure* empty : {&untouched, &copyOfEmpty}) {
        EXPECT_TRUE(empty->path().empty());
        EXPECT_TRUE(empty->data().curves.empty());
        EXPECT_FALSE(empty->paint().hasStroke());
        EXPECT_TRUE(empty->tightBounds().isEmpty());
        EXPECT_FALSE(empty->isTail());
    }
    // Boxes are written xmin, xmax, ymin, ymax. A stroke of width 2 reaches 1 to each side of the
    // line from (0, 0) to (4, 0).
    EXPECT_EQ(a.tightBounds(), (geom::Box<float>{-1, 5, -1, 1}));
    EXPECT_TRUE(b.path().empty());
    EXPECT_EQ(b.data().curves.size(), 1u);
    Figure tail;
    // The tail mark belongs to the output figure; the empty source must not pick up any change
    // from being cut.
    untouched.tail(tail, 0, 0);
    EXPECT_TRUE(tail.isTail());
    EXPECT_TRUE(untouched.path().empty());
}

TEST(Figure, CachedBoundsFollowPaintAndPath)
{
    Figure f;
    f.mutablePath().moveTo({0, 0}, 1);
    f.mutablePath().lineTo({10, 0});
    EXPECT_TRUE(f.tightBounds().isEmpty()); // no paint
    // The bounds were already asked for without a paint, so a kept empty result would show up here
    // as a stale box.
    f.mutablePaint().setStroke(StrokeLayer({0, 0, 0, 1}, 2, false));
    EXPECT_EQ(f.tightBounds(), (geom::Box<float>{-1, 11, -1, 1}));
    // Data values do not move the outline, so the box must come out the same after this change.
    f.mutableData().moveTo({1, 0, 0}, 1, 1);
    EXPECT_EQ(f.tightBounds(), (geom::Box<float>{-1, 11, -1, 1}));
    f.mutablePaint().setStroke(StrokeLayer({0, 0, 0, 1}, 4, false));
    EXPECT_EQ(f.tightBounds(), (geom::Box<float>{-2, 12, -2, 2}));
    f.mutablePath().lineTo({10, 10});
    EXPECT_EQ(f.tightBounds(), (geom::Box<float>{-2, 12, -2, 12}));

    // A shared figure's cache serves every holder; a change through one holder does not leak into another.
    const Figure copy = f;
    // The copy has its box for the old path; f now ends at x = 30 with a reach of 4 / 2 = 2,
    // giving 32.
    f.mutablePath().lineTo({30, 10});
    EXPECT_EQ(copy.tightBounds(), (geom::Box<float>{-2, 12, -2, 12}));
    EXPECT_EQ(f.tightBounds().xmax, 32.0f);
}

TEST(Figure, ACopyOnAnotherThreadCachesItsBoundsWhileTheOriginalChanges)
{
    // The render worker asks a drawn copy for its bounds while the builder extends its own figure, which
    // copies the data they still share.
    constexpr int kRounds = 200;
    Figure built = fourSegmentStroke();
    std::vector<Figure> drawn;
    // Each round stores a copy and then extends built, which must leave the stored one alone.
    // Every stored figure therefore starts at x = 0 with a stroke of width 2, and its xmin is -1.
    for (int i = 0; i < kRounds; ++i) {
        drawn.push_back(built);
        built.mutablePath().lineTo({12.0f + float(i), 0});
    }
    std::atomic<bool> go{false};
    std::thread worker([&] {
        // Spins until the main thread is ready, so that the two loops are likely to overlap.
        while (!go) {
        }
        for (const Figure& f : drawn) {
            EXPECT_EQ(f.tightBounds().xmin, -1.0f);
        }
    });
    go = true;
    for (Figure& f : drawn) {
        // The copy shares its data with f just as the worker may be filling the bounds of that
        // same f. Changing the paint has to detach mine first: its xmin is -4 / 2 = -2 while the
        // worker must still read -1.
        Figure mine = f;
        mine.mutablePaint().setStroke(StrokeLayer({0, 0, 0, 1}, 4, false));
        EXPECT_EQ(mine.tightBounds().xmin, -2.0f);
    }
    // The worker reads drawn and go by reference, so it has to end before they leave scope.
    worker.join();
}

TEST(Curve, CompressingAStroke)
{
    // Input with nothing to gain must pass through unchanged: a lone point is not fitted, a
    // polyline is not sampled and a cubic is not fitted again.
    Curve one{1, {{4, 4}}};
    one.fitCubic(0.5f, 0.5f, 0, 0);
    EXPECT_EQ(one.degree, 1);
    Curve polyline{1, {{0, 0}, {1, 1}}};
    polyline.sample(0.1f, 1);
    EXPECT_EQ(polyline.points.size(), 2u);
    EXPECT_EQ(polyline.degree, 1);
    Curve cubic{3, {{0, 0}, {1, 2}, {2, 2}, {3, 0}}};
    const auto before = cubic.points;
    cubic.fitCubic(0.5f, 0.5f, 0, 0);
    EXPECT_EQ(cubic.points, before);

    // Compress as the media do: sample, then fit, with tolerance x.
    const float x = 0.5f;
    Curve arc{3, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {10, -10}, {20, -10}, {20, 0}}};
    arc.sample(x / 2, 4 * x);
    EXPECT_EQ(arc.degree, 1);
    EXPECT_GT(arc.points.size(), 7u);
    // Copied now because fitCubic replaces the points in place.
    const auto samples = arc.points;
    arc.fitCubic(x / 2, 0.5f, 0, 0);
    EXPECT_EQ(arc.degree, 3);
    // A chain of n cubic segments has 3n + 1 points, since neighbours share their joint.
    EXPECT_EQ((arc.points.size() - 1) % 3, 0u);
    EXPECT_EQ(arc.points.front(), (V2{0, 0}));
    EXPECT_EQ(arc.points.back(), (V2{20, 0}));
    // The fitted chain stays near the samples it was fitted to.
    Curve check = arc;
    // Sampled far more finely than the arc was, so the distance to the nearest point stands in for
    // the distance to the curve itself. The limit below is 4 * 0.5 = 2.
    check.sample(0.01f, 0.1f);
    for (const auto& s : samples) {
        float best = 1e9f;
        for (const auto& p : check.points)
            best = std::min(best, geom::distance(s, p));
        EXPECT_LT(best, 4 * x);
    }
}
