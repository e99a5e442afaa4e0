/*
 * Plain double-valued geometry that is copied and compared by value. Rectangles keep a negative
 * width or height as given, and the accessors work out the real edges from it, which insetRect
 * relies on. Transforms chain left to right through concat, and apply maps a point with the
 * result.
 */
#pragma once

namespace cg {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;
    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    // A negative width extends left from the origin: Rect(10, 0, -4, 5) has minX 6, maxX 10 and
    // width 4.
    double minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
    double minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
    double maxX() const { return size.width < 0 ? origin.x : origin.x + size.width; }
    double maxY() const { return size.height < 0 ? origin.y : origin.y + size.height; }
    double width() const { return size.width < 0 ? -size.width : size.width; }
    double height() const { return size.height < 0 ? -size.height : size.height; }
    // Compares the stored fields, so Rect(10, 0, -4, 5) differs from Rect(6, 0, 4, 5) though both
    // cover the same area.
    bool operator==(const Rect&) const = default;
};

// Distances in from each edge of a rectangle (UIEdgeInsets).
struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

inline Rect insetRect(const Rect& r, const EdgeInsets& e)
{
    // Nothing is clamped: insets wider than the rectangle leave a negative size, which the
    // accessors then read as flipped.
    return {r.minX() + e.left, r.minY() + e.top, r.width() - e.left - e.right, r.height() - e.top - e.bottom};
}

// The platform's affine transform: (x, y) maps to (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform {
    // The defaults are the identity, which identity() returns.
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double radians);

    // t.concat(u) applies t first, then u (CGAffineTransformConcat).
    AffineTransform concat(const AffineTransform& then) const;
    AffineTransform inverted() const;
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    bool operator==(const AffineTransform&) const = default;
};

} // namespace cg
