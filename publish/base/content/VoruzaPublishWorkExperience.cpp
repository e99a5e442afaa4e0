/*
 * Reads one work-history record into a job with optional texts and month dates, words its period
 * for display and keeps it in a keyed archive. Parsing sends both dates through monthDate and
 * monthDateFromString, so each is the first day of a month or unset, and duration relies on that
 * distinction alone. The archive is written by encodeWithCoder and read by the function that
 * registerArchiveClass installs, so the two must use the same keys and the registration must come
 * before any reading.
 */
#include "publish/base/content/VoruzaPublishWorkExperience.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "publish/base/content/VoruzaPublishCalls.h"
#include "platform/foundation/dates/Calendar.h"
#include "platform/foundation/text/LocaleText.h"
#include "platform/foundation/dates/DateFormatter.h"
#include "platform/foundation/dates/TimeZone.h"
#include "publish/kit/base/GXLocalization.h"

using namespace voruza_publish_calls;

namespace {

// Tests the shape only: seven characters, '-' at index 2 and ASCII digits elsewhere, so "03-2012"
// passes and "2012-03" does not.
bool isMonthText(const std::string& text)
{
    // The length is tested first, so index 2 is read only in a text that has it.
    if (text.size() != 7 || text[2] != '-')
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != 2 && (text[i] < '0' || text[i] > '9'))
            return false;
    return true;
}

std::optional<ns::Date> monthDate(const ns::Value& json, const char* key)
{
    // An absent value, an empty text and a text of another form all end as the same unset date.
    const auto text = VoruzaPublishStringKeyPathNilIfNull(json, key);
    if (!text || text->empty())
        return std::nullopt;
    return VoruzaPublishWorkExperience::monthDateFromString(*text);
}

} // namespace

std::optional<ns::Date> VoruzaPublishWorkExperience::monthDateFromString(const std::string& text)
{
    // Only the two-digit month and four-digit year; the formatter alone would also take "3-12" or "13-2012".
    if (!isMonthText(text))
        return std::nullopt;
    // A new formatter reads in the current locale and the system zone.
    ns::DateFormatter formatter;
    // The quotes make the hyphen literal text in the pattern.
    formatter.setDateFormat("MM'-'yyyy");
    const auto parsed = formatter.dateFromString(text);
    if (!parsed)
        return std::nullopt;
    // Only year and month are taken from the parsed date and the day is built again, so the result
    // does not depend on what the formatter assumed for the day.
    const auto month = ns::Calendar::gregorianYearMonth(*parsed);
    return ns::Calendar::firstDayOfMonth(month.year, month.month);
}

std::shared_ptr<VoruzaPublishWorkExperience> VoruzaPublishWorkExperience::objectFromJson(const ns::Value& json)
{
    auto job = std::make_shared<VoruzaPublishWorkExperience>();
    job->position = VoruzaPublishStringKeyPathNilIfNull(json, "position");
    job->organization = VoruzaPublishStringKeyPathNilIfNull(json, "organization");
    job->location = VoruzaPublishStringKeyPathNilIfNull(json, "location");
    job->startDate = monthDate(json, "start_date");
    job->endDate = monthDate(json, "end_date");
    return job;
}

std::optional<std::string> VoruzaPublishWorkExperience::duration() const
{
    if (!startDate)
        return std::nullopt;
    const std::string locale = ns::Locale::currentLocaleIdentifier();
    ns::DateFormatter formatter;
    // The template only names the wanted fields; the locale decides their order and separators.
    formatter.setDateFormat(ns::dateFormatFromTemplate("MMM yyyy", locale));
    std::string text = ns::uppercaseStringWithLocale(formatter.stringFromDate(*startDate), locale) + " - ";
    // An unset end is shown as a lasting job, so an end date that could not be read shows the same
    // way.
    if (endDate)
        text += ns::uppercaseStringWithLocale(formatter.stringFromDate(*endDate), locale);
    else
        text += GXLocalizedStringFromBundle("IDS_FOLIVOSDK_WORK_EXPERIENCE_JOB_DURATION_PRESENT", "",
                                            GXKitBundle::bundle());
    return text;
}

void VoruzaPublishWorkExperience::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    coder.encodeObject(textValue(position), "position");
    coder.encodeObject(textValue(organization), "organization");
    coder.encodeObject(textValue(location), "location");
    coder.encodeObject(dateValue(startDate), "startDate");
    coder.encodeObject(dateValue(endDate), "endDate");
}

void VoruzaPublishWorkExperience::registerArchiveClass()
{
    // The keys are those of encodeWithCoder ("startDate"), not those of a reply ("start_date"),
    // and the dates come back as dates without passing the month text check again.
    ns::KeyedUnarchiver::registerClass("VoruzaPublishWorkExperience", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
        auto job = std::make_shared<VoruzaPublishWorkExperience>();
        job->position = coder.decodeString("position");
        job->organization = coder.decodeString("organization");
        job->location = coder.decodeString("location");
        job->startDate = dateOf(coder.decodeValue("startDate"));
        job->endDate = dateOf(coder.decodeValue("endDate"));
        return job;
    });
}

std::shared_ptr<const ns::Coding> VoruzaPublishWorkExperience::copyObject() const
{
    // The texts and dates are held by value, so changing them in the copy leaves this job as it
    // was.
    return std::make_shared<VoruzaPublishWorkExperience>(*this);
}
