#pragma once

#include "platform/graphics/Geometry.h"

#include <memory>
#include <vector>

// The ruler's vector model as the drawing screen reads it: a shape is a list of paths, a path a list of
// segments, each a straight line or a cubic curve, in the coordinates of whoever built them.
class VoruzaDeviceVectorSegment {
public:
    virtual ~VoruzaDeviceVectorSegment() = default;
    virtual cg::Point start() const = 0;
    virtual cg::Point end() const = 0;
};

class VoruzaDeviceVectorSegmentLine : public VoruzaDeviceVectorSegment {
public:
    static std::shared_ptr<VoruzaDeviceVectorSegmentLine> lineForStartPoint(cg::Point start, cg::Point endPoint);

    cg::Point start() const override { return start_; }
    void setStart(cg::Point p) { start_ = p; }
    cg::Point end() const override { return end_; }
    void setEnd(cg::Point p) { end_ = p; }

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
