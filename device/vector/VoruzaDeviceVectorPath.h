#pragma once

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

// A place on a path: a segment and the parameter within it.
struct VoruzaDevicePathOffset {
    std::uint32_t segmentIndex = 0;
    float t = 0;
    bool operator==(const VoruzaDevicePathOffset&) const = default;
};

inline VoruzaDevicePathOffset VoruzaDevicePathOffsetMake(std::uint32_t segmentIndex, double t)
{
    return {segmentIndex, static_cast<float>(t)};
}

// The ruler's vector model as the drawing screen reads it: a shape is a list of paths, a path a list of
// segments, each a straight line or a cubic curve, in the coordinates of whoever built them.
class VoruzaDeviceVectorSegment {
public:
    virtual ~VoruzaDeviceVectorSegment() = default;
    virtual cg::Point start() const = 0;
    virtual cg::Point end() const = 0;
    virtual cg::Point pointForT(double t) const = 0;
    // The parameter of the nearest place, in [0, 1].
    virtual double closestTToPoint(cg::Point p) const = 0;
    virtual double approximateClosestDistanceToPoint(cg::Point p) const = 0;
};

class VoruzaDeviceVectorSegmentLine : public VoruzaDeviceVectorSegment {
public:
    static std::shared_ptr<VoruzaDeviceVectorSegmentLine> lineForStartPoint(cg::Point start, cg::Point endPoint);

    cg::Point start() const override { return start_; }
    void setStart(cg::Point p) { start_ = p; }
    cg::Point end() const override { return end_; }
    void setEnd(cg::Point p) { end_ = p; }
    cg::Point pointForT(double t) const override;
    double closestTToPoint(cg::Point p) const override;
    // Exact for a line.
    double approximateClosestDistanceToPoint(cg::Point p) const override;

private:
    cg::Point start_, end_;
};

class VoruzaDeviceVectorSegmentBezierCurve : public VoruzaDeviceVectorSegment {
public:
    static std::shared_ptr<VoruzaDeviceVectorSegmentBezierCurve>
    curveForStartPoint(cg::Point start, cg::Point endPoint, cg::Point controlPoint1, cg::Point andControlPoint2);

    cg::Point start() const override { return start_; }
    void setStart(cg::Point p) { start_ = p; }
    cg::Point end() const override { return end_; }
    void setEnd(cg::Point p) { end_ = p; }
    cg::Point control1() const { return control1_; }
    void setControl1(cg::Point p) { control1_ = p; }
    cg::Point control2() const { return control2_; }
    void setControl2(cg::Point p) { control2_ = p; }
    cg::Point pointForT(double t) const override;
    cg::Point vectorForT(double t) const;
    double closestTToPoint(cg::Point p) const override;
    // Measured to the polyline through the curve's points at thirds.
    double approximateClosestDistanceToPoint(cg::Point p) const override;

private:
    cg::Point start_, end_, control1_, control2_;
};

using VoruzaDeviceVectorSegmentPtr = std::shared_ptr<VoruzaDeviceVectorSegment>;

class VoruzaDeviceVectorPath {
public:
    static std::shared_ptr<VoruzaDeviceVectorPath> pathWithSegments(std::vector<VoruzaDeviceVectorSegmentPtr> segments,
                                                                    bool andClosedPath = false);

    std::vector<VoruzaDeviceVectorSegmentPtr>& segmentsMutable() { return segments_; }
    // A snapshot of the same segment objects.
    std::vector<VoruzaDeviceVectorSegmentPtr> segments() const { return segments_; }
    bool isClosedPath() const { return isClosedPath_; }
    void setIsClosedPath(bool v) { isClosedPath_ = v; }
    bool isFilledPath() const { return isFilledPath_; }
    void setIsFilledPath(bool v) { isFilledPath_ = v; }

    // The smallest segment distance; the largest float for an empty path.
    double approximateClosestDistanceToPoint(cg::Point p) const;
    // These two need a path with at least one segment and an offset within it.
    VoruzaDevicePathOffset closestPathOffestToPoint(cg::Point p) const;
    cg::Point pointForPathOffset(VoruzaDevicePathOffset offset) const;

private:
    std::vector<VoruzaDeviceVectorSegmentPtr> segments_;
    bool isClosedPath_ = false;
    bool isFilledPath_ = false;
};

using VoruzaDeviceVectorPathPtr = std::shared_ptr<VoruzaDeviceVectorPath>;

// What a stamp on a ruler shape hands the page: its paths, in order.
class VoruzaDeviceVectorShape {
public:
    static std::shared_ptr<VoruzaDeviceVectorShape> shapeWithPaths(std::vector<VoruzaDeviceVectorPathPtr> paths);

    std::vector<VoruzaDeviceVectorPathPtr>& pathsMutable() { return paths_; }
    std::vector<VoruzaDeviceVectorPathPtr> paths() const { return paths_; }

private:
    std::vector<VoruzaDeviceVectorPathPtr> paths_;
};
