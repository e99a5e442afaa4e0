#pragma once

#include "platform/foundation/dates/Date.h"

#include <optional>
#include <string>
#include <string_view>

namespace ns {

// The Gregorian calendar in the device's time zone (TimeZone::systemTimeZoneName) and the current locale's
// date texts, through ICU.
class Calendar {
public:
    struct YearMonth {
        int year = 0;
        int month = 0; // 1 to 12
    };
    struct YearMonthDay {
        int year = 0;
        int month = 0; // 1 to 12
        int day = 0;   // 1 to 31
        bool operator==(const YearMonthDay&) const = default;
    };
    // The year and month of `date` in the system time zone.
    [[nodiscard]] static YearMonth gregorianYearMonth(Date date);
    // The year, month and day of `date` in the system time zone.
    [[nodiscard]] static YearMonthDay gregorianYearMonthDay(Date date);
    // The whole days from `from` to `to` in the system time zone (their calendar difference in days alone):
    // negative when `to` comes first, 0 for less than a day apart.
    [[nodiscard]] static long wholeDaysBetween(Date from, Date to);
    // Midnight in the system time zone at the start of the first day of that month; none for a month outside
    // 1 to 12.
    [[nodiscard]] static std::optional<Date> firstDayOfMonth(int year, int month);
};

// The locale's own pattern for a template of date fields (NSDateFormatter's dateFormatFromTemplate): "MMM yyyy"
// gives "MMM y" in en_US and "y年M月" in ja_JP. The template itself when ICU cannot make one.
[[nodiscard]] std::string dateFormatFromTemplate(std::string_view dateTemplate, const std::string& localeIdentifier);

} // namespace ns
