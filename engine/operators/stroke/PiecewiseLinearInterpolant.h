#pragma once

#include <algorithm>

namespace numerics {

// A table of N ascending breakpoints and their values, interpolated linearly and clamped at both ends.
template <int N> struct PiecewiseLinearInterpolant {
    float x[N];
    float y[N];

    float operator()(float v) const
    {
        const float* above = std::upper_bound(x, x + N, v);
        if (above == x + N) {
            return y[N - 1];
        }
        if (above == x) {
            return y[0];
        }
        const int i = int(above - x);
        return y[i] + (v - x[i]) / (x[i - 1] - x[i]) * (y[i - 1] - y[i]);
    }
};

} // namespace numerics
