#include "platform/foundation/dates/Calendar.h"
#include "platform/foundation/dates/ClockDate.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/testing/ManualClockScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(TimeZoneTest, TheSetZoneGivesItsOffsetAtTheDateWithDaylightSaving)
{
    const ns::Date winter = ns::Date::dateWithTimeIntervalSince1970(1700000000); // November 2023
    const ns::Date summer = ns::Date::dateWithTimeIntervalSince1970(1690000000); // July 2023
    const struct {
        const char* zone;
        long winter, summer;
    } cases[] = {{"GMT+01:00", 3600, 3600}, {"GMT-05:00", -18000, -18000}, {"Europe/Paris", 3600, 7200}, {"UTC", 0, 0}};
    for (const auto& c : cases) {
        ns::TimeZone::setSystemTimeZoneName(c.zone);
        EXPECT_EQ(ns::TimeZone::secondsFromGMT(winter), c.winter) << c.zone;
        EXPECT_EQ(ns::TimeZone::secondsFromGMT(summer), c.summer) << c.zone;
    }
    ns::TimeZone::setSystemTimeZoneName("Europe/Paris");
    EXPECT_EQ(ns::TimeZone::systemTimeZoneName(), "Europe/Paris");
    ns::TimeZone::setSystemTimeZoneName("");
    EXPECT_FALSE(ns::TimeZone::systemTimeZoneName().empty());

    ns::Locale::setCurrentLocaleIdentifier("pt_BR");
    EXPECT_EQ(ns::Locale::currentLocaleIdentifier(), "pt_BR");
    ns::Locale::setCurrentLocaleIdentifier("");
    EXPECT_NE(ns::Locale::currentLocaleIdentifier(), "pt_BR");
}

TEST(TimeZoneTest, TheClockDateFollowsAManualClockAndTheWallClockOtherwise)
{
    const double wall = ns::clockDate().timeIntervalSince1970();
    EXPECT_LT(std::abs(wall - ns::Date::now().timeIntervalSince1970()), 5);
    ns::testing::ManualClockScope scope;
    const double start = ns::clockDate().timeIntervalSince1970();
    scope.advance(std::chrono::seconds(160));
    EXPECT_EQ(ns::clockDate().timeIntervalSince1970(), start + 160);
}

} // namespace

namespace {

bool listed(const std::vector<std::string>& codes, const std::string& code)
{
    return std::binary_search(codes.begin(), codes.end(), code);
}

// The catalogue asks the store in the user's language and country only when both are codes ISO lists.
TEST(LocaleTest, TheCurrentLocaleSplitsIntoCodesThatTheISOListsMayHold)
{
    const struct {
        const char* identifier;
        const char* language;
        const char* country;
        bool languageListed, countryListed;
    } cases[] = {{"en_US", "en", "US", true, true},
                 {"pt_BR", "pt", "BR", true, true},
                 {"fr", "fr", "", true, false},
                 {"de_CH@currency=EUR", "de", "CH", true, true},
                 {"qq_ZZ", "qq", "ZZ", false, false}};
    for (const auto& c : cases) {
        ns::Locale::setCurrentLocaleIdentifier(c.identifier);
        EXPECT_EQ(ns::Locale::languageCode(), c.language) << c.identifier;
        EXPECT_EQ(ns::Locale::countryCode(), c.country) << c.identifier;
        EXPECT_EQ(listed(ns::Locale::ISOLanguageCodes(), c.language), c.languageListed) << c.identifier;
        EXPECT_EQ(listed(ns::Locale::ISOCountryCodes(), c.country), c.countryListed) << c.identifier;
    }
    ns::Locale::setCurrentLocaleIdentifier("");
    // Whole lists, not a handful: two-letter language codes and every country code of ISO 3166.
    EXPECT_GT(ns::Locale::ISOLanguageCodes().size(), 150u);
    EXPECT_GT(ns::Locale::ISOCountryCodes().size(), 240u);
    EXPECT_TRUE(std::is_sorted(ns::Locale::ISOCountryCodes().begin(), ns::Locale::ISOCountryCodes().end()));
}

TEST(TimeZoneTest, DaysAndWholeDaysBetweenFollowTheSetZone)
{
    // 20 March 2015 08:00 and 19 March 2015 23:00 in Paris (UTC+1).
    const ns::Date morning = ns::Date::dateWithTimeIntervalSince1970(1426834800);
    const ns::Date lateYesterday = ns::Date::dateWithTimeIntervalSince1970(1426834800 - 9 * 3600);
    ns::TimeZone::setSystemTimeZoneName("Europe/Paris");
    EXPECT_EQ(ns::Calendar::gregorianYearMonthDay(morning), (ns::Calendar::YearMonthDay{2015, 3, 20}));
    EXPECT_EQ(ns::Calendar::gregorianYearMonthDay(lateYesterday), (ns::Calendar::YearMonthDay{2015, 3, 19}));
    ns::TimeZone::setSystemTimeZoneName("America/New_York");
    EXPECT_EQ(ns::Calendar::gregorianYearMonthDay(morning), (ns::Calendar::YearMonthDay{2015, 3, 20}));
    EXPECT_EQ(ns::Calendar::gregorianYearMonthDay(lateYesterday), (ns::Calendar::YearMonthDay{2015, 3, 19}));
    ns::TimeZone::setSystemTimeZoneName("Asia/Tokyo");
    EXPECT_EQ(ns::Calendar::gregorianYearMonthDay(lateYesterday), (ns::Calendar::YearMonthDay{2015, 3, 20}));

    ns::TimeZone::setSystemTimeZoneName("Europe/Paris");
    const struct {
        double from, to;
        long days;
    } cases[] = {
        {-9 * 3600.0, 0, 0},               // nine hours: no whole day
        {-30 * 3600.0, 0, 1},              // thirty hours
        {-6 * 86400.0, 0, 6},              // six days
        {-45 * 86400.0, 0, 45},            // across a month: all of it in days
        {-400 * 86400.0, 0, 400},          // across a year
        {2 * 86400.0, 0, -2},              // the later date first
        {-20 * 86400.0, -20 * 86400.0, 0}, // the same moment
    };
    for (const auto& c : cases) {
        const ns::Date from = ns::Date::dateWithTimeIntervalSince1970(1426834800 + c.from);
        const ns::Date to = ns::Date::dateWithTimeIntervalSince1970(1426834800 + c.to);
        EXPECT_EQ(ns::Calendar::wholeDaysBetween(from, to), c.days) << c.from;
    }
    ns::TimeZone::setSystemTimeZoneName("");
}

} // namespace
