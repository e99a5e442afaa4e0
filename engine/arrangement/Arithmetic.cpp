/*
 * Finds the sign of a*b - c*d without being misled by rounding. sign_1_1_1_1 first tries plain
 * double arithmetic against an error bound, and only a result too close to call is recomputed from
 * exact products and exact differences. The shared constants are atomics with relaxed order, since
 * each is a lone value that publishes no other data. arithmetic::initialize belongs before
 * rintersect::initialize, which derives its bound from the stored epsilon.
 */
#include "engine/arrangement/Arithmetic.h"

#include <atomic>
#include <cmath>

namespace {

// Preset to the values initialize() computes, so a call made before initialisation is still exact.
std::atomic<double> machineEpsilon{0x1p-53};
std::atomic<double> splitValue{0x1p27 + 1.0};
std::atomic<double> errorBound{0x1p-53 * (1.0 + 4.0 * 0x1p-53)};

// x is the rounded sum and y the part lost in rounding. Neither operand has to be the larger one.
void twoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    const double bVirtual = x - a;
    const double aVirtual = x - bVirtual;
    y = (a - aVirtual) + (b - bVirtual);
}

void twoDiff(double a, double b, double& x, double& y)
{
    x = a - b;
    const double bVirtual = a - x;
    const double aVirtual = x + bVirtual;
    y = (a - aVirtual) + (bVirtual - b);
}

// (a1 + a0) - b as the expansion x2 + x1 + x0.
void twoOneDiff(double a1, double a0, double b, double& x2, double& x1, double& x0)
{
    double i;
    twoDiff(a0, b, i, x0);
    twoSum(a1, i, x2, x1);
}

} // namespace

namespace arithmetic {

void initialize()
{
    double eps = 1.0;
    double split = 1.0;
    bool everyOther = true;
    double check = 1.0;
    double lastCheck;
    // Halves eps until 1 + eps rounds back to 1, which takes 53 rounds and leaves 2^-53. split
    // doubles on rounds 1, 3, ..., 53, so 27 times, giving 2^27 before the final + 1.
    do {
        lastCheck = check;
        eps *= 0.5;
        if (everyOther)
            split *= 2.0;
        everyOther = !everyOther;
        check = 1.0 + eps;
    } while (check != 1.0 && check != lastCheck);
    machineEpsilon.store(eps, std::memory_order_relaxed);
    splitValue.store(split + 1.0, std::memory_order_relaxed);
}

double epsilon()
{
    return machineEpsilon.load(std::memory_order_relaxed);
}

double splitter()
{
    return splitValue.load(std::memory_order_relaxed);
}

void product_1_1(double a, double b, double& x, double& y)
{
    const double split = splitter();
    x = a * b;
    // Splits each factor into a high and a low half short enough that the four partial products
    // are exact.
    double c = split * a;
    const double aHi = c - (c - a);
    const double aLo = a - aHi;
    c = split * b;
    const double bHi = c - (c - b);
    const double bLo = b - bHi;
    const double err1 = x - aHi * bHi;
    const double err2 = err1 - aLo * bHi;
    const double err3 = err2 - aHi * bLo;
    y = aLo * bLo - err3;
}

} // namespace arithmetic

namespace rintersect {

void initialize()
{
    const double eps = arithmetic::epsilon();
    errorBound.store(eps * (1.0 + 4.0 * eps), std::memory_order_relaxed);
}

double error_bound()
{
    return errorBound.load(std::memory_order_relaxed);
}

double sign_1_1_1_1(double a, double b, double c, double d)
{
    const double ab = a * b;
    const double cd = c * d;
    const double r = ab - cd;
    // Beyond this bound the rounding of the two products cannot have flipped the sign of r.
    if (std::fabs(r) >= error_bound() * (std::fabs(ab) + std::fabs(cd)))
        return r;
    if ((a == d && b == c) || (a == c && b == d) || (a == -c && b == -d) || (a == -d && b == -c))
        return 0.0;
    double x1, y1, x2, y2;
    arithmetic::product_1_1(a, b, x1, y1);
    arithmetic::product_1_1(c, d, x2, y2);
    // (x1 + y1) - (x2 + y2) as the non-overlapping expansion e3 + e2 + e1 + e0, largest first.
    double j, k, e0, e1, e2, e3;
    twoOneDiff(x1, y1, y2, j, k, e0);
    twoOneDiff(j, k, x2, e3, e2, e1);
    // The largest nonzero component outweighs the sum of the smaller ones, so it alone carries the
    // sign.
    if (e3 != 0.0)
        return e3;
    if (e2 != 0.0)
        return e2;
    if (e1 != 0.0)
        return e1;
    return e0;
}

} // namespace rintersect
