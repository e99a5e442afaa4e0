#pragma once

#include "platform/graphics/Geometry.h"

#include <optional>
#include <vector>

namespace cg {

// A resolution-independent outline. Arcs, ellipses and rounded rectangles are kept as cubic curves.
class Path {
public:
    enum class ElementType { MoveTo, LineTo, QuadCurveTo, CurveTo, CloseSubpath };
    struct Element {
        ElementType type;
        Point points[3]; // 1 point for move and line, 2 for a quad curve (control, end), 3 for a cubic
    };

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void quadCurveTo(double cpx, double cpy, double x, double y);
    void curveTo(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y);
    void closeSubpath();

    void addRect(const Rect& rect);
    void addEllipse(const Rect& rect);
    // Corners are quarter ellipses of cornerWidth x cornerHeight, each clamped to half the rectangle.
    void addRoundedRect(const Rect& rect, double cornerWidth, double cornerHeight);
    // Angles in radians from the +x axis; clockwise means decreasing angle. A line joins the current point to
    // the arc's start, as on the platform.
    void addArc(double cx, double cy, double radius, double startAngle, double endAngle, bool clockwise);
    // An arc of the radius tangent to the line from the current point to (x1, y1) and to the line from there
    // to (x2, y2), joined to the current point by a line; where the three points lie on one line, or the radius
    // is 0, a line to (x1, y1).
    void addArcToPoint(double x1, double y1, double x2, double y2, double radius);
    void addLines(const std::vector<Point>& points);
    void addPath(const Path& other);

    bool isEmpty() const { return elements_.empty(); }
    const std::vector<Element>& elements() const { return elements_; }
    // The last end point; (0, 0) for an empty path.
    Point currentPoint() const { return current_; }
    // The box of all points including control points; a zero rect for an empty path.
    Rect boundingBox() const;
    // The box of the outline itself, curves by their extremes and control points left out; nothing for a path
    // without points.
    std::optional<Rect> pathBoundingBox() const;
    Path transformed(const AffineTransform& transform) const;

private:
    void ensureStarted(double x, double y);
    std::vector<Element> elements_;
    Point current_;
    Point subpathStart_;
    bool open_ = false; // a subpath has a current point
};

} // namespace cg
