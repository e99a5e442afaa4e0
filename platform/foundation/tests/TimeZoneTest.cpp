#include "platform/foundation/ClockDate.h"
#include "platform/foundation/TimeZone.h"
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

} // namespace
