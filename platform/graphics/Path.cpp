/*
 * Builds outlines as a flat list of move, line, curve and close elements, and measures and
 * transforms them. Beside the list run the current point, the start of the subpath and a flag for
 * whether one is open; rectangles, rounded shapes and arcs are composed from the basic drawing
 * methods, which keep these in step. Circular arcs become cubics, so whoever reads the list never
 * meets an arc. One bounding box covers the control points, the other only the curve itself.
 */
#include "platform/graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cg {

void Path::moveTo(double x, double y)
{
    elements_.push_back({ElementType::MoveTo, {{x, y}}});
    current_ = subpathStart_ = {x, y};
    open_ = true;
}

// Makes the given point the start when no subpath is open, so a drawing element always has a
// MoveTo before it. lineTo(5, 5) on an empty path records a MoveTo and a LineTo, both at (5, 5).
void Path::ensureStarted(double x, double y)
{
    if (!open_)
        moveTo(x, y);
}

void Path::lineTo(double x, double y)
{
    ensureStarted(x, y);
    elements_.push_back({ElementType::LineTo, {{x, y}}});
    current_ = {x, y};
}

void Path::quadCurveTo(double cpx, double cpy, double x, double y)
{
    // With nothing open, a curve starts at its first control point.
    ensureStarted(cpx, cpy);
    elements_.push_back({ElementType::QuadCurveTo, {{cpx, cpy}, {x, y}}});
    current_ = {x, y};
}

void Path::curveTo(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y)
{
    ensureStarted(cp1x, cp1y);
    elements_.push_back({ElementType::CurveTo, {{cp1x, cp1y}, {cp2x, cp2y}, {x, y}}});
    current_ = {x, y};
}

void Path::closeSubpath()
{
    // Closing twice, or closing an empty path, records nothing.
    if (!open_)
        return;
    elements_.push_back({ElementType::CloseSubpath, {}});
    current_ = subpathStart_;
    // The next drawing call therefore records a MoveTo of its own before its element.
    open_ = false;
}

void Path::addRect(const Rect& r)
{
    // The explicit move gives the rectangle its own subpath even when another is still open.
    moveTo(r.minX(), r.minY());
    lineTo(r.maxX(), r.minY());
    lineTo(r.maxX(), r.maxY());
    lineTo(r.minX(), r.maxY());
    closeSubpath();
}

namespace {
// Control distance of a cubic that follows a quarter circle of radius 1.
constexpr double kKappa = 0.5522847498307936;
} // namespace

void Path::addEllipse(const Rect& r)
{
    // Radii of half the size leave no straight sides: four quarter curves remain, joined by lines
    // of zero length.
    addRoundedRect(r, r.width() / 2, r.height() / 2);
}

void Path::addRoundedRect(const Rect& r, double cw, double ch)
{
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    cw = std::clamp(cw, 0.0, r.width() / 2);
    ch = std::clamp(ch, 0.0, r.height() / 2);
    // A corner flat in either direction is no curve. The plain rectangle starts at its minimum
    // corner, not at the right edge as below.
    if (cw == 0 || ch == 0) {
        addRect(r);
        return;
    }
    // How far each control point lies from its tangent point towards the corner: 5.52 for a radius
    // of 10.
    double kx = cw * kKappa, ky = ch * kKappa;
    // Counter-clockwise in a y-up space, starting at the middle of the right edge, as the platform does.
    moveTo(x1, y0 + ch);
    lineTo(x1, y1 - ch);
    curveTo(x1, y1 - ch + ky, x1 - cw + kx, y1, x1 - cw, y1);
    lineTo(x0 + cw, y1);
    curveTo(x0 + cw - kx, y1, x0, y1 - ch + ky, x0, y1 - ch);
    lineTo(x0, y0 + ch);
    curveTo(x0, y0 + ch - ky, x0 + cw - kx, y0, x0 + cw, y0);
    lineTo(x1 - cw, y0);
    curveTo(x1 - cw + kx, y0, x1, y0 + ch - ky, x1, y0 + ch);
    closeSubpath();
}

void Path::addArc(double cx, double cy, double radius, double start, double end, bool clockwise)
{
    constexpr double twoPi = 2 * std::numbers::pi;
    double sweep = end - start;
    // The platform normalises the sweep into one turn in the asked direction.
    if (clockwise) {
        // An end lying the wrong way round is reached by going the other way: from 0 to pi/2
        // clockwise, the sweep becomes pi/2 - 2 pi = -3 pi/2.
        if (sweep > 0)
            sweep = std::fmod(sweep, twoPi) - (std::fmod(sweep, twoPi) == 0 ? 0 : twoPi);
        // A sweep already in the right direction is cut to one turn: -5 pi becomes -2 pi.
        sweep = std::max(sweep, -twoPi);
    } else {
        // The mirror case: from 0 to -pi/2 counter-clockwise gives 3 pi/2.
        if (sweep < 0)
            sweep = std::fmod(sweep, twoPi) + (std::fmod(sweep, twoPi) == 0 ? 0 : twoPi);
        sweep = std::min(sweep, twoPi);
    }
    Point first{cx + radius * std::cos(start), cy + radius * std::sin(start)};
    // An open subpath is joined to the arc by a straight line; otherwise the arc begins a new one.
    if (open_)
        lineTo(first.x, first.y);
    else
        moveTo(first.x, first.y);
    // One cubic for each quarter turn or part of it, so 3 pi/2 takes three. The 1e-9 stops
    // rounding noise from adding another, and the minimum of 1 keeps the division below valid for
    // a zero sweep.
    int segments = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    double step = sweep / segments;
    // Length of the control arms for a radius of 1. A quarter turn gives 4/3 tan(pi/8) = 0.5523,
    // matching kKappa; the sign follows the step, so clockwise arcs use the same formulas.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = start;
    for (int i = 0; i < segments; ++i, a += step) {
        double b = a + step;
        double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        curveTo(cx + radius * (ca - k * sa), cy + radius * (sa + k * ca), cx + radius * (cb + k * sb),
                cy + radius * (sb - k * cb), cx + radius * cb, cy + radius * sb);
    }
}

void Path::addArcToPoint(double x1, double y1, double x2, double y2, double radius)
{
    // The current point is then the corner itself, so la is 0 and the call ends in the plain line
    // below.
    if (!open_)
        moveTo(x1, y1);
    const Point p0 = current_;
    const double ax = p0.x - x1, ay = p0.y - y1, bx = x2 - x1, by = y2 - y1;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    const double cross = ax * by - ay * bx;
    // Without a real corner there is nothing to round, and the divisions below would fail. Cross
    // over la * lb is the sine of the angle, so the test for straight lines does not depend on
    // their length.
    if (radius <= 0 || la == 0 || lb == 0 || std::abs(cross) < 1e-12 * la * lb) {
        lineTo(x1, y1);
        return;
    }
    const double ux = ax / la, uy = ay / la, vx = bx / lb, vy = by / lb;
    // Half the angle between the two lines at the corner.
    const double half = std::acos(std::clamp(ux * vx + uy * vy, -1.0, 1.0)) / 2;
    // Distance from the corner to each tangent point. At a right angle with radius 10, this is 10
    // and the centre lies 14.14 from the corner.
    const double along = radius / std::tan(half);
    const double toCentre = radius / std::sin(half);
    // The sum of two unit vectors points along the bisector, where the centre lies.
    const double mx = ux + vx, my = uy + vy, ml = std::hypot(mx, my);
    const double cx = x1 + mx / ml * toCentre, cy = y1 + my / ml * toCentre;
    const Point t0{x1 + ux * along, y1 + uy * along};
    const Point t1{x1 + vx * along, y1 + vy * along};
    // From (0, 0) round the corner (10, 0) towards (10, 10) with radius 5, the centre is (5, 5)
    // and the tangent points are (5, 0) and (10, 5). The angles are -pi/2 and 0, cross is -100,
    // and addArc draws a quarter turn counter-clockwise after a line to (5, 0).
    const double start = std::atan2(t0.y - cy, t0.x - cx);
    const double end = std::atan2(t1.y - cy, t1.x - cx);
    // The arc turns the way the corner does: the short way from one tangent point to the other.
    addArc(cx, cy, radius, start, end, cross > 0);
}

void Path::addLines(const std::vector<Point>& points)
{
    // No points leave the path untouched; a single one records just a move.
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            moveTo(points[i].x, points[i].y);
        else
            lineTo(points[i].x, points[i].y);
    }
}

void Path::addPath(const Path& other)
{
    // Replayed through the drawing methods rather than copied, so the current point and open flag
    // follow along.
    for (const Element& e : other.elements_) {
        switch (e.type) {
        case ElementType::MoveTo:
            moveTo(e.points[0].x, e.points[0].y);
            break;
        case ElementType::LineTo:
            lineTo(e.points[0].x, e.points[0].y);
            break;
        case ElementType::QuadCurveTo:
            quadCurveTo(e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y);
            break;
        case ElementType::CurveTo:
            curveTo(e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
            break;
        case ElementType::CloseSubpath:
            closeSubpath();
            break;
        }
    }
}

// Encloses control points too, so it can be larger than the drawn shape: a curve from (0, 0) to
// (10, 0) with controls (0, 10) and (10, 10) is 10 high here but 7.5 in pathBoundingBox. An empty
// path gives a zero rectangle at the origin.
Rect Path::boundingBox() const
{
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const Element& e : elements_) {
        int n = e.type == ElementType::CurveTo        ? 3
                : e.type == ElementType::QuadCurveTo  ? 2
                : e.type == ElementType::CloseSubpath ? 0
                                                      : 1;
        for (int i = 0; i < n; ++i) {
            const Point& p = e.points[i];
            if (!any) {
                x0 = x1 = p.x, y0 = y1 = p.y, any = true;
            }
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

namespace {

// Grows [lo, hi] by the extremes of one coordinate of a cubic from a to d with controls b and c.
void growByCubic(double a, double b, double c, double d, double& lo, double& hi)
{
    auto at = [&](double t) {
        const double u = 1 - t;
        return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
    };
    // Only turning points strictly inside the curve count; the caller has already added the ends.
    auto take = [&](double t) {
        if (t > 0 && t < 1) {
            const double v = at(t);
            lo = std::min(lo, v), hi = std::max(hi, v);
        }
    };
    // The derivative over 3: qa t^2 + qb t + qc.
    const double qa = -a + 3 * b - 3 * c + d, qb = 2 * (a - 2 * b + c), qc = b - a;
    // The derivative is linear here, as for a quadratic raised to a cubic. With 0, 10, 10, 0, qa
    // is 0, qb is -20 and qc is 10, so the turn is at t = 0.5 with value 7.5.
    if (std::abs(qa) < 1e-12) {
        if (std::abs(qb) > 1e-12)
            take(-qc / qb);
        return;
    }
    const double disc = qb * qb - 4 * qa * qc;
    // No real root means the coordinate never turns back, so its ends are its extremes.
    if (disc < 0)
        return;
    const double root = std::sqrt(disc);
    take((-qb + root) / (2 * qa));
    take((-qb - root) / (2 * qa));
}

} // namespace

std::optional<Rect> Path::pathBoundingBox() const
{
    // Until the end this only records that a point was seen. The limits live in plain doubles,
    // which growByCubic can take by reference, and an empty path answers none.
    std::optional<Rect> box;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    auto add = [&](const Point& p) {
        if (!box)
            x0 = x1 = p.x, y0 = y1 = p.y, box = Rect();
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    };
    Point last, start;
    for (const Element& e : elements_) {
        switch (e.type) {
        case ElementType::MoveTo:
            start = e.points[0];
            [[fallthrough]];
        case ElementType::LineTo:
            add(e.points[0]);
            last = e.points[0];
            break;
        case ElementType::QuadCurveTo: {
            // The same curve raised to a cubic.
            const Point c1{last.x + 2.0 / 3 * (e.points[0].x - last.x), last.y + 2.0 / 3 * (e.points[0].y - last.y)};
            const Point c2{e.points[1].x + 2.0 / 3 * (e.points[0].x - e.points[1].x),
                           e.points[1].y + 2.0 / 3 * (e.points[0].y - e.points[1].y)};
            // Added before growing, so the limits already hold real points when the curve's
            // extremes are compared with them.
            add(e.points[1]);
            growByCubic(last.x, c1.x, c2.x, e.points[1].x, x0, x1);
            growByCubic(last.y, c1.y, c2.y, e.points[1].y, y0, y1);
            last = e.points[1];
            break;
        }
        case ElementType::CurveTo:
            add(e.points[2]);
            growByCubic(last.x, e.points[0].x, e.points[1].x, e.points[2].x, x0, x1);
            growByCubic(last.y, e.points[0].y, e.points[1].y, e.points[2].y, y0, y1);
            last = e.points[2];
            break;
        case ElementType::CloseSubpath:
            // Follows closeSubpath, which also returns to the start of the subpath.
            last = start;
            break;
        }
    }
    if (box)
        *box = Rect(x0, y0, x1 - x0, y1 - y0);
    return box;
}

Path Path::transformed(const AffineTransform& m) const
{
    Path out;
    // Each element is a copy, so this path is unchanged. Moving the control points is enough,
    // because an affine map of a Bezier curve is the curve of the mapped points.
    for (Element e : elements_) {
        for (Point& p : e.points)
            p = m.apply(p);
        out.elements_.push_back(e);
    }
    // The drawing state is mapped as well, so the result can be extended just like the original.
    out.current_ = m.apply(current_);
    out.subpathStart_ = m.apply(subpathStart_);
    out.open_ = open_;
    return out;
}

} // namespace cg
