/*
 * Covers the JSON parser's contract: the kinds of value it reads, its error texts, relaxed keys,
 * input ranges and the nesting limit. The helpers parse a text into an Object and take typed
 * values out of it, or turn a thrown std::invalid_argument into its message. Tests that care about
 * what was already in the result, or about where the input ends, call the parser directly.
 */
#include "engine/base/text/JSONParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using base::JSON::Array;
using base::JSON::Object;
using base::JSON::Value;

// The expectation does not stop the test, so the type is checked again before the cast; a value of
// another kind yields 0.
float number(const Value& v)
{
    EXPECT_TRUE(v.is<float>());
    return v.is<float>() ? *static_cast<const float*>(v.value()) : 0.0f;
}

std::string text(const Value& v)
{
    EXPECT_TRUE(v.is<std::string>());
    return v.is<std::string>() ? *static_cast<const std::string*>(v.value()) : std::string();
}

// Starts from an empty Object. If the parser throws, the partial result is lost, so tests that
// need it keep their own Object.
Object parse(const std::string& json, bool relaxed = false)
{
    base::JSON::Parser parser;
    parser.setRelaxed(relaxed);
    Object result;
    parser.parse(json.c_str(), result);
    return result;
}

// A text that parses gives "no error", which matches none of the parser's messages.
std::string errorOf(const std::string& json, bool relaxed = false)
{
    try {
        parse(json, relaxed);
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "no error";
}

TEST(JSONParserTest, ReadsEveryKindOfValue)
{
    // Six pairs give five keys, because the second "a" replaces the first. The backslash in the
    // string is kept as an ordinary character, and the text after the closing brace is ignored.
    Object result = parse(" { \"n\" : -1.5e2 , \"s\": \"x\\y\", \"list\": [1, \"two\", [3], {\"four\": 4}],"
                          "\"o\": {\"inner\": {}}, \"a\": 1, \"a\": 2 } trailing text");
    ASSERT_EQ(result.size(), 5u);
    EXPECT_EQ(number(result["n"]), -150.0f);
    EXPECT_EQ(text(result["s"]), "x\\y");
    EXPECT_EQ(number(result["a"]), 2.0f);

    ASSERT_TRUE(result["list"].is<Array>());
    const Array& list = *static_cast<const Array*>(result["list"].value());
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(number(list[0]), 1.0f);
    EXPECT_EQ(text(list[1]), "two");
    ASSERT_TRUE(list[2].is<Array>());
    EXPECT_EQ(*static_cast<const Array*>(list[2].value()), Array{Value(3.0f)});
    ASSERT_TRUE(list[3].is<Object>());
    EXPECT_EQ(*static_cast<const Object*>(list[3].value()), (Object{{"four", Value(4.0f)}}));

    ASSERT_TRUE(result["o"].is<Object>());
    // An empty object is stored as a value of its own, not dropped.
    EXPECT_EQ(*static_cast<const Object*>(result["o"].value()), (Object{{"inner", Value(Object{})}}));
}

TEST(JSONParserTest, NumbersAreWhateverStrtofAccepts)
{
    struct Case {
        const char* json;
        float value;
    };
    const Case cases[] = {
        {"{\"v\":0}", 0.0f},     {"{\"v\":12}", 12.0f}, {"{\"v\":-0.25}", -0.25f}, {"{\"v\":1e3}", 1000.0f},
        {"{\"v\":0x10}", 16.0f}, {"{\"v\":007}", 7.0f}, {"{\"v\":2.5E-1}", 0.25f}, {"{\"v\":-inf}", -INFINITY},
    };
    // Hexadecimal and leading zeros are accepted beyond standard JSON; 007 is decimal 7, not
    // octal.
    for (const Case& c : cases) {
        EXPECT_EQ(number(parse(c.json)["v"]), c.value) << c.json;
    }
}

// Blank input counts as an empty object, not as an error, and parsing ends at the first object's
// closing brace.
TEST(JSONParserTest, EmptyTextsAndObjects)
{
    EXPECT_TRUE(parse("").empty());
    EXPECT_TRUE(parse(" \t\n ").empty());
    EXPECT_TRUE(parse("{}").empty());
    EXPECT_TRUE(parse("{ } [1, 2] garbage").empty());
}

TEST(JSONParserTest, ErrorsCarryTheirFixedTexts)
{
    struct Case {
        const char* json;
        bool relaxed;
        const char* error;
    };
    // The same text can fail differently by mode. After the comma in {"a":1,} strict mode wants a
    // quote, while relaxed mode takes an empty bare key and then misses the colon. In {mode_2:1}
    // the underscore ends the bare key after "mode", so the colon is missing there too. The
    // literal true is not a known value.
    const Case cases[] = {
        {"[1]", false, "Expected {"},
        {"{\"a\":1", false, "Expected }"},
        {"{\"a\":1 \"b\":2}", false, "Expected }"},
        {"{\"a\":true}", false, "Expected <value>"},
        {"{\"a\":", false, "Expected <value>"},
        {"{\"a\":[1,]}", false, "Expected <value>"},
        {"{\"a\":-}", false, "Expected <number>"},
        {"{\"a\" 1}", false, "Expected :"},
        {"{\"a\":1,}", false, "Expected \""},
        {"{\"a\":1,}", true, "Expected :"},
        {"{\"a\":\"open}", false, "Expected \""},
        {"{rate:1}", false, "Expected \""},
        {"{\"a\":[1 2]}", false, "Expected ]"},
        {"{mode_2:1}", true, "Expected :"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf(c.json, c.relaxed), c.error) << c.json;
    }
}

TEST(JSONParserTest, RelaxedKeysAreBareSymbols)
{
    // Relaxed mode adds bare keys of letters and digits, allows space before the colon, and still
    // takes quoted keys.
    Object result = parse("{rate: 0.5, mode2 :3, \"quoted\": \"q\"}", true);
    EXPECT_EQ(number(result["rate"]), 0.5f);
    EXPECT_EQ(number(result["mode2"]), 3.0f);
    EXPECT_EQ(text(result["quoted"]), "q");
}

TEST(JSONParserTest, FillsWithoutClearingAndKeepsPairsReadBeforeAnError)
{
    base::JSON::Parser parser;
    // One key the text does not mention and one that it overwrites, to tell filling from
    // replacing.
    Object result{{"old", Value(1.0f)}, {"a", Value(9.0f)}};
    EXPECT_THROW(parser.parse("{\"a\": 1, \"b\": [2], \"c\": {\"d\": 3, \"e\": x}}", result), std::invalid_argument);
    // The three are old, a and b. The nested object fails at x before it is stored, so c is
    // missing along with its good pair d.
    EXPECT_EQ(result.size(), 3u);
    EXPECT_EQ(number(result["old"]), 1.0f);
    EXPECT_EQ(number(result["a"]), 1.0f);
    EXPECT_TRUE(result["b"].is<Array>());
    EXPECT_EQ(result.count("c"), 0u);
}

TEST(JSONParserTest, RangesEndWhereTheyAreToldAndMayHoldZeroBytes)
{
    base::JSON::Parser parser;
    // The explicit length is needed because a string built from the bare literal would end at the
    // zero byte inside the value.
    const std::string json("{\"s\":\"a\0b\", \"n\":12345}", 23);
    Object whole;
    parser.parse(json.data(), json.data() + json.size(), whole);
    EXPECT_EQ(text(whole["s"]), std::string("a\0b", 3));
    EXPECT_EQ(number(whole["n"]), 12345.0f);

    // A number cut by the end of the range is read only up to it.
    const std::string cut = "{\"n\":12}";
    Object shortened;
    // Six bytes end right after the 1. The 2 that follows in memory must not be read, so n becomes
    // 1, and the error comes from the missing brace.
    EXPECT_THROW(parser.parse(cut.data(), cut.data() + 6, shortened), std::invalid_argument);
    EXPECT_EQ(number(shortened["n"]), 1.0f);
}

TEST(JSONParserTest, DeepNestingIsRefusedInsteadOfOverflowingTheStack)
{
    // The parser has to give up with an error of its own before 100000 nested arrays use up the
    // stack.
    std::string deep = "{\"a\":" + std::string(100000, '[');
    EXPECT_EQ(errorOf(deep), "Nesting too deep");
    // Guards the other side: 100 nested arrays are within the limit. The exact limit is not fixed
    // by this test.
    std::string fine = "{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}";
    EXPECT_EQ(parse(fine).size(), 1u);
}

} // namespace
