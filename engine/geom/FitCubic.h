#pragma once

namespace numerics::fit {

// Fits the two inner control values of a 1-D cubic with end values a and b to n samples (t[i·tStride],
// v[i·vStride]) in the least-squares sense; writes out[0], out[outStride], out[2·outStride], out[3·outStride].
void fit_cubic(float a, float b, const float* t, int tStride, const float* v, int vStride, int n, float* out,
               int outStride);

} // namespace numerics::fit
