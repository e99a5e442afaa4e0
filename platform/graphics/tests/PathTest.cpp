/*
 * Checks path geometry against independent answers: tangent arcs against trigonometry, and
 * bounding boxes against cairo. The arc test samples the cubic pieces the path stored and measures
 * their distance from the expected centre. The box test replays each path into a cairo context and
 * compares the extents. Coordinates are read with y growing downward, so the top of a shape has
 * the smallest y.
 */
#include "platform/graphics/Path.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The points an arc's cubic pieces pass through, sampled along each piece.
std::vector<cg::Point> sampled(const cg::Path& path)
{
    std::vector<cg::Point> points;
    cg::Point at;
    for (const auto& e : path.elements()) {
        if (e.type == cg::Path::ElementType::CurveTo) {
            // Sampling starts at t = 1/8 because t = 0 is the end of the previous piece. Halfway,
            // at t = 4/8, the four points weigh 1/8, 3/8, 3/8 and 1/8.
            for (int i = 1; i <= 8; ++i) {
                const double t = i / 8.0, u = 1 - t;
                points.push_back({u * u * u * at.x + 3 * u * u * t * e.points[0].x + 3 * u * t * t * e.points[1].x +
                                      t * t * t * e.points[2].x,
                                  u * u * u * at.y + 3 * u * u * t * e.points[0].y + 3 * u * t * t * e.points[1].y +
                                      t * t * t * e.points[2].y});
            }
            // The next piece starts where this one ended, as elements store no start point of
            // their own.
            at = e.points[2];
        } else if (e.type != cg::Path::ElementType::CloseSubpath) {
            at = e.points[0];
        }
    }
    return points;
}

TEST(PathTest, ATangentArcTouchesBothLinesAtItsRadiusAndFallsBackToALine)
{
    // The round tip of a 20 x 12 arrow: radius 5 toward the apex (10, 0), from the right corner on to the left.
    cg::Path tip;
    tip.moveTo(20, 12);
    tip.addArcToPoint(10, 0, 0, 12, 5);
    // Half the angle at the apex, between the vertical axis and one side. The centre lies on that
    // axis 5 / sin(half), about 7.81, below the apex, and the tangent points lie 5 / tan(half) = 6
    // along the sides, at about (13.84, 4.61) and (6.16, 4.61).
    const double half = std::atan2(10.0, 12.0);
    const double centreY = 5 / std::sin(half), along = 5 / std::tan(half);
    const double ux = 10 / std::hypot(10.0, 12.0), uy = 12 / std::hypot(10.0, 12.0);
    ASSERT_EQ(tip.elements()[1].type, cg::Path::ElementType::LineTo);
    EXPECT_NEAR(tip.elements()[1].points[0].x, 10 + along * ux, 1e-9) << "a line to the first tangent point";
    EXPECT_NEAR(tip.elements()[1].points[0].y, along * uy, 1e-9);
    EXPECT_NEAR(tip.currentPoint().x, 10 - along * ux, 1e-9) << "ends on the second tangent point";
    EXPECT_NEAR(tip.currentPoint().y, along * uy, 1e-9);
    const auto points = sampled(tip);
    ASSERT_FALSE(points.empty());
    double top = 12;
    for (const auto& p : points) {
        // The tolerance is looser than for the tangent points because cubic pieces only
        // approximate a circle.
        EXPECT_NEAR(std::hypot(p.x - 10, p.y - centreY), 5, 1e-3);
        // The short arc climbs to 7.81 - 5 = 2.81. The long way round would pass below the centre
        // and get no higher than the tangent points at 4.61.
        top = std::min(top, p.y);
    }
    EXPECT_NEAR(top, centreY - 5, 1e-3) << "the short way, over the apex";

    // The same corner the other way round turns the other way and still passes over the apex.
    cg::Path back;
    back.moveTo(0, 12);
    back.addArcToPoint(10, 0, 20, 12, 5);
    EXPECT_NEAR(back.currentPoint().x, 10 + along * ux, 1e-9);
    for (const auto& p : sampled(back))
        EXPECT_LE(p.y, along * uy + 1e-9);

    // Points on one line, or no radius: a line to the corner.
    for (const auto& [corner, radius] : {std::pair{cg::Point{10, 0}, 5.0}, {cg::Point{10, 5}, 0.0}}) {
        // The first case has its corner (10, 0) on the line from (0, 0) to (20, 0), so there is no
        // turn to round; the second has a real corner at (10, 5) but radius 0.
        cg::Path straight;
        straight.moveTo(0, 0);
        straight.addArcToPoint(corner.x, corner.y, 20, 0, radius);
        ASSERT_EQ(straight.elements().size(), 2u);
        EXPECT_EQ(straight.elements()[1].type, cg::Path::ElementType::LineTo);
        EXPECT_EQ(straight.currentPoint(), corner);
    }
}

// cairo's extents of the same outline, which follow the flattened curve and leave the controls out.
cg::Rect cairoExtents(const cg::Path& path)
{
    // The surface exists just to carry a context. cairo_path_extents ignores surface size and
    // clipping, so one pixel is enough.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    // cairo's default tolerance is 0.1, too coarse for a comparison to within 0.01.
    cairo_set_tolerance(cr, 0.001);
    cg::Point last;
    for (const auto& e : path.elements()) {
        switch (e.type) {
        case cg::Path::ElementType::MoveTo:
            cairo_move_to(cr, e.points[0].x, e.points[0].y);
            last = e.points[0];
            break;
        case cg::Path::ElementType::LineTo:
            cairo_line_to(cr, e.points[0].x, e.points[0].y);
            last = e.points[0];
            break;
        case cg::Path::ElementType::QuadCurveTo: {
            const auto& q = e.points[0];
            const auto& p = e.points[1];
            // cairo has no quadratic curves, so this one is raised to an equal cubic, each control
            // two thirds of the way from an end to the quadratic's control. From (0, 0) by (50,
            // 100) to (100, 0) the controls become about (33.3, 66.7) and (66.7, 66.7).
            cairo_curve_to(cr, last.x + 2.0 / 3 * (q.x - last.x), last.y + 2.0 / 3 * (q.y - last.y),
                           p.x + 2.0 / 3 * (q.x - p.x), p.y + 2.0 / 3 * (q.y - p.y), p.x, p.y);
            last = p;
            break;
        }
        case cg::Path::ElementType::CurveTo:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                           e.points[2].y);
            last = e.points[2];
            break;
        case cg::Path::ElementType::CloseSubpath:
            cairo_close_path(cr);
            break;
        }
    }
    double x0, y0, x1, y1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // cairo reports two corners, while a Rect wants an origin and a size.
    return {x0, y0, x1 - x0, y1 - y0};
}

TEST(PathBoundingBox, FollowsTheCurvesAsCairoDoesAndLeavesControlPointsOut)
{
    std::vector<cg::Path> paths(4);
    paths[0].moveTo(10, 10);
    // The controls span 180 in height, from -40 to 140, but the curve itself runs only from about
    // y = 1 to y = 58.
    paths[0].curveTo(10, -40, 90, 140, 90, 10); // controls far outside, extremes inside
    paths[1].addEllipse({5, 7, 40, 20});
    paths[2].moveTo(0, 0);
    paths[2].quadCurveTo(50, 100, 100, 0);
    paths[2].closeSubpath();
    // Starting from (0, 0), the curve bulges left to x = -22.5, so a wrong start point would
    // change the box.
    paths[2].curveTo(-30, 0, -30, 0, 0, 20); // after a close the curve starts at the sub-path's start
    paths[3].moveTo(3, 4);
    paths[3].lineTo(9, -2);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const auto box = paths[i].pathBoundingBox();
        ASSERT_TRUE(box) << i;
        const auto want = cairoExtents(paths[i]);
        EXPECT_NEAR(box->origin.x, want.origin.x, 0.01) << i;
        EXPECT_NEAR(box->origin.y, want.origin.y, 0.01) << i;
        EXPECT_NEAR(box->size.width, want.size.width, 0.01) << i;
        EXPECT_NEAR(box->size.height, want.size.height, 0.01) << i;
        // Equality is allowed because a path of straight lines has no controls to leave out; the
        // strict check below uses the curve whose controls lie far outside.
        EXPECT_LE(box->size.height, paths[i].boundingBox().size.height) << i;
    }
    EXPECT_LT(paths[0].pathBoundingBox()->size.height, paths[0].boundingBox().size.height);
    // An empty path has no box at all, rather than a zero-sized one.
    EXPECT_FALSE(cg::Path().pathBoundingBox());
}

} // namespace
