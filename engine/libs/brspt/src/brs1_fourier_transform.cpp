/*
 * Runs a radix-2 FFT in place: values are first put in bit-reversed order, then combined in passes
 * of doubling span, so no second buffer is needed. transform() uses the same routine with sign +1
 * and then scales the result.
 */
#include "engine/libs/brspt/src/brs1_fourier_transform.h"

#include <cmath>
#include <numbers>
#include <utility>

void brs1_fourier_transform::fourier(float* data, int count, int sign)
{
    if (count < 2)
        return;
    const int n = count;
    // Bit-reversal permutation of the complex values.
    for (int i = 0, j = 0; i < n; i += 2) {
        if (j > i) {
            std::swap(data[j], data[i]);
            std::swap(data[j + 1], data[i + 1]);
        }
        // Counts j up from its top bit, so j is i bit-reversed. For n = 8, j runs 0, 4, 2, 6, and
        // the pair at 2 swaps with the pair at 4.
        int m = n / 2;
        while (m >= 2 && j >= m) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
    // Butterflies; the twiddle factor advances by the trigonometric recurrence.
    for (int span = 2; n > span; span *= 2) {
        const int step = 2 * span;
        const double theta = sign * (2.0 * std::numbers::pi / span);
        const double h = std::sin(0.5 * theta);
        const double wpr = -2.0 * h * h, wpi = std::sin(theta);
        double wr = 1.0, wi = 0.0;
        for (int m = 0; m < span; m += 2) {
            for (int i = m; i < n; i += step) {
                const int k = i + span;
                const float tr = float(wr * data[k] - wi * data[k + 1]);
                const float ti = float(wr * data[k + 1] + wi * data[k]);
                data[k] = data[i] - tr;
                data[k + 1] = data[i + 1] - ti;
                data[i] += tr;
                data[i + 1] += ti;
            }
            // wi needs the old wr after wr has changed.
            const double w = wr;
            wr = w * wpr - wi * wpi + wr;
            wi = wi * wpr + w * wpi + wi;
        }
    }
}

void brs1_fourier_transform::transform(float* first, float* last)
{
    const int count = int(last - first);
    fourier(first, count, 1);
    // count is in floats, two per complex value.
    const float root = float(std::sqrt(double(count / 2)));
    for (float* p = first; p != last; ++p)
        *p /= root;
}
