#include "platform/foundation/ClockDate.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/testing/ManualClockScope.h"

#include <gtest/gtest.h>

#include <cmath>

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
