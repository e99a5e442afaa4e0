#pragma once

#include "engine/geom/Bezier.h"
#include "engine/geom/Vector.h"

#include <cmath>
#include <type_traits>
#include <vector>

namespace geom {

// A chain of Bezier segments of one degree (1 or 3) sharing their knots. A global parameter x addresses it:
// the integer part is the segment, the fraction the parameter inside it.
template <class V> class BezierSpline {
public:
    static constexpr bool isPath = std::is_same_v<V, Vector<2, float>>;

    int degree() const { return degree_; }
    const std::vector<V>& points() const { return points_; }
    std::vector<V>& points() { return points_; }
    int segmentCount() const { return points_.empty() ? 0 : int(points_.size() - 1) / degree_; }

    void begin(int degree, const V& p)
    {
        points_.clear();
        degree_ = degree;
        points_.push_back(p);
    }

    // Keeps n segments; new points are zero.
    void resize(int n) { points_.resize(size_t(n) * size_t(degree_) + 1); }

    void append(const V& p1, const V& p2, const V& p3) requires isPath
    {
        points_.push_back(p1);
        points_.push_back(p2);
        points_.push_back(p3);
    }
    void append(const V& p) requires(!isPath) { points_.push_back(p); }

    // Splits segment i at t, keeping the shape.
    void insert(int i, float t) requires isPath
    {
        const size_t e = size_t(i) * size_t(degree_);
        if (degree_ == 3) {
            V* s = points_.data() + e;
            V rest[4];
            Bezier<3, V>::split(s, t, s, rest);
            points_.insert(points_.begin() + std::ptrdiff_t(e + 4), rest + 1, rest + 4);
        } else {
            const V m = Bezier<1, V>::eval(points_.data() + e, t);
            points_.insert(points_.begin() + std::ptrdiff_t(e + 1), m);
        }
    }

    // Adds v in front of the knot at index i·degree; for cubics the new segment is straight with thirds inside.
    void insert(int i, const V& v) requires(!isPath)
    {
        const size_t e = size_t(i) * size_t(degree_);
        if (degree_ == 1) {
            points_.insert(points_.begin() + std::ptrdiff_t(e), v);
        } else {
            const V k = points_[e];
            const V added[3] = {v, (2.0f * v + k) / 3.0f, (2.0f * k + v) / 3.0f};
            points_.insert(points_.begin() + std::ptrdiff_t(e), added, added + 3);
        }
    }

    // Keeps the part before x; rest receives the part from x on, sharing the knot at x.
    void split(float x, BezierSpline& rest) requires isPath
    {
        rest.degree_ = degree_;
        rest.points_.clear();
        const float k = std::floor(x);
        const long e = long(k) * degree_;
        if (e < 0 || size_t(e + 1) >= points_.size())
            return;
        rest.points_.assign(points_.begin() + e, points_.end());
        const float u = x - k;
        if (u != 0) {
            points_.resize(size_t(e + degree_ + 1));
            V* s = points_.data() + e;
            if (degree_ == 1)
                Bezier<1, V>::split(s, u, s, rest.points_.data());
            else
                Bezier<3, V>::split(s, u, s, rest.points_.data());
        } else if (e > 0) {
            points_.resize(size_t(e + 1));
        } else {
            points_.clear();
        }
    }

    // Each line [A, B] becomes the cubic [A, A, B, B]; cubic splines stay as they are.
    void raiseDegree() requires(!isPath)
    {
        if (degree_ != 1)
            return;
        std::vector<V> raised;
        if (!points_.empty()) {
            raised.reserve(3 * points_.size() - 2);
            raised.push_back(points_[0]);
            for (size_t i = 1; i < points_.size(); ++i) {
                raised.push_back(points_[i - 1]);
                raised.push_back(points_[i]);
                raised.push_back(points_[i]);
            }
        }
        points_.swap(raised);
        degree_ = 3;
    }

private:
    int degree_ = 3;
    std::vector<V> points_;
};

} // namespace geom
