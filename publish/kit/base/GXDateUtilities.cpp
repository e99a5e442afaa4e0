#include "publish/kit/base/GXDateUtilities.h"

#include "platform/foundation/dates/ClockDate.h"
#include "platform/foundation/dates/DateFormatter.h"
#include "platform/foundation/text/Format.h"
#include "publish/kit/base/GXLocalization.h"

#include <cmath>

namespace {

std::string kitText(const std::string& key, const std::string& english)
{
    return GXLocalizedStringFromBundle(key, english, GXKitBundle::bundle());
}

double secondsFromNow(ns::Date date)
{
    return std::fabs(date.timeIntervalSinceDate(ns::clockDate()));
}

std::string withNumber(const std::string& key, const std::string& english, long long number)
{
    return ns::format(kitText(key, english), {number});
}

} // namespace

std::string GXDateUtilities::relativeTimeStringForDate(ns::Date date)
{
    const double s = secondsFromNow(date);
    // Minutes are cut; larger units go to the nearest whole one.
    auto whole = [](double v) { return static_cast<long long>(v); };
    if (s < 60)
        return kitText("IDS_FOLIVOSDK_DATE_UTILITIES_JUST_NOW", "just now");
    if (s < 3600)
        return withNumber("IDS_FOLIVOSDK_DATE_UTILITIES_MINUTES_AGO", "%dm ago", whole(s / 60));
    if (s < 86400)
        return withNumber("IDS_FOLIVOSDK_DATE_UTILITIES_HOURS_AGO", "%dh ago", whole((s + 1800) / 3600));
    if (s < 604800)
        return withNumber("IDS_FOLIVOSDK_DATE_UTILITIES_DAYS_AGO", "%dd ago", whole((s + 43200) / 86400));
    if (s < 2635200)
        return withNumber("IDS_FOLIVOSDK_DATE_UTILITIES_WEEKS_AGO", "%dw ago", whole((s + 302400) / 604800));
    if (s < 31536000)
        return withNumber("IDS_FOLIVOSDK_DATE_UTILITIES_MONTHS_AGO", "%dmo ago", whole((s + 1317600) / 2635200));
    return withNumber("IDS_FOLIVOSDK_DATE_UTILITIES_YEARS_AGO", "%dy ago", whole((s + 15768000) / 31536000));
}

std::string GXDateUtilities::daysAgoStringForDate(ns::Date date)
{
    const double s = secondsFromNow(date);
    return withNumber("IDS_FOLIVOSDK_DATE_UTILITIES_DAYS_AGO_LONG_FORM", "%d Days Ago",
                      static_cast<long long>((s + 43200) / 86400));
}

std::string GXDateUtilities::timeTodayDayOfWeekOrFullDate(ns::Date date)
{
    const double s = secondsFromNow(date);
    std::string pattern;
    if (s < 86400)
        pattern = kitText("IDS_FOLIVOSDK_DATE_UTILITIES_TIME_TODAY", "h:mm a");
    else if (s < 604800)
        pattern = kitText("IDS_FOLIVOSDK_DATE_UTILITIES_DAY_OF_WEEK", "EEEE");
    else
        pattern = kitText("IDS_FOLIVOSDK_DATE_UTILITIES_FULL_DATE", "MMM/dd/yyyy");
    ns::DateFormatter formatter;
    formatter.setDateFormat(pattern);
    return formatter.stringFromDate(date);
}

std::optional<ns::Date> GXDateUtilities::dateFromSqlString(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    ns::DateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    formatter.setTimeZone("UTC");
    return formatter.dateFromString(*text);
}
