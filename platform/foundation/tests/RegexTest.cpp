/*
 * Pins down the regex helpers that other tests use: matching against the whole text, searching for
 * the first fitting part, and replacing every match by fixed text or a callback's result.
 */
#include "platform/foundation/testing/Regex.h"

#include <gtest/gtest.h>

namespace regex_test {

using ns::testing::regexMatch;
using ns::testing::regexMatches;
using ns::testing::regexSearch;

// Checks of generated names rely on a match taking the whole text: a match inside it is not one.
TEST(RegexTest, AMatchTakesTheWholeTextAndASearchAnyPart)
{
    const char* const uuid = "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}";
    EXPECT_TRUE(regexMatches("0A1B2C3D-0000-1111-2222-333344445555", uuid));
    EXPECT_FALSE(regexMatches("x0A1B2C3D-0000-1111-2222-333344445555", uuid));
    EXPECT_FALSE(regexMatches("0A1B2C3D-0000-1111-2222-333344445555.png", uuid));
    EXPECT_FALSE(regexMatches("0a1b2c3d-0000-1111-2222-333344445555", uuid));
    // In many regex engines an end anchor also accepts the position before a final newline, which
    // would let this name through.
    EXPECT_FALSE(regexMatches("0A1B2C3D-0000-1111-2222-333344445555\n", uuid)) << "the very end, not before a newline";

    // The whole match comes first, followed by the groups in order.
    EXPECT_EQ(regexMatch("temp/ab12", R"(temp/([a-z]+)(\d+))"), (std::vector<std::string>{"temp/ab12", "ab", "12"}));
    EXPECT_FALSE(regexMatch("a temp/ab12", R"(temp/([a-z]+)(\d+))"));
    // The delimiter "re" is needed because the pattern contains )" itself, which would end a plain
    // raw string.
    EXPECT_EQ(regexSearch(R"re(<svg width="4.5" height="3">)re", R"re(width="([0-9.]+)")re"),
              (std::vector<std::string>{R"re(width="4.5")re", "4.5"}));
    EXPECT_FALSE(regexSearch("no size", R"re(width="([0-9.]+)")re"));
}

TEST(RegexTest, ReplacesEveryMatchInOrder)
{
    EXPECT_EQ(ns::testing::regexReplace("en_US_POSIX", "_", "-"), "en-US-POSIX");
    int n = 0;
    // The counter shows the callback runs once per match, from left to right: 1, 22 and 1 get 0, 1
    // and 2.
    EXPECT_EQ(ns::testing::regexReplaceEach("x1y22z1", "[0-9]+",
                                            [&](const std::string& m) { return m + "#" + std::to_string(n++); }),
              "x1#0y22#1z1#2");
}

} // namespace regex_test
