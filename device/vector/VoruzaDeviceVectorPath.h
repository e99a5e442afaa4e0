#pragma once

#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/graphics/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ca {
struct Transform3D;
}
namespace cg {
class Path;
}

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

// Resampled points: records of `stride` bytes, x and y as little-endian floats, then zeros.
using VoruzaDeviceVectorPointData = std::vector<std::uint8_t>;

// A place found on a path, such as where a segment crosses it.
class VoruzaDeviceVectorPathPoint {
public:
    static std::shared_ptr<VoruzaDeviceVectorPathPoint> pathPointWithPosition(cg::Point position,
                                                                              VoruzaDevicePathOffset pathOffset);
    cg::Point position() const { return position_; }
    void setPosition(cg::Point p) { position_ = p; }
    VoruzaDevicePathOffset offset() const { return offset_; }
    void setOffset(VoruzaDevicePathOffset o) { offset_ = o; }

private:
    cg::Point position_;
    VoruzaDevicePathOffset offset_;
};

using VoruzaDeviceVectorPathPointPtr = std::shared_ptr<VoruzaDeviceVectorPathPoint>;

class VoruzaDeviceVectorSegment;
using VoruzaDeviceVectorSegmentPtr = std::shared_ptr<VoruzaDeviceVectorSegment>;

// The ruler's vector model: a shape is a list of paths, a path a list of segments, each a straight line or a
// cubic curve, in the coordinates of whoever built them. Distances are single-precision roots.
class VoruzaDeviceVectorSegment {
public:
    virtual ~VoruzaDeviceVectorSegment() = default;
    virtual cg::Point start() const { return {}; }
    virtual cg::Point end() const { return {}; }
    virtual void addSegmentToCGPath(cg::Path&) const {}
    // The parameter of the nearest place, in [0, 1].
    virtual double closestTToPoint(cg::Point) const { return 0; }
    virtual cg::Point pointForT(double) const { return {}; }
    virtual cg::Point vectorForT(double) const { return {}; }
    // Points `withSegmentLength` apart from `fromT` towards `toT`, carrying on from `previousPoint`.
    [[nodiscard]] virtual VoruzaDeviceVectorPointData
    interpolateFromT(double /*fromT*/, double /*toT*/, double /*withSegmentLength*/, double /*uniformityThreshold*/,
                     cg::Point /*previousPoint*/, std::size_t /*stride*/) const
    {
        return {};
    }
    [[nodiscard]] virtual VoruzaDeviceVectorSegmentPtr copyWithTransform(const ca::Transform3D&) const
    {
        return nullptr;
    }
    // The piece from the first parameter to the second, running that way.
    [[nodiscard]] virtual VoruzaDeviceVectorSegmentPtr copyFromT(double, double /*toT*/) const { return nullptr; }
    virtual std::string SVGString() const { return {}; }
    virtual double approximateClosestDistanceToPoint(cg::Point) const { return 0; }
    // Where `segment` crosses this one (a straight segment at `atSegmentIndex` of its path).
    virtual void addIntersectionBumpersForSegment(const VoruzaDeviceVectorSegment& /*segment*/,
                                                  std::uint32_t /*atSegmentIndex*/,
                                                  std::vector<VoruzaDeviceVectorPathPointPtr>& /*toArray*/) const
    {
    }
    [[nodiscard]] virtual VoruzaDeviceVectorSegmentPtr reversedSegment() const { return nullptr; }
    virtual cg::Rect boundingBox() const { return {}; }
};

// A line also goes into keyed archives: its two points under "start" and "end", as point texts "{x, y}".
class VoruzaDeviceVectorSegmentLine : public VoruzaDeviceVectorSegment, public ns::Coding {
public:
    static std::shared_ptr<VoruzaDeviceVectorSegmentLine> lineForStartPoint(cg::Point start, cg::Point endPoint);
    static constexpr const char* kArchiveClassName = "VoruzaDeviceVectorSegmentLine";
    // Lets archives of lines be read back; once is enough.
    static void registerArchiveClass();
    // Nothing when either point is missing or does not read.
    static std::shared_ptr<VoruzaDeviceVectorSegmentLine> initWithCoder(ns::KeyedUnarchiver& coder);
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    ns::CodingPtr copyObject() const override { return lineForStartPoint(start_, end_); }

    cg::Point start() const override { return start_; }
    void setStart(cg::Point p) { start_ = p; }
    cg::Point end() const override { return end_; }
    void setEnd(cg::Point p) { end_ = p; }

    void addSegmentToCGPath(cg::Path& path) const override;
    double closestTToPoint(cg::Point p) const override;
    cg::Point pointForT(double t) const override;
    cg::Point vectorForT(double t) const override;
    VoruzaDeviceVectorPointData interpolateFromT(double fromT, double toT, double withSegmentLength,
                                                 double uniformityThreshold, cg::Point previousPoint,
                                                 std::size_t stride) const override;
    VoruzaDeviceVectorSegmentPtr copyWithTransform(const ca::Transform3D& transform) const override;
    VoruzaDeviceVectorSegmentPtr copyFromT(double fromT, double toT) const override;
    std::string SVGString() const override;
    // Exact for a line.
    double approximateClosestDistanceToPoint(cg::Point p) const override;
    void addIntersectionBumpersForSegment(const VoruzaDeviceVectorSegment& segment, std::uint32_t atSegmentIndex,
                                          std::vector<VoruzaDeviceVectorPathPointPtr>& toArray) const override;
    VoruzaDeviceVectorSegmentPtr reversedSegment() const override;
    cg::Rect boundingBox() const override;

private:
    cg::Point start_, end_;
};

class VoruzaDeviceVectorSegmentBezierCurve : public VoruzaDeviceVectorSegment {
public:
    static std::shared_ptr<VoruzaDeviceVectorSegmentBezierCurve>
    curveForStartPoint(cg::Point start, cg::Point endPoint, cg::Point controlPoint1, cg::Point andControlPoint2);
    // One cubic from the first curve's start to the second's end, through `usingMidpoint` at t = 0.5.
    static std::shared_ptr<VoruzaDeviceVectorSegmentBezierCurve>
    mergeCurve(const VoruzaDeviceVectorSegmentBezierCurve& first, const VoruzaDeviceVectorSegmentBezierCurve& withCurve,
               cg::Point usingMidpoint);
    static std::shared_ptr<VoruzaDeviceVectorSegmentBezierCurve>
    mergeCurve(const VoruzaDeviceVectorSegmentBezierCurve& first,
               const VoruzaDeviceVectorSegmentBezierCurve& withCurve);
    // Limited to the bounds, and never within 0.000001 of zero.
    static double clampValue(double value, double toNonZeroBetweenLowerBound, double upperBound);

    cg::Point start() const override { return start_; }
    void setStart(cg::Point p) { start_ = p; }
    cg::Point end() const override { return end_; }
    void setEnd(cg::Point p) { end_ = p; }
    cg::Point control1() const { return control1_; }
    void setControl1(cg::Point p) { control1_ = p; }
    cg::Point control2() const { return control2_; }
    void setControl2(cg::Point p) { control2_ = p; }

    void addSegmentToCGPath(cg::Path& path) const override;
    double closestTToPoint(cg::Point p) const override;
    cg::Point pointForT(double t) const override;
    cg::Point vectorForT(double t) const override;
    VoruzaDeviceVectorPointData interpolateFromT(double fromT, double toT, double withSegmentLength,
                                                 double uniformityThreshold, cg::Point previousPoint,
                                                 std::size_t stride) const override;
    VoruzaDeviceVectorSegmentPtr copyWithTransform(const ca::Transform3D& transform) const override;
    VoruzaDeviceVectorSegmentPtr copyFromT(double fromT, double toT) const override;
    std::string SVGString() const override;
    // Measured to the polyline through the curve's points at thirds.
    double approximateClosestDistanceToPoint(cg::Point p) const override;
    // Curves cross nothing.
    void addIntersectionBumpersForSegment(const VoruzaDeviceVectorSegment&, std::uint32_t,
                                          std::vector<VoruzaDeviceVectorPathPointPtr>&) const override
    {
    }
    VoruzaDeviceVectorSegmentPtr reversedSegment() const override;
    cg::Rect boundingBox() const override;

private:
    cg::Point start_, end_, control1_, control2_;
};

class VoruzaDeviceVectorPath {
public:
    static std::shared_ptr<VoruzaDeviceVectorPath> pathWithSegments(std::vector<VoruzaDeviceVectorSegmentPtr> segments,
                                                                    bool andClosedPath = false);
    static std::shared_ptr<VoruzaDeviceVectorPath> pathWithSegments(std::vector<VoruzaDeviceVectorSegmentPtr> segments,
                                                                    bool isClosedPath, bool isFilledPath);
    // Absolute SVG path commands of one path; never nothing.
    static std::shared_ptr<VoruzaDeviceVectorPath> shapePathForSVGString(std::string_view text);

    std::vector<VoruzaDeviceVectorSegmentPtr>& segmentsMutable() { return segments_; }
    // A snapshot of the same segment objects.
    std::vector<VoruzaDeviceVectorSegmentPtr> segments() const { return segments_; }
    bool isClosedPath() const { return isClosedPath_; }
    void setIsClosedPath(bool v) { isClosedPath_ = v; }
    bool isFilledPath() const { return isFilledPath_; }
    void setIsFilledPath(bool v) { isFilledPath_ = v; }

    // One open sub-path; the flags are for the caller.
    void addPathToCGPath(cg::Path& path) const;
    [[nodiscard]] std::shared_ptr<VoruzaDeviceVectorPath> copyWithTransform(const ca::Transform3D& transform) const;
    std::string SVGString() const;

    // The smallest segment distance; the largest float for an empty path.
    double approximateClosestDistanceToPoint(cg::Point p) const;
    // Offsets past the path's end are read on its last segment; an empty path answers (0, 0) and the zero
    // point, and its copies are empty.
    VoruzaDevicePathOffset closestPathOffestToPoint(cg::Point p) const;
    cg::Point pointForPathOffset(VoruzaDevicePathOffset offset) const;
    cg::Point vectorForPathOffset(VoruzaDevicePathOffset offset) const;
    // +1, -1 or 0; on a closed path the shorter way round.
    long directionFromPathOffset(VoruzaDevicePathOffset from, VoruzaDevicePathOffset toPathOffset) const;
    std::uint32_t nextSegmentIndexForDirection(long direction, std::uint32_t andCurrentIndex) const;
    [[nodiscard]] VoruzaDeviceVectorSegmentPtr copySegmentFromPathOffset(VoruzaDevicePathOffset from,
                                                                         VoruzaDevicePathOffset toPathOffset) const;
    [[nodiscard]] std::shared_ptr<VoruzaDeviceVectorPath> copyFromPathOffset(VoruzaDevicePathOffset from,
                                                                             VoruzaDevicePathOffset toPathOffset) const;
    [[nodiscard]] std::shared_ptr<VoruzaDeviceVectorPath>
    copyFromPathOffset(VoruzaDevicePathOffset from, VoruzaDevicePathOffset toPathOffset, long inDirection) const;
    [[nodiscard]] VoruzaDeviceVectorPointData
    interpolateFromPathOffset(VoruzaDevicePathOffset from, VoruzaDevicePathOffset toPathOffset,
                              double withSegmentLength, double uniformityThreshold, cg::Point previousPoint,
                              std::size_t stride) const;
    void addIntersectionBumpersForSegment(const VoruzaDeviceVectorSegment& segment,
                                          std::vector<VoruzaDeviceVectorPathPointPtr>& toArray) const;
    cg::Rect boundingBox() const;

private:
    // The segment an offset names, the last one for an index past the end; nullptr when empty.
    const VoruzaDeviceVectorSegment* segmentAt(std::uint32_t index) const;
    VoruzaDevicePathOffset clamped(VoruzaDevicePathOffset offset) const;

    std::vector<VoruzaDeviceVectorSegmentPtr> segments_;
    bool isClosedPath_ = false;
    bool isFilledPath_ = false;
};

using VoruzaDeviceVectorPathPtr = std::shared_ptr<VoruzaDeviceVectorPath>;

// What the ruler traces and stamps: its paths, in order.
class VoruzaDeviceVectorShape {
public:
    static std::shared_ptr<VoruzaDeviceVectorShape> shapeWithPaths(std::vector<VoruzaDeviceVectorPathPtr> paths);
    // One path per "M" sub-path.
    static std::shared_ptr<VoruzaDeviceVectorShape> shapeForSVGString(std::string_view text);
    // A bare coordinate list, or an SVG document whose last path carries it; no paths when unreadable.
    static std::shared_ptr<VoruzaDeviceVectorShape> shapeFromCoordFile(const std::string& path);
    // The kit's shape resources read coordinates a little apart: "z" is a number there (0), and pairs after an
    // "M" keep moving the start instead of drawing.
    enum class CoordDialect { File, Resource };
    static std::shared_ptr<VoruzaDeviceVectorShape> shapeFromCoordString(std::string_view text,
                                                                         CoordDialect dialect = CoordDialect::File);

    std::vector<VoruzaDeviceVectorPathPtr>& pathsMutable() { return paths_; }
    std::vector<VoruzaDeviceVectorPathPtr> paths() const { return paths_; }

    void addShapeToCGPath(cg::Path& path) const;
    [[nodiscard]] std::shared_ptr<VoruzaDeviceVectorShape> copyWithTransform(const ca::Transform3D& transform) const;
    std::string SVGString() const;
    std::size_t indexForClosestPathToPoint(cg::Point p) const;

    // The path operations on one path; an index outside the paths answers as an empty path does.
    VoruzaDevicePathOffset closestPathOffsetOnPathIndex(std::size_t index, cg::Point toPoint) const;
    cg::Point pointOnPathIndex(std::size_t index, VoruzaDevicePathOffset atOffset) const;
    long directionOnPathIndex(std::size_t index, VoruzaDevicePathOffset fromPathOffset,
                              VoruzaDevicePathOffset toPathOffset) const;
    [[nodiscard]] VoruzaDeviceVectorPathPtr copyPathIndex(std::size_t index, VoruzaDevicePathOffset fromPathOffset,
                                                          VoruzaDevicePathOffset toPathOffset) const;
    [[nodiscard]] VoruzaDeviceVectorPointData interpolatePathIndex(std::size_t index,
                                                                   VoruzaDevicePathOffset fromPathOffset,
                                                                   VoruzaDevicePathOffset toPathOffset,
                                                                   double withSegmentLength, double uniformityThreshold,
                                                                   cg::Point previousPoint, std::size_t stride) const;

    void addIntersectionBumpersForSegment(const VoruzaDeviceVectorSegment& segment,
                                          std::vector<VoruzaDeviceVectorPathPointPtr>& toArray) const;
    void addIntersectionBumpersForShape(const VoruzaDeviceVectorShape& shape,
                                        std::vector<VoruzaDeviceVectorPathPointPtr>& toArray) const;
    cg::Rect boundingBox() const;

private:
    const VoruzaDeviceVectorPath* pathAt(std::size_t index) const
    {
        return index < paths_.size() ? paths_[index].get() : nullptr;
    }
    std::vector<VoruzaDeviceVectorPathPtr> paths_;
};
