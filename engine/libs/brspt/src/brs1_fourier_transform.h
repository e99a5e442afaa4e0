#pragma once

// Radix-2 complex FFT over interleaved (real, imaginary) floats.
struct brs1_fourier_transform {
    // In place over count/2 complex values; sign +1 gives X_k = sum_j x_j e^{+2 pi i j k / N}. count/2 must be a
    // power of two. Does nothing for fewer than two floats.
    static void fourier(float* values, int count, int sign);
    // fourier(+1) over [first, last), scaled by 1/sqrt(N) so that real odd input gives a self-inverse sine transform.
    static void transform(float* first, float* last);
};
