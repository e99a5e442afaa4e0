/*
 * Smooths, low-passes and resamples polylines in memory the caller owns, keeping no state between
 * calls. The low-pass subtracts the chord between the end points, sine-transforms the interior
 * through a Fourier transform of an odd sequence, scales the coefficients, then transforms again
 * and adds the chord back. On that route the two end slots keep holding positions, because the
 * chord is computed from them in both directions. The smoothing passes work directly on
 * neighbouring points instead. Broken preconditions end in a failed CHECK.
 */
#include "engine/libs/brspt/src/brs1_xy_filter.h"

#include "engine/libs/brspt/src/brs1_assertion.h"
#include "engine/libs/brspt/src/brs1_fourier_transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr const char* xyFilterSourceFile = "libs/brspt/src/brs1_xy_filter";

// The second argument is a literal that ends up in the failure text, which AssertionTest compares,
// so it must stay with its condition when code moves.
#define CHECK(cond, line) BRS1_ASSERT(cond, xyFilterSourceFile, line)

brs1_xy_point midpoint(const brs1_xy_point& a, const brs1_xy_point& b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Odd extension 0, v_1 … v_{n-2}, 0, -v_{n-2} … -v_1 of one coordinate, as complex values with zero imaginary parts.
void oddExtension(const brs1_xy_point* f, int n, bool yCoordinate, std::vector<float>& seq)
{
    // For n = 5 this is 8 and the values are 0, v1, v2, v3, 0, -v3, -v2, -v1. An odd real sequence
    // has a purely imaginary spectrum, so reading the imaginary parts alone loses nothing.
    const int N = 2 * (n - 1);
    seq.assign(size_t(2 * N), 0.0f);
    for (int k = 1; k <= n - 2; ++k) {
        const float v = yCoordinate ? f[k].y : f[k].x;
        seq[size_t(2 * k)] = v;
        seq[size_t(2 * (N - k))] = -v;
    }
}

// Steps 2 to 4 of the sine transform: interior point k becomes the imaginary parts of element k.
void sineTransformInterior(brs1_xy_point* f, brs1_xy_point* l, int n)
{
    std::vector<float> xs, ys;
    oddExtension(f, n, false, xs);
    oddExtension(f, n, true, ys);
    CHECK(n == l - f, 212);
    brs1_fourier_transform::transform(xs.data(), xs.data() + xs.size());
    brs1_fourier_transform::transform(ys.data(), ys.data() + ys.size());
    CHECK(n == l - f, 220);
    for (int k = 1; k <= n - 2; ++k)
        f[k] = {xs[size_t(2 * k + 1)], ys[size_t(2 * k + 1)]};
}

void openFourierTransform(brs1_xy_point* f, brs1_xy_point* l)
{
    const int n = int(l - f);
    CHECK(1 < n, 177);
    brs1_xy_filter::dc_transform(f, l);
    sineTransformInterior(f, l, n);
}

void openInverseFourierTransform(brs1_xy_point* f, brs1_xy_point* l)
{
    const int n = int(l - f);
    CHECK(1 < n, 233);
    // The sine transform undoes itself, so only the order differs from the forward direction: the
    // chord comes back last.
    sineTransformInterior(f, l, n);
    brs1_xy_filter::inverse_dc_transform(f, l);
}

} // namespace

// Spreads the extra midpoints evenly over the edges. For n = 6 and m = 9 the loop gets q = 3.75,
// 2.5 and 1.25, so c = 4, 3 and 1, and midpoints land just before those points.
void brs1_xy_filter::up_sample(const brs1_xy_point* f, const brs1_xy_point* l, brs1_xy_point* out, int m)
{
    const int n = int(l - f);
    if (n == 0) {
        CHECK(m == 0, 14);
        return;
    }
    if (n == 1) {
        std::fill(out, out + std::max(m, 0), f[0]);
        return;
    }
    // Written from the back: r is the next free slot counted from the start of out.
    const int r0 = 0;
    int r = m;
    const int extra = m - n;
    for (int k = extra; k >= 1; --k) {
        const float q = float((n - 1) * k) / float(extra + 1);
        const int c = int(std::floor(double(q) + 0.5));
        // l has shrunk to the previous c, so this also refuses a second midpoint on one edge. For
        // n = 5 and m = 9, c runs 3, 2, 2 and fails at the repeat.
        CHECK(0 < c && c < (l - f), 22);
        const int tail = int(l - (f + c));
        r -= tail;
        std::copy(f + c, l, out + r);
        out[--r] = midpoint(f[c - 1], f[c]);
        l = f + c;
    }
    r -= int(l - f);
    // With m below n the loop is skipped and r ends at m - n, so this stops the copy from writing
    // ahead of out.
    CHECK(r == r0, 30);
    std::copy(f, l, out + r);
}

void brs1_xy_filter::gaussian_filter(brs1_xy_point* first, brs1_xy_point* last, int open, float factor)
{
    const long n = last - first;
    if (n <= 0)
        return;
    // Neighbours are read from before the pass.
    const brs1_xy_point firstBefore = first[0];
    brs1_xy_point prev = open ? first[0] : first[n - 1];
    for (long i = 0; i < n; ++i) {
        // Kept because it becomes prev for the following point, which needs the value from before
        // the write.
        const brs1_xy_point here = first[i];
        const bool end = i == 0 || i == n - 1;
        if (!(open && end)) {
            const brs1_xy_point next = i + 1 < n ? first[i + 1] : firstBefore;
            first[i].x = here.x + factor * ((prev.x + next.x) / 2 - here.x);
            first[i].y = here.y + factor * ((prev.y + next.y) / 2 - here.y);
        }
        prev = here;
    }
}

void brs1_xy_filter::lambda_mu_filter(brs1_xy_point* first, brs1_xy_point* last, int n, int open, float kPB, float f2)
{
    // A pass scales a component of frequency k by 1 - factor·k. The two factors satisfy 1/lambda +
    // 1/mu = kPB, which gives gain 1 at kPB, and (1 - 2·lambda)(1 - 2·mu) = f2. For kPB = f2 = 0.1
    // they are about 0.475 and -0.499, so the second pass pushes outwards against the shrinking of
    // the first.
    const double d = (1.0 - f2) * kPB;
    const double s = std::sqrt((f2 - 1.0) * (((f2 - 1.0) * kPB + 8.0) * kPB - 16.0));
    const float lambda = float((d - s) / (4.0 * (kPB - 2.0)));
    const float mu = float((d + s) / (4.0 * (kPB - 2.0)));
    for (int round = 0; round < n / 2; ++round) {
        gaussian_filter(first, last, open, lambda);
        gaussian_filter(first, last, open, mu);
    }
}

void brs1_xy_filter::laplacian_eigenvalues(float* values, int n, int open)
{
    CHECK(n > 0, 136);
    if (open) {
        for (int k = 0; k < n - 1; ++k)
            values[k] = float(1.0 - std::cos(std::numbers::pi * k / (n - 1)));
        // This slot belongs to the fixed end. The cosine formula would give 2 here, and the
        // low-pass would damp the end position.
        values[n - 1] = 0;
    } else {
        // Closed frequencies come in pairs: for n = 4 the integer division gives 0, 1, 1, 2.
        for (int k = 0; k < n; ++k)
            values[k] = float(1.0 - std::cos(2.0 * std::numbers::pi * ((k + 1) / 2) / n));
    }
}

void brs1_xy_filter::dc_transform(brs1_xy_point* f, brs1_xy_point* l)
{
    const int n = int(l - f);
    CHECK(1 < n, 154);
    const brs1_xy_point a = f[0], b = f[n - 1];
    const float den = float(n - 1);
    for (int k = 1; k <= n - 2; ++k) {
        const float wa = float(n - 1 - k) / den, wb = float(k) / den;
        f[k].x -= a.x * wa + b.x * wb;
        f[k].y -= a.y * wa + b.y * wb;
    }
}

void brs1_xy_filter::inverse_dc_transform(brs1_xy_point* f, brs1_xy_point* l)
{
    const int n = int(l - f);
    CHECK(1 < n, 165);
    const brs1_xy_point a = f[0], b = f[n - 1];
    const float den = float(n - 1);
    for (int k = 1; k <= n - 2; ++k) {
        const float wa = float(n - 1 - k) / den, wb = float(k) / den;
        f[k].x += a.x * wa + b.x * wb;
        f[k].y += a.y * wa + b.y * wb;
    }
}

void brs1_xy_filter::fourier_transform(brs1_xy_point* f, brs1_xy_point* l, int open)
{
    const int n = int(l - f);
    CHECK(0 < n, 223);
    if (!open)
        CHECK(false, 224);
    openFourierTransform(f, l);
}

void brs1_xy_filter::inverse_fourier_transform(brs1_xy_point* f, brs1_xy_point* l, int open)
{
    const int n = int(l - f);
    CHECK(0 < n, 280);
    if (!open)
        CHECK(false, 281);
    openInverseFourierTransform(f, l);
}

void brs1_xy_filter::low_pass_filter(brs1_xy_point* first, brs1_xy_point* last, int open, float fraction)
{
    const int n = int(last - first);
    if (n < 3)
        return;
    fourier_transform(first, last, open);
    std::vector<float> lambda(static_cast<size_t>(n));
    laplacian_eigenvalues(lambda.data(), n, open);
    if (!open)
        CHECK(false, 318);

    auto energy = [&](int k) { return double(first[k].x) * first[k].x + double(first[k].y) * first[k].y; };
    double E = 0;
    for (int k = 1; k <= n - 2; ++k)
        E += energy(k);
    const double target = (1.0 - fraction) * E;
    double C = 0;
    int K = 0;
    if (target > 0) {
        for (int k = 1; k <= n - 2; ++k) {
            C += energy(k);
            K = k;
            if (C >= target)
                break;
        }
    }
    // With nothing added the cutoff lies above every frequency and the whole polyline is kept.
    double cutoff = 2.0, gain = 0.0;
    if (K > 0) {
        const double gap = double(lambda[size_t(K)]) - lambda[size_t(K - 1)];
        gain = 10.0 / (gap * gap);
        // r is the gain at K that would make the kept energy land exactly on target. With energies
        // 6, 3, 1 and fraction 0.2, target is 8, K = 2, C = 9 and r = sqrt(2/3), about 0.82. The
        // cutoff is placed so that the roll-off has this gain at K; the floor of 10^-0.5 (10 dB)
        // keeps it from dropping below lambda[K - 1].
        const double r = std::sqrt(1.0 - (C - target) / energy(K));
        cutoff = lambda[size_t(K)] - std::sqrt(-20.0 * std::log10(std::max(std::pow(10.0, -0.5), r)) / gain);
    }
    // Gaussian roll-off in decibels above the cutoff.
    for (int k = 0; k < n; ++k) {
        if (lambda[size_t(k)] <= cutoff)
            continue;
        const double e = lambda[size_t(k)] - cutoff;
        const double a = e * e * gain;
        const float scale = a > 1000.0 ? 0.0f : float(std::pow(10.0, -a / 20.0));
        first[k].x *= scale;
        first[k].y *= scale;
    }
    inverse_fourier_transform(first, last, open);
}

// Batched with the library's other units, which define their own.
#undef CHECK
