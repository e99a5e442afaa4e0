#pragma once

#include "engine/geom/Box.h"
#include "engine/geom/Matrix.h"
#include "engine/geom/Vector.h"

namespace geom {

// Maps (x, y) to (a·x + b·y + tx, c·x + d·y + ty): the transpose of SVG's (a b c d e f), whose b and c swap.
template <class T> struct Affinity {
    T a, b, c, d, tx, ty;

    static const Affinity& identity()
    {
        static const Affinity id{1, 0, 0, 1, 0, 0};
        return id;
    }

    constexpr Matrix<2, T> linear() const { return {a, b, c, d}; }
    constexpr Vector<2, T> translation() const { return {tx, ty}; }

    constexpr Vector<2, T> transform(const Vector<2, T>& p) const
    {
        return {a * p.c[0] + b * p.c[1] + tx, c * p.c[0] + d * p.c[1] + ty};
    }
    // The linear part only, for directions.
    constexpr Vector<2, T> transformVector(const Vector<2, T>& v) const
    {
        return {a * v.c[0] + b * v.c[1], c * v.c[0] + d * v.c[1]};
    }

    // Bounds of the images of the four corners.
    constexpr Box<T> transform(const Box<T>& box) const
    {
        Box<T> r = Box<T>::empty();
        r.add(transform(Vector<2, T>{box.xmin, box.ymin}));
        r.add(transform(Vector<2, T>{box.xmin, box.ymax}));
        r.add(transform(Vector<2, T>{box.xmax, box.ymin}));
        r.add(transform(Vector<2, T>{box.xmax, box.ymax}));
        return r;
    }

    // (M * N)(p) = M(N(p)).
    friend constexpr Affinity operator*(const Affinity& m, const Affinity& n)
    {
        return {m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d,          m.c * n.a + m.d * n.c,
                m.c * n.b + m.d * n.d, m.a * n.tx + m.b * n.ty + m.tx, m.c * n.tx + m.d * n.ty + m.ty};
    }

    // Callers pass invertible transforms; a singular one yields infinities or NaNs.
    constexpr Affinity inverse() const
    {
        const T e = T(1) / (a * d - c * b);
        return {d * e, -b * e, -c * e, a * e, e * (b * ty - d * tx), e * (c * tx - a * ty)};
    }

    friend constexpr bool operator==(const Affinity& m, const Affinity& n)
    {
        return m.a == n.a && m.b == n.b && m.c == n.c && m.d == n.d && m.tx == n.tx && m.ty == n.ty;
    }
};

using Affinity2f = Affinity<float>;

} // namespace geom
