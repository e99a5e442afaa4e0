/*
 * Checks number formatting by locale, from the percent and decimal styles to an explicit pattern.
 * Settings are made on one formatter and the locale is then switched between cases, so the tests
 * also show that the other settings outlast a change of locale.
 */
#include "platform/foundation/text/NumberFormatter.h"
#include "platform/foundation/dates/TimeZone.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Style = ns::NumberFormatter::Style;
// The UTF-8 bytes of a no-break space, which German puts between the number and the percent sign.
const std::string kNoBreak = "\xc2\xa0";

TEST(NumberFormatterTest, ThePercentStyleWithMultiplierOneAndTwoFractionDigitsInEachLocale)
{
    ns::NumberFormatter formatter;
    formatter.setNumberStyle(Style::Percent);
    // The numbers are percentages already, so 12.5 must print as 12.50% and not as 1250.00%.
    formatter.setMultiplier(1);
    formatter.setMinimumFractionDigits(2);
    struct Case {
        const char* locale;
        double number;
        std::string text;
    };
    const Case cases[] = {
        {"en_US", 12.5, "12.50%"},
        {"en_US", 100, "100.00%"},
        {"en_US", 0, "0.00%"},
        {"en_US", 33.333333, "33.33%"},
        {"de_DE", 12.5, "12,50" + kNoBreak + "%"},
    };
    for (const auto& c : cases) {
        formatter.setLocale(c.locale);
        EXPECT_EQ(formatter.stringFromNumber(c.number), c.text) << c.locale << " " << c.number;
    }
}

TEST(NumberFormatterTest, ThePercentStyleOwnMultiplierRoundsAFloatHundredthToWholePercents)
{
    ns::NumberFormatter formatter;
    formatter.setNumberStyle(Style::Percent);
    formatter.setLocale("en_US");
    // The style itself brings the multiplier 100 and no fraction digits: 0.49999998882 becomes
    // 49.999998882 and rounds to 50%, while 0.004 becomes 0.4 and rounds to 0%.
    EXPECT_EQ(formatter.multiplier(), 100);
    // 50 % as a slider keeps it: the single-precision hundredth times 50.
    EXPECT_EQ(formatter.stringFromNumber(0.49999998882), "50%");
    EXPECT_EQ(formatter.stringFromNumber(1), "100%");
    EXPECT_EQ(formatter.stringFromNumber(0.004), "0%");
    formatter.setMaximumFractionDigits(1);
    EXPECT_EQ(formatter.stringFromNumber(0.1234), "12.3%");
}

TEST(NumberFormatterTest, FractionDigitLimitsPullEachOtherAlong)
{
    ns::NumberFormatter formatter;
    formatter.setNumberStyle(Style::Percent);
    formatter.setMultiplier(1);
    formatter.setLocale("en_US");
    formatter.setMaximumFractionDigits(1);
    // The order of the calls matters: the later limit wins and moves the other. With both at
    // three, 1.23456 rounds to 1.235.
    formatter.setMinimumFractionDigits(3); // raises the most to three
    EXPECT_EQ(formatter.stringFromNumber(1.23456), "1.235%");
    formatter.setMaximumFractionDigits(0); // lowers the least to none
    EXPECT_EQ(formatter.stringFromNumber(1.5), "2%");
}

TEST(NumberFormatterTest, ADecimalPatternInTheLocaleSymbolsWithoutGrouping)
{
    ns::NumberFormatter formatter;
    // The pattern asks for at least one whole digit and exactly two decimals. It has no grouping
    // mark, so 1234.567 gives 1234.57 without a separator.
    formatter.setPositiveFormat("##0.00");
    struct Case {
        const char* locale;
        double number;
        const char* text;
    };
    const Case cases[] = {
        {"en_US", 2.5, "2.50"}, {"en_US", 20, "20.00"}, {"en_US", 1234.567, "1234.57"},
        {"en_US", 0, "0.00"},   {"de_DE", 2.5, "2,50"},
    };
    for (const auto& c : cases) {
        formatter.setLocale(c.locale);
        EXPECT_EQ(formatter.stringFromNumber(c.number), c.text) << c.locale << " " << c.number;
    }
}

TEST(NumberFormatterTest, ANewFormatterTakesTheCurrentLocale)
{
    ns::Locale::setCurrentLocaleIdentifier("de_DE");
    ns::NumberFormatter formatter;
    // Changed again before the formatter is used, so the German output shows that the locale was
    // taken at construction and not looked up later.
    ns::Locale::setCurrentLocaleIdentifier("");
    formatter.setPositiveFormat("##0.00");
    EXPECT_EQ(formatter.locale(), "de_DE");
    EXPECT_EQ(formatter.stringFromNumber(2.5), "2,50");
}

} // namespace

namespace {

TEST(NumberFormatterTest, TheDecimalStyleGroupsThousandsInTheLocale)
{
    ns::NumberFormatter formatter;
    // This style groups by thousands and adds no decimals to whole numbers. In German the
    // separator is a dot, so 1.234 there means one thousand two hundred and thirty-four.
    formatter.setNumberStyle(Style::Decimal);
    const struct {
        const char* locale;
        double number;
        const char* text;
    } cases[] = {
        {"en_US", 1, "1"}, {"en_US", 1234, "1,234"}, {"en_US", 1234567, "1,234,567"}, {"de_DE", 1234, "1.234"}};
    for (const auto& c : cases) {
        formatter.setLocale(c.locale);
        EXPECT_EQ(formatter.stringFromNumber(c.number), c.text) << c.locale << " " << c.number;
    }
}

} // namespace
