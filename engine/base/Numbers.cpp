#include "engine/base/Numbers.h"

#include <charconv>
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

const char* parseFloat(const char* text, float& value)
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
