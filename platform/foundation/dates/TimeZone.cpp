/*
 * Answers questions about the system time zone and the current locale through ICU, with values set
 * by the process winning over ICU's own defaults. One settings object, made on first use and
 * guarded by one mutex, holds the zone, the locale and the name order for the setters and getters.
 * Zone queries go through systemZone(), and the language and country codes are cut from
 * currentLocaleIdentifier(). The two ISO code lists are built once and then shared by reference.
 */
#include "platform/foundation/dates/TimeZone.h"

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

namespace ns {

namespace {

struct TimeZoneSettings {
    std::mutex mutex; // guards the settings
    std::optional<std::string> zone;
    std::optional<std::string> locale;
    Locale::CompositeNameOrder nameOrder = Locale::CompositeNameOrder::GivenNameFirst;
};

TimeZoneSettings& timeZoneSettings()
{
    static TimeZoneSettings instance;
    return instance;
}

std::unique_ptr<icu::TimeZone> systemZone()
{
    // The name is copied under the lock and ICU is called after its release, so building a zone
    // holds up no other user of the settings.
    std::optional<std::string> name;
    {
        std::lock_guard lock(timeZoneSettings().mutex);
        name = timeZoneSettings().zone;
    }
    if (name)
        return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(*name)));
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
}

} // namespace

std::string TimeZone::systemTimeZoneName()
{
    icu::UnicodeString id;
    systemZone()->getID(id);
    std::string name;
    id.toUTF8String(name);
    return name;
}

void TimeZone::setSystemTimeZoneName(std::string name)
{
    std::lock_guard lock(timeZoneSettings().mutex);
    if (name.empty())
        timeZoneSettings().zone.reset();
    else
        timeZoneSettings().zone = std::move(name);
}

long TimeZone::secondsFromGMT(Date date)
{
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts in milliseconds: the date goes in as seconds times 1000, and the two offsets are
    // summed and divided on return. Paris in summer gives 3600000 + 3600000, hence 7200. The false
    // says that the date is in GMT, not local time.
    systemZone()->getOffset(date.timeIntervalSince1970() * 1000.0, false, raw, dst, status);
    if (U_FAILURE(status))
        return 0;
    return (long(raw) + long(dst)) / 1000;
}

std::string Locale::currentLocaleIdentifier()
{
    {
        std::lock_guard lock(timeZoneSettings().mutex);
        if (timeZoneSettings().locale)
            return *timeZoneSettings().locale;
    }
    return icu::Locale::getDefault().getName();
}

void Locale::setCurrentLocaleIdentifier(std::string identifier)
{
    std::lock_guard lock(timeZoneSettings().mutex);
    if (identifier.empty())
        timeZoneSettings().locale.reset();
    else
        timeZoneSettings().locale = std::move(identifier);
}

std::string Locale::languageCode()
{
    return icu::Locale::createFromName(currentLocaleIdentifier().c_str()).getLanguage();
}

std::string Locale::countryCode()
{
    return icu::Locale::createFromName(currentLocaleIdentifier().c_str()).getCountry();
}

namespace {

std::vector<std::string> sortedCodes(const char* const* codes)
{
    std::vector<std::string> list;
    // ICU ends its lists with a null pointer; a null list gives an empty result.
    for (; codes && *codes; ++codes)
        list.emplace_back(*codes);
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

const std::vector<std::string>& Locale::ISOLanguageCodes()
{
    static const std::vector<std::string> codes = sortedCodes(icu::Locale::getISOLanguages());
    return codes;
}

const std::vector<std::string>& Locale::ISOCountryCodes()
{
    static const std::vector<std::string> codes = sortedCodes(icu::Locale::getISOCountries());
    return codes;
}

Locale::CompositeNameOrder Locale::compositeNameOrder()
{
    std::lock_guard lock(timeZoneSettings().mutex);
    return timeZoneSettings().nameOrder;
}

void Locale::setCompositeNameOrder(CompositeNameOrder order)
{
    std::lock_guard lock(timeZoneSettings().mutex);
    timeZoneSettings().nameOrder = order;
}

} // namespace ns
