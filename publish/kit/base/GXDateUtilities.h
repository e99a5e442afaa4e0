#pragma once

#include "platform/foundation/dates/Date.h"

#include <optional>
#include <string>
#include <string_view>

// Relative and calendar date texts, by the distance between a date and now on the process clock; a date
// ahead reads like one as far behind.
class GXDateUtilities {
public:
    GXDateUtilities() = delete;
    // "just now", "5m ago", "2h ago", "3d ago", "2w ago", "4mo ago", "1y ago" (the kit's texts).
    [[nodiscard]] static std::string relativeTimeStringForDate(ns::Date date);
    // "%d Days Ago" with the days to the nearest whole day.
    [[nodiscard]] static std::string daysAgoStringForDate(ns::Date date);
    // The time within a day, the weekday within a week, else the full date; each pattern a kit text.
    [[nodiscard]] static std::string timeTodayDayOfWeekOrFullDate(ns::Date date);
    // "yyyy-MM-dd HH:mm:ss" in UTC; none for text that does not read so.
    [[nodiscard]] static std::optional<ns::Date> dateFromSqlString(const std::optional<std::string>& text);
};
