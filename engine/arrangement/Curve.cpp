/*
 * Rebuilds integer cubic Bézier pieces, stored as four x, y pairs, from positions on a curve's
 * polylines. A point on a polyline edge becomes a piece parameter by interpolation, refined
 * against the rounded curve unless the piece is straight. The piece is then cut between two such
 * parameters, and last its ends are overwritten with the rounded requested points, so results
 * sharing a point meet there exactly. The segment version stays within one piece; the curve
 * version spans several, using a parameter whose whole part is the piece index.
 */
#include "engine/arrangement/Curve.h"

#include <algorithm>
#include <cmath>

namespace rartwork {

namespace {

int roundToInt(double v)
{
    // nearbyint rounds half to even in the default rounding mode.
    return static_cast<int>(std::nearbyint(v));
}

// The blossom of one coordinate of a piece: the de Casteljau steps run with t1, t2, t3 in turn.
double blossom(const int* piece, double t1, double t2, double t3)
{
    // The stride of two reads one coordinate: callers pass piece for x and piece + 1 for y.
    double p[4] = {double(piece[0]), double(piece[2]), double(piece[4]), double(piece[6])};
    const double ts[3] = {t1, t2, t3};
    for (int level = 0; level < 3; ++level)
        for (int i = 0; i < 3 - level; ++i)
            p[i] = p[i] + (p[i + 1] - p[i]) * ts[level];
    return p[0];
}

bool isStraight(const int* piece)
{
    return piece[0] == piece[2] && piece[1] == piece[3] && piece[4] == piece[6] && piece[5] == piece[7];
}

bool isCollapsed(const int* piece)
{
    for (int i = 2; i < 8; i += 2)
        if (piece[i] != piece[0] || piece[i + 1] != piece[1])
            return false;
    return true;
}

// Searches [lo, hi] for a parameter at which the coordinate, rounded, equals v. rising says whether the
// coordinate grows with the parameter along this stretch.
double refine(const int* coordinate, double lo, double hi, double v, double t, bool rising)
{
    int misses = 0;
    for (;;) {
        const double value = bezier_evaluate(coordinate, t);
        if (std::nearbyint(value) == v)
            return t;
        const double slope = bezier_evaluate_derivative(coordinate, t);
        double next = (lo + hi) / 2;
        if (slope != 0) {
            const double newton = t + (v - value) / slope;
            // A Newton step must land inside the bracket and cover at most half of it; otherwise
            // the midpoint stands.
            if (newton > lo && newton < hi && std::fabs(2 * (v - value)) <= (hi - lo) * std::fabs(slope))
                next = newton;
        }
        if (next == t)
            return t;
        const double nextValue = bezier_evaluate(coordinate, next);
        if (std::nearbyint(nextValue) == v)
            return next;
        // The bracket keeps the half holding v: rising, with v = 30 and 50 at next, hi moves down
        // to next.
        if ((v > nextValue) == rising)
            lo = next;
        else
            hi = next;
        t = next;
        // Six rounds at most, since a v that is not a whole number never equals a rounded value.
        if (++misses > 5)
            return next;
    }
}

void setEnds(point start, point end, int* out)
{
    const int sx = roundToInt(start.x), sy = roundToInt(start.y);
    // Tested before out[0] and out[1] change, so a control lying on its end moves with it and a
    // straight piece stays straight.
    const bool firstControlAtStart = out[2] == out[0] && out[3] == out[1];
    out[0] = sx;
    out[1] = sy;
    if (firstControlAtStart) {
        out[2] = sx;
        out[3] = sy;
    }
    const int ex = roundToInt(end.x), ey = roundToInt(end.y);
    const bool lastControlAtEnd = out[4] == out[6] && out[5] == out[7];
    out[6] = ex;
    out[7] = ey;
    if (lastControlAtEnd) {
        out[4] = ex;
        out[5] = ey;
    }
}

} // namespace

double bezier_evaluate(const int* piece, double t)
{
    return blossom(piece, t, t, t);
}

double bezier_evaluate_derivative(const int* piece, double t)
{
    const double d0 = double(piece[2]) - piece[0];
    const double d1 = double(piece[4]) - piece[2];
    const double d2 = double(piece[6]) - piece[4];
    const double u = 1 - t;
    return 3 * (u * u * d0 + 2 * u * t * d1 + t * t * d2);
}

void curve_subdivide(const int* piece, double a, double b, int* out)
{
    if (a == 0 && b == 1) {
        std::copy(piece, piece + 8, out);
        return;
    }
    // Blossoms would pull the controls off the ends: x of 0, 0, 100, 100 cut to 0..0.5 ends at 50
    // but gets its last control at 25.
    if (isStraight(piece)) {
        const int ax = roundToInt(bezier_evaluate(piece, a)), ay = roundToInt(bezier_evaluate(piece + 1, a));
        const int bx = roundToInt(bezier_evaluate(piece, b)), by = roundToInt(bezier_evaluate(piece + 1, b));
        const int straight[8] = {ax, ay, ax, ay, bx, by, bx, by};
        std::copy(straight, straight + 8, out);
        return;
    }
    // a > b yields the piece reversed. out must not overlap piece, which is still read after the
    // first writes.
    for (int c = 0; c < 2; ++c) {
        out[c] = roundToInt(blossom(piece + c, a, a, a));
        out[2 + c] = roundToInt(blossom(piece + c, a, a, b));
        out[4 + c] = roundToInt(blossom(piece + c, a, b, b));
        out[6 + c] = roundToInt(blossom(piece + c, b, b, b));
    }
}

double segment::parameter(std::size_t i) const
{
    return double(parameters[i]) / parameter_scale;
}

double segment::piece_parameter(std::size_t i) const
{
    // t0 and t1 count along the whole curve: piece 2 with t0 = 2.25, t1 = 2.75 and parameter 0.5
    // gives 0.5.
    return t0 - double(piece) + parameter(i) * (t1 - t0);
}

double segment::reconstruct_parameter(std::size_t range, point p) const
{
    // The last point's index falls back to the last edge. The subtraction is unsigned, so the
    // polyline needs at least two points.
    range = std::min(range, polyline.size() - 2);
    const point a = polyline[range], b = polyline[range + 1];
    const double ta = piece_parameter(range), tb = piece_parameter(range + 1);
    if (p == a)
        return ta;
    if (p == b)
        return tb;
    const bool onX = std::fabs(b.x - a.x) >= std::fabs(b.y - a.y);
    const double span = onX ? b.x - a.x : b.y - a.y;
    if (span == 0)
        return ta; // a polyline edge of no length: both ends are the same place
    const double o = ((onX ? p.x : p.y) - (onX ? a.x : a.y)) / span;
    if (o <= 0)
        return ta;
    if (o >= 1)
        return tb;
    const double t = ta + (tb - ta) * o;
    const int* pc = owner->piece(piece);
    if (isStraight(pc))
        return t;
    // tb < ta when the segment runs against the curve, which flips the sense of span.
    const bool rising = (span > 0) == (tb > ta);
    return refine(pc + (onX ? 0 : 1), std::min(ta, tb), std::max(ta, tb), onX ? p.x : p.y, t, rising);
}

void segment::reconstruct_curve(std::size_t range_start, point start, std::size_t range_end, point end, int* out) const
{
    const double a = reconstruct_parameter(range_start, start);
    const double b = reconstruct_parameter(range_end, end);
    curve_subdivide(owner->piece(piece), a, b, out);
    setEnds(start, end, out);
}

std::pair<const segment*, std::size_t> segment::adjacent_segment(std::size_t position) const
{
    if (position == 0 && previous)
        return {previous, previous->polyline.size() - 1};
    if (position + 1 == polyline.size() && next)
        return {next, 0};
    return {this, position};
}

void curve::reconstruct_curve(const segment* first, std::size_t first_range, point start, const segment* last,
                              std::size_t last_range, point end, int* out) const
{
    const std::size_t pieces = piece_count();
    auto pieceOf = [pieces](double t) {
        // The clamp puts the curve's very end, t == pieces, in the last piece.
        return std::min(static_cast<std::size_t>(std::max(0.0, std::floor(t))), pieces - 1);
    };
    double from = double(first->piece) + first->reconstruct_parameter(first_range, start);
    double to = double(last->piece) + last->reconstruct_parameter(last_range, end);
    // References, so lowering upper changes whichever of from and to is larger and the direction
    // survives.
    double& lower = from <= to ? from : to;
    double& upper = from <= to ? to : from;
    while (upper - lower > 1) {
        // Whole steps keep the fraction: 0.5 to 2.75 shrinks to 0.5 to 0.75. Collapsed pieces are
        // stepped over too, but upper never drops below lower.
        upper -= 1;
        while (upper - 1 >= lower && pieceOf(upper) > pieceOf(lower) && isCollapsed(piece(pieceOf(upper))))
            upper -= 1;
    }
    // Both parameters are taken relative to the lower piece, so 0.9 to 1.1 extends piece 0 past
    // its end.
    const std::size_t p = pieceOf(lower);
    curve_subdivide(piece(p), from - double(p), to - double(p), out);
    setEnds(start, end, out);
}

} // namespace rartwork
