#pragma once

#include "engine/geom/Bernstein.h"
#include "engine/geom/Bezier.h"
#include "engine/geom/Vector.h"

#include <cmath>

namespace geom {

// The derivative of a 2-D cubic in power form, a + b·t + c·t²; as an integrand it gives the speed.
struct DBezier2f {
    Vector<2, float> a, b, c;

    explicit DBezier2f(const Vector<2, float>* P)
        : a(3.0f * (P[1] - P[0])), b(6.0f * (P[0] - 2.0f * P[1] + P[2])),
          c(3.0f * (P[3] - 3.0f * P[2] + 3.0f * P[1] - P[0]))
    {
    }
    double operator()(double t) const
    {
        const double x = a.x() + (b.x() + c.x() * t) * t, y = a.y() + (b.y() + c.y() * t) * t;
        return std::sqrt(x * x + y * y);
    }
};

// Measurements of a 2-D cubic given as four control points.
struct Bezier2f : Bezier<3, Vector<2, float>> {
    using V = Vector<2, float>;

    // Unit vector from *P towards the point `step` further on, skipping coincident points; (0, 0) when all agree.
    static V tangent(const V* P, int step);
    static float scaled_max_deviation(const V* P);
    static bool is_linear(const V* P, float tol);
    static bool is_degenerate(const V* P, float tol);
    static int length_size(const V* P, float tol);
    static float length(const V* P, float t0, float t1, float tol);
    static float length_to_t(const V* P, float s, float rel);

    // Signed curvature from the Bernstein forms of x'y'' - y'x'' and of the squared speed.
    struct DifferentialGeometry {
        bernstein::Polynomial<float> N, S;

        void assign(const V* P);
        float curvature(float t) const;
    };
};

} // namespace geom
