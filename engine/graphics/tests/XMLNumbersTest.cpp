#include "engine/graphics/xml/XMLNumbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {

std::string written(double value)
{
    char buffer[32];
    const std::size_t length = graphics::xml::formatFloat(buffer, sizeof buffer, value);
    return std::string(buffer, length);
}

std::string printed(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.8g", value);
    return buffer;
}

// The document text of a number is printf's "%.8g", whichever way it is made: ties of the exact value, a
// rounding that carries into a ninth digit, both notations and their edges, values that are not floats.
TEST(XMLNumbers, FloatsAreWrittenAsPrintfWritesThem)
{
    const double cases[] = {0.0, -0.0, 1.0, -1.5,
                            // Whole numbers, one to eight digits, below 2^24 and from it.
                            3.0, -4.0, 42.0, 100.0, 1000000.0, 10000000.0, 12345678.0, 16777215.0, 16777216.0,
                            16777218.0, 10.0, 0.5,
                            1000000.25f, // a tie: the even neighbour
                            1000000.75f,
                            99999999.0f, // rounds up into a ninth digit
                            99999992.0f, 1e8f, 123456784.0f, 999999936.0f, 1e9f, 0.00010000001f, 0.0001f, 9.99999e-5f,
                            1e-30f, 3.4e38f, std::numeric_limits<float>::denorm_min(),
                            0.1, // not a float
                            1.0 / 3.0, std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (const double value : cases) {
        EXPECT_EQ(written(value), printed(value)) << std::hexfloat << value;
    }
}

TEST(XMLNumbers, ManyFloatsAreWrittenAsPrintfWritesThem)
{
    std::mt19937_64 random(154);
    std::uniform_real_distribution<double> decade(-5.0, 9.5);
    int mismatches = 0;
    for (int i = 0; i < 200000; ++i) {
        const float value = i % 2 ? std::bit_cast<float>(std::uint32_t(random()))
                                  : float((random() & 1 ? -1 : 1) * std::pow(10.0, decade(random)));
        if (written(value) != printed(value) && ++mismatches <= 5) {
            ADD_FAILURE() << std::hexfloat << value << ": " << written(value) << " against " << printed(value);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
