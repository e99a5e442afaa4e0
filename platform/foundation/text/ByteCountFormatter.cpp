/*
 * Divides the magnitude of a byte count by 1024 until it fits a unit, then has NumberFormatter
 * write the scaled number with that unit's digit limit. The sign is put back only for the number
 * text.
 */
#include "platform/foundation/text/ByteCountFormatter.h"

#include "platform/foundation/text/NumberFormatter.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace ns {

std::string ByteCountFormatter::stringFromByteCount(std::int64_t byteCount) const
{
    static constexpr std::array<const char*, 6> kUnits{"bytes", "KB", "MB", "GB", "TB", "PB"};
    static constexpr std::array<int, 6> kDigits{0, 0, 1, 2, 2, 2};
    const double magnitude = std::fabs(double(byteCount));
    std::size_t unit = 0;
    double value = magnitude;
    while (unit + 1 < kUnits.size() && value >= 1024) {
        value /= 1024;
        ++unit;
    }
    // Rounding may reach the next unit: 1023.99 KB reads as 1 MB.
    const double scale = std::pow(10.0, kDigits[unit]);
    // 1048575 bytes are 1023.999 KB, which at no digits would round to 1024 KB. PB is the last
    // unit, so the largest counts stay there, near 8192 PB.
    if (unit + 1 < kUnits.size() && std::round(value * scale) / scale >= 1024) {
        value /= 1024;
        ++unit;
    }
    NumberFormatter numbers;
    numbers.setNumberStyle(NumberFormatter::Style::Decimal);
    numbers.setMinimumFractionDigits(0);
    numbers.setMaximumFractionDigits(kDigits[unit]);
    const std::string count = numbers.stringFromNumber(byteCount < 0 ? -value : value);
    if (units_ == Units::Omitted)
        return count;
    return count + " " + (unit == 0 && magnitude == 1 ? "byte" : kUnits[unit]);
}

} // namespace ns
