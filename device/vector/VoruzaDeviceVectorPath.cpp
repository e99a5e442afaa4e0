#include "device/vector/VoruzaDeviceVectorPath.h"

#include <algorithm>
#include <cmath>

namespace {

// Where every nearest-place search starts: the largest 32-bit float.
constexpr double kFarAway = 3.4028234663852886e38;

double length(cg::Point v)
{
    return std::hypot(v.x, v.y);
}

cg::Point minus(cg::Point a, cg::Point b)
{
    return {a.x - b.x, a.y - b.y};
}

double dot(cg::Point a, cg::Point b)
{
    return a.x * b.x + a.y * b.y;
}

double cross(cg::Point a, cg::Point b)
{
    return a.x * b.y - a.y * b.x;
}

// Distance from p to the piece from a to b.
double distanceToPiece(cg::Point p, cg::Point a, cg::Point b)
{
    const cg::Point ab = minus(b, a);
    const double l = length(ab);
    if (l == 0) {
        return length(minus(p, a));
    }
    const cg::Point u{ab.x / l, ab.y / l};
    const double d = dot(u, minus(p, a));
    if (d < 0) {
        return length(minus(p, a));
    }
    if (d < l) {
        return std::abs(cross(u, minus(p, a)));
    }
    return length(minus(p, b));
}

} // namespace

std::shared_ptr<VoruzaDeviceVectorSegmentLine> VoruzaDeviceVectorSegmentLine::lineForStartPoint(cg::Point start,
                                                                                                cg::Point endPoint)
{
    auto line = std::make_shared<VoruzaDeviceVectorSegmentLine>();
    line->start_ = start;
    line->end_ = endPoint;
    return line;
}

cg::Point VoruzaDeviceVectorSegmentLine::pointForT(double t) const
{
    return {start_.x + (end_.x - start_.x) * t, start_.y + (end_.y - start_.y) * t};
}

double VoruzaDeviceVectorSegmentLine::closestTToPoint(cg::Point p) const
{
    const cg::Point v = minus(end_, start_);
    const double l = length(v);
    if (l == 0) {
        return 0;
    }
    const double s = dot({v.x / l, v.y / l}, minus(p, start_));
    if (s < 0) {
        return 0;
    }
    return s < l ? s / l : 1;
}

double VoruzaDeviceVectorSegmentLine::approximateClosestDistanceToPoint(cg::Point p) const
{
    return length(minus(p, pointForT(closestTToPoint(p))));
}

cg::Point VoruzaDeviceVectorSegmentBezierCurve::pointForT(double t) const
{
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * start_.x + b * control1_.x + c * control2_.x + d * end_.x,
            a * start_.y + b * control1_.y + c * control2_.y + d * end_.y};
}

cg::Point VoruzaDeviceVectorSegmentBezierCurve::vectorForT(double t) const
{
    auto component = [t](double s, double c1, double c2, double e) {
        return 3 * (c1 - s) + (6 * s - 12 * c1 + 6 * c2) * t + (-3 * s + 9 * c1 - 9 * c2 + 3 * e) * t * t;
    };
    return {component(start_.x, control1_.x, control2_.x, end_.x),
            component(start_.y, control1_.y, control2_.y, end_.y)};
}

double VoruzaDeviceVectorSegmentBezierCurve::closestTToPoint(cg::Point p) const
{
    // A coarse search over twentieths, then a walk in shrinking steps towards the nearer side.
    double best = 0, bestDistance = kFarAway;
    for (int i = 0; i < 20; ++i) {
        const double t = i / 20.0;
        const double d = length(minus(p, pointForT(t)));
        if (d < bestDistance) {
            best = t;
            bestDistance = d;
        }
    }
    const double product = dot(minus(p, pointForT(best)), vectorForT(best));
    if (product == 0) {
        return best;
    }
    double step = product > 0 ? 0.005 : -0.005;
    double current = best, currentDistance = bestDistance;
    double previous = best;
    double mustBeat = currentDistance;
    for (;;) {
        const double tried = current + step;
        const cg::Point triedPoint = pointForT(tried);
        const double triedDistance = length(minus(p, triedPoint));
        if (triedDistance < mustBeat && tried < 1) {
            previous = current;
            current = tried;
            currentDistance = triedDistance;
            mustBeat = currentDistance;
            continue;
        }
        if (length(minus(pointForT(current), triedPoint)) > 0.05 && current < 1) {
            step *= 0.125;
            if (step > 0) {
                current = previous;
                mustBeat = triedDistance;
                continue;
            }
        }
        break;
    }
    return std::clamp(current, 0.0, 1.0);
}

double VoruzaDeviceVectorSegmentBezierCurve::approximateClosestDistanceToPoint(cg::Point p) const
{
    const cg::Point third{(8 * start_.x + 12 * control1_.x + 6 * control2_.x + end_.x) / 27,
                          (8 * start_.y + 12 * control1_.y + 6 * control2_.y + end_.y) / 27};
    const cg::Point twoThirds{(start_.x + 6 * control1_.x + 12 * control2_.x + 8 * end_.x) / 27,
                              (start_.y + 6 * control1_.y + 12 * control2_.y + 8 * end_.y) / 27};
    return std::min({kFarAway, distanceToPiece(p, start_, third), distanceToPiece(p, third, twoThirds),
                     distanceToPiece(p, twoThirds, end_)});
}

std::shared_ptr<VoruzaDeviceVectorSegmentBezierCurve>
VoruzaDeviceVectorSegmentBezierCurve::curveForStartPoint(cg::Point start, cg::Point endPoint, cg::Point controlPoint1,
                                                         cg::Point andControlPoint2)
{
    auto curve = std::make_shared<VoruzaDeviceVectorSegmentBezierCurve>();
    curve->start_ = start;
    curve->end_ = endPoint;
    curve->control1_ = controlPoint1;
    curve->control2_ = andControlPoint2;
    return curve;
}

std::shared_ptr<VoruzaDeviceVectorPath>
VoruzaDeviceVectorPath::pathWithSegments(std::vector<VoruzaDeviceVectorSegmentPtr> segments, bool andClosedPath)
{
    auto path = std::make_shared<VoruzaDeviceVectorPath>();
    path->segments_ = std::move(segments);
    path->isClosedPath_ = andClosedPath;
    return path;
}

double VoruzaDeviceVectorPath::approximateClosestDistanceToPoint(cg::Point p) const
{
    double best = kFarAway;
    for (const auto& segment : segments_) {
        best = std::min(best, segment->approximateClosestDistanceToPoint(p));
    }
    return best;
}

VoruzaDevicePathOffset VoruzaDeviceVectorPath::closestPathOffestToPoint(cg::Point p) const
{
    double best = kFarAway;
    std::size_t index = 0;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const double d = segments_[i]->approximateClosestDistanceToPoint(p);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    if (segments_.empty()) {
        return {};
    }
    return VoruzaDevicePathOffsetMake(static_cast<std::uint32_t>(index), segments_[index]->closestTToPoint(p));
}

cg::Point VoruzaDeviceVectorPath::pointForPathOffset(VoruzaDevicePathOffset offset) const
{
    if (offset.segmentIndex >= segments_.size()) {
        return {};
    }
    return segments_[offset.segmentIndex]->pointForT(offset.t);
}

std::shared_ptr<VoruzaDeviceVectorShape>
VoruzaDeviceVectorShape::shapeWithPaths(std::vector<VoruzaDeviceVectorPathPtr> paths)
{
    auto shape = std::make_shared<VoruzaDeviceVectorShape>();
    shape->paths_ = std::move(paths);
    return shape;
}
