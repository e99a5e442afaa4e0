#include "engine/graphics/XMLNumbers.h"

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

constexpr char kXMLNumbersPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";

// Whether m / 2^s >= 10^e, exactly.
bool xmlNumbersAtLeastPow10(XMLNumbersWide m, int s, int e)
{
    const XMLNumbersWide twoS = XMLNumbersWide{1} << s;
    if (e >= 0)
        return m >= XMLNumbersWide{kXMLNumbersPow10[e]} * twoS;
    return m * kXMLNumbersPow10[-e] >= twoS;
}

// "%.8g" of a value that is a float between 1e-4 and 1e9, by integer arithmetic: the float is m / 2^s, and its
// eight significant digits are the integer part of m * 10^p / 2^s rounded as printf rounds the exact value, halves
// to even. The digits are then laid out by %g's rules: fixed below an exponent of 8, else "d.ddde+XX", trailing
// zeros dropped. Answers 0 when the value is not such a float.
std::size_t xmlNumbersFormatFloat(char* out, double value)
{
    const auto single = static_cast<float>(value);
    if (double(single) != value)
        return 0;
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-4 && magnitude < 1e9))
        return 0;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(single);
    const int biased = int((bits >> 23) & 0xff);
    XMLNumbersWide m = (bits & 0x7fffff) | 0x800000;
    int s = 150 - biased; // value = m / 2^s
    if (s < 0) {
        m <<= -s;
        s = 0;
    }

    // log10(2) is about 1233 / 4096: a first guess at the decimal exponent, set right by exact compares.
    int e = ((biased - 127) * 1233) >> 12;
    if (e > 8)
        e = 8;
    if (e < -4)
        e = -4;
    while (e > -4 && !xmlNumbersAtLeastPow10(m, s, e))
        --e;
    while (e < 8 && xmlNumbersAtLeastPow10(m, s, e + 1))
        ++e;

    // Eight digits and what is left below them, over a power of two (or, from 10^8 up, over ten).
    const int p = 7 - e;
    std::uint64_t q = 0;
    bool above = false, tie = false;
    if (p >= 0) {
        const XMLNumbersWide num = m * kXMLNumbersPow10[p];
        const XMLNumbersWide half = XMLNumbersWide{1} << s >> 1;
        const XMLNumbersWide rest = s == 0 ? 0 : num & ((XMLNumbersWide{1} << s) - 1);
        q = std::uint64_t(num >> s);
        above = s > 0 && rest > half;
        tie = s > 0 && rest == half;
    } else {
        const auto whole = std::uint64_t(m); // from 10^8 up the float is a whole number
        q = whole / 10;
        above = whole % 10 > 5;
        tie = whole % 10 == 5;
    }
    if (above || (tie && (q & 1)))
        ++q;
    if (q == kXMLNumbersPow10[8]) {
        q = kXMLNumbersPow10[7];
        ++e;
    }

    // Two digits at a time, from a table, in two independent halves.
    char digits[8];
    const auto high = std::uint32_t(q / 10000), low = std::uint32_t(q % 10000);
    std::memcpy(digits, kXMLNumbersPairs + 2 * (high / 100), 2);
    std::memcpy(digits + 2, kXMLNumbersPairs + 2 * (high % 100), 2);
    std::memcpy(digits + 4, kXMLNumbersPairs + 2 * (low / 100), 2);
    std::memcpy(digits + 6, kXMLNumbersPairs + 2 * (low % 100), 2);
    int significant = 8;
    while (significant > 1 && digits[significant - 1] == '0')
        --significant;

    char* at = out;
    if (value < 0)
        *at++ = '-';
    if (e >= 8) {
        *at++ = digits[0];
        if (significant > 1) {
            *at++ = '.';
            std::memcpy(at, digits + 1, std::size_t(significant - 1));
            at += significant - 1;
        }
        *at++ = 'e';
        *at++ = '+';
        *at++ = char('0' + e / 10);
        *at++ = char('0' + e % 10);
    } else if (e >= 0) {
        std::memcpy(at, digits, std::size_t(e + 1));
        at += e + 1;
        if (significant > e + 1) {
            *at++ = '.';
            std::memcpy(at, digits + e + 1, std::size_t(significant - e - 1));
            at += significant - e - 1;
        }
    } else {
        *at++ = '0';
        *at++ = '.';
        for (int i = 0; i < -e - 1; ++i)
            *at++ = '0';
        std::memcpy(at, digits, std::size_t(significant));
        at += significant;
    }
    *at = '\0';
    return std::size_t(at - out);
}

} // namespace

std::size_t formatFloat(char* buffer, std::size_t size, double value)
{
    // The coordinates of a page are floats in a modest range: those take the exact integer path, which writes the
    // same text as printf many times faster.
    if (size >= 32) {
        if (const std::size_t length = xmlNumbersFormatFloat(buffer, value))
            return length;
    }
    // to_chars with a precision formats as printf does in the C locale.
    const auto result = std::to_chars(buffer, buffer + size - 1, value, std::chars_format::general, 8);
    *result.ptr = '\0';
    return std::size_t(result.ptr - buffer);
}

} // namespace graphics::xml
