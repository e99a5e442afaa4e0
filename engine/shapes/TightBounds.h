#pragma once

#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"
#include "engine/geom/Vector.h"

#include <cstddef>

namespace shapes {

struct Curve;
class Figure;
class Path;

// The exact bounds of curves (the extremes of each cubic, not its control polygon), grown into the caller's box.
struct TightBounds {
    static void add(const geom::Vector<2, float>* points, int degree, std::size_t count, geom::Box<float>& box);
    static void add(const geom::Affinity<float>& affinity, const geom::Vector<2, float>* points, int degree,
                    std::size_t count, geom::Box<float>& box);
    static void add(const Path& path, geom::Box<float>& box);
    static void add(const geom::Affinity<float>& affinity, const Path& path, geom::Box<float>& box);
    // The path widened by the paint's reach; nothing for a figure without paint.
    static void add(const Figure& figure, geom::Box<float>& box);
    static void add(const geom::Affinity<float>& affinity, const Figure& figure, geom::Box<float>& box);
    // Grows min and max by the interior extremes of one axis of a cubic: p[0], p[2], p[4], p[6].
    static void addCriticalPoints(const float* p, float& min, float& max);
};

// The control-polygon box of one curve.
struct LooseBounds {
    static void add(const Curve& curve, geom::Box<float>& box);
};

} // namespace shapes

namespace numerics {

// The real roots of a·t² + b·t + c: 0, 1 or 2 of them in roots.
int find_zeros(double a, double b, double c, double roots[2]);

} // namespace numerics
