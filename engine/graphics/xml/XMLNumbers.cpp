#include "engine/graphics/xml/XMLNumbers.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace graphics::xml {

namespace {

using XMLNumbersWide = unsigned __int128;

constexpr std::uint64_t kXMLNumbersPow10[] = {1,       10,       100,       1000,       10000,       100000,
                                              1000000, 10000000, 100000000, 1000000000, 10000000000, 100000000000};

// Whether m / 2^s >= 10^e, exactly.
constexpr bool xmlNumbersAtLeastPow10(XMLNumbersWide m, int s, int e)
{
    const XMLNumbersWide twoS = XMLNumbersWide{1} << s;
    if (e >= 0)
        return m >= XMLNumbersWide{kXMLNumbersPow10[e]} * twoS;
    return m * kXMLNumbersPow10[-e] >= twoS;
}

// The floats from 1e-4 up to 1e9 have these biased exponents.
constexpr int kXMLNumbersFirstBiased = 113;
constexpr int kXMLNumbersLastBiased = 156;

// For one biased exponent, whose floats are m / 2^(150 - biased) with m from 2^23 to 2^24: the decimal exponent
// of the smallest, and the m from which the value reaches the next power of ten (2^24 when none does). The floats
// of one binary exponent span less than a decade, so these two settle the decimal exponent of each.
struct XMLNumbersDecade {
    int exponent = 0;
    std::uint32_t nextAt = 0;
};

constexpr auto kXMLNumbersDecades = [] {
    std::array<XMLNumbersDecade, kXMLNumbersLastBiased - kXMLNumbersFirstBiased + 1> decades{};
    for (int biased = kXMLNumbersFirstBiased; biased <= kXMLNumbersLastBiased; ++biased) {
        const int s = 150 - biased;
        const XMLNumbersWide low = XMLNumbersWide{1} << 23;
        const XMLNumbersWide lift = s < 0 ? XMLNumbersWide{1} << -s : 1;
        const int shift = s < 0 ? 0 : s;
        int e = -5;
        while (e < 9 && xmlNumbersAtLeastPow10(low * lift, shift, e + 1))
            ++e;
        // The first m at or above 10^(e + 1), by bisection.
        std::uint32_t first = 1u << 23, past = 1u << 24;
        while (first < past) {
            const std::uint32_t mid = first + (past - first) / 2;
            if (xmlNumbersAtLeastPow10(XMLNumbersWide{mid} * lift, shift, e + 1))
                past = mid;
            else
                first = mid + 1;
        }
        decades[std::size_t(biased - kXMLNumbersFirstBiased)] = {e, first};
    }
    return decades;
}();

// Eight digits of a number from 10^7 to 10^8 into the bytes of one word, the first in the lowest, by dividing all of
// them at once: the two halves of four digits in lanes of 32 bits, split into lanes of 16 bits by 100, then into bytes
// by 10.
inline std::uint64_t xmlNumbersEightDigits(std::uint64_t q)
{
    std::uint64_t word = (q / 10000) | (q % 10000) << 32;
    const std::uint64_t hundreds = ((word * 10486) >> 20) & 0x0000007F0000007Fu;
    word = hundreds | (word - hundreds * 100) << 16;
    const std::uint64_t tens = ((word * 103) >> 10) & 0x000F000F000F000Fu;
    return (tens | (word - tens * 10) << 8) + 0x3030303030303030u;
}

// A zero: "0" or "-0".
inline std::size_t xmlNumbersZero(char* out, bool negative)
{
    out[0] = '-';
    out[negative ? 1 : 0] = '0';
    out[negative ? 2 : 1] = '\0';
    return negative ? 2 : 1;
}

// A whole number from 1 below 2^24: its own eight digits or fewer, leading zeros dropped.
inline std::size_t xmlNumbersWhole(char* out, bool negative, std::uint64_t whole)
{
    if (whole < 10) {
        out[0] = '-';
        char* at = out + (negative ? 1 : 0);
        at[0] = char('0' + whole);
        at[1] = '\0';
        return std::size_t(at + 1 - out);
    }
    const std::uint64_t word = xmlNumbersEightDigits(whole);
    const int leading = std::countr_zero(word - 0x3030303030303030u) / 8;
    char* at = out;
    *at = '-';
    at += negative ? 1 : 0;
    const std::uint64_t digits = word >> (8 * leading);
    std::memcpy(at, &digits, 8);
    at += 8 - leading;
    *at = '\0';
    return std::size_t(at - out);
}

// The eight significant digits of m / 2^s, whose decimal exponent is e, as one integer rounded halves to even;
// e steps up where the rounding carries into a ninth digit.
inline std::uint64_t xmlNumbersEightRounded(std::uint64_t m, int s, int& e)
{
    // Eight digits and what is left below them, over a power of two (or, from 10^8 up, over ten). m * 10^p is
    // below 2^61: m is below 2^24 and p at most 11.
    const int p = 7 - e;
    std::uint64_t q = 0;
    if (p < 0) {
        const std::uint64_t whole = m << -s; // from 10^8 up the float is a whole number
        const std::uint64_t last = whole % 10;
        q = whole / 10;
        q += std::uint64_t(last > 5) | (std::uint64_t(last == 5) & q & 1);
    } else if (s <= 0) {
        q = (m << -s) * kXMLNumbersPow10[p];
    } else {
        // Halves to even in one sum: below a half never carries into q, above one always does, and exactly a
        // half does when q is odd. Without a branch: a page's numbers round up as often as down.
        const std::uint64_t num = m * kXMLNumbersPow10[p];
        q = (num + ((std::uint64_t(1) << (s - 1)) - 1) + ((num >> s) & 1)) >> s;
    }
    if (q == kXMLNumbersPow10[8]) {
        q = kXMLNumbersPow10[7];
        ++e;
    }
    return q;
}

// Eight digits (their characters in a word, the first in its low byte) with decimal exponent e laid out by %g's
// rules: fixed below an exponent of 8, else "d.ddde+XX", trailing zeros dropped.
inline std::size_t xmlNumbersLayOut(char* out, bool negative, std::uint64_t word, int e)
{
    // The first digit is not 0, so some byte is: the zero bytes above the last of them are the trailing zeros.
    // (Never zero, so the count needs no test for it.)
    const int significant = 8 - int(unsigned(__builtin_clzll(word - 0x3030303030303030u)) / 8);

    // Whole words are stored and the end set after them: the buffer holds 32 characters.
    char* at = out;
    // The sign too: written always and stepped over when there is none.
    *at = '-';
    at += negative ? 1 : 0;
    if (e >= 8) {
        *at++ = char(word & 0xff);
        if (significant > 1) {
            *at++ = '.';
            const std::uint64_t rest = word >> 8;
            std::memcpy(at, &rest, 8);
            at += significant - 1;
        }
        std::memcpy(at, e == 8 ? "e+08" : "e+09", 4);
        at += 4;
    } else if (e >= 0) {
        std::memcpy(at, &word, 8);
        if (significant > e + 1) {
            // e is at most 6 here: a fraction follows at least one digit.
            const std::uint64_t fraction = word >> (8 * (e + 1));
            at[e + 1] = '.';
            std::memcpy(at + e + 2, &fraction, 8);
            at += significant + 1;
        } else {
            at += e + 1;
        }
    } else {
        // "0." and -e - 1 zeros before the digits.
        std::memcpy(at, "0.000000", 8);
        std::memcpy(at + 1 - e, &word, 8);
        at += 1 - e + significant;
    }
    *at = '\0';
    return std::size_t(at - out);
}

// "%.8g" of a float between 1e-4 and 1e9, by integer arithmetic: the float is m / 2^s, and its eight significant
// digits are the integer part of m * 10^p / 2^s rounded as printf rounds the exact value, halves to even. The
// digits are then laid out by %g's rules: fixed below an exponent of 8, else "d.ddde+XX", trailing zeros dropped.
// Zeros are "0" and "-0". Answers 0 for any other float.
std::size_t xmlNumbersFormatFloat(char* out, float single)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(single);
    const bool negative = (bits >> 31) != 0;
    const int biased = int((bits >> 23) & 0xff);
    if (biased < kXMLNumbersFirstBiased || biased > kXMLNumbersLastBiased) {
        // Zero is as common (a sample's unused component), and keeps its sign.
        if ((bits & 0x7fffffff) != 0)
            return 0;
        return xmlNumbersZero(out, negative);
    }
    const std::uint64_t m = (bits & 0x7fffff) | 0x800000;
    // Whole numbers from 1 below 2^24, as a page's widths, opacities and sample flags often are, are their own
    // eight digits or fewer, leading zeros dropped.
    const int fractionBits = 150 - biased;
    if (unsigned(fractionBits) < 24 && (m & ((std::uint64_t(1) << fractionBits) - 1)) == 0)
        return xmlNumbersWhole(out, negative, m >> fractionBits);
    const XMLNumbersDecade& decade = kXMLNumbersDecades[std::size_t(biased - kXMLNumbersFirstBiased)];
    int e = decade.exponent + (m >= decade.nextAt ? 1 : 0);
    if (e < -4 || e > 8)
        return 0;
    const int s = 150 - biased; // value = m / 2^s
    const std::uint64_t q = xmlNumbersEightRounded(m, s, e);
    return xmlNumbersLayOut(out, negative, xmlNumbersEightDigits(q), e);
}

// to_chars with a precision formats as printf does in the C locale.
std::size_t xmlNumbersPrintf(char* buffer, std::size_t size, double value)
{
    const auto result = std::to_chars(buffer, buffer + size - 1, value, std::chars_format::general, 8);
    *result.ptr = '\0';
    return std::size_t(result.ptr - buffer);
}

} // namespace

std::size_t formatFloat(char* buffer, float value)
{
    // The coordinates of a page are floats in a modest range: those take the exact integer path, which writes the
    // same text as printf many times faster. It is called from here alone, so it is inlined here.
    if (const std::size_t length = xmlNumbersFormatFloat(buffer, value))
        return length;
    return xmlNumbersPrintf(buffer, 32, double(value));
}

std::size_t formatFloat(char* buffer, std::size_t size, double value)
{
    if (size >= 32 && double(float(value)) == value)
        return formatFloat(buffer, float(value));
    return xmlNumbersPrintf(buffer, size, value);
}

} // namespace graphics::xml
