#include "analytics/RVQContextData.h"

#include <gtest/gtest.h>

TEST(ContextDataTest, KeysAreCleanedToLettersDigitsDotsAndUnderscores)
{
    const std::pair<const char*, const char*> cases[] = {
        {"..a..b..", "a.b"}, {"a.b", "a.b"}, {"a b-c!", "abc"}, {"é.ü_1", "é.ü_1"},
        {"&&", ""},          {"...", ""},    {"a...b", "a.b"},  {"user.level", "user.level"},
    };
    for (const auto& [key, cleaned] : cases)
        EXPECT_EQ(RVQCleanContextDataKey(key), cleaned) << key;
}

TEST(ContextDataTest, EncodingKeepsOnlyUnreservedBytes)
{
    EXPECT_EQ(RVQURLEncode("é"), "%C3%A9");
    EXPECT_EQ(RVQURLEncode("!*'();:@&=+$,/?%#[]"), "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D");
    EXPECT_EQ(RVQURLEncode("aZ09-_.~ "), "aZ09-_.~%20");
}

TEST(ContextDataTest, DottedKeysNestAndLeavesMayAlsoBePrefixes)
{
    auto tree = RVQTranslateContextData(ns::Dictionary{{"a", "x"}, {"a.b", "y"}, {"..a..c..", 5}});
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(RVQSerializeToQueryString(tree), "&a=x&a.&b=y&c=5&.a");
}

TEST(ContextDataTest, SerialisesEachKindOfValue)
{
    auto data = ns::Dictionary{
        {"text", "MyApp 1.0 (7)"},       {"empty", ""}, {"list", ns::Array::create({"x", "y"})},
        {"k", ns::Dictionary::create()}, {"real", 2.5}, {"flag", true},
    };
    EXPECT_EQ(RVQSerializeToQueryString(data), "&flag=1&k.&.k&list=x%2Cy&real=2.5&text=MyApp%201.0%20%287%29");

    // Reals that are whole numbers read as integers, zero and one included.
    auto reals = ns::Dictionary{{"a", 0.0}, {"b", 1.0}, {"c", -3.0}, {"d", 0.125}};
    EXPECT_EQ(RVQSerializeToQueryString(reals), "&a=0&b=1&c=-3&d=0.125");
}
