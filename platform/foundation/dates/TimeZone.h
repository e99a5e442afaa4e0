#pragma once

#include "platform/foundation/dates/Date.h"

#include <string>
#include <vector>

namespace ns {

// The device's time zone (NSTimeZone's system zone): the process's own (TZ) until the host or a test sets
// another by its identifier ("Europe/Paris", "GMT+01:00").
class TimeZone {
public:
    static std::string systemTimeZoneName();
    // An empty name goes back to the process's own zone; one ICU does not know counts as GMT.
    static void setSystemTimeZoneName(std::string name);
    // Seconds the system zone is ahead of GMT at `date` (GMT+1 gives 3600), daylight saving included.
    static long secondsFromGMT(Date date);
};

// The user's locale (NSLocale's current locale), as an identifier such as "en_US": the process's own (LANG)
// until set.
class Locale {
public:
    static std::string currentLocaleIdentifier();
    // An empty identifier goes back to the process's own.
    static void setCurrentLocaleIdentifier(std::string identifier);
    // The current locale's language code ("en" of "en_US") and country code ("US"; empty when it names none).
    static std::string languageCode();
    static std::string countryCode();
    // ICU's lists of the ISO 639 language codes and ISO 3166 country codes (NSLocale's ISOLanguageCodes and
    // ISOCountryCodes), sorted.
    static const std::vector<std::string>& ISOLanguageCodes();
    static const std::vector<std::string>& ISOCountryCodes();

    // The contact settings' order of a composite name (ABPersonGetCompositeNameFormat): given name first
    // unless the host or a test sets the other.
    enum class CompositeNameOrder { GivenNameFirst, FamilyNameFirst };
    static CompositeNameOrder compositeNameOrder();
    static void setCompositeNameOrder(CompositeNameOrder order);
};

} // namespace ns
