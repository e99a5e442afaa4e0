/*
 * Pins down the exact results of the JSON parser on unusual numbers and broken texts. Each input
 * is parsed, the outcome and the stored pairs are written as one line of text, and that line is
 * compared with the expected one. Because the pairs are dumped after an error too, a row also
 * shows how much was kept before parsing stopped.
 */
#include "engine/base/text/JSONParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

using namespace base::JSON;

// Declared ahead because dump and dumpObject call each other for nested values.
void dump(const Value& value, std::string& out);

void dumpObject(const Object& object, std::string& out)
{
    out += '{';
    for (const auto& [key, value] : object) {
        out += key + ':';
        dump(value, out);
        out += ',';
    }
    out += '}';
}

void dump(const Value& value, std::string& out)
{
    // Hexadecimal output shows the float exactly, with no decimal rounding to hide a changed bit:
    // 5 prints as 0x1.4p+2, which is 1.25 * 4. The sign of a negative zero stays visible as well.
    if (value.is<float>()) {
        char text[32];
        std::snprintf(text, sizeof text, "%a", double(*static_cast<const float*>(value.value())));
        out += text;
    } else if (value.is<std::string>()) {
        out += '"' + *static_cast<const std::string*>(value.value()) + '"';
    } else if (value.is<Array>()) {
        out += '[';
        for (const auto& element : *static_cast<const Array*>(value.value())) {
            dump(element, out);
            out += ',';
        }
        out += ']';
    } else if (value.is<Object>()) {
        dumpObject(*static_cast<const Object*>(value.value()), out);
    }
}

// "ok" or the error text, then what was stored (pairs before an error stay).
std::string read(const std::string& text)
{
    // Lives outside the try block so that pairs stored before a throw can still be dumped.
    Object result;
    std::string out;
    try {
        Parser().parse(text.data(), text.data() + text.size(), result);
        out = "ok ";
    } catch (const std::invalid_argument& error) {
        out = std::string(error.what()) + " ";
    }
    dumpObject(result, out);
    return out;
}

// A value that starts with a digit or a minus is read as a number, so -inf passes while .5 and +1
// are refused at their first character. Out-of-range numbers are no error: 1e99 becomes inf and
// 1e-99 becomes 0. Reading stops where the number ends, so 1e5e5 stores 100000 and then misses the
// brace. A broken array is not stored, but a complete inner object is kept even if the outer brace
// is missing.
TEST(JSONParserForms, NumbersAndErrorsReadAsTheyAlwaysHave)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"({"a":-1.5e3,"b":[1,2,{"c":"x"}]})", R"(ok {a:-0x1.77p+10,b:[0x1p+0,0x1p+1,{c:"x",},],})"},
        {R"({"a":01})", "ok {a:0x1p+0,}"},
        {R"({"a":-inf})", "ok {a:-inf,}"},
        {R"({"a":0x1A})", "ok {a:0x1.ap+4,}"},
        {R"({"a":1e99})", "ok {a:inf,}"},
        {R"({"a":1e-99})", "ok {a:0x0p+0,}"},
        {R"({"a":-0})", "ok {a:-0x0p+0,}"},
        {R"({"a":5.})", "ok {a:0x1.4p+2,}"},
        {R"({"a":0.1000000000000000055511151231257827})", "ok {a:0x1.99999ap-4,}"},
        {R"({"a":12345678901234567890123})", "ok {a:0x1.4ea15cp+73,}"},
        {R"({"a":-})", "Expected <number> {}"},
        {R"({"a":.5})", "Expected <value> {}"},
        {R"({"a":+1})", "Expected <value> {}"},
        {R"({"a":1,5})", R"(Expected " {a:0x1p+0,})"},
        {R"({"a":1e5e5})", "Expected } {a:0x1.86ap+16,}"},
        {R"({"a":1.5x})", "Expected } {a:0x1.8p+0,}"},
        {R"({"a":1_0})", "Expected } {a:0x1p+0,}"},
        {R"({"a":[1 2]})", "Expected ] {}"},
        {R"({"a":{"b":1})", "Expected } {a:{b:0x1p+0,},}"},
        {R"({"a" 1})", "Expected : {}"},
        {"[1]", "Expected { {}"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(read(text), expected) << text;
}

} // namespace
