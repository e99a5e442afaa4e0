/*
 * Checks the least-squares fit of a cubic whose end values are fixed, so that only the two inner
 * control values are unknown. Small sample counts are compared with closed forms, exact data must
 * give back its own cubic, and random data is compared with a separate solver. The data includes
 * repeated parameters, where many solutions fit equally well and the one of smallest norm is
 * expected.
 */
#include "engine/geom/FitCubic.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using numerics::fit::fit_cubic;

namespace {

// Independent minimum-norm least-squares solution: Eigen's complete orthogonal decomposition, in double (a
// QR-based solve beside the SVD the fit uses).
Eigen::Vector2d reference(float a, float b, const std::vector<float>& t, const std::vector<float>& v)
{
    const int n = int(t.size());
    Eigen::MatrixXd A(n, 2);
    Eigen::VectorXd r(n);
    for (int i = 0; i < n; ++i) {
        const double s = t[i], u = 1 - s;
        // Each row holds the Bernstein weights of the two unknowns. The contribution of the fixed
        // ends a and b is known, so it moves to the right-hand side.
        A(i, 0) = 3 * s * u * u;
        A(i, 1) = 3 * s * s * u;
        r(i) = v[i] - u * u * u * a - s * s * s * b;
    }
    return Eigen::CompleteOrthogonalDecomposition<Eigen::MatrixXd>(A).solve(r);
}

} // namespace

TEST(FitCubic, ClosedFormsForFewSamples)
{
    float out[4];
    // With no samples the sample pointers may be null, and the inner values fall at the thirds of
    // the line from 0 to 3.
    fit_cubic(0, 3, nullptr, 1, nullptr, 1, 0, out, 1);
    EXPECT_FLOAT_EQ(out[0], 0);
    EXPECT_FLOAT_EQ(out[1], 1);
    EXPECT_FLOAT_EQ(out[2], 2);
    EXPECT_FLOAT_EQ(out[3], 3);

    const float t = 0.5f, v = 1;
    fit_cubic(0, 0, &t, 1, &v, 1, 1, out, 1);
    EXPECT_FLOAT_EQ(out[0], 0);
    // At t = 0.5 both weights are 3/8, so one equation, 3/8 · (c1 + c2) = 1, has to fix two
    // unknowns. The minimum-norm answer splits the sum evenly: 4/3 each.
    EXPECT_FLOAT_EQ(out[1], 4.0f / 3);
    EXPECT_FLOAT_EQ(out[2], 4.0f / 3);
    EXPECT_FLOAT_EQ(out[3], 0);
}

TEST(FitCubic, ReproducesAnExactCubicInPlaceOfOneChannel)
{
    const float c[4] = {1, -2, 5, 0.5f};
    std::vector<float> samples; // interleaved (t, v) to exercise the strides
    for (int i = 1; i <= 9; ++i) {
        const float s = i / 10.0f, u = 1 - s;
        samples.push_back(s);
        samples.push_back(u * u * u * c[0] + 3 * s * u * u * c[1] + 3 * s * s * u * c[2] + s * s * s * c[3]);
    }
    float cubic[12] = {}; // four Vector<3, float>; fit the middle channel
    // The output starts one float in and advances by 3, so a wrong stride would spill into the
    // neighbouring channels, which must remain 0.
    fit_cubic(c[0], c[3], samples.data(), 2, samples.data() + 1, 2, 9, cubic + 1, 3);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(cubic[1 + 3 * k], c[k], 1e-4f);
        EXPECT_EQ(cubic[3 * k], 0);
        EXPECT_EQ(cubic[2 + 3 * k], 0);
    }
}

TEST(FitCubic, MatchesAnIndependentLeastSquaresSolution)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(0.01f, 0.99f), val(-10, 10);
    std::vector<std::vector<float>> params = {
        {0.2f, 0.2f},       // same parameter twice: rank 1
        {0.5f, 0.5f, 0.5f}, // rank 1 with a symmetric row
        {0.3f, 0.9f},       // square and regular
    };
    for (int k = 0; k < 20; ++k) {
        // The sizes run from 2 to 21 samples, covering the square system as well as overdetermined
        // ones.
        std::vector<float> t(2 + k);
        for (auto& s : t)
            s = unit(rng);
        params.push_back(t);
    }
    for (const auto& t : params) {
        std::vector<float> v(t.size());
        for (auto& x : v)
            x = val(rng);
        const float a = val(rng), b = val(rng);
        float out[4];
        fit_cubic(a, b, t.data(), 1, v.data(), 1, int(t.size()), out, 1);
        const Eigen::Vector2d ref = reference(a, b, t, v);
        ASSERT_TRUE(std::isfinite(out[1]) && std::isfinite(out[2]));
        // Parameters that lie close together can make the solution large, so the tolerance grows
        // with its largest component.
        const double scale = 1 + ref.cwiseAbs().maxCoeff();
        EXPECT_NEAR(out[1], ref(0), 1e-3 * scale) << "n=" << t.size();
        EXPECT_NEAR(out[2], ref(1), 1e-3 * scale) << "n=" << t.size();
        // The ends are inputs, not results of the solve, and must come through unchanged to the
        // bit.
        EXPECT_EQ(out[0], a);
        EXPECT_EQ(out[3], b);
    }
}
