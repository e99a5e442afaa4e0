/*
 * Pins down XMPUtils: composing paths, turning booleans, numbers and dates into text and back,
 * calendar arithmetic, and local time zones. Most tests walk a table of inputs and expected
 * results, with an empty Failure standing for success. Dates are mostly compared through their
 * text form, so those checks lean on ConvertToDate and ConvertFromDate, which have tables of their
 * own. The locale test and the time zone test change state of the whole process and must not run
 * beside other code that depends on it.
 */
#include "model/xmp/xmp_sdk/xmpcore/tests/XMPTestSupport.h"

#include "model/xmp/xmp_sdk/xmpcore/utilities/XMPUtils.h"
#include "platform/foundation/testing/Command.h"

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <thread>

using namespace xmptest;

namespace {

using Utils = XMPUtils;

// Fills in the numbers only. The hasDate, hasTime and hasZone flags keep their initial values, so
// a test that needs one sets it itself.
XMP_DateTime Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ns = 0)
{
    XMP_DateTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    t.nanosecond = ns;
    return t;
}

std::string FromDate(const XMP_DateTime& t)
{
    std::string out;
    Utils::ConvertFromDate(t, &out);
    return out;
}

class UtilsTest : public CoreTest {};

TEST_F(UtilsTest, ComposedPaths)
{
    std::string path;
    // The array name is kept as the caller wrote it, with or without its prefix; only the index is
    // added.
    Utils::ComposeArrayItemPath(kXMP_NS_DC, "dc:subject", 2, &path);
    EXPECT_EQ(path, "dc:subject[2]");
    // -1 stands for the last item and is the lowest index accepted: 0 is written out as it is, and
    // -2 is refused.
    Utils::ComposeArrayItemPath(kXMP_NS_DC, "subject", -1, &path);
    EXPECT_EQ(path, "subject[last()]");
    Utils::ComposeArrayItemPath(kXMP_NS_DC, "subject", 0, &path);
    EXPECT_EQ(path, "subject[0]");
    EXPECT_EQ(Raised([&] { Utils::ComposeArrayItemPath(kXMP_NS_DC, "subject", -2, &path); }),
              (Failure{4, "Array index out of bounds"}));
    EXPECT_EQ(Raised([&] { Utils::ComposeArrayItemPath(kXMP_NS_DC, "", 1, &path); }),
              (Failure{102, "Empty initial XPath step"}));

    // The field is given without a prefix and gets the one registered for its namespace. It must
    // be a single step, so "b/dc:c" below is refused.
    Utils::ComposeStructFieldPath(kXMP_NS_XMP_MM, "xmpMM:DerivedFrom", kXMP_NS_XMP_ResourceRef, "instanceID", &path);
    EXPECT_EQ(path, "xmpMM:DerivedFrom/stRef:instanceID");
    EXPECT_EQ(Raised([&] { Utils::ComposeStructFieldPath(kXMP_NS_DC, "a", kXMP_NS_DC, "b/dc:c", &path); }),
              (Failure{102, "The fieldName must be simple"}));
    Utils::ComposeQualifierPath(kXMP_NS_DC, "dc:a", kXMP_NS_XML, "lang", &path);
    EXPECT_EQ(path, "dc:a/?xml:lang");
    EXPECT_EQ(Raised([&] { Utils::ComposeQualifierPath(kXMP_NS_DC, "a", kXMP_NS_DC, "b[1]", &path); }),
              (Failure{102, "The qualifier name must be simple"}));
}

TEST_F(UtilsTest, SimpleValuesToAndFromText)
{
    std::string text;
    Utils::ConvertFromBool(false, &text);
    EXPECT_EQ(text, "False");
    // An empty format and a null one both select the default; any other is applied in the manner
    // of printf.
    Utils::ConvertFromInt(-42, "", &text);
    EXPECT_EQ(text, "-42");
    Utils::ConvertFromInt(255, "0x%X", &text);
    EXPECT_EQ(text, "0xFF");
    Utils::ConvertFromInt64(1LL << 40, nullptr, &text);
    EXPECT_EQ(text, "1099511627776");
    // 0.25 lies exactly between 0.2 and 0.3, and the tie goes to the even digit.
    Utils::ConvertFromFloat(0.25, "%.1f", &text);
    EXPECT_EQ(text, "0.2");
    // The default format writes every digit: a sign, 81 digits, the point and six decimals make 89
    // characters, so a short fixed buffer would not do.
    Utils::ConvertFromFloat(-1e80, "", &text);
    EXPECT_EQ(text.size(), 89u);

    const std::pair<const char*, bool> bools[] = {{"TRUE", true},   {"t", true},  {"1", true},
                                                  {"False", false}, {"F", false}, {"0", false}};
    for (const auto& [in, out] : bools)
        EXPECT_EQ(Utils::ConvertToBool(in), out) << in;
    // Unlike the integer parser, this one does not skip leading blanks.
    EXPECT_EQ(Raised([] { Utils::ConvertToBool(" true"); }), (Failure{4, "Invalid Boolean string"}));
    EXPECT_EQ(Raised([] { Utils::ConvertToBool("yes"); }), (Failure{4, "Invalid Boolean string"}));
    EXPECT_EQ(Raised([] { Utils::ConvertToBool(""); }), (Failure{5, "Empty convert-from string"}));
    EXPECT_EQ(Raised([] { Utils::ConvertToBool(nullptr); }), (Failure{5, "Empty convert-from string"}));

    struct IntCase {
        const char* text;
        long long value;
        Failure failure;
    };
    const Failure invalid{4, "Invalid integer string"}, overflow{5, "Overflow condition"};
    // Blanks may precede a decimal number but not a hexadecimal one, and nothing may follow
    // either. Hexadecimal needs a lowercase x and describes the 32-bit pattern, so 0xffffffff is
    // -1, while decimal 2147483648 overflows.
    const IntCase ints[] = {
        {"12", 12, {}},
        {" \t12", 12, {}},
        {"+7", 7, {}},
        {"-2147483648", -2147483648LL, {}},
        {"2147483647", 2147483647, {}},
        {"0x1F", 31, {}},
        {"0xffffffff", -1, {}},
        {"12 ", 0, invalid},
        {"0X1F", 0, invalid},
        {"0x", 0, invalid},
        {"0x 1", 0, invalid},
        {"0x-1", 0, invalid},
        {" 0x1F", 0, invalid},
        {"1.5", 0, invalid},
        {"abc", 0, invalid},
        {"  ", 0, invalid},
        {"-", 0, invalid},
        {"2147483648", 0, overflow},
        {"-2147483649", 0, overflow},
        {"99999999999999999999", 0, overflow},
        {"0x100000000", 0, overflow},
        {"", 0, {5, "Empty convert-from string"}},
    };
    for (const IntCase& c : ints) {
        XMP_Int32 got = 0;
        EXPECT_EQ(Raised([&] { got = Utils::ConvertToInt(c.text); }), c.failure) << c.text;
        // The id of an empty Failure is negative, so the value is compared only where success is
        // expected.
        if (c.failure.id < 0) {
            EXPECT_EQ(got, c.value) << c.text;
        }
    }
    EXPECT_EQ(Utils::ConvertToInt64("2147483648"), 2147483648LL);
    EXPECT_EQ(Utils::ConvertToInt64("-9223372036854775808"), INT64_MIN);
    // Sixteen hexadecimal digits fill all 64 bits and give -1; a seventeenth overflows.
    EXPECT_EQ(Utils::ConvertToInt64("0xFFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(Raised([] { Utils::ConvertToInt64("9223372036854775808"); }), overflow);
    EXPECT_EQ(Raised([] { Utils::ConvertToInt64("0x10000000000000000"); }), overflow);
    EXPECT_EQ(Raised([] { Utils::ConvertToInt64("5x"); }), invalid);

    EXPECT_EQ(Utils::ConvertToFloat("1.5"), 1.5);
    EXPECT_EQ(Utils::ConvertToFloat(" -2.5e3"), -2500.0);
    // Hexadecimal floats are accepted: 1 times 2 to the power 3 is 8.
    EXPECT_EQ(Utils::ConvertToFloat("0x1p3"), 8.0);
    // A value too large for a double, such as 1e999, is reported as invalid, not as an overflow as
    // with integers. The comma is refused as a decimal point.
    for (const char* bad : {"1.5x", "1,5", "1e999", "x", " "})
        EXPECT_EQ(Raised([&] { Utils::ConvertToFloat(bad); }), (Failure{4, "Invalid float string"})) << bad;
    EXPECT_EQ(Raised([] { Utils::ConvertToFloat(""); }), (Failure{5, "Empty convert-from string"}));

    // Trims in place at both ends and keeps the inner blank; a string of blanks alone becomes
    // empty.
    std::string padded = " \t\r\nab c\n ";
    Utils::Trim(padded);
    EXPECT_EQ(padded, "ab c");
    padded = " \t ";
    Utils::Trim(padded);
    EXPECT_EQ(padded, "");
}

// The old way switched the whole process to the "C" locale for each parse; another thread would see it.
TEST_F(UtilsTest, ParsingFloatsNeverTouchesTheProcessLocale)
{
    // The name must differ from "C", or a brief switch to "C" could not be noticed. The test stops
    // here if the system lacks this locale.
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // Both workers write to this flag, so it is atomic; "changed" further down belongs to the main
    // thread alone.
    std::atomic<bool> wrong{false}, done{false};
    // Has to equal the number of threads started below, as the watching loop ends when it reaches
    // zero.
    std::atomic<int> running{2};
    auto parse = [&] {
        for (int i = 0; i < 20000; ++i) {
            if (Utils::ConvertToFloat("1234.5") != 1234.5 || Utils::ConvertToFloat("-0.125") != -0.125)
                wrong = true;
            std::string text;
            Utils::ConvertFromFloat(0.5, "", &text);
            if (text != "0.500000")
                wrong = true;
        }
        --running;
    };
    std::thread a(parse), b(parse);
    bool changed = false;
    // Passing null only asks for the current locale name. The main thread keeps asking while both
    // workers convert, so it can catch a temporary switch.
    while (running > 0)
        changed = changed || before != std::setlocale(LC_ALL, nullptr);
    a.join();
    b.join();
    done = true;
    EXPECT_FALSE(changed);
    EXPECT_FALSE(wrong);
    EXPECT_EQ(before, std::setlocale(LC_ALL, nullptr));
    // Returns to the locale a C program starts with, for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

TEST_F(UtilsTest, DatesToText)
{
    struct Case {
        XMP_DateTime date;
        const char* text;
    };
    XMP_DateTime yearOnly;
    yearOnly.year = 2004;
    XMP_DateTime timeOnly;
    timeOnly.hour = 10;
    timeOnly.minute = 30;
    XMP_DateTime west = Date(2004, 5, 6, 10, 30);
    // A sign is enough to have the zone printed, even though hasZone is not set here. In the next
    // value hasZone is set with a zero offset, which gives "Z".
    west.zoneSign = -1;
    west.zoneHour = 5;
    west.zoneMinute = 30;
    XMP_DateTime utc = Date(2004, 5, 6, 10, 30, 45, 500000000);
    utc.hasZone = true;
    // Without a time, fields are clamped or dropped: month 13 becomes 12, and day 0 leaves the day
    // out. With a time, they carry: February 30 becomes March 1, as 2004 has a February 29, and
    // second 60 on December 31 reaches the next year. Seconds are left out when they and the
    // fraction are zero, and a fraction loses its trailing zeros.
    const Case cases[] = {
        {yearOnly, "2004"},
        {Date(2004, 13, 0), "2004-12"},
        {Date(2004, 0, 5), "2004-01-05"},
        {Date(2004, 2, 30), "2004-02-30"},
        {Date(2004, 2, 30, 10), "2004-03-01T10:00"},
        {timeOnly, "0000-01-01T10:30"},
        {Date(2004, 5, 6, 10, 30, 45), "2004-05-06T10:30:45"},
        {Date(2004, 5, 6, 10, 30, 0, 500000000), "2004-05-06T10:30:00.5"},
        {Date(2004, 5, 6, 10, 30, 0, 1), "2004-05-06T10:30:00.000000001"},
        {Date(2004, 12, 31, 23, 59, 60), "2005-01-01T00:00"},
        {Date(-5, 3, 1), "-0005-03-01"},
        {Date(2004, 3, 1, 0, 0, -1), "2004-02-29T23:59:59"},
        {west, "2004-05-06T10:30-05:30"},
        {utc, "2004-05-06T10:30:45.5Z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FromDate(c.date), c.text) << c.text;

    XMP_DateTime bad = Date(2004, 5, 6, 10);
    // An hour offset without a sign is contradictory and refused. With a sign set, minute 60 is
    // then the value out of range.
    bad.zoneHour = 5;
    EXPECT_EQ(Raised([&] { FromDate(bad); }), (Failure{4, "Invalid time zone values"}));
    bad.zoneSign = 1;
    bad.zoneMinute = 60;
    EXPECT_EQ(Raised([&] { FromDate(bad); }), (Failure{4, "Invalid time zone values"}));
}

TEST_F(UtilsTest, TextToDates)
{
    struct Good {
        const char* text;
        int year, month, day, hour, minute, second, ns;
        bool hasDate, hasTime, hasZone;
        int zoneSign, zoneHour, zoneMinute;
    };
    // A date alone keeps its numbers as written, even 13-45. Once a time follows, values are
    // clamped, not carried: 13-45 becomes 12-31 and 25:61:62 becomes 23:59:59. Fractions are
    // scaled to nanoseconds, so .5 gives 500000000, and a tenth digit is cut off.
    const Good good[] = {
        {"2004", 2004, 0, 0, 0, 0, 0, 0, true, false, false, 0, 0, 0},
        {"-0044-03", -44, 3, 0, 0, 0, 0, 0, true, false, false, 0, 0, 0},
        {"2004-13-45", 2004, 13, 45, 0, 0, 0, 0, true, false, false, 0, 0, 0},
        {"2004-13-45T10:00", 2004, 12, 31, 10, 0, 0, 0, true, true, false, 0, 0, 0},
        {"0000-00-00T10:00", 0, 0, 0, 10, 0, 0, 0, true, true, false, 0, 0, 0},
        {"10:30", 0, 0, 0, 10, 30, 0, 0, false, true, false, 0, 0, 0},
        {"T10:30", 0, 0, 0, 10, 30, 0, 0, false, true, false, 0, 0, 0},
        {"1:30", 0, 0, 0, 1, 30, 0, 0, false, true, false, 0, 0, 0},
        {"2004-05-06T10:30:45.5Z", 2004, 5, 6, 10, 30, 45, 500000000, true, true, true, 0, 0, 0},
        {"2004-05-06T10:30:45.1234567891", 2004, 5, 6, 10, 30, 45, 123456789, true, true, false, 0, 0, 0},
        {"2004-05-06T25:61:62-05:30", 2004, 5, 6, 23, 59, 59, 0, true, true, true, -1, 5, 30},
        {"2004-05-06T10:30+23:59", 2004, 5, 6, 10, 30, 0, 0, true, true, true, 1, 23, 59},
    };
    for (const Good& g : good) {
        SCOPED_TRACE(g.text);
        XMP_DateTime t;
        Utils::ConvertToDate(g.text, &t);
        EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second, t.nanosecond}),
                  (std::vector<int>{g.year, g.month, g.day, g.hour, g.minute, g.second, g.ns}));
        // The flags are compared as ints beside the zone numbers, so one failure shows all six.
        EXPECT_EQ((std::vector<int>{t.hasDate, t.hasTime, t.hasZone, t.zoneSign, t.zoneHour, t.zoneMinute}),
                  (std::vector<int>{g.hasDate, g.hasTime, g.hasZone, g.zoneSign, g.zoneHour, g.zoneMinute}));
    }

    // The message names the place where parsing stopped. Ten fraction digits are not an error in
    // themselves: .1234567891 is accepted above, but .9999999999, whose digits exceed 32 bits, is
    // not. The time-only row "10:30:00" is expected to succeed.
    const std::pair<const char*, Failure> bad[] = {
        {"", {5, "Empty convert-from string"}},
        {"x", {4, "Invalid year in date string"}},
        {"2004/05", {4, "Invalid date string, after year"}},
        {"2004-x", {4, "Invalid month in date string"}},
        {"2004-05/06", {4, "Invalid date string, after month"}},
        {"2004-05-", {4, "Invalid day in date string"}},
        {"2004-05-06 10:00", {4, "Invalid date string, after day"}},
        {"2004-05-06T", {4, "Invalid hour in date string"}},
        {"2004-05-06T10", {4, "Invalid date string, after hour"}},
        {"2004-05-06T10:", {4, "Invalid minute in date string"}},
        {"2004-05-06T10:30.5", {4, "Invalid date string, after minute"}},
        {"2004-05-06T10:30:", {4, "Invalid whole seconds in date string"}},
        {"2004-05-06T10:30:45,5", {4, "Invalid date string, after whole seconds"}},
        {"2004-05-06T10:30:45.", {4, "Invalid fractional seconds in date string"}},
        {"2004-05-06T10:30:45.5:", {4, "Invalid date string, after fractional second"}},
        {"2004-05-06T10:30:45.9999999999", {5, "Invalid fractional seconds in date string"}},
        {"2004-05-06T10:30Zx", {4, "Invalid date string, extra chars at end"}},
        {"2004-05-06T10:30+", {4, "Invalid time zone hour in date string"}},
        {"2004-05-06T10:30+05", {4, "Invalid date string, after time zone hour"}},
        {"2004-05-06T10:30+25:00", {4, "Time zone hour is out of range"}},
        {"2004-05-06T10:30+05:", {4, "Invalid time zone minute in date string"}},
        {"2004-05-06T10:30+05:60", {4, "Time zone minute is out of range"}},
        {"2004-05-06T10:30+05:30x", {4, "Invalid date string, extra chars at end"}},
        {"10:30:00", {}},
        {"2147483648", {5, "Invalid year in date string"}},
    };
    for (const auto& c : bad) {
        // Named apart: clang 14 cannot capture a structured binding.
        const auto& text = c.first;
        XMP_DateTime t;
        EXPECT_EQ(Raised([&] { Utils::ConvertToDate(text, &t); }), c.second) << text;
    }
    XMP_DateTime t;
    EXPECT_EQ(Raised([&] { Utils::ConvertToDate(nullptr, &t); }), (Failure{5, "Empty convert-from string"}));
}

TEST_F(UtilsTest, DateArithmetic)
{
    // The century rule applies: 1900 is no leap year, 2000 is. Year 0 is one too, and negative
    // years fit the rule applied to 1 - year: -3 gives 4 and -399 gives 400, both leap, while -4
    // gives 5.
    const std::tuple<int, int, int> months[] = {
        {1900, 2, 28}, {2000, 2, 29}, {2004, 2, 29}, {2003, 2, 28}, {0, 2, 29},     {-1, 2, 28},
        {-3, 2, 29},   {-4, 2, 28},   {-399, 2, 29}, {2004, 4, 30}, {2004, 12, 31}, {-1, 1, 31},
    };
    for (const auto& [year, month, days] : months)
        EXPECT_EQ(DaysInMonth(year, month), days) << year << "-" << month;

    XMP_DateTime leap = Date(2004, 12, 31, 23, 59, 60);
    AdjustTimeOverflow(&leap);
    EXPECT_EQ((std::vector<int>{leap.year, leap.month, leap.day, leap.hour, leap.minute, leap.second}),
              (std::vector<int>{2005, 1, 1, 0, 0, 0}));
    // One nanosecond below midnight on New Year's Day has to borrow through every field up to the
    // year.
    XMP_DateTime back = Date(2004, 1, 1, 0, 0, 0, -1);
    AdjustTimeOverflow(&back);
    EXPECT_EQ(FromDate(back), "2003-12-31T23:59:59.999999999");
    // 26 months are two years and two months, hence February 2006.
    XMP_DateTime months13 = Date(2004, 26, 1);
    AdjustTimeOverflow(&months13);
    EXPECT_EQ((std::vector<int>{months13.year, months13.month}), (std::vector<int>{2006, 2}));

    XMP_DateTime t;
    Utils::ConvertToDate("2004-05-06T01:00+02:00", &t);
    // An eastern offset is subtracted: 01:00 less two hours is 23:00 on the day before. The
    // western case below adds 5:30 and crosses into the next year.
    Utils::ConvertToUTCTime(&t);
    EXPECT_EQ(FromDate(t), "2004-05-05T23:00Z");
    Utils::ConvertToDate("2004-12-31T23:30-05:30", &t);
    Utils::ConvertToUTCTime(&t);
    EXPECT_EQ(FromDate(t), "2005-01-01T05:00Z");
    Utils::ConvertToDate("2004-05-06T01:00", &t);
    // Without a zone there is nothing to convert; the time stays as it is and gets no "Z".
    Utils::ConvertToUTCTime(&t);
    EXPECT_EQ(FromDate(t), "2004-05-06T01:00");

    auto compare = [](const char* a, const char* b) {
        XMP_DateTime x, y;
        Utils::ConvertToDate(a, &x);
        Utils::ConvertToDate(b, &y);
        return Utils::CompareDateTime(x, y);
    };
    // A part missing on either side is left out of the comparison, so a bare date equals any time
    // on that day, and a date against a bare time has nothing left to differ in.
    EXPECT_EQ(compare("2004-05-06", "2004-05-06T10:00"), 0);
    EXPECT_EQ(compare("2004-05-06T10:00+02:00", "2004-05-06T08:00Z"), 0);
    // 10:00+02:00 is 08:00 UTC, earlier than 09:00.
    EXPECT_EQ(compare("2004-05-06T10:00+02:00", "2004-05-06T09:00Z"), -1);
    EXPECT_EQ(compare("2004-05-06T10:00+02:00", "2004-05-06T10:00"), 0); // one zone: compared as written
    EXPECT_EQ(compare("2004-05-06", "10:00"), 0);
    EXPECT_EQ(compare("2004-05-06", "2004-05-07"), -1);
    EXPECT_EQ(compare("2005", "2004-12-31"), 1);
    // Fractions compare by size, not by their digits: 500000000 against 250000000 nanoseconds,
    // although 5 is less than 25.
    EXPECT_EQ(compare("10:00:00.5", "10:00:00.25"), 1);
    // 23:00-02:00 is 01:00 UTC on the 7th, half an hour after the other time.
    EXPECT_EQ(compare("2004-05-06T23:00-02:00", "2004-05-07T00:30Z"), 1);
}

// The zone the C library gives for a local time, as `date` prints it (+hhmm).
std::string ZoneOfDate(const char* when)
{
    // The answer depends on the TZ variable in force, so this is called inside a TimeZoneScope.
    // Null asks for the zone of the present moment.
    std::string command = "date ";
    if (when)
        command += std::string("-d '") + when + "' ";
    command += "+%z";
    std::string out = ns::testing::run(command);
    // The trailing newline of the command's output would spoil the comparison with ZoneText.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::string ZoneText(const XMP_DateTime& t)
{
    char buffer[16];
    // A zero sign prints as plus, so UTC comes out as +0000, just as `date` writes it.
    std::snprintf(buffer, sizeof(buffer), "%c%02d%02d", t.zoneSign < 0 ? '-' : '+', t.zoneHour, t.zoneMinute);
    return buffer;
}

// Sets TZ for the life of the object and puts the former value back at the end, even when a test
// leaves its block early. The environment belongs to the whole process, so no other thread should
// read local time meanwhile.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone)
    {
        // Copied into a string, because the pointer from getenv may no longer hold the old value
        // after setenv.
        if (const char* old = std::getenv("TZ"))
            previous = old;
        setenv("TZ", zone, 1);
        // Makes the C library read the changed variable.
        tzset();
    }
    ~TimeZoneScope()
    {
        if (previous)
            setenv("TZ", previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty means TZ was not set at all, which is not the same as being set to an empty string;
    // the destructor then removes the variable.
    std::optional<std::string> previous;
};

TEST_F(UtilsTest, LocalZonesAgreeWithTheSystemClock)
{
    // UTC has no offset, Kolkata lies east by five and a half hours, and St. John's lies west with
    // a half hour and summer time. The July and January dates cover both of its offsets.
    for (const char* zone : {"UTC", "Asia/Kolkata", "America/St_Johns"}) {
        SCOPED_TRACE(zone);
        TimeZoneScope scope(zone);
        for (const auto& [text, when] :
             {std::pair{"2024-07-15T12:00", "2024-07-15 12:00"}, std::pair{"2024-01-15T12:00", "2024-01-15 12:00"},
              std::pair{"1965-01-15T12:00", "1965-01-15 12:00"}}) {
            SCOPED_TRACE(text);
            XMP_DateTime t;
            Utils::ConvertToDate(text, &t);
            Utils::SetTimeZone(&t);
            EXPECT_TRUE(t.hasZone);
            if (std::string(text).starts_with("1965")) {
                // Early years borrow the zone of a year after 1970 with the same calendar.
                XMP_DateTime later;
                Utils::ConvertToDate("1973-01-15T12:00", &later);
                Utils::SetTimeZone(&later);
                EXPECT_EQ(ZoneText(t), ZoneText(later));
            } else {
                EXPECT_EQ(ZoneText(t), ZoneOfDate(when));
            }
            // The first call gave the value a zone, so a second one must be refused.
            EXPECT_EQ(Raised([&] { Utils::SetTimeZone(&t); }),
                      (Failure{4, "SetTimeZone can only be used on zone-less times"}));
        }

        XMP_DateTime now;
        Utils::CurrentDateTime(&now);
        EXPECT_TRUE(now.hasDate && now.hasTime && now.hasZone);
        EXPECT_EQ(now.nanosecond, 0);
        EXPECT_EQ(ZoneText(now), ZoneOfDate(nullptr));
        const time_t clock = time(nullptr);
        struct tm local {};
        localtime_r(&clock, &local);
        EXPECT_EQ(now.year, local.tm_year + 1900);
        EXPECT_EQ(now.day, local.tm_mday);

        XMP_DateTime timeOnly;
        Utils::ConvertToDate("12:00", &timeOnly);
        Utils::SetTimeZone(&timeOnly); // today's date decides the zone
        // Today's date is only used for the lookup and is not stored in the value.
        EXPECT_FALSE(timeOnly.hasDate);
        EXPECT_EQ(ZoneText(timeOnly), ZoneOfDate("12:00"));
    }
}

} // namespace
