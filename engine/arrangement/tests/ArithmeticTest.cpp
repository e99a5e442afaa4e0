/*
 * Checks that the sign of a * b - c * d comes out exact even where the rounded products cannot
 * tell. The fixture initialises both namespaces before each test, and the tests then cover the
 * constants, the product with its error term, and the sign function built for near ties. Results
 * are judged against exactref as well as hand-worked values, and the random test also counts its
 * hard draws to show that it reached them.
 */
#include "engine/arrangement/Arithmetic.h"

#include "ExactReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Only the sign is compared, as the size of the result is not part of the check. NaN also gives 0
// here.
int signOf(double v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

class ExactArithmetic : public ::testing::Test {
protected:
    void SetUp() override
    {
        arithmetic::initialize();
        rintersect::initialize();
    }
};

TEST_F(ExactArithmetic, InitialisationComputesEpsilonSplitterAndBound)
{
    // Half the gap between 1 and the next double.
    EXPECT_EQ(arithmetic::epsilon(), std::ldexp(1.0, -53));
    EXPECT_EQ(arithmetic::splitter(), std::ldexp(1.0, 27) + 1);
    const double eps = std::ldexp(1.0, -53);
    EXPECT_EQ(rintersect::error_bound(), eps * (1 + 4 * eps));
}

TEST_F(ExactArithmetic, ProductCarriesItsExactRoundingError)
{
    double x, y;
    // The square is 1 + 2^-29 + 2^-60. The last term does not fit in 53 bits beside the 1, so it
    // must appear whole in y.
    const double a = 1 + std::ldexp(1.0, -30);
    arithmetic::product_1_1(a, a, x, y);
    EXPECT_EQ(x, 1 + std::ldexp(1.0, -29));
    EXPECT_EQ(y, std::ldexp(1.0, -60));

    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mantissa(-1, 1);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 20000; ++i) {
        const double p = std::ldexp(mantissa(rng), exponent(rng));
        const double q = std::ldexp(mantissa(rng), exponent(rng));
        arithmetic::product_1_1(p, q, x, y);
        ASSERT_EQ(x, p * q);
        // The exact sum p * q - x - y must vanish, so x and y together lose nothing.
        ASSERT_EQ(exactref::sign({{p, q}, {-x, 1}, {-y, 1}}), 0) << p << " * " << q;
    }
}

TEST_F(ExactArithmetic, SignOfDifferenceOfProductsOnKnownCases)
{
    // In the last case, with n = 2147483647, n * n - (n - 1) * (n + 1) is exactly 1, although
    // doubles of that size lie 512 apart.
    struct Case {
        double a, b, c, d;
        int expected;
    } cases[] = {
        {3, 1.0 / 3, 1, 1, -1},               // the double difference is 0, the exact one is not
        {2, 3, 3, 2, 0},                      // equal by their factors
        {1e8, 1e8 + 2, 1e8 + 1, 1e8 + 1, -1}, // exact difference -1 below the rounding of the products
        {-5, 7, 5, -7, 0},                    // a = -c, b = -d
        {-5, 7, -7, 5, 0},                    // a = -d, b = -c
        {0, 0, 0, 0, 0},
        {0.1, 0.1, 0.01, 1, 1}, // 0.1 rounds above a tenth
        {2147483647.0, 2147483647.0, 2147483646.0, 2147483648.0, 1},
    };
    for (const Case& c : cases) {
        const double s = rintersect::sign_1_1_1_1(c.a, c.b, c.c, c.d);
        EXPECT_EQ(signOf(s), c.expected) << c.a << "*" << c.b << " - " << c.c << "*" << c.d;
        EXPECT_EQ(signOf(s), exactref::signOfDifference(c.a, c.b, c.c, c.d));
    }
    // signOf would let NaN pass as 0, so the value itself is checked too.
    EXPECT_EQ(rintersect::sign_1_1_1_1(2, 3, 3, 2), 0.0);
}

TEST_F(ExactArithmetic, SignAgreesWithExactArithmeticOnRandomAndNearTies)
{
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> mantissa(-1, 1);
    std::uniform_int_distribution<int> exponent(-20, 20);
    std::uniform_int_distribution<int> ulps(-3, 3);
    // Moves v by up to three neighbouring doubles, up or down.
    auto nudge = [&](double v) {
        for (int n = ulps(rng); n != 0; n += n > 0 ? -1 : 1)
            v = std::nextafter(v, n > 0 ? INFINITY : -INFINITY);
        return v;
    };
    int ties = 0, nearTies = 0;
    for (int i = 0; i < 50000; ++i) {
        const double a = std::ldexp(mantissa(rng), exponent(rng));
        const double b = std::ldexp(mantissa(rng), exponent(rng));
        double c, d;
        switch (i % 3) {
        case 0: // unrelated
            c = std::ldexp(mantissa(rng), exponent(rng));
            d = std::ldexp(mantissa(rng), exponent(rng));
            break;
        case 1: { // c*d close to a*b with rounded factors
            // The factor k cancels in (a * k) * (b / k), so c * d differs from a * b only by
            // rounding and the nudges.
            const double k = std::ldexp(mantissa(rng), exponent(rng) / 4);
            c = nudge(a * k);
            d = nudge(b / k);
            break;
        }
        default: { // integer coordinates near the 32-bit limits, as the arrangement uses them
            std::uniform_int_distribution<std::int64_t> coord(-2147483648LL, 2147483647LL);
            const double x = double(coord(rng)), y = double(coord(rng));
            // The offsets are whole numbers from -3 to 3, so c and d stay exact. When both are 0
            // the products tie, about once in 49 draws.
            c = y + ulps(rng);
            d = x + ulps(rng);
            const double s = rintersect::sign_1_1_1_1(x, y, c, d);
            ASSERT_EQ(signOf(s), exactref::signOfDifference(x, y, c, d)) << x << "*" << y << " - " << c << "*" << d;
            ties += exactref::signOfDifference(x, y, c, d) == 0;
            // This case has its own operands and has already been checked, so it skips the shared
            // check below.
            continue;
        }
        }
        const double s = rintersect::sign_1_1_1_1(a, b, c, d);
        const int exact = exactref::signOfDifference(a, b, c, d);
        ASSERT_EQ(signOf(s), exact) << a << "*" << b << " - " << c << "*" << d;
        ties += exact == 0;
        const double ab = a * b, cd = c * d;
        // Counts draws whose rounded difference is too small, relative to the products, to settle
        // the sign.
        nearTies += std::fabs(ab - cd) < rintersect::error_bound() * (std::fabs(ab) + std::fabs(cd));
    }
    // The near-tie draws must really reach the exact path.
    EXPECT_GT(nearTies, 1000);
    EXPECT_GT(ties, 0);
}

} // namespace
