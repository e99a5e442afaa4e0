#pragma once

#include "engine/arrangement/List.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace rartwork {

struct point {
    double x = 0;
    double y = 0;
    friend bool operator==(const point&, const point&) = default;
};

// A piece is four control points P0..P3 stored as eight ints (x0, y0, x1, y1, ...). The evaluators read
// every second int, so they give x for a pointer to P0.x and y for a pointer to P0.y.
double bezier_evaluate(const int* piece, double t);
double bezier_evaluate_derivative(const int* piece, double t);
// The control points of the part of a piece between parameters a and b, rounded to the nearest integer.
void curve_subdivide(const int* piece, double a, double b, int* out);

class curve;

// A stretch of a curve by parameter.
struct fragment {
    double t0 = 0;
    double t1 = 0;
};

// A monotone stretch of one piece of a curve, flattened to a polyline that runs with the curve.
class segment {
public:
    curve* owner = nullptr;
    std::size_t piece = 0;
    // Global curve parameters (piece index plus the parameter inside the piece).
    double t0 = 0;
    double t1 = 0;
    std::vector<point> polyline;
    // Per polyline point, its parameter along the segment (0 at t0, 1 at t1) times parameter_scale.
    std::vector<std::int64_t> parameters;
    double parameter_scale = 1;
    segment* previous = nullptr;
    segment* next = nullptr;

    // Parameter of polyline point i along the segment, in [0, 1].
    double parameter(std::size_t i) const;
    // Parameter of polyline point i inside the segment's piece.
    double piece_parameter(std::size_t i) const;
    // The parameter inside the piece of point p, which lies on the polyline edge from point range to
    // range + 1.
    double reconstruct_parameter(std::size_t range, point p) const;

    // The integer cubic for the stretch between a point on polyline edge range_start and a point on
    // polyline edge range_end, with its ends at the given points rounded.
    void reconstruct_curve(std::size_t range_start, point start, std::size_t range_end, point end, int* out) const;

    // At the first or last polyline point, the adjacent segment of the curve and the matching position in
    // it; elsewhere (or at an end of the curve) this segment and the same position.
    std::pair<const segment*, std::size_t> adjacent_segment(std::size_t position) const;
};

constexpr int erased_state = 2;

// An artwork curve of integer cubic pieces; piece i uses the ints 6i .. 6i + 7.
class curve {
public:
    std::vector<int> points;
    basic::list<fragment> fragments;
    basic::list<segment> segments;
    int state = 0;
    bool gap = false;

    std::size_t piece_count() const { return points.size() < 8 ? 0 : (points.size() - 2) / 6; }
    const int* piece(std::size_t i) const { return points.data() + 6 * i; }
    bool erased() const { return state == erased_state; }

    // The integer cubic from a point of one segment to a point of a later (or earlier) segment of this
    // curve, with its ends at the given points rounded.
    void reconstruct_curve(const segment* first, std::size_t first_range, point start, const segment* last,
                           std::size_t last_range, point end, int* out) const;
};

} // namespace rartwork
