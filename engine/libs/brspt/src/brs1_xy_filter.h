#pragma once

#include "engine/libs/brspt/src/brs1_xy_point.h"

// Filters on polylines [first, last), in place. open is 1 for an open polyline whose ends stay fixed, 0 for a
// closed one whose last point neighbours its first.
struct brs1_xy_filter {
    // One Laplacian smoothing pass towards the neighbours' midpoint.
    static void gaussian_filter(brs1_xy_point* first, brs1_xy_point* last, int open, float factor);
    // Taubin's lambda|mu filter: n/2 rounds of a lambda pass and a mu pass, pass band kPB, gain f2 at frequency 2.
    static void lambda_mu_filter(brs1_xy_point* first, brs1_xy_point* last, int n, int open, float kPB, float f2);
    // Spectral low-pass of an open polyline of 2^k + 1 points, dropping the given fraction of its detail energy.
    static void low_pass_filter(brs1_xy_point* first, brs1_xy_point* last, int open, float fraction);
    // Writes m points to out: the input with midpoints added, at most one per input edge.
    static void up_sample(const brs1_xy_point* first, const brs1_xy_point* last, brs1_xy_point* out, int m);

    // Orthonormal sine transform of the detrended interior points (open polylines, 2^k + 1 points); self-inverse.
    static void fourier_transform(brs1_xy_point* first, brs1_xy_point* last, int open);
    static void inverse_fourier_transform(brs1_xy_point* first, brs1_xy_point* last, int open);
    // Subtract and add back the chord from the interior points.
    static void dc_transform(brs1_xy_point* first, brs1_xy_point* last);
    static void inverse_dc_transform(brs1_xy_point* first, brs1_xy_point* last);
    // The frequency of each transform coefficient.
    static void laplacian_eigenvalues(float* values, int n, int open);
};
