/*
 * Checks the printf-style formatter by comparing its number conversions with the C library's
 * snprintf and its object, string and positional conversions with written-out results. The refusal
 * cases go through formatChecked, which reports a problem, while format throws for the same kind
 * of mismatch. The last tests cover the fallback from a translated format and independence from
 * the C numeric locale.
 */
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/text/Format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace ns;

TEST(Format, ConversionsMatchPrintf)
{
    // Each case is compared with the C library's own output for the same format and argument.
    char buf[256];
    struct IntCase {
        const char* format;
        long long value;
    } ints[] = {{"%d", -42},        {"%5d", 42},  {"%-5d|", 42}, {"%05d", -42},  {"%+d", 7}, {"% d", 7},
                {"%.3d", 5},        {"%.0d|", 0}, {"%x", 255},   {"%#X", 255},   {"%o", 8},  {"%#o", 8},
                {"%08X", 0xABCDEF}, {"%u", -1},   {"%hhu", 257}, {"%hd", 40000}, {"%i", 12}};
    // The value is cast to int for both calls, so snprintf gets the type these conversions expect
    // and both sides narrow alike: %hhu with 257 prints 1, and %u with -1 prints 4294967295 where
    // int has 32 bits.
    for (const auto& c : ints) {
        std::snprintf(buf, sizeof buf, c.format, int(c.value));
        EXPECT_EQ(format(c.format, {int(c.value)}), buf) << c.format;
    }
    std::snprintf(buf, sizeof buf, "%ld %lu %llx", -5L, 18446744073709551615UL, 0xFFFFFFFFFFULL);
    EXPECT_EQ(format("%ld %lu %llx", {-5L, 18446744073709551615UL, 0xFFFFFFFFFFULL}), buf);

    struct RealCase {
        const char* format;
        double value;
    } reals[] = {{"%f", 3.14159},   {"%.2f", 2.675},   {"%8.3f", -1.5},   {"%-8.1f|", 1.25}, {"%+.1f", 2.0},
                 {"%010.2f", -3.5}, {"%e", 12345.678}, {"%.3E", 0.00012}, {"%g", 0.0001},    {"%g", 123456789.0},
                 {"%.3g", 3.14159}, {"%#.0f", 3.0},    {"%f", 1e20},      {"%.0f", 0.5},     {"%f", -0.0},
                 {"%f", INFINITY},  {"%5.1f", NAN},    {"%F", -INFINITY}, {"%a", 1.0}};
    // Comparing text rather than numbers also covers the sign of -0.0 and the spelling and padding
    // of infinity and NaN.
    for (const auto& c : reals) {
        std::snprintf(buf, sizeof buf, c.format, c.value);
        EXPECT_EQ(format(c.format, {c.value}), buf) << c.format;
    }
}

TEST(Format, ObjectsStringsAndPositions)
{
    Value number(3.5), text("t\u00e9xt"), list(Array::create({1, "a"}));
    EXPECT_EQ(format("%@ and %@", {"one", number}), "one and 3.5");
    EXPECT_EQ(format("%@|%s|%@", {text, text, Value()}), "t\u00e9xt|t\u00e9xt|(null)");
    EXPECT_EQ(format("%@", {list}), "(1, a)");
    // Width pads and precision cuts by characters, not UTF-8 bytes: %.2s keeps two of the three é,
    // which is four bytes. A cut after two bytes would leave just one.
    EXPECT_EQ(format("[%6@][%-6s][%.2s]", {"ab", "cd", "\u00e9\u00e9\u00e9"}), "[    ab][cd    ][\u00e9\u00e9]");
    EXPECT_EQ(format("%@ %@", {42, 2.0}), "42 2");
    EXPECT_EQ(format("%@\n%@", {"Could not save.", "Disk full"}), "Could not save.\nDisk full");
    EXPECT_EQ(format("%2$@ %1$@ %2$@", {"a", "b"}), "b a b");
    EXPECT_EQ(format("%1$d%%", {50}), "50%");
    EXPECT_EQ(format("%d items", {Value(7)}), "7 items");
    EXPECT_EQ(format("%c%C", {65, 0xE9}), "A\u00e9");
    EXPECT_EQ(format("no conversions", {}), "no conversions");
}

TEST(Format, MismatchesAreRefusedNotPrinted)
{
    // Arguments refer to their values, so the value outlives the table.
    const Value seven("7");
    struct Case {
        const char* format;
        std::vector<FormatArg> args;
    } cases[] = {
        {"%d", {2.5}},           // a real for an integer
        {"%s", {42}},            // a number for a string
        {"%f", {"text"}},        // a string for a number
        {"%d", {seven}},         // a string value for an integer
        {"%@ %@", {"only one"}}, // too few arguments
        {"%3$@", {"a", "b"}},    // position past the arguments
        {"%0$@", {"a"}},
        {"%1$@ %@", {"a", "b"}}, // positional mixed with sequential
        {"%n", {0}},             // never writes through an argument
        {"%p", {0}},
        {"%*d", {1, 2}},
        {"%99999d", {1}}, // would allocate without bound
        {"%.99999f", {1.0}},
        {"%", {}},
        {"%ld", {}},
        {"%k", {1}},
    };
    // Every case must both fail and explain itself, so an empty problem text is an error even when
    // the format was refused.
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_FALSE(formatChecked(c.format, std::span<const FormatArg>(c.args), &problem)) << c.format;
        EXPECT_FALSE(problem.empty()) << c.format;
    }
    EXPECT_THROW(format("%d", {"x"}), std::invalid_argument);
}

TEST(Format, LocalisedFormatFallsBackWhenItDoesNotFit)
{
    EXPECT_EQ(formatLocalized("%1$d Seiten", "%d pages", {3}), "3 Seiten");
    EXPECT_EQ(formatLocalized("%@ Seiten", "%d pages", {3}), "3 Seiten"); // %@ takes any argument
    // The translated format is refused because 3 is no string and %n is not accepted, so the
    // second format is used with the same argument.
    EXPECT_EQ(formatLocalized("%s Seiten %n", "%d pages", {3}), "3 pages");
}

TEST(Format, NumbersIgnoreTheProcessLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string that the query
    // returned.
    std::string saved = old ? old : "C";
    // The French locale is tried only if the German one is not installed; both write a decimal
    // comma, which would show up as 1,50.
    bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    EXPECT_EQ(format("%.2f %@ %g", {1.5, 0.25, 1e-5}), "1.50 0.25 1e-05");
    // The C locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!switched)
        GTEST_LOG_(INFO) << "no decimal-comma locale installed; checked under the C locale only";
}
