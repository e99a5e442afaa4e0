/*
 * Checks reading JSON text into Value trees and writing them back. The plain reader and writer are
 * tested first, including the errors they hand out. The depth-limited and record-limited readers
 * are then compared with what the plain reader makes of the expected text, so those tests rely on
 * the plain reader being right.
 */
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/archives/JSON.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ns;

TEST(JSON, ReadsIntoValuesWithTheirKinds)
{
    auto v = JSONSerialization::JSONObjectWithData(
        R"({"i": 5, "n": -5, "u": 18446744073709551615, "r": 1.5, "e": 1e2, "b": true, "z": null,
            "s": "\u00e9\n", "a": [1, {"k": []}]})");
    ASSERT_TRUE(v);
    auto d = v->dictionary();
    // The kind follows from how the number is written and how large it is: 18446744073709551615 is
    // too big for a signed 64-bit integer and becomes Unsigned, and 1e2 is Real although its value
    // is whole.
    EXPECT_EQ(d->objectForKey("i").kind(), Value::Kind::Signed);
    EXPECT_EQ(d->objectForKey("n").integerValue(), -5);
    EXPECT_EQ(d->objectForKey("u").kind(), Value::Kind::Unsigned);
    EXPECT_EQ(d->objectForKey("r").kind(), Value::Kind::Real);
    EXPECT_EQ(d->objectForKey("e").kind(), Value::Kind::Real);
    EXPECT_EQ(d->objectForKey("b").kind(), Value::Kind::Bool);
    // Both checks are needed: a null member must stay in the dictionary under its key, not be
    // dropped as if it were absent.
    EXPECT_TRUE(d->containsKey("z"));
    EXPECT_TRUE(d->objectForKey("z").isNull());
    EXPECT_EQ(d->objectForKey("s"), Value("\u00e9\n"));
    EXPECT_EQ(d->objectForKey("a"), Value(Array::create({1, Dictionary::create({{"k", Array::create()}})})));

    auto top = JSONSerialization::JSONObjectWithData("\"fragment\"");
    ASSERT_TRUE(top);
    EXPECT_EQ(*top, Value("fragment"));
}

TEST(JSON, WritesAndReadsBack)
{
    Value tree(Dictionary::create({{"b", false}, {"a", Array::create({-1, 2.5, "q\"", Value()})}}));
    auto text = JSONSerialization::dataWithJSONObject(tree);
    ASSERT_TRUE(text);
    // The keys come out as a, b although the dictionary was listed as b, a, so the expected text
    // can be compared exactly.
    EXPECT_EQ(*text, R"({"a":[-1,2.5,"q\"",null],"b":false})");
    auto back = JSONSerialization::JSONObjectWithData(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, tree);
    // The kind is checked separately so that a false read back as the number 0 would be noticed
    // whatever equality says about the two.
    EXPECT_EQ(back->dictionary()->objectForKey("b").kind(), Value::Kind::Bool);
}

TEST(JSON, ErrorsOnBadTextAndUnwritableValues)
{
    // The explicit lengths keep the zero bytes, at which construction from a plain C string would
    // stop. Cut there, the 13-byte text would be just {"a":1}, which is valid; the reader must see
    // the whole length and refuse it.
    for (std::string bad : {std::string(), std::string("{"), std::string("[1,]"), std::string("{\"a\" 1}"),
                            std::string("nul"), std::string(100000, '['), std::string("{\"a\":1}\0{\"b\":", 13),
                            std::string("[1]\0", 4), std::string("[\"a\0b\"]", 7)}) {
        ErrorPtr error;
        EXPECT_FALSE(JSONSerialization::JSONObjectWithData(bad, &error)) << bad.substr(0, 10);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), kCocoaErrorDomain);
    }
    // JSON has no form for raw data, dates, NaN or infinity. The infinity sits inside an array, so
    // the writer must also fail for a value it meets further down.
    for (Value bad : {Value(Data::fromString("x")), Value(Date::now()), Value(std::nan("")),
                      Value(Array::create({std::numeric_limits<double>::infinity()}))}) {
        ErrorPtr error;
        EXPECT_FALSE(JSONSerialization::dataWithJSONObject(bad, false, &error));
        EXPECT_TRUE(error);
    }
}

TEST(JSON, DepthLimitedReadsDropOnlyTheDeepParts)
{
    std::string deep =
        R"({"a":[1,{"b":[)" + std::string(100000, '[') + std::string(100000, ']') + R"(],"k":2}],"c":3})";
    bool truncated = false;
    // The outer object is level 1, the array a level 2, the object in it level 3 and b level 4.
    // What b holds would be level 5, so b stays but is empty, while k and c after it survive.
    auto value = JSONSerialization::JSONObjectWithDataLimitingDepth(deep, 4, &truncated);
    ASSERT_TRUE(value);
    EXPECT_TRUE(truncated);
    auto expected = JSONSerialization::JSONObjectWithData(R"({"a":[1,{"b":[],"k":2}],"c":3})");
    EXPECT_EQ(*value, *expected);

    auto shallow = JSONSerialization::JSONObjectWithDataLimitingDepth(R"([[1],{"x":[2]}])", 3, &truncated);
    ASSERT_TRUE(shallow);
    // The flag was still true from the call before, so the reader must clear it when nothing is
    // dropped. The deepest part, [2], is at level 3 and just fits.
    EXPECT_FALSE(truncated);
    EXPECT_EQ(shallow->array()->count(), 2u);
    // An object left out of an object takes its key with it; its later siblings stay.
    auto keyed =
        JSONSerialization::JSONObjectWithDataLimitingDepth(R"({"a":{"b":{"c":1},"e":[3]},"d":2})", 2, &truncated);
    ASSERT_TRUE(keyed);
    EXPECT_TRUE(truncated);
    // At a limit of 2 the object a is kept, but its members b and e are containers at level 3 and
    // go together with their keys, leaving a empty.
    EXPECT_EQ(*keyed, *JSONSerialization::JSONObjectWithData(R"({"a":{},"d":2})"));
    ErrorPtr error;
    // The depth limit does not excuse broken text: an unfinished array still gives no value and an
    // error.
    EXPECT_FALSE(JSONSerialization::JSONObjectWithDataLimitingDepth("[1,", 3, &truncated, &error));
    EXPECT_TRUE(error);
}

// A listing keeps the records its request asked for: the array at the path holds its first elements, the rest are
// read past, and everything around it reads as the plain reader gives it; handed over, the records come one by one.
TEST(JSON, ListingsKeepTheRecordsAskedForAndReadPastTheRest)
{
    // The name assets also occurs inside the first record and under other. Only the array reached
    // through _embedded may be shortened, so these two must come through whole.
    const std::string listing =
        R"({"_embedded":{"assets":[{"id":1,"assets":[7,8]},{"id":2},{"id":3,"deep":{"x":[1]}},4,"five"],"n":1},)"
        R"("other":{"assets":[1,2,3]},"total":5,"_links":{"next":"n"}})";
    // Dereferences the result unchecked, so it may only be given text that the plain reader
    // accepts.
    const auto plain = [](const char* text) { return *JSONSerialization::JSONObjectWithData(text); };
    struct Case {
        std::size_t maximum;
        const char* expected;
    };
    // The maximum is tried below the five records, at zero, and above them; with 9 the result must
    // equal the whole listing.
    for (const Case& c :
         {Case{2, R"({"_embedded":{"assets":[{"id":1,"assets":[7,8]},{"id":2}],"n":1},"other":{"assets":[1,2,3]},)"
                  R"("total":5,"_links":{"next":"n"}})"},
          Case{0, R"({"_embedded":{"assets":[],"n":1},"other":{"assets":[1,2,3]},"total":5,"_links":{"next":"n"}})"},
          Case{9, listing.c_str()}}) {
        SCOPED_TRACE(c.maximum);
        auto read =
            JSONSerialization::JSONObjectWithDataReadingRecords(listing, {{"_embedded", "assets"}, c.maximum, nullptr});
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, plain(c.expected));
    }

    std::vector<Value> handed;
    JSONRecordsReading oneByOne{{"_embedded", "assets"}, 4, [&](Value record) { handed.push_back(record); }};
    auto read = JSONSerialization::JSONObjectWithDataReadingRecords(listing, oneByOne);
    ASSERT_TRUE(read);
    // Records given to the callback are not stored as well, so the array at the path is present
    // but empty.
    EXPECT_EQ(*read, plain(R"({"_embedded":{"assets":[],"n":1},"other":{"assets":[1,2,3]},"total":5,)"
                           R"("_links":{"next":"n"}})"));
    // With a maximum of 4 the callback gets three objects and the number 4 in text order; the
    // fifth record, "five", is never handed over.
    EXPECT_EQ(handed, (std::vector<Value>{plain(R"({"id":1,"assets":[7,8]})"), plain(R"({"id":2})"),
                                          plain(R"({"id":3,"deep":{"x":[1]}})"), Value(4)}));

    // Parts nested past the depth are left out, unbuilt, within the records and around them; so a text nested
    // deeper than the plain reader takes is read too.
    auto shallow = JSONSerialization::JSONObjectWithDataReadingRecords(
        R"({"r":[[1,[2]],{"a":{"b":1},"c":2},3],"x":{"y":[]}})", {{"r"}, 2, nullptr, 3});
    ASSERT_TRUE(shallow);
    // The limits work together: the maximum of 2 drops the third record, and the depth of 3 drops
    // [2] and the member a, both at level 4. The empty array y is at level 3 and stays.
    EXPECT_EQ(*shallow, plain(R"({"r":[[1],{"c":2}],"x":{"y":[]}})"));
    const std::string deep = std::string(2000, '[') + std::string(2000, ']');
    EXPECT_FALSE(JSONSerialization::JSONObjectWithData(deep));
    // The empty path makes the top array itself the list of records, and SIZE_MAX sets no
    // practical cap, so only the depth of 2 cuts the text.
    auto cut = JSONSerialization::JSONObjectWithDataReadingRecords(deep, {{}, SIZE_MAX, nullptr, 2});
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, plain("[[]]"));

    // The top value as the records; a text that is no JSON fails whole, also past the records kept.
    auto top = JSONSerialization::JSONObjectWithDataReadingRecords("[1,[2],{\"a\":3}]", {{}, 1, nullptr});
    ASSERT_TRUE(top);
    EXPECT_EQ(*top, plain("[1]"));
    ErrorPtr error;
    // The fault lies in the third element while only one is kept, so elements that are read past
    // must still be parsed.
    EXPECT_FALSE(
        JSONSerialization::JSONObjectWithDataReadingRecords(R"({"a":[1,2,{"b":}]})", {{"a"}, 1, nullptr}, &error));
    EXPECT_TRUE(error);
}
