#pragma once

#include "engine/geom/Vector.h"

#include <algorithm>
#include <cmath>

namespace geom {

// Static operations on one Bezier segment of degree N, given as N + 1 consecutive control points.
template <int N, class V> struct Bezier;

template <class V> struct Bezier<1, V> {
    // Steps along the line by one addition per component.
    struct ForwardDifferencer {
        V p, d1;

        ForwardDifferencer(const V* P, float h) : p(P[0]), d1((P[1] - P[0]) * h) {}
        ForwardDifferencer& operator++()
        {
            p += d1;
            return *this;
        }
        void increase() { d1 *= 2.0f; }
        void decrease() { d1 /= 2.0f; }
    };

    static V eval(const V* P, float t) { return P[0] + (P[1] - P[0]) * t; }

    // left and right may alias P.
    static void split(const V* P, float t, V* left, V* right)
    {
        const V p0 = P[0], p1 = P[1];
        const V m = p0 + (p1 - p0) * t;
        left[0] = p0;
        left[1] = m;
        right[0] = m;
        right[1] = p1;
    }
};

template <class V> struct Bezier<2, V> {
    struct ForwardDifferencer {
        V p, d1, d2;

        [[gnu::always_inline]] ForwardDifferencer(const V* P, float h)
        {
            const V a = (P[0] - 2.0f * P[1] + P[2]) * (h * h);
            p = P[0];
            d1 = (P[1] - P[0]) * (2.0f * h) + a;
            d2 = 2.0f * a;
        }
        ForwardDifferencer& operator++()
        {
            p += d1;
            d1 += d2;
            return *this;
        }
        void increase()
        {
            d1 = 2.0f * d1 + d2;
            d2 *= 4.0f;
        }
        void decrease()
        {
            d1 = d1 / 2.0f - d2 / 8.0f;
            d2 /= 4.0f;
        }
    };

    static V eval(const V* P, float t)
    {
        const V a = P[0] + (P[1] - P[0]) * t, b = P[1] + (P[2] - P[1]) * t;
        return a + (b - a) * t;
    }

    static void derivative(const V* P, V* out)
    {
        const V p0 = P[0], p1 = P[1], p2 = P[2];
        out[0] = 2.0f * (p1 - p0);
        out[1] = 2.0f * (p2 - p1);
    }
};

template <class V> struct Bezier<3, V> {
    struct ForwardDifferencer {
        V p, d1, d2, d3;

        [[gnu::always_inline]] ForwardDifferencer(const V* P, float h)
        {
            const V a = (P[3] - 3.0f * P[2] + 3.0f * P[1] - P[0]) * (h * h * h);
            const V b = (P[0] - 2.0f * P[1] + P[2]) * (3.0f * h * h);
            p = P[0];
            d1 = (P[1] - P[0]) * (3.0f * h) + a + b;
            d2 = 6.0f * a + 2.0f * b;
            d3 = 6.0f * a;
        }
        ForwardDifferencer& operator++()
        {
            p += d1;
            d1 += d2;
            d2 += d3;
            return *this;
        }
        void increase()
        {
            d1 = 2.0f * d1 + d2;
            d2 = 4.0f * (d2 + d3);
            d3 *= 8.0f;
        }
        void decrease()
        {
            d1 = d1 / 2.0f - d2 / 8.0f + d3 / 16.0f;
            d2 = d2 / 4.0f - d3 / 8.0f;
            d3 /= 8.0f;
        }
    };

    static V eval(const V* P, float t)
    {
        const V a = P[0] + (P[1] - P[0]) * t, b = P[1] + (P[2] - P[1]) * t, c = P[2] + (P[3] - P[2]) * t;
        const V ab = a + (b - a) * t, bc = b + (c - b) * t;
        return ab + (bc - ab) * t;
    }

    // de Casteljau; all control points are read before any is written, so left or right may be P itself.
    static void split(const V* P, float t, V* left, V* right)
    {
        const V p0 = P[0], p1 = P[1], p2 = P[2], p3 = P[3];
        const V a1 = lerp(p0, p1, t), m = lerp(p1, p2, t), b2 = lerp(p2, p3, t);
        const V a2 = lerp(a1, m, t), b1 = lerp(m, b2, t);
        const V s = lerp(a2, b1, t);
        left[0] = p0;
        left[1] = a1;
        left[2] = a2;
        left[3] = s;
        right[0] = s;
        right[1] = b1;
        right[2] = b2;
        right[3] = p3;
    }

    static void derivative(const V* P, V* out)
    {
        const V p0 = P[0], p1 = P[1], p2 = P[2], p3 = P[3];
        out[0] = 3.0f * (p1 - p0);
        out[1] = 3.0f * (p2 - p1);
        out[2] = 3.0f * (p3 - p2);
    }

    // Equal parameter steps after which the chords stay within tol of the curve; tol must be positive.
    static int flatness_size(const V* P, float tol)
    {
        const float m = std::max(length(P[0] - 2.0f * P[1] + P[2]), length(P[1] - 2.0f * P[2] + P[3]));
        const float s = float(std::sqrt(0.75 * double(m) / double(tol)));
        return int(std::ceil(std::max(1.0f, s)));
    }

private:
    // Interpolates from the nearer end so each half of a split stays accurate.
    static V lerp(const V& p, const V& q, float t) { return t <= 0.5f ? p + (q - p) * t : q - (q - p) * (1.0f - t); }
};

// Line segments in the plane.
struct Linear2f : Bezier<1, Vector<2, float>> {
    // 0: no common point, 1: one point (tA[0], tB[0]), 2: an overlap [tA[0], tA[1]] / [tB[0], tB[1]].
    static int intersect(const Vector<2, float>* A, const Vector<2, float>* B, float* tA, float* tB);
};

} // namespace geom
