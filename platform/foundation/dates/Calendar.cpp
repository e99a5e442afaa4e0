/*
 * Answers calendar questions by converting a Date, in seconds, to ICU's milliseconds and letting
 * an ICU calendar do the field arithmetic. Each call that needs a calendar builds its own in the
 * system time zone, so no calendar state is shared between calls. ICU calls do nothing once their
 * status holds a failure, so a run of them is checked once at the end. Failures come back as
 * zeros, an empty optional or, for a pattern, the template itself.
 */
#include "platform/foundation/dates/Calendar.h"

#include "platform/foundation/dates/TimeZone.h"

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace ns {

namespace {

std::unique_ptr<icu::GregorianCalendar> systemCalendar()
{
    icu::TimeZone* zone = icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(TimeZone::systemTimeZoneName()));
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the zone.
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone, status);
    if (U_FAILURE(status))
        return nullptr;
    return calendar;
}

} // namespace

Calendar::YearMonth Calendar::gregorianYearMonth(Date date)
{
    // A failure passes through as year 0 and month 0; month 0 is never a real month.
    const YearMonthDay day = gregorianYearMonthDay(date);
    return {day.year, day.month};
}

Calendar::YearMonthDay Calendar::gregorianYearMonthDay(Date date)
{
    auto calendar = systemCalendar();
    if (!calendar)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(date.timeIntervalSince1970() * 1000.0, status);
    YearMonthDay answer;
    // The extended year runs on through zero without an era: 1 BC is 0 and 2 BC is -1.
    answer.year = calendar->get(UCAL_EXTENDED_YEAR, status);
    // ICU counts months from 0, so January's 0 becomes 1.
    answer.month = calendar->get(UCAL_MONTH, status) + 1;
    answer.day = calendar->get(UCAL_DATE, status);
    if (U_FAILURE(status))
        return {};
    return answer;
}

long Calendar::wholeDaysBetween(Date from, Date to)
{
    auto calendar = systemCalendar();
    if (!calendar)
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(from.timeIntervalSince1970() * 1000.0, status);
    // Days as the only unit: every whole day counts, across months and years, and a short day of a clock change
    // is still one day.
    const long days = calendar->fieldDifference(to.timeIntervalSince1970() * 1000.0, UCAL_DATE, status);
    return U_FAILURE(status) ? 0 : days;
}

std::optional<Date> Calendar::firstDayOfMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return std::nullopt;
    auto calendar = systemCalendar();
    if (!calendar)
        return std::nullopt;
    // A new calendar holds the current moment; without clear() its time of day would remain in the
    // result instead of midnight.
    calendar->clear();
    calendar->set(UCAL_EXTENDED_YEAR, year);
    calendar->set(UCAL_MONTH, month - 1);
    calendar->set(UCAL_DATE, 1);
    UErrorCode status = U_ZERO_ERROR;
    const UDate millis = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return Date::dateWithTimeIntervalSince1970(millis / 1000.0);
}

std::string dateFormatFromTemplate(std::string_view dateTemplate, const std::string& localeIdentifier)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu::Locale::createFromName(localeIdentifier.c_str()), status));
    if (U_FAILURE(status) || !generator)
        return std::string(dateTemplate);
    // The piece carries its length because a string_view need not end in a null.
    const icu::UnicodeString pattern = generator->getBestPattern(
        icu::UnicodeString::fromUTF8(icu::StringPiece(dateTemplate.data(), int32_t(dateTemplate.size()))), status);
    if (U_FAILURE(status))
        return std::string(dateTemplate);
    std::string text;
    pattern.toUTF8String(text);
    return text;
}

} // namespace ns
