#include "engine/geom/FitCubic.h"

#include <Eigen/Dense>

namespace numerics::fit {

void fit_cubic(float a, float b, const float* t, int tStride, const float* v, int vStride, int n, float* out,
               int outStride)
{
    out[0] = a;
    out[3 * outStride] = b;
    if (n <= 0) {
        out[outStride] = (2 * a + b) / 3;
        out[2 * outStride] = (a + 2 * b) / 3;
        return;
    }
    if (n == 1) {
        // The quadratic through a, v and b, raised to a cubic.
        const float s = t[0], u = 1 - s;
        const float q = (v[0] - u * u * a - s * s * b) / (2 * s * u);
        out[outStride] = a + (q - a) * 2 / 3;
        out[2 * outStride] = b + (q - b) * 2 / 3;
        return;
    }
    Eigen::MatrixXf A(n, 2);
    Eigen::VectorXf rhs(n);
    for (int i = 0; i < n; ++i) {
        const float s = t[i * tStride], u = 1 - s;
        A(i, 0) = 3 * s * u * u;
        A(i, 1) = 3 * s * s * u;
        rhs(i) = v[i * vStride] - u * u * u * a - s * s * s * b;
    }
    // The SVD solve is the minimum-norm least-squares solution, also when the system is rank-deficient.
    const Eigen::JacobiSVD<Eigen::MatrixXf> svd(A, Eigen::ComputeThinU | Eigen::ComputeThinV);
    const Eigen::Vector2f x = svd.solve(rhs);
    out[outStride] = x(0);
    out[2 * outStride] = x(1);
}

} // namespace numerics::fit
