/*
 * Converts curves between polylines and cubic chains and appends segments to paths and their
 * sample data. Fitting and sampling copy the points into the bezier library's own point types, run
 * it, and copy the result back over the curve. The lineTo and curveTo methods extend the last
 * curve, so a moveTo has to open one first.
 */
#include "engine/shapes/Curve.h"

#include "engine/libs/brspt/src/brs1_xy_bezier.h"

namespace shapes {

namespace impl {

void convert(const std::vector<geom::Vector<2, float>>& in, std::vector<brs1_xy_point>& out)
{
    out.clear();
    out.reserve(in.size());
    for (const auto& p : in) {
        out.push_back({p.x(), p.y()});
    }
}

void convert(const std::vector<geom::Vector<2, float>>& in, std::vector<brs1_lcd_xy_point>& out)
{
    out.clear();
    out.reserve(in.size());
    for (const auto& p : in) {
        brs1_lcd_xy_point s{};
        s.x = p.x();
        s.y = p.y();
        out.push_back(s);
    }
}

void convert(const std::vector<brs1_xy_point>& in, std::vector<geom::Vector<2, float>>& out)
{
    out.clear();
    out.reserve(in.size());
    for (const auto& p : in) {
        out.push_back({p.x, p.y});
    }
}

void convert(const std::vector<brs1_lb_xy_point>& in, std::vector<geom::Vector<2, float>>& out)
{
    out.clear();
    out.reserve(in.size());
    for (const auto& p : in) {
        out.push_back({p.x, p.y});
    }
}

} // namespace impl

void Curve::fitCubic(float positionTolerance, float cornerThreshold, float smoothing, int filterIterations)
{
    // A curve that is already cubic must not be fitted again as if its controls were samples.
    if (degree != 1 || points.size() < 2) {
        return;
    }
    std::vector<brs1_lcd_xy_point> samples;
    impl::convert(points, samples);
    const brs1_xy_bezier fitted(samples, 3, positionTolerance, cornerThreshold, smoothing, filterIterations);
    impl::convert(fitted.points(), points);
    degree = 3;
}

void Curve::sample(float flatnessTolerance, float lengthTolerance)
{
    if (degree != 3 || points.empty()) {
        return;
    }
    std::vector<brs1_xy_point> controls;
    impl::convert(points, controls);
    const brs1_xy_bezier chain(controls, 3);
    std::vector<brs1_lb_xy_point> samples;
    chain.sample_points(flatnessTolerance, lengthTolerance, samples);
    impl::convert(samples, points);
    // Has to change along with the points, since numSegments divides by it: seven points are two
    // cubic segments but six lines.
    degree = 1;
}

void Path::moveTo(const geom::Vector<2, float>& point, int degree)
{
    push_back(Curve{degree, {point}});
}

void Path::lineTo(const geom::Vector<2, float>& point)
{
    Curve& curve = back();
    if (curve.degree == 3) {
        // Start and target double as the controls, which adds three points: a chain of 4 grows to
        // 7, from one segment to two.
        const auto last = curve.points.back();
        curve.points.push_back(last);
        curve.points.push_back(point);
    }
    curve.points.push_back(point);
}

void Path::curveTo(const geom::Vector<2, float>& control1, const geom::Vector<2, float>& control2,
                   const geom::Vector<2, float>& end)
{
    Curve& curve = back();
    // The points so far must fit degree 3: a lone start point does, whatever degree it was opened
    // with, and gives 1 + 3 = 4 points.
    curve.degree = 3;
    curve.points.push_back(control1);
    curve.points.push_back(control2);
    curve.points.push_back(end);
}

void Path::transform(const geom::Affinity<float>& affinity)
{
    for (Curve& curve : *this) {
        for (auto& p : curve.points) {
            p = affinity.transform(p);
        }
    }
}

void PathData::moveTo(const geom::Vector<3, float>& value, int dimension_, int degree)
{
    // One dimension serves all the curves, so the latest moveTo sets it for the earlier ones too.
    dimension = dimension_;
    curves.push_back(CurveData{degree, {value}});
}

void PathData::lineTo(const geom::Vector<3, float>& value)
{
    CurveData& curve = curves.back();
    if (curve.degree == 3) {
        // Padded as in Path::lineTo, so cubic data keeps three values per segment.
        const auto last = curve.values.back();
        curve.values.push_back(last);
        curve.values.push_back(value);
    }
    curve.values.push_back(value);
}

} // namespace shapes
