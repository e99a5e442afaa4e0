#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace base {

// Reads a float exactly as strtof does in the C locale (leading white space, sign, decimal, hexadecimal,
// inf and nan forms), whatever the process locale. Returns the end of the number, or the start when
// there is none (the value is then 0).
// The text ends at `end` and needs no terminator.
const char* parseFloat(const char* begin, const char* end, float& value);
// The text ends at its terminating NUL.
inline const char* parseFloat(const char* text, float& value);

// strtoull(text, nullptr, 10) and strtoul(text, nullptr, 16). A text of plain digits only (as the document
// writer writes ids and colours), too few to overflow, is read here without the C library's general path.
inline std::uint64_t parseDecimalUInt64(const char* text);
inline unsigned long parseHexadecimal(const char* text);

namespace numbers_detail {

const char* parseFloatInFull(const char* text, float& value);

inline constexpr double kShortPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Each the double nearest its power: within half an ulp.
inline constexpr double kShortInversePowersOfTen[] = {1e-0, 1e-1, 1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                                      1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};

// Path data is mostly short decimals without an exponent ("734.12891"), read here in one pass, inline, to the
// float nearest the decimal (what strtof gives). With at most 15 digits the whole number is an exact double, and
// one multiplication by the power's inverse comes within two ulps of the decimal (the inverse and the product
// each err by half an ulp of their own): rounding it to a float gives the float nearest the decimal unless a point
// halfway between two floats lies within two ulps of it. Then one division gives the double nearest the decimal,
// which rounds to the right float unless it lies exactly halfway: no halfway point can lie between the decimal
// and its nearest double without being nearer. That case and every other form (more digits, an exponent,
// hexadecimal, inf, nan) give nullptr, for the full reader.
[[gnu::always_inline]] inline const char* readShortDecimal(const char* p, float& value)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    const char* const start = p;
    std::uint64_t digits = 0;
    // Each character's value is taken once, and ends the run when it is no digit.
    unsigned digit = unsigned(static_cast<unsigned char>(*p)) - '0';
    while (digit < 10) {
        digits = digits * 10 + digit;
        digit = unsigned(static_cast<unsigned char>(*++p)) - '0';
    }
    const std::ptrdiff_t whole = p - start;
    std::ptrdiff_t fraction = 0;
    if (*p == '.') {
        const char* const point = ++p;
        digit = unsigned(static_cast<unsigned char>(*p)) - '0';
        while (digit < 10) {
            digits = digits * 10 + digit;
            digit = unsigned(static_cast<unsigned char>(*++p)) - '0';
        }
        fraction = p - point;
    }
    // More than 15 digits may have wrapped: the count, not the value, decides.
    if (whole + fraction == 0 || whole + fraction > 15 || *p == 'e' || *p == 'E' ||
        (whole == 1 && *start == '0' && (start[1] == 'x' || start[1] == 'X')))
        return nullptr;
    // The 29 bits a float drops from a double's significand: exactly half of them set is a halfway point.
    constexpr std::uint64_t kDropped = (std::uint64_t(1) << 29) - 1, kHalfway = std::uint64_t(1) << 28;
    const double estimate = double(digits) * kShortInversePowersOfTen[fraction];
    float read;
    // Unsigned: below the lowest of the five points around halfway the difference wraps above them all.
    if ((std::bit_cast<std::uint64_t>(estimate) & kDropped) - (kHalfway - 2) > 4) {
        read = float(estimate);
    } else {
        const double nearest = double(digits) / kShortPowersOfTen[fraction];
        if ((std::bit_cast<std::uint64_t>(nearest) & kDropped) == kHalfway)
            return nullptr;
        read = float(nearest);
    }
    // The sign without a branch: a page's numbers are negative as unforeseeably as not. `read` is not negative.
    value = std::bit_cast<float>(std::bit_cast<std::uint32_t>(read) | std::uint32_t(negative) << 31);
    return p;
}

} // namespace numbers_detail

inline const char* parseFloat(const char* text, float& value)
{
    if (const char* stop = numbers_detail::readShortDecimal(text, value))
        return stop;
    return numbers_detail::parseFloatInFull(text, value);
}

inline std::uint64_t parseDecimalUInt64(const char* text)
{
    std::uint64_t value = 0;
    const char* p = text;
    // Nineteen digits cannot overflow.
    for (unsigned digit; p - text < 19 && (digit = unsigned(static_cast<unsigned char>(*p)) - '0') < 10; ++p)
        value = value * 10 + digit;
    if (p != text && *p == '\0')
        return value;
    return std::strtoull(text, nullptr, 10);
}

inline unsigned long parseHexadecimal(const char* text)
{
    unsigned long value = 0;
    const char* p = text;
    // Fifteen digits cannot overflow.
    for (; p - text < 15; ++p) {
        const unsigned c = static_cast<unsigned char>(*p);
        unsigned digit;
        if (c - '0' < 10)
            digit = c - '0';
        else if ((c | 0x20) - 'a' < 6)
            digit = (c | 0x20) - 'a' + 10;
        else
            break;
        value = value * 16 + digit;
    }
    if (p != text && *p == '\0')
        return value;
    return std::strtoul(text, nullptr, 16);
}

} // namespace base
