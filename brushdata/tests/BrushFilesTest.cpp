/*
 * Pins down how brush JSON is read, first as a whole file and then value by value. A value is a
 * dictionary with a type and a value, and the tests fix what comes back when either is missing or
 * of another kind.
 */
#include "brushdata/BrushFiles.h"
#include "brushdata/TypedValue.h"

#include "platform/foundation/archives/JSON.h"

#include <gtest/gtest.h>

#include <string>

namespace brushdata {
namespace {

TEST(BrushFilesTest, ValidateBrushJSONAnswersTheGUIDOfABrushOnly)
{
    // An empty answer means no usable GUID. The entry needs a type and a value that isn't empty,
    // but not a text: the number 42 answers "42".
    const struct {
        const char* text;
        const char* guid;
    } cases[] = {
        {"", ""},
        {R"({"GUID": {"type": "char", "value": "A1B2"})", ""}, // cut short
        {"not json at all", ""},
        {R"({"GUID": {"value": "A1B2"}})", ""},
        {R"({"GUID": {"type": "char"}})", ""},
        {R"({"GUID": {"type": "char", "value": ""}})", ""},
        {R"({"GUID": "A1B2"})", ""},
        {R"(["GUID"])", ""},
        {R"({"GUID": {"type": "char", "value": "A1B2"}})", "A1B2"},
        {R"({"GUID": {"type": "int32", "value": 42}, "brush": {"class": "x"}})", "42"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validateBrushJSON(c.text), c.guid) << c.text;
    using namespace std::string_view_literals;
    // The sv suffix keeps the full length, zero byte included. As a plain C string the text would
    // end at the zero before the function saw it, and the junk would go untested.
    EXPECT_EQ(validateBrushJSON("{\"GUID\": {\"type\": \"char\", \"value\": \"Z9\"}}\0trailing junk"sv), "Z9")
        << "the text ends at its first zero byte";
}

TEST(BrushFilesTest, TypedValuesReadOneWayEverywhere)
{
    auto doc = ns::JSONSerialization::JSONObjectWithData(R"({
        "real": {"type": "double", "value": 2.5}, "int": {"type": "int32", "value": -7},
        "yes": {"type": "bool", "value": true}, "word": {"type": "char", "value": "soft"},
        "novalue": {"type": "char"}, "notype": {"value": "x"}, "plain": 3,
        "unitword": {"type": "unit", "value": "soft"}, "big": {"type": "double", "value": 1e12}})")
                   ->dictionary();
    EXPECT_EQ(typed::number(doc, "real"), 2.5);
    // The fraction is dropped: 2.5 reads as 2.
    EXPECT_EQ(typed::integer(doc, "real"), 2);
    EXPECT_EQ(typed::integer(doc, "int"), -7);
    EXPECT_EQ(typed::number(doc, "yes"), 1);
    EXPECT_TRUE(typed::flag(doc, "yes"));
    EXPECT_EQ(typed::number(doc, "word"), 0) << "a text is not a number";
    EXPECT_EQ(typed::number(doc, "missing", 100), 100);
    EXPECT_EQ(typed::number(doc, "novalue", 100), 100);
    EXPECT_EQ(typed::number(doc, "plain", 100), 100) << "a bare number is not a typed value";

    EXPECT_EQ(typed::text(doc, "word"), "soft");
    EXPECT_EQ(typed::text(doc, "novalue"), "");
    // A missing type gives no text at all, while a missing value gives an empty one, so callers
    // can tell the two apart.
    EXPECT_EQ(typed::text(doc, "notype"), std::nullopt);
    EXPECT_EQ(typed::text(doc, "real"), "2.5") << "a number's text is its JSON text";
    EXPECT_EQ(typed::text(doc, "int"), "-7");
    EXPECT_EQ(typed::charText(doc, "word"), "soft");
    // The value is a text here too; the type "unit" is what rules it out.
    EXPECT_EQ(typed::charText(doc, "unitword"), "") << "only char entries are texts";
    EXPECT_EQ(typed::charText(doc, "novalue"), "");
    EXPECT_EQ(typed::charText(doc, "missing"), "");
}

} // namespace
} // namespace brushdata
