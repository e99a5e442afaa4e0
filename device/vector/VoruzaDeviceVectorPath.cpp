#include "device/vector/VoruzaDeviceVectorPath.h"

std::shared_ptr<VoruzaDeviceVectorSegmentLine> VoruzaDeviceVectorSegmentLine::lineForStartPoint(cg::Point start,
                                                                                               cg::Point endPoint)
{
    auto line = std::make_shared<VoruzaDeviceVectorSegmentLine>();
    line->start_ = start;
    line->end_ = endPoint;
    return line;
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

std::shared_ptr<VoruzaDeviceVectorPath> VoruzaDeviceVectorPath::pathWithSegments(
    std::vector<VoruzaDeviceVectorSegmentPtr> segments, bool andClosedPath)
{
    auto path = std::make_shared<VoruzaDeviceVectorPath>();
    path->segments_ = std::move(segments);
    path->isClosedPath_ = andClosedPath;
    return path;
}

std::shared_ptr<VoruzaDeviceVectorShape> VoruzaDeviceVectorShape::shapeWithPaths(std::vector<VoruzaDeviceVectorPathPtr> paths)
{
    auto shape = std::make_shared<VoruzaDeviceVectorShape>();
    shape->paths_ = std::move(paths);
    return shape;
}
