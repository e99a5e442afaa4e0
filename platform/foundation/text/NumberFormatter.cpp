/*
 * Writes numbers as text through an ICU decimal formatter that is built lazily from the stored
 * settings. Each setter changes its setting under mutex_ and drops impl_; the next
 * stringFromNumber has impl() build a new formatter and keeps it for later calls. A setter that
 * left impl_ in place would have no effect once a number had been written.
 */
#include "platform/foundation/text/NumberFormatter.h"

#include "platform/foundation/dates/TimeZone.h"

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

namespace ns {

struct NumberFormatter::Impl {
    std::unique_ptr<icu::DecimalFormat> format;
};

NumberFormatter::NumberFormatter() : locale_(Locale::currentLocaleIdentifier()) {}

// Defined here because destroying the unique_ptr needs Impl to be a complete type.
NumberFormatter::~NumberFormatter() = default;

void NumberFormatter::setNumberStyle(Style style)
{
    std::lock_guard lock(mutex_);
    style_ = style;
    impl_.reset();
}

void NumberFormatter::setLocale(std::string localeIdentifier)
{
    std::lock_guard lock(mutex_);
    locale_ = std::move(localeIdentifier);
    impl_.reset();
}

double NumberFormatter::multiplier() const
{
    std::lock_guard lock(mutex_);
    if (multiplier_)
        return *multiplier_;
    // A pattern displaces the percent style, and with it the default of 100.
    return pattern_.empty() && style_ == Style::Percent ? 100 : 1;
}

void NumberFormatter::setMultiplier(double multiplier)
{
    std::lock_guard lock(mutex_);
    multiplier_ = multiplier;
    impl_.reset();
}

void NumberFormatter::setMinimumFractionDigits(int digits)
{
    std::lock_guard lock(mutex_);
    minimumFractionDigits_ = std::max(0, digits);
    // An unset maximum stays unset. With a maximum of 2, a minimum of 4 makes both 4; a negative
    // count has already become 0.
    if (maximumFractionDigits_ && *maximumFractionDigits_ < *minimumFractionDigits_)
        maximumFractionDigits_ = minimumFractionDigits_;
    impl_.reset();
}

void NumberFormatter::setMaximumFractionDigits(int digits)
{
    std::lock_guard lock(mutex_);
    maximumFractionDigits_ = std::max(0, digits);
    if (minimumFractionDigits_ && *minimumFractionDigits_ > *maximumFractionDigits_)
        minimumFractionDigits_ = maximumFractionDigits_;
    impl_.reset();
}

void NumberFormatter::setPositiveFormat(std::string pattern)
{
    std::lock_guard lock(mutex_);
    pattern_ = std::move(pattern);
    impl_.reset();
}

// The mutex is not recursive, so this relies on the caller's lock and takes none itself. The
// settings go on in order: style or pattern first, then the explicit multiplier and fraction
// digits, which therefore override what the style or pattern chose.
NumberFormatter::Impl& NumberFormatter::impl() const
{
    if (impl_)
        return *impl_;
    auto impl = std::make_unique<Impl>();
    icu::Locale loc = icu::Locale::createCanonical(locale_.c_str());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> made(style_ == Style::Percent && pattern_.empty()
                                                ? icu::NumberFormat::createPercentInstance(loc, status)
                                                : icu::NumberFormat::createInstance(loc, status));
    // For a moment both pointers hold the same object; the release below leaves one owner. If the
    // cast gives null, `made` keeps the object and deletes it.
    impl->format.reset(U_SUCCESS(status) ? dynamic_cast<icu::DecimalFormat*>(made.get()) : nullptr);
    if (impl->format) {
        made.release();
    } else {
        // ICU always makes a decimal format for these styles; the root locale's serves if it ever did not.
        status = U_ZERO_ERROR;
        impl->format = std::make_unique<icu::DecimalFormat>(status);
    }
    if (!pattern_.empty()) {
        status = U_ZERO_ERROR;
        impl->format->applyPattern(icu::UnicodeString::fromUTF8(pattern_), status);
        // A pattern ICU refuses leaves the locale's plain decimal form, as the platform's formatter does.
    }
    if (style_ == Style::Decimal && pattern_.empty()) {
        // 1234.56789 comes out as "1,234.568" in en_US. Fraction digits set by the caller replace
        // the 3 further down.
        impl->format->setGroupingUsed(true);
        impl->format->setMaximumFractionDigits(3);
    }
    if (multiplier_) {
        // ICU takes whole multipliers only; the percent style's 1 and 100 are the ones in use.
        double whole = std::round(*multiplier_);
        // 2.5 has been rounded to 3 by now; the clamp keeps a huge factor within int32_t before
        // the cast.
        impl->format->setMultiplier(static_cast<int32_t>(std::clamp(whole, -1e9, 1e9)));
    }
    if (maximumFractionDigits_)
        impl->format->setMaximumFractionDigits(*maximumFractionDigits_);
    if (minimumFractionDigits_)
        impl->format->setMinimumFractionDigits(*minimumFractionDigits_);
    impl_ = std::move(impl);
    return *impl_;
}

std::string NumberFormatter::stringFromNumber(double number) const
{
    std::lock_guard lock(mutex_);
    icu::UnicodeString text;
    // Formatting stays under the lock too, since a setter on another thread could otherwise
    // destroy the formatter in use.
    impl().format->format(number, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace ns
