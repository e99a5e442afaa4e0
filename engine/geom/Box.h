#pragma once

#include "engine/geom/Vector.h"

#include <cmath>
#include <limits>

namespace geom {

// Axis-aligned box: xmin, xmax, ymin, ymax. The empty box is the identity of union, so accumulators start there.
template <class T> struct Box {
    T xmin, xmax, ymin, ymax;

    static constexpr Box empty()
    {
        constexpr T m = std::numeric_limits<T>::max();
        return {m, -m, m, -m};
    }
    // Clipping code treats this box as "no clip".
    static constexpr Box unbounded()
    {
        constexpr T m = std::numeric_limits<T>::max();
        return {-m, m, -m, m};
    }

    constexpr bool isEmpty() const { return xmin > xmax || ymin > ymax; }
    constexpr T width() const { return xmax - xmin; }
    constexpr T height() const { return ymax - ymin; }

    constexpr Box& add(const Vector<2, T>& p)
    {
        xmin = p.c[0] < xmin ? p.c[0] : xmin;
        xmax = p.c[0] > xmax ? p.c[0] : xmax;
        ymin = p.c[1] < ymin ? p.c[1] : ymin;
        ymax = p.c[1] > ymax ? p.c[1] : ymax;
        return *this;
    }
    constexpr Box& unite(const Box& o)
    {
        xmin = o.xmin < xmin ? o.xmin : xmin;
        xmax = o.xmax > xmax ? o.xmax : xmax;
        ymin = o.ymin < ymin ? o.ymin : ymin;
        ymax = o.ymax > ymax ? o.ymax : ymax;
        return *this;
    }
    constexpr Box& intersect(const Box& o)
    {
        xmin = o.xmin > xmin ? o.xmin : xmin;
        xmax = o.xmax < xmax ? o.xmax : xmax;
        ymin = o.ymin > ymin ? o.ymin : ymin;
        ymax = o.ymax < ymax ? o.ymax : ymax;
        return *this;
    }
    friend constexpr Box unite(Box a, const Box& b) { return a.unite(b); }
    friend constexpr Box intersection(Box a, const Box& b) { return a.intersect(b); }

    // Only meaningful for boxes that are not empty.
    constexpr Box& grow(T r)
    {
        xmin -= r;
        xmax += r;
        ymin -= r;
        ymax += r;
        return *this;
    }

    // Rounds outwards to whole pixels.
    Box& integral()
    {
        xmin = std::floor(xmin);
        xmax = std::ceil(xmax);
        ymin = std::floor(ymin);
        ymax = std::ceil(ymax);
        return *this;
    }

    // Does the segment p-q meet this half-open box (points on the xmax or ymax edge are outside)?
    constexpr bool intersects(const Vector<2, T>& p, const Vector<2, T>& q) const
    {
        const unsigned a = outcode(p), b = outcode(q);
        if (a == 0 || b == 0)
            return true;
        if (a & b)
            return false;
        const unsigned both = a | b;
        if (both == 3u || both == 12u)
            return true; // left and right, or below and above: the segment spans the box
        // No shared bit, so every point where the line meets the box lies on the segment; the line misses the
        // box exactly when all four corners lie strictly on one side of it.
        const T dx = q.c[0] - p.c[0], dy = q.c[1] - p.c[1];
        const T k = dx * p.c[1] - dy * p.c[0];
        const T s0 = dx * ymin - dy * xmin - k;
        const T s1 = dx * ymax - dy * xmin - k;
        const T s2 = dx * ymin - dy * xmax - k;
        const T s3 = dx * ymax - dy * xmax - k;
        const bool allLeft = s0 > 0 && s1 > 0 && s2 > 0 && s3 > 0;
        const bool allRight = s0 < 0 && s1 < 0 && s2 < 0 && s3 < 0;
        return !(allLeft || allRight);
    }

    friend constexpr bool operator==(const Box&, const Box&) = default;

private:
    constexpr unsigned outcode(const Vector<2, T>& p) const
    {
        return (p.c[0] < xmin ? 1u : 0u) | (p.c[0] >= xmax ? 2u : 0u) | (p.c[1] < ymin ? 4u : 0u) |
               (p.c[1] >= ymax ? 8u : 0u);
    }
};

using Box2f = Box<float>;

} // namespace geom
