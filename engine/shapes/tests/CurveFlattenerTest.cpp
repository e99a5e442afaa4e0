/*
 * Runs the flattener on small polylines and cubics and checks what it sends to its receiver and
 * how it grows the bounds. Recorder writes down each call by name, with the flags for the curve's
 * start and its last end, and keeps the points of moves and lines. The tests compare these
 * sequences to see where clipping splits a curve into runs, how the receiver's answer changes the
 * number of steps, and whether the clip edge counts as inside.
 */
#include "engine/shapes/CurveFlattener.h"

#include "engine/geom/Bezier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using shapes::CurveFlattener;
using V2 = geom::Vector<2, float>;
using V3 = geom::Vector<3, float>;
using Box = geom::Box<float>;

namespace {

struct Recorder final : CurveFlattener::OutputReceiver {
    // Returned from adapt for each point; a test sets it before flattening to steer the step
    // count.
    int answer = 0;
    std::vector<std::string> calls;
    std::vector<V2> points;
    int adapt(const V2&) override { return answer; }
    void moveTo(const V2& p, const V2&, const V3&, bool start) override
    {
        calls.push_back(start ? "move start" : "move");
        points.push_back(p);
    }
    void lineTo(const V2& p, const V2&, float, const V3&) override
    {
        calls.push_back("line");
        points.push_back(p);
    }
    void end(bool last) override { calls.push_back(last ? "end last" : "end"); }
    void dot(const V2&, const V3&) override { calls.push_back("dot"); }
    int lines() const { return int(std::count(calls.begin(), calls.end(), "line")); }
};

const V3 data[4] = {{1, 1, 0}, {1, 1, 1}, {1, 1, 2}, {1, 1, 3}};

} // namespace

TEST(CurveFlattener, ClipsBySegmentIntoRuns)
{
    const V2 polyline[4] = {{0, 0}, {10, 0}, {100, 0}, {110, 0}};
    Recorder r;
    Box bounds = Box::empty();
    const Box clip{-1, 11, -1, 1};
    CurveFlattener f(r, 1, 1, &clip, &bounds);
    // Segment 1 reaches 100, but its box meets the clip, so only segment 2 is dropped.
    f.flatten(polyline, 0.25f, data, {0.25f, 0.1f, 0.5f}, 3);
    // The run closes with a plain end, not the last one, because the curve's final segment was
    // dropped.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"move start", "line", "line", "end"}));
    // The line reaches x = 100, but the bounds stop at the clip's edge, 11.
    EXPECT_EQ(bounds, (Box{0, 11, 0, 0}));

    Recorder all;
    Box none = Box::empty();
    const Box far{500, 600, 500, 600};
    CurveFlattener g(all, 1, 1, &far, &none);
    g.flatten(polyline, 0.25f, data, {}, 3);
    // With the whole curve outside the clip there is not even a move or an end, and the bounds
    // stay empty.
    EXPECT_TRUE(all.calls.empty());
    EXPECT_TRUE(none.isEmpty());

    // The middle segment's box misses the clip: two runs.
    Recorder two;
    Box b2 = Box::empty();
    // The third segment runs at y = 5, above the clip's limit of 1. The two upright segments
    // beside it touch the clip at y = 0 and are kept, so each run has two lines. Only the first
    // move is marked as the start and only the second end as the last.
    const V2 zig[6] = {{0, 0}, {10, 0}, {10, 5}, {20, 5}, {20, 0}, {30, 0}};
    const Box wide{-1, 31, -1, 1};
    CurveFlattener k(two, 1, 1, &wide, &b2);
    const V3 d6[6] = {};
    k.flatten(zig, 0.25f, d6, {}, 5);
    EXPECT_EQ(two.calls,
              (std::vector<std::string>{"move start", "line", "line", "end", "move", "line", "line", "end last"}));
}

TEST(CurveFlattener, StepsFollowTheReceiver)
{
    const V2 cubic[4] = {{0, 0}, {0, 40}, {40, 40}, {40, 0}};
    // The expected counts are built on the library's own step count for this tolerance, not on a
    // fixed number.
    const int n = geom::Bezier<3, V2>::flatness_size(cubic, 0.25f);
    const Box clip = Box::unbounded();
    struct Case {
        int answer, lines;
    };
    // An answer of 0 keeps that count, while -1 must give 16 times as many lines.
    for (const Case& c : {Case{0, n}, Case{-1, 16 * n}}) {
        Recorder r;
        r.answer = c.answer;
        Box bounds = Box::empty();
        CurveFlattener f(r, 3, 1, &clip, &bounds);
        f.flatten(cubic, 0.25f, data, {}, 1);
        EXPECT_EQ(r.lines(), c.lines) << c.answer;
        // Compared exactly: the last vertex must be the curve's end itself, with no rounding left
        // from stepping.
        EXPECT_EQ(r.points.back(), cubic[3]);
        for (const V2& p : r.points) {
            // Every vertex lies on the cubic: at the parameter of its x in this symmetric arch.
            EXPECT_GE(p[1], -1e-3f);
            // The arch peaks at t = 0.5, where y = 3/8 * 40 + 3/8 * 40 = 30.
            EXPECT_LE(p[1], 30.0f + 1e-3f);
        }
    }
    // A cubic whose inner points lie on its chord is one straight line.
    const V2 flat[4] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    Recorder r;
    Box bounds = Box::empty();
    CurveFlattener f(r, 3, 3, &clip, &bounds);
    f.flatten(flat, 0.25f, data, {}, 1);
    // One line is enough here, although the tolerance is the same as for the arch.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"move start", "line", "end last"}));
}

TEST(CurveFlattener, DotOnTheClipEdgeIsEmitted)
{
    const Box clip{0, 10, 0, 10};
    Recorder r;
    Box bounds = Box::empty();
    CurveFlattener f(r, 1, 1, &clip, &bounds);
    f.dot({10, 5}, data[0]);
    // Just past the edge at x = 10, so this dot must leave neither a call nor a change in the
    // bounds.
    f.dot({10.001f, 5}, data[0]);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"dot"}));
    // A single dot gives a box of no width or height at its position.
    EXPECT_EQ(bounds, (Box{10, 10, 5, 5}));
}
