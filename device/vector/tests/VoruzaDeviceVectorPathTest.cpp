#include "device/vector/VoruzaDeviceVectorPath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An L-shaped path: a line along x from (0,0) to (100,0), then a quarter-circle-like cubic up to (150,50).
std::shared_ptr<VoruzaDeviceVectorPath> bend()
{
    return VoruzaDeviceVectorPath::pathWithSegments(
        {VoruzaDeviceVectorSegmentLine::lineForStartPoint({0, 0}, {100, 0}),
         VoruzaDeviceVectorSegmentBezierCurve::curveForStartPoint({100, 0}, {150, 50}, {127.6, 0}, {150, 22.4})});
}

TEST(VoruzaDeviceVectorPathTest, TheNearestPlaceLiesOnTheNearestSegment)
{
    struct Case {
        cg::Point p;
        std::uint32_t segment;
        double t; // < 0: only the point is checked
        cg::Point onPath;
        double tolerance;
    };
    const double r = 50 / std::sqrt(2.0);
    for (const Case& c : {
             Case{{40, 30}, 0, 0.4, {40, 0}, 1e-4},
             Case{{-20, 5}, 0, 0, {0, 0}, 1e-4}, // before the start: the start
             Case{{90, -10}, 0, 0.9, {90, 0}, 1e-4},
             // Beyond the end: just short of it, as the walk never steps onto t = 1.
             Case{{150, 80}, 1, -1, {150, 50}, 1},
             // Towards the bend's centre (100, 50) the nearest place is about half way round.
             Case{{100 + r / 2, 50 - r / 2}, 1, -1, {100 + r, 50 - r}, 0.5},
         }) {
        const auto path = bend();
        const VoruzaDevicePathOffset o = path->closestPathOffestToPoint(c.p);
        EXPECT_EQ(o.segmentIndex, c.segment) << c.p.x << "," << c.p.y;
        if (c.t >= 0) {
            EXPECT_NEAR(o.t, c.t, 1e-3);
        }
        const cg::Point q = path->pointForPathOffset(o);
        EXPECT_NEAR(q.x, c.onPath.x, c.tolerance);
        EXPECT_NEAR(q.y, c.onPath.y, c.tolerance);
    }
    EXPECT_EQ(VoruzaDeviceVectorPath::pathWithSegments({})->approximateClosestDistanceToPoint({1, 1}),
              3.4028234663852886e38);
}

} // namespace
