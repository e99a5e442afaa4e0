/*
 * Cuts a stream of outline elements into vector paths. applier gathers segments until the next
 * move, and endPath hands the finished sub-path to the caller's list, so endPath must also be
 * called once after the last element.
 */
#include "device/ruler/packs/CGPathToVoruzaDevicePathConverter.h"

void CGPathToVoruzaDevicePathConverter::applier(const cg::Path::Element& element)
{
    using Type = cg::Path::ElementType;
    switch (element.type) {
    case Type::MoveTo:
        endPath();
        segments_.emplace();
        currentPoint_ = element.points[0];
        break;
    case Type::LineTo:
        // Outlines always open with a move; a segment before one has no sub-path to join.
        if (segments_)
            segments_->push_back(VoruzaDeviceVectorSegmentLine::lineForStartPoint(currentPoint_, element.points[0]));
        currentPoint_ = element.points[0];
        break;
    case Type::CurveTo:
        // The element lists both control points before the end point, while the segment takes its
        // end first.
        if (segments_)
            segments_->push_back(VoruzaDeviceVectorSegmentBezierCurve::curveForStartPoint(
                currentPoint_, element.points[2], element.points[0], element.points[1]));
        currentPoint_ = element.points[2];
        break;
    case Type::CloseSubpath:
        closed_ = true;
        break;
    case Type::QuadCurveTo:
        break;
    }
}

void CGPathToVoruzaDevicePathConverter::endPath()
{
    // The first move finds nothing open, so no empty path is added.
    if (!segments_)
        return;
    paths_.push_back(VoruzaDeviceVectorPath::pathWithSegments(std::move(*segments_), closed_, filled_));
    segments_.reset();
    closed_ = false;
}
