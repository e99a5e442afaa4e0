/*
 * Intersects two plane segments by solving A[0] + tA·dA = B[0] + tB·dB with cross products or,
 * when they lie on one line, by projecting and clipping parameter ranges.
 */
#include "engine/geom/Bezier.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace geom {

int Linear2f::intersect(const Vector<2, float>* A, const Vector<2, float>* B, float* tA, float* tB)
{
    constexpr float eps = 1.1920929e-7f;
    const Vector<2, float> dA = A[1] - A[0], dB = B[1] - B[0], w = B[0] - A[0];
    const float den = cross(dA, dB);
    const float num = cross(dA, w);
    if (std::fabs(den) > eps) {
        tA[0] = cross(w, dB) / den;
        tB[0] = cross(w, dA) / den;
        return tA[0] >= 0 && tA[0] <= 1 && tB[0] >= 0 && tB[0] <= 1 ? 1 : 0;
    }
    if (std::fabs(num) > eps)
        return 0; // parallel, on different lines

    // The larger component is the divisor. A from x = 0 to 4 and B from 2 to 6 give [0.5, 1.5],
    // later clipped to [0.5, 1].
    const int ax = std::fabs(dA.y()) >= std::fabs(dA.x()) ? 1 : 0;
    tA[0] = w[ax] / dA[ax];
    tA[1] = tA[0] + dB[ax] / dA[ax];
    if (tA[1] < tA[0])
        std::swap(tA[0], tA[1]);
    if (tA[1] < 0 || tA[0] > 1)
        return 0;

    const int bx = std::fabs(dB.y()) >= std::fabs(dB.x()) ? 1 : 0;
    tB[0] = -w[bx] / dB[bx];
    tB[1] = tB[0] + dA[bx] / dB[bx];
    // Both ranges ascend, so for opposite directions tA[0] belongs to the point at tB[1].
    if (tB[1] < tB[0])
        std::swap(tB[0], tB[1]);

    tA[0] = std::max(tA[0], 0.0f);
    tA[1] = std::min(tA[1], 1.0f);
    tB[0] = std::max(tB[0], 0.0f);
    tB[1] = std::min(tB[1], 1.0f);
    return tA[0] == tA[1] ? 1 : 2;
}

} // namespace geom
