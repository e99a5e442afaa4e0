/*
 * Stores polynomials by their Bernstein coefficients and adds, multiplies, differentiates and
 * evaluates them. Coefficients live in a small buffer inside the object and move to the heap once
 * they outgrow it; resize is the one place that allocates. An empty polynomial is allowed and
 * evaluates to 0.
 */
#include "engine/geom/Bernstein.h"

#include "engine/geom/Binomial.h"

#include <algorithm>
#include <new>
#include <utility>

namespace geom::bernstein {

namespace {

// Sum of C(n, i)·c(i)·t^i·(1 − t)^(n − i), nested in the ratio of t and 1 − t from the nearer end.
template <class T, class C> T nested(const C& c, int n, T t)
{
    if (n < 0)
        return T(0);
    T acc, scale = T(1);
    T binom = T(1);
    // Working from the nearer end keeps r at most 1 and the divisor at least one half, so t = 0
    // and t = 1 give the end coefficients exactly. For coefficients 1, 2, 4 at t = 0.25, r is 1/3,
    // acc goes 4, 5.333, 2.778, and times 0.75² that is 1.5625.
    if (t < T(0.5)) {
        const T u = T(1) - t, r = t / u;
        acc = c(n);
        for (int i = n - 1; i >= 0; --i) {
            // Steps from C(n, i + 1) down to C(n, i), so no table is needed.
            binom = binom * T(i + 1) / T(n - i);
            acc = acc * r + binom * c(i);
        }
        for (int i = 0; i < n; ++i)
            scale *= u;
    } else {
        const T r = (T(1) - t) / t;
        acc = c(0);
        for (int i = 1; i <= n; ++i) {
            binom = binom * T(n - i + 1) / T(i);
            acc = acc * r + binom * c(i);
        }
        for (int i = 0; i < n; ++i)
            scale *= t;
    }
    return acc * scale;
}

} // namespace

template <class T> Polynomial<T>::Polynomial(const Polynomial& o)
{
    // resize reads the capacity and count, so s_ must already describe an empty buffer here.
    resize(o.s_.count);
    std::copy(o.s_.data, o.s_.data + o.s_.count, s_.data);
}

template <class T> Polynomial<T>& Polynomial<T>::operator=(const Polynomial& o)
{
    if (this != &o) {
        resize(o.s_.count);
        std::copy(o.s_.data, o.s_.data + o.s_.count, s_.data);
    }
    return *this;
}

template <class T> Polynomial<T>::~Polynomial()
{
    if (s_.data != s_.local)
        delete[] s_.data;
}

// Keeps the old coefficients but leaves added ones unset, so callers must write them. Capacity
// doubles and never shrinks. The new block is allocated before the old one is freed, so a failed
// allocation leaves the object as it was.
template <class T> void Polynomial<T>::resize(int count)
{
    if (count > s_.capacity) {
        int capacity = s_.capacity;
        while (capacity < count)
            capacity *= 2;
        T* data = new T[capacity];
        std::copy(s_.data, s_.data + s_.count, data);
        if (s_.data != s_.local)
            delete[] s_.data;
        s_.data = data;
        s_.capacity = capacity;
    }
    s_.count = count;
}

template <class T> void Polynomial<T>::assign(int n, const T* source, int stride)
{
    // This may free the old block, so source must not point into this polynomial. The stride
    // counts elements, not bytes.
    resize(n + 1);
    for (int i = 0; i <= n; ++i)
        s_.data[i] = source[i * stride];
}

template <class T> void Polynomial<T>::add(const Polynomial& p, const Polynomial& q, Polynomial& out)
{
    // Both inputs must have the same number of coefficients. out may be either of them.
    const int n = p.s_.count;
    out.resize(n);
    for (int i = 0; i < n; ++i)
        out.s_.data[i] = p.s_.data[i] + q.s_.data[i];
}

template <class T> void Polynomial<T>::multiply(const Polynomial& p, const Polynomial& q, Polynomial& out)
{
    if (p.empty() || q.empty()) {
        out.resize(0);
        return;
    }
    const int m = p.degree(), n = q.degree();
    Polynomial r; // out may be p or q
    r.resize(m + n + 1);
    for (int k = 0; k <= m + n; ++k) {
        // These limits keep both i and k − i in range. For two lines and k = 1, i runs over 0 and
        // 1 and the result is (p0·q1 + p1·q0) / 2.
        int i = std::max(0, k - n);
        const int iEnd = std::min(m, k);
        double cm = numerics::binomial(m, i), cn = numerics::binomial(n, k - i);
        double sum = 0;
        for (;;) {
            sum += cm * cn * double(p.s_.data[i]) * double(q.s_.data[k - i]);
            if (i == iEnd)
                break;
            const int j = k - i;
            cm = cm * double(m - i) / double(i + 1);
            cn = cn * double(j) / double(n - j + 1);
            ++i;
        }
        r.s_.data[k] = T(sum / numerics::binomial(m + n, k));
    }
    out = r;
}

template <class T> void Polynomial<T>::derivative()
{
    if (s_.count == 0)
        return;
    const int n = s_.count - 1;
    // Going upwards in place works because each step reads entry i + 1 before it is overwritten:
    // 1, 2, 4 becomes 2, 4. A constant ends up empty.
    for (int i = 0; i < n; ++i)
        s_.data[i] = T(n) * (s_.data[i + 1] - s_.data[i]);
    s_.count = n;
}

template <class T> void Polynomial<T>::eval(T t, T& value, T& slope) const
{
    const T* c = s_.data;
    const int n = s_.count - 1;
    value = nested<T>([c](int i) { return c[i]; }, n, t);
    // Takes the differences on the fly, so the slope needs no second polynomial.
    slope = n > 0 ? T(n) * nested<T>([c](int i) { return c[i + 1] - c[i]; }, n - 1, t) : T(0);
}

template <class T> T Polynomial<T>::eval(T t) const
{
    const T* c = s_.data;
    return nested<T>([c](int i) { return c[i]; }, s_.count - 1, t);
}

// The member definitions are in this file, so another element type needs its own line here to
// link.
template class Polynomial<float>;

} // namespace geom::bernstein
