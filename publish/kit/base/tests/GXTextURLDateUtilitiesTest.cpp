/*
 * Checks the kit's URL, string and date helpers against outside references: python's urllib for
 * queries and escapes, and fixed texts on a manual clock for dates. The python helper runs a
 * script over a list of inputs and hands back one JSON element per input, which the URL test
 * compares with the kit's answer at the same index. Locale, time zone and main bundle path are
 * process-wide, so the tests set them before use and clear the locale and zone at the end. The
 * machine needs a python3 that can be run from the shell.
 */
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/dates/ClockDate.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "publish/kit/base/GXDateUtilities.h"
#include "publish/kit/base/GXStringUtilities.h"
#include "publish/kit/base/GXURLUtilities.h"

#include <gtest/gtest.h>

namespace {

// What python3's urllib.parse makes of each input, as a JSON array of [pairs or text] per input.
ns::ArrayPtr python(const std::string& script, const std::vector<std::string>& inputs)
{
    // The script and each input are quoted singly, so characters such as "&", "!" and spaces reach
    // python's sys.argv unchanged instead of being read by the shell.
    std::string command = ns::testing::python3() + " -c " + ns::testing::shellQuoted(script);
    for (const auto& input : inputs)
        command += " " + ns::testing::shellQuoted(input);
    // Error output is joined to the normal output, so that a python traceback lands in out and is
    // printed by the expectation below when the JSON does not parse.
    const std::string out = ns::testing::run(command + " 2>&1");
    auto parsed = ns::JSONSerialization::JSONObjectWithData(out);
    EXPECT_TRUE(parsed && parsed->array()) << out;
    // A failed run gives an empty array and not null, so callers can ask for its count at once.
    // Their ASSERT_EQ on the count then stops the test before any index is used.
    return parsed && parsed->array() ? parsed->array() : ns::Array::create();
}

std::string textOf(const ns::Value& value)
{
    // The marker keeps a value that is no text apart from an empty text, which several cases here
    // expect.
    return value.string() ? *value.string() : "<not text>";
}

ns::URL url(const std::string& text)
{
    auto u = ns::URL::URLWithString(text);
    EXPECT_TRUE(u) << text;
    // EXPECT_TRUE does not stop the test, so a text that is no URL is reported and the caller goes
    // on with an empty one.
    return u.value_or(ns::URL());
}

} // namespace

TEST(GXURLUtilitiesTest, QueriesParseEscapeAndMergeAsPythonsUrllibReadsThem)
{
    // Parsing: python's pairs in order, the first of a repeated key kept.
    const std::vector<std::string> queries = {"x=1&y=a%20b&flag&=v&x=2", "q=a+b", "a=%C3%A9&&b=", "k=1%2B1"};
    // keep_blank_values is needed because parse_qsl otherwise drops "flag" and "b=", which the kit
    // keeps with an empty value.
    auto pairs = python("import sys, json, urllib.parse\n"
                        "print(json.dumps([urllib.parse.parse_qsl(q, keep_blank_values=True) for q in sys.argv[1:]]))",
                        queries);
    ASSERT_EQ(pairs->count(), queries.size());
    for (std::size_t i = 0; i < queries.size(); ++i) {
        SCOPED_TRACE(queries[i]);
        // The fragment is added to prove that reading stops at "#": were it taken in, "q=a+b"
        // would give "a b#frag".
        auto ours = GXURLUtilities::paramsDictionaryFromURL(url("https://h.test/p?" + queries[i] + "#frag"));
        std::map<std::string, std::string> expected;
        // emplace leaves an existing key alone, which applies the rule that the first one wins to
        // python's full list. From the first query x stays "1", y is "a b", flag is empty and the
        // empty key holds "v".
        for (const auto& pair : *pairs->objectAtIndex(i).array())
            expected.emplace(textOf(pair.array()->objectAtIndex(0)), textOf(pair.array()->objectAtIndex(1)));
        // Both sides go through a sorted map, so the comparison does not depend on the order in
        // which the dictionary is walked.
        std::map<std::string, std::string> got;
        for (const auto& [key, value] : *ours)
            got.emplace(key, textOf(value));
        EXPECT_EQ(got, expected);
    }
    auto first = GXURLUtilities::paramsDictionaryFromURL(url("https://h.test/?x=1&y=a%20b&flag&=v&x=2"));
    EXPECT_EQ(textOf(first->objectForKey("x")), "1") << "the first of a repeated key wins";
    EXPECT_EQ(GXStringUtilities::decodeUrlString("a+b"), "a+b") << "only the query reader takes + for a space";
    EXPECT_EQ(GXStringUtilities::decodeUrlString("a%20b%C3%A9"), "a bé");
    // Escapes that are no UTF-8 (or no escapes at all) become the empty text, keys and values alike. A URL
    // cannot hold them, so they come as the query's text.
    auto bad = GXURLUtilities::paramsDictionaryFromQuery("a=%FF&%C3=b&c=%2");
    // FF occurs nowhere in UTF-8, C3 is a lead byte without its second byte, and "%2" lacks a
    // digit. The pair with the bad key is kept, under the empty key.
    EXPECT_EQ(textOf(bad->objectForKey("a")), "");
    EXPECT_EQ(textOf(bad->objectForKey("")), "b");
    EXPECT_EQ(textOf(bad->objectForKey("c")), "");
    // E2 82 are the first two bytes of a three-byte character. The unescaping itself answers
    // nullopt here; it is the query reader that turns this into an empty text.
    EXPECT_FALSE(GXURLUtilities::unescapeURLArgument("%E2%82"));
    EXPECT_TRUE(GXURLUtilities::paramsDictionaryFromURL(url("https://h.test/p"))->empty());

    // Escaping: python's quote with only the unreserved four safe.
    const std::vector<std::string> texts = {"a b/c?d=é", "-._~", "!*'();:@&=+$,/?%#[]", "日本 عربي", "AZaz09"};
    // Naming safe replaces python's default, which would leave "/" as it is; the kit has to escape
    // the slash too.
    auto quoted = python("import sys, json, urllib.parse\n"
                         "print(json.dumps([urllib.parse.quote(t, safe='-._~') for t in sys.argv[1:]]))",
                         texts);
    ASSERT_EQ(quoted->count(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(GXURLUtilities::escapeURLArgument(texts[i]), textOf(quoted->objectAtIndex(i))) << texts[i];
        // The string helper and the URL helper must give the same escapes, so a change to one of
        // them has to keep the other in step.
        EXPECT_EQ(GXStringUtilities::encodeUrlString(texts[i]), textOf(quoted->objectAtIndex(i))) << texts[i];
    }
    EXPECT_EQ(GXURLUtilities::escapeURLArgument("a b/c?d=é"), "a%20b%2Fc%3Fd%3D%C3%A9");

    // Merging: given values replace, nothing doubles, and python reads the query back.
    auto merged = GXURLUtilities::URLbyMergingParameters(*ns::Dictionary::create({{"page", 2}}),
                                                         url("https://h.test/list?per_page=10&page=1"));
    ASSERT_TRUE(merged);
    const std::string text = merged->absoluteString();
    // rfind with position 0 can match only at the start, so this is a prefix test; the order of
    // the pairs after "?" is left open.
    ASSERT_EQ(text.rfind("https://h.test/list?", 0), 0u) << text;
    // The pairs are sorted in python, so the check holds whichever parameter is written first. The
    // number 2 given for page comes back as the text "2", and the old page=1 is gone.
    auto back = python("import sys, json, urllib.parse\n"
                       "print(json.dumps([sorted(urllib.parse.parse_qsl(urllib.parse.urlsplit(u).query)) for u in "
                       "sys.argv[1:]]))",
                       {text});
    ASSERT_EQ(back->count(), 1u);
    EXPECT_EQ(ns::JSONSerialization::dataWithJSONObject(back->objectAtIndex(0)).value_or(""),
              R"([["page","2"],["per_page","10"]])");
    auto same = GXURLUtilities::URLbyMergingParameters(ns::Dictionary(), url("https://h.test/list"));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->absoluteString(), "https://h.test/list") << "no parameters, no \"?\"";
    EXPECT_EQ(GXURLUtilities::URLbyDeletingQueryString(url("https://h.test/p?a=1#f"))->absoluteString(),
              "https://h.test/p#f");
    // Where the query is: from "?" to "#"; a bare text with "=" is all query, one without is none.
    EXPECT_EQ(GXURLUtilities::rangeOfQueryForURLString("https://h.test/p?a=1#f").location, 16u);
    EXPECT_EQ(GXURLUtilities::rangeOfQueryForURLString("https://h.test/p?a=1#f").length, 4u);
    EXPECT_EQ(GXURLUtilities::rangeOfQueryForURLString("a=1&b=2").location, 0u);
    EXPECT_EQ(GXURLUtilities::rangeOfQueryForURLString("a=1&b=2").length, 7u);
    EXPECT_FALSE(GXURLUtilities::rangeOfQueryForURLString("https://h.test/p").found());
    // Merged into a bare query, its pairs stay (cutting them without reading them would lose them).
    auto bare = GXURLUtilities::URLbyMergingParameters(*ns::Dictionary::create({{"c", 3}}), url("a=1&b=2"));
    ASSERT_TRUE(bare);
    // The result gains a leading "?" that the bare input did not have.
    EXPECT_EQ(bare->absoluteString(), "?a=1&b=2&c=3");
    // A fragment stays last, and a URL whose path holds "=" keeps its path.
    auto fragment = GXURLUtilities::URLbyMergingParameters(*ns::Dictionary::create({{"page", 2}}),
                                                           url("https://h.test/list?page=1#top"));
    ASSERT_TRUE(fragment);
    EXPECT_EQ(fragment->absoluteString(), "https://h.test/list?page=2#top");
    auto path =
        GXURLUtilities::URLbyMergingParameters(*ns::Dictionary::create({{"page", 2}}), url("https://h.test/a=b#top"));
    ASSERT_TRUE(path);
    // This URL has "=" but no "?", so the rule that a bare text with "=" is all query must not be
    // applied to it.
    EXPECT_EQ(path->absoluteString(), "https://h.test/a=b?page=2#top");
    // The expected text has the keys in sorted order, not in the order given here, and escapes
    // keys as well as values.
    EXPECT_EQ(GXURLUtilities::queryStringFromParamsDictionary(*ns::Dictionary::create({{"n", 3}, {"a b", "é"}})),
              "a%20b=%C3%A9&n=3");
}

// Blank covers an absent text and Unicode spaces such as U+00A0, U+2028 and U+3000. Trimming is
// narrower: it takes spaces and tabs off the ends, U+3000 included, but leaves line breaks.
TEST(GXStringUtilitiesTest, BlankTextsTrimmingAndTheOnceMadeNumberFormatter)
{
    for (const auto& [text, blank] : std::vector<std::pair<std::optional<std::string>, bool>>{
             {std::nullopt, true}, {"", true}, {" \n\t", true}, {"\u00a0\u2028\u3000", true}, {" a ", false}}) {
        EXPECT_EQ(GXStringUtilities::isWhitespaceAndNewlinesString(text), blank) << text.value_or("(none)");
    }
    EXPECT_EQ(GXStringUtilities::stringByTrimmingString(" \t a b\u3000\t "), "a b");
    EXPECT_EQ(GXStringUtilities::stringByTrimmingString("\n a \n"), "\n a \n") << "line breaks stay";
    // The formatter takes its locale when it is first used, so this line must run before any call
    // of localizedStringValue in the process. A German formatter would write "12.345" below.
    ns::Locale::setCurrentLocaleIdentifier("en_US");
    EXPECT_EQ(GXStringUtilities::localizedStringValue(12345), "12,345");
    ns::Locale::setCurrentLocaleIdentifier("de_DE");
    EXPECT_EQ(GXStringUtilities::localizedStringValue(12345), "12,345") << "the first locale stays";
    ns::Locale::setCurrentLocaleIdentifier("");
}

TEST(GXDateUtilitiesTest, RelativeTextsOnTheManualClockRoundEachUnitButMinutes)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    // The manual clock must be in place before now is read, so that no real time passes between
    // taking now and forming the texts.
    ns::testing::ManualClockScope clock;
    const ns::Date now = ns::clockDate();
    // A month is 30.5 days (30.5 * 86400 = 2635200) and a year 365 days, so the steps are lengths
    // of time and not calendar dates.
    const double hour = 3600, day = 86400, week = 604800, month = 2635200, year = 31536000;
    const struct {
        double secondsAgo;
        const char* text;
    } cases[] = {
        {0, "just now"},          {59, "just now"},       {60, "1m ago"},
        {3599, "59m ago"},        {3600, "1h ago"},       {5399, "1h ago"},
        {5400, "2h ago"},         {-2 * hour, "2h ago"}, // ahead reads as behind
        {23.5 * hour, "24h ago"}, {6.5 * day, "7d ago"},  {week, "1w ago"},
        {month - 1, "4w ago"},    {month, "1mo ago"},     {11.5 * month, "12mo ago"},
        {year, "1y ago"},         {2.5 * year, "3y ago"}, {1.5 * year - 1, "1y ago"},
        {day, "1d ago"},
    };
    // The unit is chosen from the unrounded distance and the count is rounded afterwards, hence
    // "24h ago" and "12mo ago" just below the next unit. 5400 / 3600 = 1.5 gives 2 and 2.5 years
    // give 3, so halves go up, while 3599 / 60 = 59.98 is cut to 59 minutes.
    for (const auto& c : cases) {
        EXPECT_EQ(GXDateUtilities::relativeTimeStringForDate(now.dateByAddingTimeInterval(-c.secondsAgo)), c.text)
            << c.secondsAgo;
    }
    EXPECT_EQ(GXDateUtilities::daysAgoStringForDate(now.dateByAddingTimeInterval(-2.5 * day)), "3 Days Ago");
    EXPECT_EQ(GXDateUtilities::daysAgoStringForDate(now.dateByAddingTimeInterval(-2.4 * day)), "2 Days Ago");

    // The pattern by distance: a time within a day (23 hours ago is yesterday, still a time), then the weekday.
    ns::TimeZone::setSystemTimeZoneName("UTC");
    ns::Locale::setCurrentLocaleIdentifier("en_US");
    const ns::Date noon = ns::Date::dateWithTimeIntervalSince1970(1'700'000'000); // Tue 14 Nov 2023 22:13:20 UTC
    // The clock is moved by the distance to noon plus 23 hours, which makes the current time
    // 21:13:20 UTC on 15 November. The dates below are then 23 hours, almost 3 days and almost 11
    // days old, one for each pattern.
    clock.clock().advance(std::chrono::duration_cast<ns::Clock::Duration>(
        std::chrono::duration<double>(noon.timeIntervalSinceDate(ns::clockDate()) + 23 * hour)));
    EXPECT_EQ(GXDateUtilities::timeTodayDayOfWeekOrFullDate(noon), "10:13 PM");
    EXPECT_EQ(GXDateUtilities::timeTodayDayOfWeekOrFullDate(noon.dateByAddingTimeInterval(-2 * day)), "Sunday");
    EXPECT_EQ(GXDateUtilities::timeTodayDayOfWeekOrFullDate(noon.dateByAddingTimeInterval(-10 * day)), "Nov/04/2023");

    // SQL dates are UTC whatever the device's zone.
    ns::TimeZone::setSystemTimeZoneName("Asia/Tokyo");
    // Tokyo is nine hours ahead of UTC, so a reader that used the device's zone would give
    // 13:13:20 UTC and miss noon.
    EXPECT_EQ(GXDateUtilities::dateFromSqlString("2023-11-14 22:13:20"), noon);
    // The format is strict: a "T" in place of the space or a missing time gives no date instead of
    // a partly read one.
    for (const char* bad : {"2023-11-14T22:13:20", "2023-11-14", "", "yesterday"})
        EXPECT_FALSE(GXDateUtilities::dateFromSqlString(std::string(bad))) << bad;
    EXPECT_FALSE(GXDateUtilities::dateFromSqlString(std::nullopt));
    ns::TimeZone::setSystemTimeZoneName("");
    ns::Locale::setCurrentLocaleIdentifier("");
}
