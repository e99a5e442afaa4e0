#pragma once

namespace numerics {

// C(n, k) as the product over d = 1 … k of (n − d + 1)/d, with k folded to n − k when smaller; 1 when k < 1.
inline double binomial(int n, int k)
{
    if (n - k < k)
        k = n - k;
    if (k < 1)
        return 1.0;
    double r = 1.0;
    for (int d = 1; d <= k; ++d)
        r *= double(n - d + 1) / double(d);
    return r;
}

} // namespace numerics
