/*
 * Supplies component-wise arithmetic on fixed-size vectors, plus dot, cross and length as free
 * functions. The binary operators are built on the compound assignments and both lengths on dot(),
 * so a change to one of those loops reaches everything above it. Indices are not range-checked.
 */
#pragma once

#include <cmath>

namespace geom {

// A plain aggregate of N components, so arrays of vectors are filled and copied without construction cost.
template <int N, class T> struct Vector {
    T c[N];

    constexpr T& operator[](int i) { return c[i]; }
    constexpr const T& operator[](int i) const { return c[i]; }

    constexpr T& x() { return c[0]; }
    constexpr T x() const { return c[0]; }
    // The constraint turns y() on a one-component vector into a compile error instead of an access
    // past c; z() and w() work alike.
    constexpr T& y() requires(N >= 2) { return c[1]; }
    constexpr T y() const requires(N >= 2) { return c[1]; }
    constexpr T& z() requires(N >= 3) { return c[2]; }
    constexpr T z() const requires(N >= 3) { return c[2]; }
    constexpr T& w() requires(N >= 4) { return c[3]; }
    constexpr T w() const requires(N >= 4) { return c[3]; }

    constexpr T* data() { return c; }
    constexpr const T* data() const { return c; }

    constexpr Vector& operator+=(const Vector& o)
    {
        for (int i = 0; i < N; ++i)
            c[i] += o.c[i];
        return *this;
    }
    constexpr Vector& operator-=(const Vector& o)
    {
        for (int i = 0; i < N; ++i)
            c[i] -= o.c[i];
        return *this;
    }
    // Works component by component and is not a dot product: {1, 2} * {3, 4} is {3, 8}.
    constexpr Vector& operator*=(const Vector& o)
    {
        for (int i = 0; i < N; ++i)
            c[i] *= o.c[i];
        return *this;
    }
    constexpr Vector& operator/=(const Vector& o)
    {
        for (int i = 0; i < N; ++i)
            c[i] /= o.c[i];
        return *this;
    }
    constexpr Vector& operator*=(T s)
    {
        for (int i = 0; i < N; ++i)
            c[i] *= s;
        return *this;
    }
    // s is taken by value, so v /= v[0] turns {2, 4} into {1, 2}. A reference would see the first
    // component change to 1 in mid-loop.
    constexpr Vector& operator/=(T s)
    {
        for (int i = 0; i < N; ++i)
            c[i] /= s;
        return *this;
    }

    // The left operand is a copy that serves as the accumulator, so the caller's vector stays
    // unchanged.
    friend constexpr Vector operator+(Vector a, const Vector& b) { return a += b; }
    friend constexpr Vector operator-(Vector a, const Vector& b) { return a -= b; }
    friend constexpr Vector operator*(Vector a, const Vector& b) { return a *= b; }
    friend constexpr Vector operator/(Vector a, const Vector& b) { return a /= b; }
    friend constexpr Vector operator*(Vector a, T s) { return a *= s; }
    friend constexpr Vector operator*(T s, Vector a) { return a *= s; }
    friend constexpr Vector operator/(Vector a, T s) { return a /= s; }
    friend constexpr Vector operator-(Vector a)
    {
        for (int i = 0; i < N; ++i)
            a.c[i] = -a.c[i];
        return a;
    }
    // Follows the components' own ==: for floats 0 equals -0, and a vector holding NaN differs
    // even from itself.
    friend constexpr bool operator==(const Vector& a, const Vector& b)
    {
        for (int i = 0; i < N; ++i)
            if (!(a.c[i] == b.c[i]))
                return false;
        return true;
    }
};

using Vector2f = Vector<2, float>;
using Vector3f = Vector<3, float>;
using Vector4f = Vector<4, float>;

template <int N, class T> constexpr T dot(const Vector<N, T>& a, const Vector<N, T>& b)
{
    T s = 0;
    for (int i = 0; i < N; ++i)
        s += a.c[i] * b.c[i];
    return s;
}

// Positive when b lies counter-clockwise of a with y up: {1, 0} and {0, 1} give 1, swapped they
// give -1; parallel vectors give 0.
template <class T> constexpr T cross(const Vector<2, T>& a, const Vector<2, T>& b)
{
    return a.c[0] * b.c[1] - a.c[1] * b.c[0];
}

template <int N, class T> constexpr T lengthSquared(const Vector<N, T>& a)
{
    return dot(a, a);
}

template <int N, class T> inline T length(const Vector<N, T>& a)
{
    return std::sqrt(dot(a, a));
}

template <int N, class T> inline T distance(const Vector<N, T>& a, const Vector<N, T>& b)
{
    return length(b - a);
}

} // namespace geom
