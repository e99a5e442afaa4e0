/*
 * Checks the geometry of vector lines, curves and paths against small shapes whose answers can be
 * worked out by hand. The helpers build a square, an arch and a point decoder, and the tests query
 * them for nearest places, partial copies, resampled points, crossings, boxes and merges. Most
 * checks go through a path offset, a segment index plus a parameter, which one call produces and
 * the next consumes. One test also hands its resampled bytes to python3 through a temporary file,
 * so the record layout is confirmed by a second reader. The last test chains nearest-place lookups
 * into copies, as a pen moving around a circle would.
 */
#include "device/vector/VoruzaDeviceVectorPath.h"

#include "platform/foundation/testing/Command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using Path = VoruzaDeviceVectorPath;
using Line = VoruzaDeviceVectorSegmentLine;
using Curve = VoruzaDeviceVectorSegmentBezierCurve;

// The four sides join end to start and return to (0, 0) whether or not `closed` is set, so the
// flag alone accounts for any difference between the two variants.
std::shared_ptr<Path> square(bool closed)
{
    return Path::pathWithSegments({Line::lineForStartPoint({0, 0}, {10, 0}), Line::lineForStartPoint({10, 0}, {10, 10}),
                                   Line::lineForStartPoint({10, 10}, {0, 10}),
                                   Line::lineForStartPoint({0, 10}, {0, 0})},
                                  closed);
}

// Symmetric about x = 50 with vertical tangents at both ends. At t = 0.5 each control point weighs
// 3/8, so the height there is 2 * 3/8 * 80 = 60.
std::shared_ptr<Curve> arch()
{
    return Curve::curveForStartPoint({0, 0}, {100, 0}, {0, 80}, {100, 80});
}

// `stride` must be at least 8, since two floats are read from each record, and a zero stride would
// never advance. A trailing partial record is ignored, which is why callers check the size
// separately.
std::vector<cg::Point> points(const VoruzaDeviceVectorPointData& data, std::size_t stride)
{
    std::vector<cg::Point> out;
    for (std::size_t at = 0; at + stride <= data.size(); at += stride) {
        float xy[2];
        // Copying the bytes avoids reading floats through a pointer into a byte buffer.
        std::memcpy(xy, data.data() + at, 8);
        out.push_back({xy[0], xy[1]});
    }
    return out;
}

TEST(VoruzaDeviceVectorGeometryTest, NearestPlacesStayWithinTheSegment)
{
    const auto curve = arch();
    EXPECT_EQ(curve->closestTToPoint({0, -30}), 0); // before the start, along its tangent
    // Below the far end the curve's answer is held only to [0.98, 1), so callers can't count on
    // exactly 1 there.
    const double beyond = curve->closestTToPoint({100, -30});
    EXPECT_LT(beyond, 1);
    EXPECT_GE(beyond, 0.98);
    // A line of no length has no direction to project on; the expected answer is its end, t = 1.
    EXPECT_EQ(Line::lineForStartPoint({3, 3}, {3, 3})->closestTToPoint({9, 9}), 1);

    const auto empty = Path::pathWithSegments({});
    EXPECT_EQ(empty->closestPathOffestToPoint({1, 1}), VoruzaDevicePathOffset{});
    EXPECT_EQ(empty->pointForPathOffset({}), cg::Point{});
    EXPECT_TRUE(empty->copyFromPathOffset({}, {0, 1})->segments().empty());
    EXPECT_EQ(empty->SVGString(), "");
    EXPECT_EQ(empty->boundingBox(), cg::Rect{});
    // Past the end reads on the last segment.
    EXPECT_EQ(square(false)->pointForPathOffset({9, 0.5}), (cg::Point{0, 5}));
}

TEST(VoruzaDeviceVectorGeometryTest, CopiesTakeTheShorterWayRoundAClosedPath)
{
    // These are (5, 0) on the first side and (0, 5) on the last. Going back through the corner (0,
    // 0) covers 5 + 5 = 10, going forward 5 + 10 + 10 + 5 = 30.
    const VoruzaDevicePathOffset from = VoruzaDevicePathOffsetMake(0, 0.5), to = VoruzaDevicePathOffsetMake(3, 0.5);
    struct Case {
        bool closed;
        long direction;
        std::vector<std::pair<cg::Point, cg::Point>> pieces;
    };
    for (const Case& c : {
             // In the closed case the pieces are reversed as well as reordered: the last side is
             // stored from (0, 10) to (0, 0) but is copied from (0, 0) to (0, 5).
             Case{true, -1, {{{5, 0}, {0, 0}}, {{0, 0}, {0, 5}}}},
             Case{false, 1, {{{5, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}}, {{0, 10}, {0, 5}}}},
         }) {
        const auto path = square(c.closed);
        EXPECT_EQ(path->directionFromPathOffset(from, to), c.direction);
        const auto copy = path->copyFromPathOffset(from, to);
        // A copy is a stretch of the outline, so it is open even when its source is closed.
        EXPECT_FALSE(copy->isClosedPath());
        ASSERT_EQ(copy->segments().size(), c.pieces.size()) << c.closed;
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_EQ(copy->segments()[i]->start(), c.pieces[i].first) << i;
            EXPECT_EQ(copy->segments()[i]->end(), c.pieces[i].second) << i;
        }
    }
    EXPECT_EQ(square(true)->directionFromPathOffset(from, from), 0);
    // Stepping wraps at both ends, and it does so on the open square too: 3 + 1 gives 0.
    EXPECT_EQ(square(true)->nextSegmentIndexForDirection(-1, 0), 3u);
    EXPECT_EQ(square(false)->nextSegmentIndexForDirection(1, 3), 0u);
    // A walk never takes more than the path's segments, even for an index past its end.
    EXPECT_LE(square(true)->copyFromPathOffset({0, 0.5}, {40, 0.5}, 1)->segments().size(), 5u);
}

TEST(VoruzaDeviceVectorGeometryTest, ResamplingKeepsTheSpacingAndItsRecordSize)
{
    const std::size_t stride = 16;
    // The line starts where the arch ends, so the spacing is also checked across the join between
    // two segments.
    const auto curve = Path::pathWithSegments({arch(), Line::lineForStartPoint({100, 0}, {100, -60})});
    const double spacing = 4, tolerance = 0.05;
    // The previous point lies far away, so the path's own start is the first point emitted.
    const auto data = curve->interpolateFromPathOffset({0, 0}, {1, 1}, spacing, tolerance, {-1000, -1000}, stride);
    ASSERT_EQ(data.size() % stride, 0u);
    const auto ps = points(data, stride);
    // The arch is longer than its two chords through (50, 60), about 156, and the line adds 60. At
    // a spacing of 4 that makes over 50 points, so 40 is a loose floor.
    ASSERT_GT(ps.size(), 40u);
    EXPECT_EQ(ps.front(), (cg::Point{0, 0}));
    for (std::size_t i = 1; i < ps.size(); ++i) {
        // The tolerance is a fraction of the spacing: 0.05 * 4 allows 3.8 to 4.2, and 1e-3 more
        // absorbs float rounding.
        EXPECT_NEAR(std::hypot(ps[i].x - ps[i - 1].x, ps[i].y - ps[i - 1].y), spacing, tolerance * spacing + 1e-3) << i;
    }

    const auto shortLine = Line::lineForStartPoint({0, 0}, {1, 0});
    // The line is shorter than the spacing, yet its start is more than 5 from the previous point,
    // so one record comes out.
    const auto one = shortLine->interpolateFromT(0, 1, 5, 0.1, {100, 100}, stride);
    EXPECT_EQ(one.size(), stride);
    EXPECT_TRUE(shortLine->interpolateFromT(0, 1, 0, 0.1, {100, 100}, stride).empty());
    EXPECT_TRUE(shortLine->interpolateFromT(0, 1, -1, 0.1, {100, 100}, stride).empty());

    // python3 reads the records as the canvas does: two floats, then the caller's eight bytes.
    const auto file = std::filesystem::temp_directory_path() / ("vector-records-" + std::to_string(getpid()));
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before python3 opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
    const auto result = ns::testing::runCommand(
        ns::testing::python3() + " -c " +
        ns::testing::shellQuoted("import struct,sys,math\n"
                                 "b=open(sys.argv[1],'rb').read()\n"
                                 "r=[struct.unpack_from('<ffQ',b,i) for i in range(0,len(b),16)]\n"
                                 "assert len(b)%16==0 and all(z==0 for _,_,z in r)\n"
                                 "d=[math.hypot(r[i][0]-r[i-1][0],r[i][1]-r[i-1][1]) for i in range(1,len(r))]\n"
                                 "print(len(r), '%.4f %.4f' % (min(d), max(d)))\n") +
        " " + ns::testing::shellQuoted(file.string()) + " 2>&1");
    // Removed before the assertions, because a failing ASSERT returns from the test at once.
    std::filesystem::remove(file);
    ASSERT_EQ(result.status, 0) << result.output;
    int count = 0;
    double least = 0, most = 0;
    ASSERT_EQ(std::sscanf(result.output.c_str(), "%d %lf %lf", &count, &least, &most), 3) << result.output;
    EXPECT_EQ(count, static_cast<int>(ps.size()));
    EXPECT_GE(least, spacing * (1 - tolerance) - 1e-3);
    EXPECT_LE(most, spacing * (1 + tolerance) + 1e-3);
}

TEST(VoruzaDeviceVectorGeometryTest, BumpersWhereLinesCrossOrTouch)
{
    // `a` is the receiving line and `b` the one passed in. The expected `t` runs along `b`: in the
    // touching case `b` starts at (10, 0), giving 0, although `a` ends there.
    struct Case {
        cg::Point a0, a1, b0, b1;
        std::size_t bumpers;
        double t;
    };
    for (const Case& c : {
             Case{{0, 0}, {10, 0}, {5, -5}, {5, 5}, 1, 0.5},
             Case{{0, 0}, {10, 0}, {10, 0}, {10, 10}, 1, 0},   // touching ends
             Case{{0, 0}, {10, 0}, {0, 1}, {10, 1.005}, 0, 0}, // parallel within 0.001
             Case{{0, 0}, {10, 0}, {10, 1.005}, {0, 1}, 0, 0}, // opposite within 0.001
             Case{{0, 0}, {10, 0}, {20, -5}, {20, 5}, 0, 0},   // beyond the receiver
         }) {
        // The extra first line at x = -5 meets none of the `b` lines. It puts the receiver at
        // index 1, so a reported index can't pass merely by being the default 0.
        const auto path =
            Path::pathWithSegments({Line::lineForStartPoint({-5, -5}, {-5, 5}), Line::lineForStartPoint(c.a0, c.a1)});
        std::vector<VoruzaDeviceVectorPathPointPtr> bumpers;
        path->addIntersectionBumpersForSegment(*Line::lineForStartPoint(c.b0, c.b1), bumpers);
        ASSERT_EQ(bumpers.size(), c.bumpers) << c.b0.x << "," << c.b0.y;
        if (c.bumpers) {
            EXPECT_EQ(bumpers[0]->offset().segmentIndex, 1u);
            EXPECT_NEAR(bumpers[0]->offset().t, c.t, 1e-6);
        }
    }
    std::vector<VoruzaDeviceVectorPathPointPtr> none;
    // This line does pass through the arch's top at (50, 60), so the empty result comes from
    // curves adding no bumpers, not from a miss.
    arch()->addIntersectionBumpersForSegment(*Line::lineForStartPoint({50, -10}, {50, 100}), 0, none);
    EXPECT_TRUE(none.empty());
}

TEST(VoruzaDeviceVectorGeometryTest, ClampsBoxesAndMergedHalves)
{
    // Values too near zero move out to 0.001 and keep their sign, with zero itself counted as
    // positive.
    EXPECT_EQ(Curve::clampValue(0, -1, 1), 0.001);
    EXPECT_EQ(Curve::clampValue(-0.0000001, -1, 1), -0.001);
    EXPECT_EQ(Curve::clampValue(5, -1, 1), 1);

    const cg::Rect box = arch()->boundingBox(); // the top at t = 0.5 is 60
    EXPECT_DOUBLE_EQ(box.minX(), 0);
    EXPECT_DOUBLE_EQ(box.maxX(), 100);
    EXPECT_DOUBLE_EQ(box.minY(), 0);
    EXPECT_NEAR(box.maxY(), 60, 1e-9);
    // The controls pull the curve past both ends: x is about -5.6 at t = 0.1 and 35.6 at t = 0.9.
    // A box made from the end points alone would fail.
    const auto s = Curve::curveForStartPoint({0, 0}, {30, 0}, {-30, 20}, {60, 20})->boundingBox();
    EXPECT_LT(s.minX(), 0);
    EXPECT_GT(s.maxX(), 30);
    const auto path = Path::pathWithSegments({arch(), Line::lineForStartPoint({100, 0}, {100, -5})});
    EXPECT_NEAR(path->boundingBox().minY(), -5, 1e-9);

    const auto whole = Curve::curveForStartPoint({0, 0}, {90, 10}, {20, 70}, {80, 60});
    const auto first = std::dynamic_pointer_cast<Curve>(whole->copyFromT(0, 0.5));
    const auto second = std::dynamic_pointer_cast<Curve>(whole->copyFromT(0.5, 1));
    ASSERT_TRUE(first && second);
    // Merging restores the original controls because the halves were split at 0.5, the parameter
    // at which the merged curve must pass through the given midpoint.
    const auto merged = Curve::mergeCurve(*first, *second, whole->pointForT(0.5));
    for (auto [got, want] :
         {std::pair{merged->control1(), whole->control1()}, std::pair{merged->control2(), whole->control2()},
          std::pair{merged->end(), whole->end()}}) {
        EXPECT_NEAR(got.x, want.x, 1e-4);
        EXPECT_NEAR(got.y, want.y, 1e-4);
    }
    // Every piece follows the curve between its two parameters, either way round.
    for (auto [a, b] : {std::pair{0.2, 0.7}, {0.0, 0.4}, {0.6, 1.0}, {0.9, 0.1}, {1.0, 0.3}, {0.5, 0.0}}) {
        const auto piece = whole->copyFromT(a, b);
        for (double u : {0.0, 0.3, 0.5, 1.0}) {
            // A piece's own parameter maps linearly onto the whole curve. For 0.9 to 0.1, u = 0.3
            // reads the whole at 0.9 - 0.3 * 0.8 = 0.66.
            const cg::Point got = piece->pointForT(u), want = whole->pointForT(a + u * (b - a));
            EXPECT_NEAR(got.x, want.x, 1e-3) << a << "->" << b << " at " << u;
            EXPECT_NEAR(got.y, want.y, 1e-3) << a << "->" << b << " at " << u;
        }
    }
    // A backward piece runs from its first parameter to its second.
    const auto back = whole->copyFromT(0.75, 0.25);
    EXPECT_NEAR(back->start().x, whole->pointForT(0.75).x, 1e-4);
    EXPECT_NEAR(back->end().y, whole->pointForT(0.25).y, 1e-4);
    EXPECT_EQ(whole->reversedSegment()->start(), whole->end());
}

} // namespace

namespace {

TEST(VoruzaDeviceVectorGeometryTest, PiecesBetweenNearestPlacesStayOnTheCircle)
{
    // Four cubics approximate a circle of radius 50 around (50, 50), starting at its top.
    const auto circle = VoruzaDeviceVectorShape::shapeFromCoordString(
                            "M 50 0 C 77.61 0 100 22.39 100 50 C 100 77.61 77.61 100 50 100 C 22.39 100 0 77.61 0 50 "
                            "C 0 22.39 22.39 0 50 0")
                            ->paths()[0];
    cg::Point previous = circle->pointForPathOffset({0, 0.05f});
    for (int i = 1; i <= 24; ++i) {
        // The angle starts at the top and advances 0.2 a step, ending at 4.8 radians, short of a
        // full turn. The radius cycles through 50, 58 and 42, so the pen lies on, outside and
        // inside the outline.
        const double a = -M_PI / 2 + i * 0.2, r = 50 + (i % 3 - 1) * 8.0;
        const cg::Point pen{50 + r * std::cos(a), 50 + r * std::sin(a)};
        const auto o1 = circle->closestPathOffestToPoint(previous), o2 = circle->closestPathOffestToPoint(pen);
        // `segments()` returns its vector by value, so the loop keeps the segments alive after the
        // temporary copy of the path is gone. A returned reference would dangle here.
        for (const auto& segment : circle->copyFromPathOffset(o1, o2)->segments()) {
            for (double t : {0.0, 0.5, 1.0}) {
                const cg::Point q = segment->pointForT(t);
                // A piece cut at the wrong parameters or bulging between them would leave the
                // radius; 0.3 leaves room for the cubics' small deviation from a true circle.
                EXPECT_NEAR(std::hypot(q.x - 50, q.y - 50), 50, 0.3)
                    << i << ": " << o1.segmentIndex << "/" << o1.t << " -> " << o2.segmentIndex << "/" << o2.t;
            }
        }
        previous = pen;
    }
}

} // namespace
