/*
 * Integrates a callable over an interval to a requested absolute tolerance. Starting from
 * adaptive(), each adaptiveRange() call gets a value and an error estimate from qk15(), then
 * either accepts the value or adds the results of both halves. integrate() applies the rule once
 * and hands the estimate to the caller.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace numerics::quadrature {

// QUADPACK's 15-point Gauss–Kronrod rule (QK15, 7-point Gauss embedded) and its bisecting driver.
// Sums run in double so the error estimate stays meaningful for tolerances near float precision.
struct GaussKronrod {
    // Deepest bisection of adaptive(); a tolerance that rounding cannot meet stops here instead of recursing
    // without end.
    static constexpr int maxDepth = 16;

    template <class F> static float integrate(const F& f, float a, float b, float& err)
    {
        double e;
        const double r = qk15(f, a, b, e);
        err = float(e);
        return float(r);
    }

    template <class F> static float adaptive(const F& f, float a, float b, float tol)
    {
        return float(adaptiveRange(f, a, b, double(tol), 0));
    }

private:
    template <class F> static double qk15(const F& f, double a, double b, double& err)
    {
        static constexpr double xgk[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                                          0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                                          0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                                          0.207784955007898467600689403773245, 0.0};
        static constexpr double wgk[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                                          0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                                          0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                                          0.204432940075298892414161999234649, 0.209482141086288323741985488412240};
        static constexpr double wg[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                                         0.381830050505118944950369775488975, 0.417959183673469387755102040816327};
        // With a > b, h is negative and the result changes sign, while the error estimate uses
        // magnitudes and stays non-negative.
        const double m = 0.5 * (a + b), h = 0.5 * (b - a);
        const double fc = f(m);
        double resg = fc * wg[3], resk = fc * wgk[7];
        double f1[7], f2[7];
        for (int j = 0; j < 7; ++j) {
            const double x = h * xgk[j];
            f1[j] = f(m - x);
            f2[j] = f(m + x);
            resk += wgk[j] * (f1[j] + f2[j]);
            // Odd j are the nodes shared with the Gauss rule: j = 1, 3, 5 take wg[0], wg[1],
            // wg[2], and the centre took wg[3]. The second sum thus needs no further calls of f.
            if (j & 1)
                resg += wg[j / 2] * (f1[j] + f2[j]);
        }
        // Mean of f over the interval; resasc then measures how far f strays from it.
        const double half = 0.5 * resk;
        double resasc = wgk[7] * std::fabs(fc - half);
        for (int j = 0; j < 7; ++j)
            resasc += wgk[j] * (std::fabs(f1[j] - half) + std::fabs(f2[j] - half));
        resasc *= std::fabs(h);
        const double abserr = std::fabs((resk - resg) * h);
        // The raw difference is scaled against that spread: resasc 1 and abserr 0.0001 give
        // 0.02^1.5, about 0.0028. A constant f can make resasc 0, which must not become a divisor.
        err = resasc != 0 ? resasc * std::min(1.0, std::pow(200.0 * abserr / resasc, 1.5)) : abserr;
        return resk * h;
    }

    template <class F> static double adaptiveRange(const F& f, double a, double b, double tol, int depth)
    {
        double err;
        const double r = qk15(f, a, b, err);
        if (err <= tol || depth >= maxDepth)
            return r;
        const double m = 0.5 * (a + b);
        // Halving tol keeps the sum of the accepted estimates within the caller's tolerance,
        // unless maxDepth ends a branch first.
        return adaptiveRange(f, a, m, tol / 2, depth + 1) + adaptiveRange(f, m, b, tol / 2, depth + 1);
    }
};

} // namespace numerics::quadrature
