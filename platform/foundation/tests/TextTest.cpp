/*
 * Checks the text side of the library against fixed expected strings: formatting and parsing
 * dates, regular expressions, converting between encodings, and counting in UTF-16 units. Much of
 * it turns on which unit an offset is in: regular expression ranges count UTF-8 bytes, while the
 * composed-character functions count UTF-16 units, and two functions translate between them. The
 * date and encoding tests also change process-wide defaults and set them again before they end, so
 * that other tests do not see them.
 */
#include "platform/foundation/dates/DateFormatter.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/text/RegularExpression.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/testing/SystemEncodingScope.h"

#include <gtest/gtest.h>

using namespace ns;

TEST(DateFormatter, PatternLocaleAndTimeZone)
{
    DateFormatter f;
    f.setLocale("en_US_POSIX");
    f.setTimeZone("UTC");
    f.setDateFormat("yyyy-MM-dd'T'HH:mm:ss.SSSZZZZZ");
    // 0.125 has an exact binary form, so the milliseconds survive formatting and parsing without
    // rounding.
    Date when = Date::dateWithTimeIntervalSince1970(1700000000.125);
    EXPECT_EQ(f.stringFromDate(when), "2023-11-14T22:13:20.125Z");
    auto back = f.dateFromString("2023-11-14T22:13:20.125Z");
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->timeIntervalSince1970(), 1700000000.125);

    // The same instant in another zone: 22:13 UTC becomes 23:13 at +01:00. The pattern stays in
    // force, and its ZZZZZ prints "Z" only for a zero offset.
    f.setTimeZone("Europe/Paris");
    EXPECT_EQ(f.stringFromDate(when), "2023-11-14T23:13:20.125+01:00");

    f.setDateFormat("EEEE d MMMM yyyy");
    f.setLocale("fr_FR");
    EXPECT_EQ(f.stringFromDate(when), "mardi 14 novembre 2023");

    f.setLocale("en_US_POSIX");
    f.setDateFormat("yyyy-MM-dd");
    // The whole string must fit the pattern. Trailing text is refused, and month 13 is refused
    // instead of rolling over into the next year.
    for (const char* bad : {"", "2023-11-14 trailing", "2023-13-40", "yesterday"})
        EXPECT_FALSE(f.dateFromString(bad)) << bad;
}

TEST(DateFormatter, Styles)
{
    DateFormatter f;
    f.setLocale("en_US");
    f.setTimeZone("UTC");
    // With only a date style set, no time appears in the result.
    f.setDateStyle(DateFormatter::Style::Medium);
    EXPECT_EQ(f.stringFromDate(Date::dateWithTimeIntervalSince1970(0)), "Jan 1, 1970");
}

TEST(DateFormatter, ANewFormatterTakesTheUsersLocaleAndTheSystemZone)
{
    Locale::setCurrentLocaleIdentifier("fr_FR");
    TimeZone::setSystemTimeZoneName("Asia/Tokyo");
    // The formatter takes both defaults when it is built. They are changed again before the
    // checks, which pass only if it kept its own copies.
    DateFormatter f;
    Locale::setCurrentLocaleIdentifier("");
    TimeZone::setSystemTimeZoneName("");
    EXPECT_EQ(f.locale(), "fr_FR");
    EXPECT_EQ(f.timeZone(), "Asia/Tokyo");
    f.setDateFormat("EEEE d MMMM HH:mm");
    // 22:13 UTC plus nine hours is 07:13 on the next day, so the weekday moves on as well.
    EXPECT_EQ(f.stringFromDate(Date::dateWithTimeIntervalSince1970(1700000000)), "mercredi 15 novembre 07:13");
}

TEST(RegularExpression, MatchesGroupsAndByteRanges)
{
    auto re = RegularExpression::create("(\\w+)=(\\d+)?");
    ASSERT_TRUE(re);
    EXPECT_EQ(re->numberOfCaptureGroups(), 2u);
    // The accented letters count as word characters, so the first match covers the whole word:
    // five bytes, "=" and two digits make eight.
    std::string text = "\u00e9t\u00e9=12 x= b=";
    auto matches = re->matchesInString(text);
    ASSERT_EQ(matches.size(), 3u);
    // "été" is five bytes: ranges are in bytes so they slice the UTF-8 string.
    EXPECT_EQ(matches[0].range(), (TextRange{0, 8}));
    EXPECT_EQ(text.substr(matches[0].ranges[1]->location, matches[0].ranges[1]->length), "\u00e9t\u00e9");
    EXPECT_EQ(matches[1].range(), (TextRange{9, 2}));
    EXPECT_EQ(matches[2].rangeAtIndex(1), (TextRange{12, 1}));
    EXPECT_FALSE(matches[2].rangeAtIndex(2)); // the optional group did not take part
    // A group that took no part is replaced by nothing, so "x=" becomes ":x". The spaces between
    // matches are copied unchanged.
    EXPECT_EQ(re->stringByReplacingMatchesInString(text, "$2:$1"), "12:\u00e9t\u00e9 :x :b");

    // AnchorsMatchLines lets ^ and $ match at every line, and ignoring case lets "ABC" count too,
    // which gives 2.
    auto ci =
        RegularExpression::create("^abc$", RegularExpression::CaseInsensitive | RegularExpression::AnchorsMatchLines);
    EXPECT_EQ(ci->numberOfMatchesInString("x\nABC\nabc"), 2u);
    auto literal = RegularExpression::create(RegularExpression::escapedPatternForString("a.b*(c)"));
    EXPECT_EQ(literal->numberOfMatchesInString("a.b*(c) axbbc"), 1u);
    EXPECT_FALSE(re->firstMatchInString("nothing here"));

    ErrorPtr error;
    // A bad pattern gives an empty result and the reason in the error argument.
    EXPECT_FALSE(RegularExpression::create("(unclosed", 0, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), kCocoaErrorDomain);
    EXPECT_EQ(error->code(), 2048);
}

TEST(StringEncoding, RoundTripsAndRejects)
{
    std::string text = "caf\u00e9 \u20ac";
    struct Case {
        StringEncoding encoding;
        std::string bytes;
    } cases[] = {
        {StringEncoding::UTF8, text},
        {StringEncoding::WindowsCP1252, "caf\xe9 \x80"},
        {StringEncoding::MacOSRoman, "caf\x8e \xdb"},
        {StringEncoding::UTF16LittleEndian, std::string("c\0a\0f\0\xe9\0 \0\xac\x20", 12)},
        {StringEncoding::UTF16BigEndian, std::string("\0c\0a\0f\0\xe9\0 \x20\xac", 12)},
    };
    for (const auto& c : cases) {
        auto encoded = encodeString(text, c.encoding);
        ASSERT_TRUE(encoded) << int(c.encoding);
        EXPECT_EQ(encoded->toString(), c.bytes) << int(c.encoding);
        EXPECT_EQ(decodeString(c.bytes, c.encoding), text) << int(c.encoding);
    }
    // UTF-16 reading follows the byte-order mark.
    EXPECT_EQ(decodeString(std::string("\xff\xfeh\0i\0", 6), StringEncoding::UTF16), "hi");
    EXPECT_EQ(decodeString(std::string("\xfe\xff\0h\0i", 6), StringEncoding::UTF16), "hi");

    EXPECT_FALSE(encodeString(text, StringEncoding::ASCII));
    // With true, each character the target lacks becomes one "?", however many UTF-8 bytes it had:
    // the two-byte é and the three-byte euro sign give one each.
    EXPECT_EQ(encodeString(text, StringEncoding::ASCII, true)->toString(), "caf? ?");
    EXPECT_EQ(encodeString(text, StringEncoding::ISOLatin1, true)->toString(), "caf\xe9 ?");
    EXPECT_FALSE(decodeString(std::string("\xc3("), StringEncoding::UTF8));
    EXPECT_FALSE(decodeString(std::string("a\x80"), StringEncoding::ASCII));
    EXPECT_FALSE(decodeString(std::string("\0d", 2) + "\xd8", StringEncoding::UTF16BigEndian)); // odd length
    // The input itself is not valid UTF-8, so there is nothing to encode.
    EXPECT_FALSE(encodeString("\xff", StringEncoding::UTF16));
    EXPECT_EQ(decodeString(std::string("\xe9", 1), StringEncoding::ISOLatin1), "\u00e9");
}

TEST(StringEncoding, SystemEncodingAndConversionsThatStop)
{
    EXPECT_EQ(systemEncoding(), StringEncoding::MacOSRoman);
    {
        // The setting lasts until the end of this block; the check after it confirms that the
        // former encoding is back.
        ns::testing::SystemEncodingScope latin1(StringEncoding::ISOLatin1);
        EXPECT_EQ(systemEncoding(), StringEncoding::ISOLatin1);
    }
    EXPECT_EQ(systemEncoding(), StringEncoding::MacOSRoman);

    // The output ends before the first character the target lacks; bad source bytes give nothing.
    EXPECT_EQ(convertUntilUnencodable("caf\u00e9 \u20ac!", StringEncoding::UTF8, StringEncoding::ISOLatin1),
              "caf\xe9 ");
    // Unlike Latin-1, this encoding has a euro sign, so the conversion runs to the end.
    EXPECT_EQ(convertUntilUnencodable("caf\u00e9 \u20ac!", StringEncoding::UTF8, StringEncoding::MacOSRoman),
              "caf\x8e \xdb!");
    EXPECT_EQ(convertUntilUnencodable("\x8e", StringEncoding::MacOSRoman, StringEncoding::UTF8), "\u00e9");
    EXPECT_EQ(convertUntilUnencodable("\xc3(", StringEncoding::UTF8, StringEncoding::ISOLatin1), std::nullopt);
    // Empty input is a success with an empty result, distinct from the nullopt for bad source
    // bytes.
    EXPECT_EQ(convertUntilUnencodable("", StringEncoding::UTF8, StringEncoding::ISOLatin1), "");
}

TEST(StringEncoding, UTF16Counting)
{
    std::string text = "a\u00e9\U0001F600b"; // 1 + 2 + 4 + 1 bytes; 1 + 1 + 2 + 1 units
    EXPECT_EQ(utf16Length(text), 5u);
    // Three bytes cover "a" and "é", which are two units. Seven bytes add the emoji, whose
    // surrogate pair brings the count to four.
    EXPECT_EQ(utf16OffsetFromUTF8(text, 3), 2u);
    EXPECT_EQ(utf16OffsetFromUTF8(text, 7), 4u);
    EXPECT_FALSE(utf16OffsetFromUTF8(text, 2)); // inside "é"
    EXPECT_EQ(utf8OffsetFromUTF16(text, 4), 7u);
    EXPECT_FALSE(utf8OffsetFromUTF16(text, 3)); // inside the surrogate pair
    // The text has only five units, so offset 9 gives no result.
    EXPECT_FALSE(utf8OffsetFromUTF16(text, 9));
    EXPECT_TRUE(isValidUTF8(text));
    EXPECT_FALSE(isValidUTF8("\xed\xa0\x80")); // an encoded surrogate
}

TEST(StringEncoding, ComposedCharacterRangesWidenToWholeClusters)
{
    // "a", "é" as e + U+0301 (units 1-2), an emoji (3-4), a flag of two regional indicators (5-8), "b" (9).
    const std::string text = "ae\u0301\U0001F600\U0001F1EB\U0001F1F7b";
    struct Case {
        UTF16Range asked, widened;
    };
    // Both ends move outward to cluster borders: {2, 4} starts inside the accented e and ends
    // inside the flag, so it becomes {1, 8}. An empty range only moves to the start of its
    // cluster. The text has 10 units, so {9, 5} is cut to {9, 1}, and a start past the end becomes
    // {10, 0}.
    const Case cases[] = {
        {{0, 1}, {0, 1}}, {{2, 1}, {1, 2}},   {{4, 0}, {3, 0}}, {{4, 1}, {3, 2}},   {{6, 2}, {5, 4}},
        {{2, 4}, {1, 8}}, {{0, 10}, {0, 10}}, {{9, 5}, {9, 1}}, {{20, 1}, {10, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.asked.location) + "+" + std::to_string(c.asked.length));
        EXPECT_EQ(rangeOfComposedCharacterSequences(text, c.asked), c.widened);
    }
    EXPECT_EQ(utf16Substring(text, {3, 2}), "\U0001F600");
    // A length reaching past the end is cut here as well, instead of failing.
    EXPECT_EQ(utf16Substring(text, {9, 7}), "b");
}
