/*
 * Runs text through Scanner and checks the return value, the parsed value and the offset the
 * scanner stops at. The two number tables give each row a fresh Scanner, so rows cannot affect one
 * another. The other Scanner checks chain calls on one object, where a call begins at the offset
 * the previous one left, so their order matters. The last test covers the free functions that turn
 * a whole string into a number or a bool.
 */
#include "platform/foundation/text/Scanner.h"

#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <cmath>

using namespace ns;

TEST(Scanner, Integers)
{
    struct Case {
        const char* text;
        bool ok;
        long long value;
        // Offset after the scan. "  42 rest" stops at 4, after two skipped spaces and two digits.
        // A failed scan goes back to 0, even for "   ", where there was something to skip. An
        // out-of-range number still consumes all its digits, so "99999999999" ends at 11.
        std::size_t location;
    } cases[] = {
        {"  42 rest", true, 42, 4},
        {"-17", true, -17, 3},
        {"+5x", true, 5, 2},
        {"x5", false, 0, 0},
        {"-", false, 0, 0},
        {"", false, 0, 0},
        {"   ", false, 0, 0},
        {"99999999999", true, INT_MAX, 11},
        {"-99999999999", true, INT_MIN, 12},
    };
    for (const auto& c : cases) {
        Scanner s(c.text);
        int v = -1;
        EXPECT_EQ(s.scanInt(&v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
        EXPECT_EQ(s.scanLocation(), c.location) << c.text;
    }
    // The first number is exactly LLONG_MIN; the other two are one past LLONG_MAX and ULLONG_MAX
    // and are clamped to those limits. The end is reached only if clamping also consumes the
    // remaining digits.
    Scanner big("-9223372036854775808 9223372036854775808 18446744073709551616");
    long long ll;
    unsigned long long ull;
    ASSERT_TRUE(big.scanLongLong(&ll));
    EXPECT_EQ(ll, LLONG_MIN);
    ASSERT_TRUE(big.scanLongLong(&ll));
    EXPECT_EQ(ll, LLONG_MAX);
    ASSERT_TRUE(big.scanUnsignedLongLong(&ull));
    EXPECT_EQ(ull, ULLONG_MAX);
    EXPECT_TRUE(big.isAtEnd());
}

TEST(Scanner, Hex)
{
    Scanner s("0xFF 1a 0x fffffffff");
    unsigned v;
    ASSERT_TRUE(s.scanHexInt(&v));
    EXPECT_EQ(v, 255u);
    ASSERT_TRUE(s.scanHexInt(&v));
    EXPECT_EQ(v, 26u);
    ASSERT_TRUE(s.scanHexInt(&v)); // "0" of "0x" with no digits after it
    EXPECT_EQ(v, 0u);
    // Succeeds only if the previous scan stopped right after the "0" and left the "x" unread.
    EXPECT_TRUE(s.scanString("x"));
    ASSERT_TRUE(s.scanHexInt(&v));
    // Nine f digits need 36 bits, so the result is clamped.
    EXPECT_EQ(v, UINT_MAX);
}

TEST(Scanner, RealsIgnoreTheProcessLocale)
{
    // A locale with a decimal comma must not change how "." reads.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the returned pointer
    // refers to.
    std::string saved = old ? old : "C";
    // Where this locale is not installed, setlocale changes nothing and the table runs under the
    // locale already set.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");

    struct Case {
        const char* text;
        bool ok;
        double value;
        // An exponent without digits is left unread: "1e+" gives 1 and stops at 1. Overflow and
        // underflow count as success, with the full text consumed.
        std::size_t location;
    } cases[] = {
        {"3.25", true, 3.25, 4},
        {" -0.5e2x", true, -50, 7},
        {".5", true, 0.5, 2},
        {"5.", true, 5, 2},
        {"1e", true, 1, 1},
        {"1e+", true, 1, 1},
        {"2E-1", true, 0.2, 4},
        {".", false, 0, 0},
        {"-.e1", false, 0, 0},
        {"e5", false, 0, 0},
        {"1,5", true, 1, 1},
        {"1e999", true, HUGE_VAL, 5},
        {"-1e999", true, -HUGE_VAL, 6},
        {"1e-999", true, 0, 6},
        // Exponents at a long's ends, with digits that move the magnitude past them.
        {"100000000000000000000000e9223372036854775807", true, HUGE_VAL, 44},
        {"0.0001e-9223372036854775808", true, 0, 27},
        {"inf", false, 0, 0},
    };
    for (const auto& c : cases) {
        Scanner s(c.text);
        double v = -7;
        EXPECT_EQ(s.scanDouble(&v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
        EXPECT_EQ(s.scanLocation(), c.location) << c.text;
    }
    // 1e39 fits a double but is above the largest float, so scanFloat succeeds with infinity.
    Scanner f("0.1 1e39");
    float x;
    ASSERT_TRUE(f.scanFloat(&x));
    EXPECT_EQ(x, 0.1f);
    ASSERT_TRUE(f.scanFloat(&x));
    EXPECT_TRUE(std::isinf(x));

    // The locale belongs to the whole process, so later tests would otherwise inherit it.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Scanner, StringsAndSkipping)
{
    Scanner s("key = value;\nnext");
    std::string word;
    ASSERT_TRUE(s.scanUpToString("=", &word));
    // Skipping happens only before a scan, so the space ahead of "=" stays in the word, while the
    // one ahead of "value" is dropped.
    EXPECT_EQ(word, "key ");
    EXPECT_TRUE(s.scanString("="));
    EXPECT_FALSE(s.scanString("nope"));
    ASSERT_TRUE(s.scanUpToString(";", &word));
    EXPECT_EQ(word, "value");
    // The scanner already stands at ";", and a scan that passes over nothing reports failure.
    EXPECT_FALSE(s.scanUpToString(";"));
    s.setCharactersToBeSkipped("");
    EXPECT_FALSE(s.scanString("\nnext")); // ";" comes first
    EXPECT_TRUE(s.scanString(";\nnext"));
    EXPECT_TRUE(s.isAtEnd());
}

TEST(Scanner, StringValues)
{
    EXPECT_EQ(stringLongLongValue("  12abc"), 12);
    EXPECT_EQ(stringLongLongValue("abc"), 0);
    EXPECT_EQ(stringDoubleValue("2.5kg"), 2.5);
    struct Case {
        const char* text;
        bool value;
    } cases[] = {{"YES", true},    {"yes", true}, {"True", true}, {"1", true},    {"42", true},   {"NO", false},
                 {"false", false}, {"0", false},  {"", false},    {"abc", false}, {" yes ", true}};
    for (const auto& c : cases)
        EXPECT_EQ(stringBoolValue(c.text), c.value) << c.text;
}
