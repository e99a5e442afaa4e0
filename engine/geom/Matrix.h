#pragma once

namespace geom {

template <int N, class T> struct Matrix;

// Row-major 2x2 linear map [m00 m01; m10 m11].
template <class T> struct Matrix<2, T> {
    T m00, m01, m10, m11;

    constexpr Matrix mul(const Matrix& o) const
    {
        return {m00 * o.m00 + m01 * o.m10, m00 * o.m01 + m01 * o.m11, m10 * o.m00 + m11 * o.m10,
                m10 * o.m01 + m11 * o.m11};
    }
    friend constexpr bool operator==(const Matrix&, const Matrix&) = default;
};

} // namespace geom
