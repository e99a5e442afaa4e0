/*
 * Checks the filters and the Fourier transform beneath them against direct formulas, hand-worked
 * small cases and round trips. The sine transform is compared with a plain double sum and then
 * inverted back to its input; the smoothing passes are compared with positions worked out by hand.
 * Random inputs are seeded by the caller, so a failure can be repeated. A tolerance of 0 marks the
 * results that have to be exact.
 */
#include "engine/libs/brspt/src/brs1_fourier_transform.h"
#include "engine/libs/brspt/src/brs1_xy_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

using P = brs1_xy_point;
using F = brs1_xy_filter;

namespace {

std::vector<P> randomPolyline(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-20, 20);
    std::vector<P> p(static_cast<size_t>(n));
    for (auto& q : p)
        q = {u(rng), u(rng)};
    return p;
}

void expectSame(const std::vector<P>& a, const std::vector<P>& b, float tol)
{
    // A failed ASSERT leaves only this helper, but it does so before the loop could index past the
    // shorter vector.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, tol) << i;
        EXPECT_NEAR(a[i].y, b[i].y, tol) << i;
    }
}

} // namespace

TEST(FourierTransform, MatchesADirectDft)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int N : {1, 2, 8, 32}) {
        for (int sign : {1, -1}) {
            std::vector<float> v(size_t(2 * N));
            for (auto& x : v)
                x = u(rng);
            std::vector<std::complex<double>> expected(static_cast<size_t>(N));
            // The reference is the plain sum without a 1/N factor, so fourier is expected not to
            // normalise for either sign. Values are interleaved, real part at 2j and imaginary
            // part at 2j + 1, which is why the length passed is 2N.
            for (int k = 0; k < N; ++k)
                for (int j = 0; j < N; ++j)
                    expected[size_t(k)] += std::complex<double>(v[size_t(2 * j)], v[size_t(2 * j + 1)]) *
                                           std::polar(1.0, sign * 2 * std::numbers::pi * j * k / N);
            brs1_fourier_transform::fourier(v.data(), 2 * N, sign);
            for (int k = 0; k < N; ++k) {
                EXPECT_NEAR(v[size_t(2 * k)], expected[size_t(k)].real(), 1e-4) << N << " " << k;
                EXPECT_NEAR(v[size_t(2 * k + 1)], expected[size_t(k)].imag(), 1e-4) << N << " " << k;
            }
        }
    }
    // A single float is less than one complex value and has to come back unchanged.
    float one = 3;
    brs1_fourier_transform::fourier(&one, 1, 1);
    EXPECT_EQ(one, 3);
}

TEST(PointFilter, SineTransformIsTheOrthonormalDstOfTheDetrendedInterior)
{
    // The sizes are 2^k + 1, so the odd extension of length 2(n - 1) is a power of two. With n = 2
    // there is no interior and both points just pass through.
    for (int n : {2, 3, 5, 9, 17, 65}) {
        const auto input = randomPolyline(n, unsigned(n));
        auto detrended = input;
        F::dc_transform(detrended.data(), detrended.data() + n);
        auto coeffs = input;
        F::fourier_transform(coeffs.data(), coeffs.data() + n, 1);
        // Type-I discrete sine transform of size n - 2, orthonormal.
        const double scale = std::sqrt(2.0 / (n - 1));
        for (int k = 1; k <= n - 2; ++k) {
            double sx = 0, sy = 0;
            for (int j = 1; j <= n - 2; ++j) {
                const double w = std::sin(std::numbers::pi * j * k / (n - 1));
                sx += detrended[size_t(j)].x * w;
                sy += detrended[size_t(j)].y * w;
            }
            EXPECT_NEAR(coeffs[size_t(k)].x, scale * sx, 1e-3) << n << " " << k;
            EXPECT_NEAR(coeffs[size_t(k)].y, scale * sy, 1e-3) << n << " " << k;
        }
        // The end slots carry positions, not coefficients; the inverse rebuilds the chord from
        // them.
        EXPECT_EQ(coeffs.front().x, input.front().x);
        EXPECT_EQ(coeffs.back().y, input.back().y);

        F::inverse_fourier_transform(coeffs.data(), coeffs.data() + n, 1);
        expectSame(coeffs, input, 1e-4f);
    }
}

TEST(PointFilter, DetrendingRemovesTheChord)
{
    // The samples are evenly spaced along the line, so the chord interpolated by index hits each
    // one and leaves zero.
    std::vector<P> line;
    for (int i = 0; i < 7; ++i)
        line.push_back({1 + 2.0f * i, 3 - 0.5f * i});
    auto d = line;
    F::dc_transform(d.data(), d.data() + d.size());
    for (size_t i = 1; i + 1 < d.size(); ++i) {
        EXPECT_NEAR(d[i].x, 0, 1e-5f);
        EXPECT_NEAR(d[i].y, 0, 1e-5f);
    }
    // Removing the chord needs no special point count, so 6 points will do here.
    auto r = randomPolyline(6, 1);
    auto back = r;
    F::dc_transform(back.data(), back.data() + back.size());
    F::inverse_dc_transform(back.data(), back.data() + back.size());
    expectSame(back, r, 1e-5f);
}

TEST(PointFilter, GaussianAndLambdaMuPasses)
{
    std::vector<P> open = {{0, 0}, {1, 2}, {2, 0}};
    // With factor 1 the middle point lands on the midpoint of its neighbours, (1, 0), while the
    // ends stay.
    F::gaussian_filter(open.data(), open.data() + 3, 1, 1.0f);
    expectSame(open, {{0, 0}, {1, 0}, {2, 0}}, 0);

    // Closed: every point moves, each towards the midpoint of its neighbours from before the pass.
    std::vector<P> square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    // Corner (0, 0) has neighbours (0, 2) and (2, 0) with midpoint (1, 1), and half the way is
    // (0.5, 0.5). Had the next corner used that new value, it would end at (1.625, 0.625) instead
    // of (1.5, 0.5).
    F::gaussian_filter(square.data(), square.data() + 4, 0, 0.5f);
    expectSame(square, {{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}}, 1e-6f);

    F::gaussian_filter(square.data(), square.data(), 1, 1.0f); // empty range

    auto p = randomPolyline(12, 3);
    auto q = p;
    // The pass count 1 halves to zero rounds in integer division, so nothing may move.
    F::lambda_mu_filter(q.data(), q.data() + q.size(), 1, 1, 0.1f, 0.1f);
    expectSame(q, p, 0);

    // One round is a lambda pass then a mu pass with the documented factors.
    auto expected = p;
    F::gaussian_filter(expected.data(), expected.data() + expected.size(), 1, 0.474966f);
    F::gaussian_filter(expected.data(), expected.data() + expected.size(), 1, -0.498650f);
    // A count of 3 also halves to one round. q still equals p here, so both sides start from the
    // same points.
    F::lambda_mu_filter(q.data(), q.data() + q.size(), 3, 1, 0.1f, 0.1f);
    expectSame(q, expected, 1e-4f);
}

TEST(PointFilter, LaplacianEigenvalues)
{
    float v[5];
    F::laplacian_eigenvalues(v, 5, 1);
    // The last entry is 0, not 2, because it stands for the fixed end point.
    const float open[5] = {0, float(1 - std::cos(std::numbers::pi / 4)), 1,
                           float(1 - std::cos(3 * std::numbers::pi / 4)), 0};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(v[k], open[k], 1e-6f);
    F::laplacian_eigenvalues(v, 4, 0);
    const float closed[4] = {0, 1, 1, 2};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(v[k], closed[k], 1e-6f);
}

TEST(PointFilter, LowPass)
{
    auto p = randomPolyline(17, 9);
    auto kept = p;
    // Fraction 0 puts the target at the full energy, so the cutoff sits on the last coefficient
    // that has any; the tolerance covers rounding in the two transforms.
    F::low_pass_filter(kept.data(), kept.data() + kept.size(), 1, 0.0f);
    expectSame(kept, p, 1e-3f);

    // A zig-zag riding on a straight line loses the zig-zag and keeps its ends.
    std::vector<P> zig;
    // The ends lie on y = 0.5·x, so removing the chord leaves exactly the alternating ±1 in y and
    // nothing in x.
    for (int i = 0; i < 33; ++i)
        zig.push_back({float(i), 0.5f * i + (i % 2 ? 1.0f : -1.0f) * (i > 0 && i < 32 ? 1.0f : 0.0f)});
    auto smoothed = zig;
    F::low_pass_filter(smoothed.data(), smoothed.data() + smoothed.size(), 1, 0.5f);
    EXPECT_EQ(smoothed.front().x, zig.front().x);
    EXPECT_EQ(smoothed.front().y, zig.front().y);
    EXPECT_NEAR(smoothed.back().x, zig.back().x, 1e-5f);
    EXPECT_NEAR(smoothed.back().y, zig.back().y, 1e-5f);
    // Half of the detail energy goes, taken from the top of the spectrum where the zig-zag lives.
    double before = 0, after = 0;
    // Deviation from the chord is what the filter counts as detail. The sine transform is
    // orthonormal, so this sum of squares equals the energy of the coefficients.
    for (size_t i = 1; i + 1 < zig.size(); ++i) {
        const double a = zig[i].y - 0.5 * zig[i].x, b = smoothed[i].y - 0.5 * smoothed[i].x;
        before += a * a;
        after += b * b;
        EXPECT_NEAR(smoothed[i].x, zig[i].x, 0.05f) << i;
    }
    EXPECT_NEAR(after / before, 0.5, 0.05);

    std::vector<P> two = {{0, 0}, {5, 5}};
    F::low_pass_filter(two.data(), two.data() + 2, 0, 0.5f); // too short to filter, closed or not
    expectSame(two, {{0, 0}, {5, 5}}, 0);
}

TEST(PointFilter, UpSample)
{
    std::vector<P> in;
    for (int i = 0; i < 6; ++i)
        in.push_back({float(i), float(i * i)});
    std::vector<P> out(9);
    // Three midpoints go in: rounding 1.25, 2.5 and 3.75 gives points 1, 3 and 4, each preceded by
    // a midpoint.
    F::up_sample(in.data(), in.data() + in.size(), out.data(), 9);
    auto mid = [&](int a, int b) {
        return P{(in[size_t(a)].x + in[size_t(b)].x) / 2, (in[size_t(a)].y + in[size_t(b)].y) / 2};
    };
    expectSame(out, {in[0], mid(0, 1), in[1], in[2], mid(2, 3), in[3], mid(3, 4), in[4], in[5]}, 0);

    std::vector<P> same(6);
    F::up_sample(in.data(), in.data() + 6, same.data(), 6);
    expectSame(same, in, 0);

    std::vector<P> copies(3);
    F::up_sample(in.data(), in.data() + 1, copies.data(), 3);
    expectSame(copies, {in[0], in[0], in[0]}, 0);

    // Zero points into zero slots returns before out is touched, so a null pointer is fine.
    F::up_sample(in.data(), in.data(), nullptr, 0);
}
