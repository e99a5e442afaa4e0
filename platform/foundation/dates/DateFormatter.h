#pragma once

#include "platform/foundation/dates/Date.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace ns {

// Dates to text and back (NSDateFormatter) through ICU, with the platform's pattern syntax
// ("yyyy-MM-dd'T'HH:mm:ssZZZZZ"), a locale ("en_US_POSIX") and a time zone ("UTC", "Europe/Paris").
// Without a pattern the date and time styles choose the locale's own forms.
class DateFormatter {
public:
    enum class Style { None, Short, Medium, Long, Full };

    // The process's default locale and time zone until set.
    DateFormatter();
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    const std::string& dateFormat() const { return pattern_; }
    void setDateFormat(std::string pattern);
    const std::string& locale() const { return locale_; }
    void setLocale(std::string localeIdentifier);
    const std::string& timeZone() const { return timeZone_; }
    // An identifier ICU does not know falls back to GMT, as ICU does.
    void setTimeZone(std::string identifier);
    void setDateStyle(Style style);
    void setTimeStyle(Style style);

    std::string stringFromDate(Date date) const;
    // nullopt unless the whole text matches.
    std::optional<Date> dateFromString(std::string_view text) const;

private:
    struct Impl;
    Impl& impl() const; // built on first use after a change; call with mutex_ held

    std::string pattern_;
    std::string locale_;
    std::string timeZone_;
    Style dateStyle_ = Style::None, timeStyle_ = Style::None;
    mutable std::mutex mutex_;
    mutable std::unique_ptr<Impl> impl_;
};

} // namespace ns
