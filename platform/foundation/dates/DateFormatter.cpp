/*
 * Formats and parses dates with an ICU formatter that is built on first use and kept. The setters
 * only store a setting and drop the kept formatter, so the next stringFromDate() or
 * dateFromString() rebuilds it through impl() with all the settings at once. Setters and
 * conversions hold mutex_ throughout, which also keeps two threads from using the one ICU object
 * together.
 */
#include "platform/foundation/dates/DateFormatter.h"

#include "platform/foundation/dates/TimeZone.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace ns {

struct DateFormatter::Impl {
    std::unique_ptr<icu::DateFormat> format;
};

namespace {

icu::DateFormat::EStyle icuStyle(DateFormatter::Style s)
{
    switch (s) {
    case DateFormatter::Style::Short:
        return icu::DateFormat::kShort;
    case DateFormatter::Style::Medium:
        return icu::DateFormat::kMedium;
    case DateFormatter::Style::Long:
        return icu::DateFormat::kLong;
    case DateFormatter::Style::Full:
        return icu::DateFormat::kFull;
    default:
        return icu::DateFormat::kNone;
    }
}

} // namespace

// The user's locale and the system zone, as they are set when the formatter is made.
DateFormatter::DateFormatter() : locale_(Locale::currentLocaleIdentifier()), timeZone_(TimeZone::systemTimeZoneName())
{
}

// Defined here because deleting an Impl needs its complete type.
DateFormatter::~DateFormatter() = default;

// A non-empty pattern overrides both styles; an empty one gives control back to them.
void DateFormatter::setDateFormat(std::string pattern)
{
    std::lock_guard lock(mutex_);
    pattern_ = std::move(pattern);
    impl_.reset();
}

void DateFormatter::setLocale(std::string localeIdentifier)
{
    std::lock_guard lock(mutex_);
    locale_ = std::move(localeIdentifier);
    impl_.reset();
}

void DateFormatter::setTimeZone(std::string identifier)
{
    std::lock_guard lock(mutex_);
    timeZone_ = std::move(identifier);
    impl_.reset();
}

void DateFormatter::setDateStyle(Style style)
{
    std::lock_guard lock(mutex_);
    dateStyle_ = style;
    impl_.reset();
}

void DateFormatter::setTimeStyle(Style style)
{
    std::lock_guard lock(mutex_);
    timeStyle_ = style;
    impl_.reset();
}

// Takes no lock itself: the caller must hold mutex_ for as long as it uses the returned reference,
// since a setter destroys the object.
DateFormatter::Impl& DateFormatter::impl() const
{
    if (impl_)
        return *impl_;
    auto impl = std::make_unique<Impl>();
    icu::Locale loc = icu::Locale::createCanonical(locale_.c_str());
    UErrorCode status = U_ZERO_ERROR;
    // With no pattern and no style the empty pattern is used, and dates format as an empty string.
    // With one style None, only the other half is shown.
    if (!pattern_.empty() || (dateStyle_ == Style::None && timeStyle_ == Style::None)) {
        impl->format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern_), loc, status);
    } else {
        impl->format.reset(icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle_), icuStyle(timeStyle_), loc));
    }
    // createDateTimeInstance takes no status and reports failure by a null pointer, so both are
    // checked.
    if (U_FAILURE(status) || !impl->format) {
        // A pattern ICU refuses formats nothing rather than something unexpected.
        status = U_ZERO_ERROR;
        impl->format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(), loc, status);
    }
    // The format takes ownership of the zone. ICU gives a zone that behaves as GMT for an
    // identifier it does not know, not null.
    impl->format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone_)));
    // Strict parsing refuses 31 February instead of rolling it into March.
    impl->format->setLenient(false);
    impl_ = std::move(impl);
    return *impl_;
}

std::string DateFormatter::stringFromDate(Date date) const
{
    std::lock_guard lock(mutex_);
    icu::UnicodeString text;
    impl().format->format(UDate(date.timeIntervalSince1970() * 1000.0), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<Date> DateFormatter::dateFromString(std::string_view text) const
{
    std::lock_guard lock(mutex_);
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    icu::ParsePosition pos(0);
    UDate when = impl().format->parse(input, pos);
    // The whole input must be used: "2024-01-05x" under "yyyy-MM-dd" stops at 10 of 11 and is
    // refused. Both numbers count UTF-16 units, not the bytes of `text`. The isEmpty test is
    // needed because empty input ends at index 0, which equals its length.
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != input.length() || input.isEmpty())
        return std::nullopt;
    return Date::dateWithTimeIntervalSince1970(when / 1000.0);
}

} // namespace ns
