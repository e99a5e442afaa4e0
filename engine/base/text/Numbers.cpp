#include "engine/base/text/Numbers.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <system_error>

namespace base {

namespace {

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool isCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Every character strtof could take as part of a number.
bool isNumberChar(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '-' || c == '.' ||
           c == '(' || c == ')' || c == '_';
}

bool isDecimalChar(char c)
{
    return isDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// Path data is mostly short decimals without an exponent ("734.12891"). When the digits make a whole number
// below 2^53 and there are at most 22 after the point, both it and the power of ten are exact doubles, and one
// division gives the double nearest the decimal. Rounding that double to a float gives the float nearest the
// decimal (what from_chars gives) unless the double lies exactly halfway between two floats: no halfway point
// can lie between the decimal and its nearest double without being nearer. That case, and anything else, is
// left to from_chars.
bool readShortDecimal(const char* p, const char* end, float& value, const char*& stop)
{
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t kExactLimit = std::uint64_t(1) << 53;
    std::uint64_t digits = 0;
    bool any = false;
    for (; p != end && isDigit(*p); ++p, any = true) {
        digits = digits * 10 + std::uint64_t(*p - '0');
        if (digits >= kExactLimit)
            return false;
    }
    int fraction = 0;
    if (p != end && *p == '.') {
        for (++p; p != end && isDigit(*p); ++p, ++fraction, any = true) {
            digits = digits * 10 + std::uint64_t(*p - '0');
            if (digits >= kExactLimit || fraction == 22)
                return false;
        }
    }
    if (!any || (p != end && (*p == 'e' || *p == 'E')))
        return false;
    const double nearest = double(digits) / kPowersOfTen[fraction];
    // The 29 bits a float drops from a double's significand: exactly half of them set is a halfway point.
    constexpr std::uint64_t kDropped = (std::uint64_t(1) << 29) - 1;
    if ((std::bit_cast<std::uint64_t>(nearest) & kDropped) == (std::uint64_t(1) << 28))
        return false;
    value = float(nearest);
    stop = p;
    return true;
}

// The common decimal form through from_chars, which reads it as strtof does in the C locale. Hexadecimal,
// inf, nan and out-of-range texts are left to strtof itself, so their results stay exactly its own.
// `terminated`: the text goes on past `end` up to a NUL, so the character after a 0 may be looked at.
bool readDecimal(const char* p, const char* end, bool terminated, float& value, const char*& stop)
{
    while (p != end && isCSpace(*p))
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p == end || !(isDigit(*p) || *p == '.'))
        return false;
    if (*p == '0' && (terminated || p + 1 != end) && (p[1] == 'x' || p[1] == 'X'))
        return false;
    if (readShortDecimal(p, end, value, stop)) {
        if (negative)
            value = -value;
        return true;
    }
    float read = 0;
    const auto result = std::from_chars(p, end, read, std::chars_format::general);
    if (result.ec != std::errc())
        return false;
    value = negative ? -read : read;
    stop = result.ptr;
    return true;
}

} // namespace

const char* parseFloat(const char* begin, const char* end, float& value)
{
    const char* stop = nullptr;
    if (readDecimal(begin, end, false, value, stop))
        return stop;

    // strtof needs a terminated text: copy the longest run it could read.
    const char* first = begin;
    while (first != end && isCSpace(*first))
        ++first;
    const char* run = first;
    while (run != end && isNumberChar(*run))
        ++run;
    const std::string copy(first, run);
    char* copyEnd = nullptr;
    value = strtof_l(copy.c_str(), &copyEnd, cLocale());
    if (copyEnd == copy.c_str())
        return begin;
    return first + (copyEnd - copy.c_str());
}

const char* numbers_detail::parseFloatInFull(const char* text, float& value)
{
    // from_chars needs the end: the decimal characters bound every text it could read.
    const char* run = text;
    while (isCSpace(*run))
        ++run;
    while (isDecimalChar(*run))
        ++run;
    const char* stop = nullptr;
    if (readDecimal(text, run, true, value, stop))
        return stop;
    char* end = nullptr;
    value = strtof_l(text, &end, cLocale());
    return end;
}

} // namespace base
