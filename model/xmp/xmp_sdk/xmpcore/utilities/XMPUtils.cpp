/*
 * Converts XMP property values between text and booleans, integers, floats and date-times, builds
 * path strings for array items, struct fields and qualifiers, and does date-time arithmetic. Text
 * dates are read by a cursor that passes through the date, time and zone scanners in turn, each
 * leaving it where the next one starts. Arithmetic lets fields run out of range first and then
 * carries them back through one shared normalising step, which formatting and UTC conversion both
 * use. Presence flags on a date-time tell a missing part from a zero one, and several entry points
 * first raise them from nonzero fields. Malformed input is reported by throwing.
 */
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMPUtils.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale.h>

XMP_VarString* XMPUtils::WhiteSpaceStrPtr = nullptr;

namespace {

// Numbers are written and read the same way whatever locale the process runs in; the process locale
// itself is never touched, since other threads are using it.
locale_t CLocale()
{
    // Created once on first use and kept, so later calls reuse the same handle.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// printf into a string of whatever length the format needs, so a long number is never cut short.
template <class T> void FormatNumber(XMP_StringPtr format, T value, XMP_VarString* out)
{
    // uselocale changes the locale of the calling thread alone. The previous one must be put back
    // before returning or throwing a format error, or the caller would go on in the C locale.
    const locale_t previous = uselocale(CLocale());
    char buffer[64];
    // snprintf returns the full length needed even when it cuts the text short, which decides
    // between the two branches. With "%f", 1e100 needs 108 characters and takes the second one.
    int length = std::snprintf(buffer, sizeof(buffer), format, value);
    if (length < 0) {
        uselocale(previous);
        XMP_Throw("Invalid number format", kXMPErr_BadParam);
    }
    if (static_cast<size_t>(length) < sizeof(buffer)) {
        out->assign(buffer, static_cast<size_t>(length));
    } else {
        // The extra character makes room for the terminator snprintf writes; the resize then drops
        // it.
        out->assign(static_cast<size_t>(length) + 1, '\0');
        std::snprintf(out->data(), out->size(), format, value);
        out->resize(static_cast<size_t>(length));
    }
    uselocale(previous);
}

// Raises flags to agree with nonzero fields but does not clear any, so a flag set by the caller
// for a midnight time or a UTC zone survives. A zone implies a time, because an offset has no
// meaning without one.
void VerifyDateTimeFlags(XMP_DateTime* t)
{
    if (t->year != 0 || t->month != 0 || t->day != 0)
        t->hasDate = true;
    if (t->hour != 0 || t->minute != 0 || t->second != 0 || t->nanosecond != 0)
        t->hasTime = true;
    if (t->zoneSign != 0 || t->zoneHour != 0 || t->zoneMinute != 0)
        t->hasZone = true;
    if (t->hasZone)
        t->hasTime = true;
}

// Rounds towards minus infinity, where C++ division rounds towards zero. For -1 / 60 the quotient
// is 0 with remainder -1, so the result becomes -1, the borrow that a negative field needs.
long long FloorDiv(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Brings `value` into [0, range), carrying whole units into `larger`.
void Carry(XMP_Int32& value, XMP_Int32& larger, long long range)
{
    // For minute -30 and range 60 the carry is -1, so the minute becomes 30 and the hour drops by
    // one.
    if (value >= 0 && value < range)
        return;
    const long long carry = FloorDiv(value, range);
    value = static_cast<XMP_Int32>(value - carry * range);
    larger = static_cast<XMP_Int32>(larger + carry);
}

void AdjustDate(XMP_DateTime* t)
{
    // All zeros mean that there is no date. Without this return, month 0 would turn into December
    // of year -1.
    if (t->year == 0 && t->month == 0 && t->day == 0)
        return;
    if (t->month < 1 || t->month > 12) {
        // Months count from 1, so the division works on a zero-based value. Month 14 gives m = 13
        // and carry 1, hence month 2 of the next year; month 0 gives m = -1 and carry -1, hence
        // December of the year before.
        const long long m = static_cast<long long>(t->month) - 1;
        const long long carry = FloorDiv(m, 12);
        t->month = static_cast<XMP_Int32>(m - carry * 12 + 1);
        t->year = static_cast<XMP_Int32>(t->year + carry);
    }
    // Steps back first and then adds the length of the month just entered: day 0 of March 2024
    // becomes February 29. The month must already be in 1 to 12 here.
    while (t->day < 1) {
        if (--t->month < 1) {
            t->month = 12;
            --t->year;
        }
        t->day += DaysInMonth(t->year, t->month);
    }
    // The length is looked up again on each turn because it changes with the month. January 32
    // becomes February 1.
    for (int days; t->day > (days = DaysInMonth(t->year, t->month));) {
        t->day -= days;
        if (++t->month > 12) {
            t->month = 1;
            ++t->year;
        }
    }
}

// Normalises the caller's value in place, then writes the shortest form that loses nothing:
// seconds are left out when they and the nanoseconds are both zero.
void FormatFullDateTime(XMP_DateTime& t, char* buffer, size_t size)
{
    AdjustTimeOverflow(&t);
    if (t.second == 0 && t.nanosecond == 0) {
        std::snprintf(buffer, size, "%.4d-%02d-%02dT%02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    } else if (t.nanosecond == 0) {
        std::snprintf(buffer, size, "%.4d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                      t.second);
    } else {
        std::snprintf(buffer, size, "%.4d-%02d-%02dT%02d:%02d:%02d.%09d", t.year, t.month, t.day, t.hour, t.minute,
                      t.second, t.nanosecond);
        size_t end = std::strlen(buffer);
        // The nanoseconds are nonzero in this branch, so the loop stops at a digit and cannot
        // reach the decimal point. 500000000 ends up as ".5".
        while (end > 0 && buffer[end - 1] == '0')
            buffer[--end] = 0;
    }
}

// Reads digits with no sign, so callers handle a minus themselves. The position advances only on
// success, and a missing digit throws.
XMP_Int32 GatherInt(XMP_StringPtr text, size_t* pos, XMP_StringPtr errMsg)
{
    size_t at = *pos;
    long long value = 0;
    while (text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at] - '0');
        // Tested after each digit, which keeps the 64-bit accumulator far from overflow however
        // long the digit run is. The largest value accepted is 2147483647.
        if (value >= 2147483648LL)
            XMP_Throw(errMsg, kXMPErr_BadValue);
        ++at;
    }
    if (at == *pos)
        XMP_Throw(errMsg, kXMPErr_BadParam);
    *pos = at;
    return static_cast<XMP_Int32>(value);
}

// The integer scan: leading white space, a sign, "0x" (lower case) for hexadecimal, nothing after.
// Hexadecimal takes the whole unsigned range of the type, as a bit pattern.
XMP_Int64 ParseInteger(XMP_StringPtr text, long long minValue, long long maxValue, unsigned long long maxHex)
{
    if (!text || *text == 0)
        XMP_Throw("Empty convert-from string", kXMPErr_BadValue);
    char* end = nullptr;
    // strtoll and strtoull set errno on failure but do not reset it on success, so an old ERANGE
    // would otherwise look like an overflow here.
    errno = 0;
    if (text[0] == '0' && text[1] == 'x') {
        const char* digits = text + 2;
        const char d = *digits;
        // strtoull would itself skip white space and accept a sign or a second "0x", so the first
        // character after the prefix must be checked by hand.
        if (!((d >= '0' && d <= '9') || (d >= 'a' && d <= 'f') || (d >= 'A' && d <= 'F')))
            XMP_Throw("Invalid integer string", kXMPErr_BadParam);
        const unsigned long long value = std::strtoull(digits, &end, 16);
        if (*end != 0)
            XMP_Throw("Invalid integer string", kXMPErr_BadParam);
        // On overflow strtoull returns ULLONG_MAX, which passes the maxHex test in the 64-bit
        // case; the errno test is what catches it.
        if (errno == ERANGE || value > maxHex)
            XMP_Throw("Overflow condition", kXMPErr_BadValue);
        return static_cast<XMP_Int64>(value);
    }
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != 0)
        XMP_Throw("Invalid integer string", kXMPErr_BadParam);
    // The errno test is needed for 64-bit callers, as strtoll clamps to limits that equal minValue
    // and maxValue. The comparisons serve the 32-bit range.
    if (errno == ERANGE || value < minValue || value > maxValue)
        XMP_Throw("Overflow condition", kXMPErr_BadValue);
    return value;
}

} // namespace

bool XMPUtils::Initialize()
{
    // The null test lets repeated calls keep the first string.
    if (!WhiteSpaceStrPtr)
        WhiteSpaceStrPtr = new XMP_VarString(" \t\n\r");
    return true;
}

// ---- Paths.

void XMPUtils::ComposeArrayItemPath(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex,
                                    XMP_VarString* fullPath)
{
    XMP_ExpandedXPath expPath;
    // Nothing reads the expanded path; the call matters for the errors it can raise on the schema
    // and name. Array "dc:subject" with index 3 yields "dc:subject[3]".
    ExpandXPath(schemaNS, arrayName, &expPath);
    if (itemIndex < kXMP_ArrayLastItem)
        XMP_Throw("Array index out of bounds", kXMPErr_BadParam);
    *fullPath = arrayName;
    if (itemIndex == kXMP_ArrayLastItem)
        *fullPath += "[last()]";
    else
        *fullPath += "[" + std::to_string(itemIndex) + "]";
}

void XMPUtils::ComposeStructFieldPath(XMP_StringPtr schemaNS, XMP_StringPtr structName, XMP_StringPtr fieldNS,
                                      XMP_StringPtr fieldName, XMP_VarString* fullPath)
{
    XMP_ExpandedXPath expPath, fieldPath;
    ExpandXPath(schemaNS, structName, &expPath);
    ExpandXPath(fieldNS, fieldName, &fieldPath);
    // An expanded path holds a schema step and then the property steps, so a size of 2 means one
    // plain name. The output is assigned after this test, so a refused field name leaves it alone.
    if (fieldPath.size() != 2)
        XMP_Throw("The fieldName must be simple", kXMPErr_BadXPath);
    *fullPath = structName;
    *fullPath += '/';
    *fullPath += fieldPath[kRootPropStep].step;
}

void XMPUtils::ComposeQualifierPath(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr qualNS,
                                    XMP_StringPtr qualName, XMP_VarString* fullPath)
{
    XMP_ExpandedXPath expPath, qualPath;
    ExpandXPath(schemaNS, propName, &expPath);
    ExpandXPath(qualNS, qualName, &qualPath);
    // A qualifier must also be a single name. The "/?" written before it is what marks the step as
    // a qualifier and not a struct field.
    if (qualPath.size() != 2)
        XMP_Throw("The qualifier name must be simple", kXMPErr_BadXPath);
    *fullPath = propName;
    *fullPath += "/?";
    *fullPath += qualPath[kRootPropStep].step;
}

// ---- Values to text.

void XMPUtils::ConvertFromBool(bool binValue, XMP_VarString* strValue)
{
    *strValue = binValue ? "True" : "False";
}

// A null or empty format selects the default. A custom one must consume exactly one int, since it
// goes to snprintf as it is.
void XMPUtils::ConvertFromInt(XMP_Int32 binValue, XMP_StringPtr format, XMP_VarString* strValue)
{
    FormatNumber((format && *format) ? format : "%d", binValue, strValue);
}

void XMPUtils::ConvertFromInt64(XMP_Int64 binValue, XMP_StringPtr format, XMP_VarString* strValue)
{
    // The cast makes the argument match "%lld" on platforms where the 64-bit type is long. A
    // custom format must expect a long long.
    FormatNumber((format && *format) ? format : "%lld", static_cast<long long>(binValue), strValue);
}

void XMPUtils::ConvertFromFloat(double binValue, XMP_StringPtr format, XMP_VarString* strValue)
{
    FormatNumber((format && *format) ? format : "%f", binValue, strValue);
}

// Writes as much as the value holds: a year alone gives "2024", a year and month "2024-03", and so
// on. It works on a copy, so the filling-in and clamping below do not reach the caller.
void XMPUtils::ConvertFromDate(const XMP_DateTime& binValue, XMP_VarString* strValue)
{
    XMP_DateTime t = binValue;
    VerifyDateTimeFlags(&t);

    if (t.month != 0) {
        if (t.month < 1)
            t.month = 1;
        if (t.month > 12)
            t.month = 12;
    } else if (t.day != 0 || t.hasTime) {
        // A day or a time cannot be written without a month, so a missing one becomes January. A
        // bare 10:30 comes out as "0000-01-01T10:30".
        t.month = 1;
    }
    if (!(t.day == 0 && !t.hasTime)) {
        if (t.day < 1)
            t.day = 1;
        if (t.day > 31)
            t.day = 31;
    }

    char buffer[100];
    if (t.month == 0)
        std::snprintf(buffer, sizeof(buffer), "%.4d", t.year);
    else if (t.day == 0)
        std::snprintf(buffer, sizeof(buffer), "%.4d-%02d", t.year, t.month);
    else if (!t.hasTime)
        std::snprintf(buffer, sizeof(buffer), "%.4d-%02d-%02d", t.year, t.month, t.day);
    else
        FormatFullDateTime(t, buffer, sizeof(buffer));
    *strValue = buffer;

    // The flag check at the top turned hasTime on for a zoned value, so the zone text follows a
    // time and not a bare date.
    if (t.hasZone) {
        // The last condition refuses a nonzero offset with sign 0, which would otherwise be
        // written as Z and lose the offset.
        const bool valid = t.zoneHour >= 0 && t.zoneHour <= 23 && t.zoneMinute >= 0 && t.zoneMinute <= 59 &&
                           t.zoneSign >= -1 && t.zoneSign <= 1 &&
                           (t.zoneSign != 0 || (t.zoneHour == 0 && t.zoneMinute == 0));
        if (!valid)
            XMP_Throw("Invalid time zone values", kXMPErr_BadParam);
        if (t.zoneSign == 0) {
            *strValue += 'Z';
        } else {
            // Sign -1 with hour 5 and minute 0 is first written as "+05:00" and then patched to
            // "-05:00".
            std::snprintf(buffer, sizeof(buffer), "+%02d:%02d", t.zoneHour, t.zoneMinute);
            if (t.zoneSign < 0)
                buffer[0] = '-';
            *strValue += buffer;
        }
    }
}

// ---- Text to values.

bool XMPUtils::ConvertToBool(XMP_StringPtr strValue)
{
    if (!strValue || *strValue == 0)
        XMP_Throw("Empty convert-from string", kXMPErr_BadValue);
    XMP_VarString text = strValue;
    // Folds ASCII letters by hand, so the result does not depend on the locale. White space is not
    // trimmed, so " true" is refused.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    }
    if (text == "true" || text == "t" || text == "1")
        return true;
    if (text == "false" || text == "f" || text == "0")
        return false;
    XMP_Throw("Invalid Boolean string", kXMPErr_BadParam);
}

XMP_Int32 XMPUtils::ConvertToInt(XMP_StringPtr strValue)
{
    // Hexadecimal is a bit pattern: "0xFFFFFFFF" passes the unsigned limit and the cast turns it
    // into -1, while decimal 4294967295 is an overflow.
    return static_cast<XMP_Int32>(ParseInteger(strValue, INT32_MIN, INT32_MAX, UINT32_MAX));
}

XMP_Int64 XMPUtils::ConvertToInt64(XMP_StringPtr strValue)
{
    return ParseInteger(strValue, LLONG_MIN, LLONG_MAX, ULLONG_MAX);
}

double XMPUtils::ConvertToFloat(XMP_StringPtr strValue)
{
    if (!strValue || *strValue == 0)
        XMP_Throw("Empty convert-from string", kXMPErr_BadValue);
    char* end = nullptr;
    errno = 0;
    // The explicit locale makes "." the decimal point even where the process uses a comma. Text
    // left over after the number is an error, as the next test shows.
    const double value = strtod_l(strValue, &end, CLocale());
    if (errno == ERANGE || end == strValue || *end != 0)
        XMP_Throw("Invalid float string", kXMPErr_BadParam);
    return value;
}

namespace {

// The date: a year, then a month and a day where the string goes on; false where it ends there.
bool GatherDate(XMP_StringPtr s, size_t len, size_t& pos, XMP_DateTime& t)
{
    t.hasDate = true;
    bool negative = false;
    // GatherInt takes no sign, so the minus is consumed here and applied after the digits: "-0044"
    // gives year -44.
    if (s[0] == '-') {
        negative = true;
        pos = 1;
    }
    t.year = GatherInt(s, &pos, "Invalid year in date string");
    if (negative)
        t.year = -t.year;
    if (pos < len && s[pos] != '-')
        XMP_Throw("Invalid date string, after year", kXMPErr_BadParam);
    // Fields the text does not give keep the zero from the caller's reset, which is how a date of
    // year precision is recognised later.
    if (pos == len)
        return false;
    ++pos;
    t.month = GatherInt(s, &pos, "Invalid month in date string");
    if (pos < len && s[pos] != '-')
        XMP_Throw("Invalid date string, after month", kXMPErr_BadParam);
    if (pos == len)
        return false;
    ++pos;
    t.day = GatherInt(s, &pos, "Invalid day in date string");
    if (pos < len && s[pos] != 'T')
        XMP_Throw("Invalid date string, after day", kXMPErr_BadParam);
    if (pos == len)
        return false;
    ++pos;
    // Reached when a time follows the date. An all-zero date is left as it is; otherwise month and
    // day are clamped, so "2024-00-10T08:00" gets month 1.
    if (t.year != 0 || t.month != 0 || t.day != 0) {
        t.month = t.month < 1 ? 1 : t.month > 12 ? 12 : t.month;
        t.day = t.day < 1 ? 1 : t.day > 31 ? 31 : t.day;
    }
    return true;
}

// The time: hours and minutes, then whole and fractional seconds where given, each held to its range.
void GatherTime(XMP_StringPtr s, size_t len, size_t& pos, XMP_DateTime& t)
{
    t.hasTime = true;
    t.hour = GatherInt(s, &pos, "Invalid hour in date string");
    // Minutes are mandatory, so "T10" is refused.
    if (pos >= len || s[pos] != ':')
        XMP_Throw("Invalid date string, after hour", kXMPErr_BadParam);
    // An hour that is too large is clamped and not rejected, as are minutes and seconds below; 25
    // becomes 23.
    if (t.hour > 23)
        t.hour = 23;
    ++pos;
    t.minute = GatherInt(s, &pos, "Invalid minute in date string");
    // The length test has to come first: strchr also matches the terminating zero, so the end of
    // the string would count as a separator.
    if (pos < len && !std::strchr(":+-Z", s[pos]))
        XMP_Throw("Invalid date string, after minute", kXMPErr_BadParam);
    if (t.minute > 59)
        t.minute = 59;

    if (pos < len && s[pos] == ':') {
        ++pos;
        t.second = GatherInt(s, &pos, "Invalid whole seconds in date string");
        if (pos < len && !std::strchr(".+-Z", s[pos]))
            XMP_Throw("Invalid date string, after whole seconds", kXMPErr_BadParam);
        if (t.second > 59)
            t.second = 59;
        if (pos < len && s[pos] == '.') {
            ++pos;
            const size_t digitsStart = pos;
            long long fraction = GatherInt(s, &pos, "Invalid fractional seconds in date string");
            if (pos < len && !std::strchr("+-Z", s[pos]))
                XMP_Throw("Invalid date string, after fractional second", kXMPErr_BadParam);
            // The digit count scales the fraction to nanoseconds, as the integer alone cannot tell
            // ".5" from ".05". For ".25" the value 25 has two digits and is multiplied by ten
            // seven times, giving 250000000.
            size_t digits = pos - digitsStart;
            for (; digits > 9; --digits)
                fraction /= 10;
            for (; digits < 9; ++digits)
                fraction *= 10;
            if (fraction >= 1000000000)
                XMP_Throw("Fractional second is out of range", kXMPErr_BadParam);
            t.nanosecond = static_cast<XMP_Int32>(fraction);
        }
    }
}

// The zone: Z, or a signed hours and minutes offset, ending the string.
void GatherZone(XMP_StringPtr s, size_t len, size_t& pos, XMP_DateTime& t)
{
    // Expects the cursor to be on a character, so the caller comes here only when text is left
    // after the time.
    t.hasZone = true;
    if (s[pos] == 'Z') {
        ++pos;
        if (pos != len)
            XMP_Throw("Invalid date string, extra chars at end", kXMPErr_BadParam);
        t.zoneSign = 0;
        return;
    }
    if (s[pos] != '+' && s[pos] != '-')
        XMP_Throw("Time zone must begin with 'Z', '+', or '-'", kXMPErr_BadParam);
    // The sign is kept apart from the hour and minute, which stay non-negative: "-05:30" gives -1,
    // 5 and 30. Out-of-range offsets throw, unlike the clamped time fields.
    t.zoneSign = s[pos] == '+' ? 1 : -1;
    ++pos;
    t.zoneHour = GatherInt(s, &pos, "Invalid time zone hour in date string");
    if (pos >= len || s[pos] != ':')
        XMP_Throw("Invalid date string, after time zone hour", kXMPErr_BadParam);
    if (t.zoneHour >= 24)
        XMP_Throw("Time zone hour is out of range", kXMPErr_BadParam);
    ++pos;
    t.zoneMinute = GatherInt(s, &pos, "Invalid time zone minute in date string");
    if (t.zoneMinute >= 60)
        XMP_Throw("Time zone minute is out of range", kXMPErr_BadParam);
    if (pos != len)
        XMP_Throw("Invalid date string, extra chars at end", kXMPErr_BadParam);
}

} // namespace

void XMPUtils::ConvertToDate(XMP_StringPtr strValue, XMP_DateTime* binValue)
{
    if (!strValue || *strValue == 0)
        XMP_Throw("Empty convert-from string", kXMPErr_BadValue);
    XMP_DateTime& t = *binValue;
    // The reset clears flags and fields from an earlier use. Fields are then filled as the scan
    // goes, so after a throw the output can hold a partly read value.
    t = XMP_DateTime();

    const XMP_StringPtr s = strValue;
    const size_t len = std::strlen(s);
    size_t pos = 0;

    // A colon in the second or third place marks an hour, as in "9:30" or "09:30", where a date
    // would have year digits. The length tests keep the lookups inside the string.
    const bool timeOnly = s[0] == 'T' || (len >= 2 && s[1] == ':') || (len >= 3 && s[2] == ':');
    if (timeOnly) {
        if (s[0] == 'T')
            pos = 1;
    } else if (!GatherDate(s, len, pos, t)) {
        return;
    }
    GatherTime(s, len, pos, t);
    if (pos == len)
        return;
    GatherZone(s, len, pos, t);
}

// ---- Date-time arithmetic.

int DaysInMonth(XMP_Int32 year, XMP_Int32 month)
{
    static const int kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const long long y = year < 0 ? 1 - static_cast<long long>(year) : year;
    // Gregorian rule: 2000 is a leap year, 1900 is not.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // Guards the table index; an impossible month counts as 31 days.
    if (month < 1 || month > 12)
        return 31;
    return (month == 2 && leap) ? 29 : kDays[month];
}

// Brings the fields into range, carrying from small units into larger ones. From 23:59:59 with
// 1000000000 nanoseconds, the first three carries do nothing and the fourth makes second 60; the
// repeated ones then ripple up through minute and hour to the day. The last date pass is needed
// because that day may now lie past the end of the month.
void AdjustTimeOverflow(XMP_DateTime* time)
{
    AdjustDate(time);
    Carry(time->hour, time->day, 24);
    Carry(time->minute, time->hour, 60);
    Carry(time->second, time->minute, 60);
    Carry(time->nanosecond, time->second, 1000000000);
    Carry(time->second, time->minute, 60);
    Carry(time->minute, time->hour, 60);
    Carry(time->hour, time->day, 24);
    AdjustDate(time);
}

void XMPUtils::CurrentDateTime(XMP_DateTime* time)
{
    const time_t now = ::time(nullptr);
    if (now == static_cast<time_t>(-1))
        XMP_Throw("Failure from ANSI C time function", kXMPErr_ExternalFailure);
    struct tm local {};
    if (!localtime_r(&now, &local))
        XMP_Throw("Failure from ANSI C time function", kXMPErr_ExternalFailure);
    XMP_DateTime t;
    // struct tm counts years from 1900 and months from 0.
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    t.nanosecond = 0;
    t.hasDate = true;
    t.hasTime = true;
    *time = t;
    // Must come last: it needs the date to find the offset in force, and it throws if a zone is
    // already set.
    SetTimeZone(time);
}

// Fills in the local offset that applies at the given date and time, leaving the date and clock
// fields as they are. The date matters because daylight saving can change the offset; without one,
// today's is used.
void XMPUtils::SetTimeZone(XMP_DateTime* time)
{
    VerifyDateTimeFlags(time);
    if (time->hasZone)
        XMP_Throw("SetTimeZone can only be used on zone-less times", kXMPErr_BadParam);

    struct tm tmLocal {};
    if (time->year != 0 || time->month != 0 || time->day != 0) {
        tmLocal.tm_year = time->year - 1900;
        tmLocal.tm_mon = time->month - 1;
        tmLocal.tm_mday = time->day;
    } else {
        const time_t now = ::time(nullptr);
        struct tm today {};
        if (now == static_cast<time_t>(-1) || !localtime_r(&now, &today))
            XMP_Throw("Failure from ANSI C time function", kXMPErr_ExternalFailure);
        tmLocal.tm_year = today.tm_year;
        tmLocal.tm_mon = today.tm_mon;
        tmLocal.tm_mday = today.tm_mday;
    }
    tmLocal.tm_hour = time->hour;
    tmLocal.tm_min = time->minute;
    tmLocal.tm_sec = time->second;
    // A negative value asks mktime to work out whether daylight saving applies.
    tmLocal.tm_isdst = -1;

    // Early years go forward by whole leap cycles, for this computation only, into the range the C
    // library's clock can hold.
    const long long year = static_cast<long long>(tmLocal.tm_year) + 1900;
    // Ends up between 1970 and 1973: 1900 moves by 18 cycles of four years to 1972, and 1969 by
    // one to 1973.
    if (year <= 1970)
        tmLocal.tm_year = static_cast<int>(tmLocal.tm_year + ((1973 - year) / 4) * 4);

    const time_t ourTime = mktime(&tmLocal);
    if (ourTime == static_cast<time_t>(-1))
        XMP_Throw("Failure from ANSI C mktime function", kXMPErr_ExternalFailure);

    // Used as the fallback if the calculation below fails.
    long offset = tmLocal.tm_gmtoff;
    struct tm localOut {
    }, utcOut{};
    // Breaks one instant down as local time and as UTC, then reads both back as if they were
    // standard time. The difference is the full offset, daylight saving included: 14:00 local
    // against 12:00 UTC gives 7200 seconds.
    if (localtime_r(&ourTime, &localOut) && gmtime_r(&ourTime, &utcOut)) {
        offset = localOut.tm_gmtoff;
        localOut.tm_isdst = 0;
        utcOut.tm_isdst = 0;
        const time_t localTime = mktime(&localOut);
        const time_t utcTime = mktime(&utcOut);
        if (localTime != static_cast<time_t>(-1) && utcTime != static_cast<time_t>(-1))
            offset = static_cast<long>(localTime - utcTime);
    }

    if (offset > 0) {
        time->zoneSign = 1;
    } else if (offset == 0) {
        time->zoneSign = 0;
    } else {
        time->zoneSign = -1;
        // Made positive before the split, as the sign is stored separately. An offset of 19800
        // gives hour 5 and minute 330 - 300 = 30.
        offset = -offset;
    }
    time->zoneHour = static_cast<XMP_Int32>(offset / 3600);
    time->zoneMinute = static_cast<XMP_Int32>(offset / 60 - 60 * time->zoneHour);
    time->hasTime = true;
    time->hasZone = true;
}

// Subtracts the offset, so a zone behind UTC adds: 23:30 at -05:00 becomes hour 28, which
// normalising turns into 04:30 the next day. hasZone stays true with a zero offset, so the value
// is later written with Z. A value without a zone is not shifted.
void XMPUtils::ConvertToUTCTime(XMP_DateTime* time)
{
    VerifyDateTimeFlags(time);
    if (!time->hasZone)
        return;
    if (time->zoneSign == -1) {
        time->hour += time->zoneHour;
        time->minute += time->zoneMinute;
    } else if (time->zoneSign == 1) {
        time->hour -= time->zoneHour;
        time->minute -= time->zoneMinute;
    }
    AdjustTimeOverflow(time);
    time->zoneSign = 0;
    time->zoneHour = 0;
    time->zoneMinute = 0;
}

// Returns -1, 0 or 1, where 0 also covers values that cannot be ordered, so it is no proof that
// the two are identical.
int XMPUtils::CompareDateTime(const XMP_DateTime& left, const XMP_DateTime& right)
{
    XMP_DateTime a = left, b = right;
    VerifyDateTimeFlags(&a);
    VerifyDateTimeFlags(&b);
    // A value with a date and one without have no common ground to compare.
    if (a.hasDate != b.hasDate)
        return 0;
    // Converts the copies when both have zones, so 10:00+02:00 and 08:00Z on the same day compare
    // equal. If one lacks a zone, the fields are compared as written.
    if (a.hasZone && b.hasZone) {
        ConvertToUTCTime(&a);
        ConvertToUTCTime(&b);
    }
    auto order = [](XMP_Int32 x, XMP_Int32 y) { return x < y ? -1 : x > y ? 1 : 0; };
    if (a.hasDate) {
        if (int r = order(a.year, b.year))
            return r;
        if (int r = order(a.month, b.month))
            return r;
        if (int r = order(a.day, b.day))
            return r;
    }
    // With equal dates, a missing time on either side ends the comparison as a tie.
    if (!(a.hasTime && b.hasTime))
        return 0;
    if (int r = order(a.hour, b.hour))
        return r;
    if (int r = order(a.minute, b.minute))
        return r;
    if (int r = order(a.second, b.second))
        return r;
    return order(a.nanosecond, b.nanosecond);
}

void XMPUtils::Trim(XMP_VarString& str)
{
    // Falls back to the same characters when Initialize has not run. The conditional yields a
    // temporary string, which the const reference keeps alive until the function returns.
    const XMP_VarString& ws = WhiteSpaceStrPtr ? *WhiteSpaceStrPtr : XMP_VarString(" \t\n\r");
    const size_t first = str.find_first_not_of(ws);
    // Covers both an empty string and one made up of white space.
    if (first == XMP_VarString::npos) {
        str.clear();
        return;
    }
    const size_t last = str.find_last_not_of(ws);
    // For "  a b \n" first is 2 and last is 4, so three characters remain and the inner space is
    // kept.
    str = str.substr(first, last - first + 1);
}
