#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ns {

// Numbers to text (NSNumberFormatter) through ICU in a locale ("en_US", "de_DE"): the decimal style, the percent style,
// whose multiplier (100 unless set) and fraction digits are settable, or a decimal pattern such as "##0.00" in the
// locale's symbols. The locale is the current one (ns::Locale) until set.
class NumberFormatter {
public:
    // Decimal writes whole numbers with the locale's grouping separators ("1,234").
    enum class Style { None, Decimal, Percent };

    NumberFormatter();
    ~NumberFormatter();
    NumberFormatter(const NumberFormatter&) = delete;
    NumberFormatter& operator=(const NumberFormatter&) = delete;

    Style numberStyle() const { return style_; }
    void setNumberStyle(Style style);
    const std::string& locale() const { return locale_; }
    void setLocale(std::string localeIdentifier);
    // The factor a number is multiplied by before it is written; the percent style's own is 100.
    double multiplier() const;
    void setMultiplier(double multiplier);
    // Raising the least above the most raises the most too, and lowering the most lowers the least.
    void setMinimumFractionDigits(int digits);
    void setMaximumFractionDigits(int digits);
    // A pattern of the platform's syntax for positive numbers ("##0.00"); it takes the place of the style's.
    void setPositiveFormat(std::string pattern);

    std::string stringFromNumber(double number) const;

private:
    struct Impl;
    Impl& impl() const; // built on first use after a change; call with mutex_ held

    Style style_ = Style::None;
    std::string locale_;
    std::optional<double> multiplier_;
    std::optional<int> minimumFractionDigits_, maximumFractionDigits_;
    std::string pattern_;
    mutable std::mutex mutex_; // guards impl_, which ICU's formatter is not safe to share between threads
    mutable std::unique_ptr<Impl> impl_;
};

} // namespace ns
