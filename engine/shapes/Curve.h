#pragma once

#include "engine/geom/Affinity.h"
#include "engine/geom/Vector.h"

#include <vector>

struct brs1_xy_point;
struct brs1_lb_xy_point;
struct brs1_lcd_xy_point;

namespace shapes {

// Degree 1 is a polyline; degree 3 a chain of cubic segments: the start point, then control, control and end
// point per segment.
struct Curve {
    int degree = 1;
    std::vector<geom::Vector<2, float>> points;

    int numSegments() const { return degree <= 0 || points.empty() ? 0 : int(points.size() - 1) / degree; }

    // A polyline of at least two points becomes a fitted cubic chain; anything else is left alone.
    void fitCubic(float positionTolerance, float cornerThreshold, float smoothing, int filterIterations);
    // A cubic chain becomes a polyline of samples along it; anything else is left alone.
    void sample(float flatnessTolerance, float lengthTolerance);
};

// The outline of a figure: curves in drawing order.
class Path : public std::vector<Curve> {
public:
    void moveTo(const geom::Vector<2, float>& point, int degree);
    // On a cubic: the last point, then the point twice (a straight cubic segment); otherwise the point once.
    void lineTo(const geom::Vector<2, float>& point);
    void curveTo(const geom::Vector<2, float>& control1, const geom::Vector<2, float>& control2,
                 const geom::Vector<2, float>& end);
    // These three need a curve (a moveTo) first.
    const geom::Vector<2, float>& endPoint() const { return back().points.back(); }
    void transform(const geom::Affinity<float>& affinity);
};

// Per-sample values of one curve, with a degree of their own.
struct CurveData {
    int degree = 1;
    std::vector<geom::Vector<3, float>> values;

    int numSegments() const { return degree <= 0 || values.empty() ? 0 : int(values.size() - 1) / degree; }
};

// Sample data parallel to a path's curves; dimension 0 means the figure carries none.
struct PathData {
    int dimension = 0;
    std::vector<CurveData> curves;

    // Removes the data curves; the dimension stays.
    void clear() { curves.clear(); }
    void moveTo(const geom::Vector<3, float>& value, int dimension, int degree);
    void lineTo(const geom::Vector<3, float>& value);
    const geom::Vector<3, float>& endAttrs() const { return curves.back().values.back(); }
};

namespace impl {

void convert(const std::vector<geom::Vector<2, float>>& in, std::vector<brs1_xy_point>& out);
void convert(const std::vector<geom::Vector<2, float>>& in, std::vector<brs1_lcd_xy_point>& out);
void convert(const std::vector<brs1_xy_point>& in, std::vector<geom::Vector<2, float>>& out);
void convert(const std::vector<brs1_lb_xy_point>& in, std::vector<geom::Vector<2, float>>& out);

} // namespace impl

} // namespace shapes
