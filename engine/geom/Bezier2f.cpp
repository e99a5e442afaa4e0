/*
 * Measures plane cubics: end tangents, flatness, arc length and curvature. Lengths integrate the
 * speed given by DBezier2f, and length_to_t inverts that integral by repeated quadrature.
 * Curvature takes two steps: assign() must first build N and S from the control points, then
 * curvature() evaluates them at t.
 */
#include "engine/geom/Bezier2f.h"

#include "engine/geom/GaussKronrod.h"

#include <algorithm>
#include <cmath>

namespace geom {

namespace {

constexpr float floatEpsilon = 1.1920929e-7f;
constexpr float lengthTolerance = 0.001f;
// Regula falsi converges, but quadrature noise could keep it from meeting a tight tolerance.
constexpr int maxLengthSearchSteps = 64;

} // namespace

// With step 1 from the first point or step -1 from the last, the loop can reach all four points
// and stays inside the array.
Bezier2f::V Bezier2f::tangent(const V* P, int step)
{
    for (int i = 0; i < 3; ++i) {
        const V d = P[(i + 1) * step] - P[i * step];
        if (!(d == V{0, 0}))
            return d / geom::length(d);
    }
    return {0, 0};
}

float Bezier2f::scaled_max_deviation(const V* P)
{
    // Each cross product is a distance from the chord's line times the chord length, so is_linear
    // scales tol by that length instead of dividing.
    const V chord = P[3] - P[0];
    return std::max(std::fabs(cross(P[1] - P[0], chord)), std::fabs(cross(P[2] - P[3], chord)));
}

bool Bezier2f::is_linear(const V* P, float tol)
{
    return scaled_max_deviation(P) <= (geom::length(P[3] - P[0]) + floatEpsilon) * tol;
}

bool Bezier2f::is_degenerate(const V* P, float tol)
{
    const V c = (P[0] + P[1]) / 2.0f;
    const float e = std::max(std::fabs(c.x()), std::fabs(c.y())) * floatEpsilon / tol;
    const float e2 = e * e;
    return lengthSquared(P[0] - c) < e2 && lengthSquared(P[1] - c) < e2 && lengthSquared(P[2] - c) < e2;
}

int Bezier2f::length_size(const V* P, float tol)
{
    const float m = std::max({geom::length(P[1] - P[0]), geom::length(P[2] - P[1]), geom::length(P[3] - P[2])});
    // The speed is at most three times the longest leg, so a step covers at most tol: leg 2 with
    // tol 0.5 gives 12 steps.
    return int(std::ceil(std::max(1.0f, 3.0f * m / tol)));
}

float Bezier2f::length(const V* P, float t0, float t1, float tol)
{
    return numerics::quadrature::GaussKronrod::adaptive(DBezier2f(P), t0, t1, tol);
}

float Bezier2f::length_to_t(const V* P, float s, float rel)
{
    const DBezier2f speed(P);
    auto lengthTo = [&](float t) {
        return numerics::quadrature::GaussKronrod::adaptive(speed, 0.0f, t, lengthTolerance);
    };
    const float L = lengthTo(1.0f);
    if (s <= L * rel)
        return 0.0f;
    if (s >= L - L * rel)
        return 1.0f;
    if (rel >= 1.0f)
        return 0.5f;
    // The early returns leave lenLo < s < lenHi, and each update keeps s inside the bracket, so
    // the divisor below stays positive.
    float lo = 0, hi = 1, lenLo = 0, lenHi = L;
    for (int i = 0; i < maxLengthSearchSteps; ++i) {
        const float t = lo + (s - lenLo) * (hi - lo) / (lenHi - lenLo);
        const float len = lengthTo(t);
        if (std::fabs(s - len) <= L * rel)
            return t;
        if (len < s) {
            lo = t;
            lenLo = len;
        } else {
            hi = t;
            lenHi = len;
        }
        if (hi - lo <= rel)
            break;
    }
    return (lo + hi) / 2;
}

void Bezier2f::DifferentialGeometry::assign(const V* P)
{
    const float* f = P[0].data();
    bernstein::Polynomial<float> x(3, f, 2), y(3, f + 1, 2);
    x.derivative();
    y.derivative();
    // Derivative control points D_i = (x'_i, y'_i).
    auto crossD = [&](int i, int j) { return x[i] * y[j] - y[i] * x[j]; };
    // x'y'' - y'x'' has formal degree 3, but its cubic term cancels, leaving these three
    // coefficients.
    const float n[3] = {2.0f * crossD(0, 1), crossD(0, 2), 2.0f * crossD(1, 2)};
    N.assign(2, n, 1);
    bernstein::Polynomial<float> xx, yy;
    bernstein::Polynomial<float>::multiply(x, x, xx);
    bernstein::Polynomial<float>::multiply(y, y, yy);
    bernstein::Polynomial<float>::add(xx, yy, S);
}

float Bezier2f::DifferentialGeometry::curvature(float t) const
{
    constexpr float big = 1e10f;
    const float n = N.eval(t);
    const float a = std::pow(S.eval(t), 1.5f);
    // Comparing with big * a avoids dividing by a vanishing speed; when n and a are both 0, this
    // returns big.
    if (n >= big * a)
        return big;
    if (n <= -big * a)
        return -big;
    if (std::fabs(a) <= 1e-25f)
        return big;
    return n / a;
}

} // namespace geom
