/*
 * Checks the key path readers against small JSON texts, and the base model's default behaviour.
 * The first test reads many paths from one shared reply; the second runs a table of rows, each
 * with its own JSON, through readers wrapped to a common signature. The last test covers what the
 * base model refuses and what it leaves empty.
 */
#include "model/publish/VoruzaPublishKeyPathReaders.h"

#include "model/publish/VoruzaPublishBaseModel.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/archives/JSON.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The text must be valid JSON, because the parse result is dereferenced without a check.
ns::Value json(const char* text)
{
    return *ns::JSONSerialization::JSONObjectWithData(std::string_view(text));
}

TEST(VoruzaPublishKeyPathReadersTest, EachReaderKeepsItsTypeAndItsAnswerForMissingNullOrWrongValues)
{
    // One reply holds each shape under its own key: number, text, zero, null, dictionary and
    // array. The pairs "n" and "s", and "when" and "whenText", differ only in whether the digits
    // are a number or a text.
    const ns::Value reply = json(R"({"n":5,"s":"12","z":0,"nul":null,"when":1700000000,"whenText":"1700000000",
        "stats":{"items":{"count":3}},"list":[{"count":4}],"dict":{"a":1},"arr":[1]})");
    // Numbers: a string stays a string in both readers.
    EXPECT_EQ(VoruzaPublishNumberKeyPathNilIfNull(reply, "s"), ns::Value("12"));
    // The zero fallback is for values that are neither number nor text, so "12" comes back as
    // text, not as 12 or 0.
    EXPECT_EQ(VoruzaPublishNumberKeyPathZeroIfNull(reply, "s"), ns::Value("12"));
    EXPECT_EQ(VoruzaPublishNumberKeyPathNilIfNull(reply, "n"), ns::Value(5));
    EXPECT_EQ(VoruzaPublishNumberKeyPathNilIfNull(reply, "nul"), std::nullopt);
    // Null and a dictionary both count as no number here and take the fallback.
    EXPECT_EQ(VoruzaPublishNumberKeyPathZeroIfNull(reply, "nul"), ns::Value(0));
    EXPECT_EQ(VoruzaPublishNumberKeyPathZeroIfNull(reply, "dict"), ns::Value(0));
    // Dotted paths walk dictionaries, never arrays.
    EXPECT_EQ(VoruzaPublishNumberKeyPathNilIfNull(reply, "stats.items.count"), ns::Value(3));
    // The array's first element does have a "count" of 4, so finding none shows that the path
    // stops at the array.
    EXPECT_EQ(VoruzaPublishNumberKeyPathNilIfNull(reply, "list.count"), std::nullopt);
    EXPECT_EQ(VoruzaPublishNumberKeyPathNilIfNull(reply, "n.count"), std::nullopt);
    // The same rule holds at the top level: a reply that is itself an array has no keys to look
    // up.
    EXPECT_EQ(VoruzaPublishNumberKeyPathNilIfNull(json("[1]"), "n"), std::nullopt);
    // Dates: a number other than 0 only.
    ASSERT_TRUE(VoruzaPublishDateKeyPathNilIfNull(reply, "when"));
    EXPECT_EQ(VoruzaPublishDateKeyPathNilIfNull(reply, "when")->timeIntervalSince1970(), 1700000000.0);
    // In turn: a zero, a null, digits held as text, and a key that is absent.
    for (const char* path : {"z", "nul", "whenText", "missing"})
        EXPECT_FALSE(VoruzaPublishDateKeyPathNilIfNull(reply, path)) << path;
    // Texts, dictionaries and arrays.
    EXPECT_EQ(VoruzaPublishStringKeyPathNilIfNull(reply, "s"), "12");
    // The number 5 is not turned into the text "5".
    EXPECT_EQ(VoruzaPublishStringKeyPathNilIfNull(reply, "n"), std::nullopt);
    EXPECT_EQ(VoruzaPublishStringKeyPathEmptyIfNull(reply, "nul"), "");
    EXPECT_TRUE(VoruzaPublishDictKeyPathNilIfNull(reply, "dict"));
    // Dictionary and array are swapped here and below, so neither reader accepts the other's type.
    EXPECT_FALSE(VoruzaPublishDictKeyPathNilIfNull(reply, "arr"));
    EXPECT_TRUE(VoruzaPublishArrayKeyPathNilIfNull(reply, "arr"));
    EXPECT_FALSE(VoruzaPublishArrayKeyPathNilIfNull(reply, "dict"));
}

// A reader's answer as one value: null for none, the number or text otherwise.
using Reader = std::function<ns::Value(const ns::Value&, std::string_view)>;
// Turns an optional number or text into a plain value, so that one expected column can serve all
// rows. T must be something ns::Value can be built from.
template <class T> ns::Value valueOf(const std::optional<T>& v)
{
    return v ? ns::Value(*v) : ns::Value();
}

// Each row names a reader, a JSON text, a path and the expected value. The boolean rows follow the
// text rule: "-007" is true because 7 follows the sign and zeros, while "0.5" is false because a
// point follows the zero. The integer rows stop at the first character that does not fit, so "
// -12abc" gives -12.
TEST(VoruzaPublishKeyPathReadersTest, TextsReadAsThePlatformReadsThemAndPathsThroughScalarsFallBack)
{
    // This and the next reader accept the same values and differ only in the fallback: null for
    // none here, 0 there.
    const Reader numberNil = [](auto& j, auto p) { return valueOf(VoruzaPublishNumberKeyPathNilIfNull(j, p)); };
    const Reader numberZero = [](auto& j, auto p) { return VoruzaPublishNumberKeyPathZeroIfNull(j, p); };
    // The bool, integer and double readers have no way to say none, so a wrong type shows up as
    // false, 0 or 0.0 in the table.
    const Reader boolean = [](auto& j, auto p) { return ns::Value(VoruzaPublishBoolKeyPathNoIfNull(j, p)); };
    const Reader integer = [](auto& j, auto p) { return ns::Value(VoruzaPublishIntegerKeyPathZeroIfNull(j, p)); };
    const Reader real = [](auto& j, auto p) { return ns::Value(VoruzaPublishDoubleKeyPathZeroIfNull(j, p)); };
    const Reader textNonEmpty = [](auto& j, auto p) {
        return valueOf(VoruzaPublishStringKeyPathNilIfNullOrEmpty(j, p));
    };
    // Compares dates as seconds since 1970. That shows the fraction of 1400000000.5 is kept, while
    // 0.5 gives no date because its whole part is 0.
    const Reader date = [](auto& j, auto p) {
        auto d = VoruzaPublishDateKeyPathNilIfNull(j, p);
        return d ? ns::Value(d->timeIntervalSince1970()) : ns::Value();
    };
    const struct {
        const char* name;
        // A reference to one of the wrappers above, which must therefore outlive the table.
        const Reader& reader;
        const char* json;
        const char* path;
        ns::Value expected;
    } cases[] = {
        {"a numeric text stays a text", numberNil, R"({"id":"42"})", "id", ns::Value("42")},
        {"null is no number", numberNil, R"({"id":null})", "id", ns::Value()},
        {"a missing number is 0", numberZero, R"({})", "id", ns::Value(0)},
        {"date 0", date, R"({"d":0})", "d", ns::Value()},
        {"date 0.5", date, R"({"d":0.5})", "d", ns::Value()},
        {"date as text", date, R"({"d":"1400000000"})", "d", ns::Value()},
        {"date with a fraction", date, R"({"d":1400000000.5})", "d", ns::Value(1400000000.5)},
        {"true", boolean, R"({"b":true})", "b", ns::Value(true)},
        {"1", boolean, R"({"b":1})", "b", ns::Value(true)},
        {"\"1\"", boolean, R"({"b":"1"})", "b", ns::Value(true)},
        {"\"true\"", boolean, R"({"b":"true"})", "b", ns::Value(true)},
        {"\"yes\"", boolean, R"({"b":"yes"})", "b", ns::Value(true)},
        {"\" T\"", boolean, R"({"b":" T"})", "b", ns::Value(true)},
        {"\"-007\"", boolean, R"({"b":"-007"})", "b", ns::Value(true)},
        {"false", boolean, R"({"b":false})", "b", ns::Value(false)},
        {"0", boolean, R"({"b":0})", "b", ns::Value(false)},
        {"\"0\"", boolean, R"({"b":"0"})", "b", ns::Value(false)},
        {"\"0.5\"", boolean, R"({"b":"0.5"})", "b", ns::Value(false)},
        {"\"no\"", boolean, R"({"b":"no"})", "b", ns::Value(false)},
        {"\"false\"", boolean, R"({"b":"false"})", "b", ns::Value(false)},
        {"an object", boolean, R"({"b":{"x":1}})", "b", ns::Value(false)},
        {"an array", boolean, R"({"b":[1]})", "b", ns::Value(false)},
        {"null", boolean, R"({"b":null})", "b", ns::Value(false)},
        {"an empty text", textNonEmpty, R"({"s":""})", "s", ns::Value()},
        {"one blank stays", textNonEmpty, R"({"s":" "})", "s", ns::Value(" ")},
        {"through a text", numberZero, R"({"stats":"n/a"})", "stats.followers", ns::Value(0)},
        {"through a number", integer, R"({"stats":3})", "stats.followers", ns::Value(0)},
        {"through an object", numberZero, R"({"stats":{"followers":12}})", "stats.followers", ns::Value(12)},
        {"the longest decimal prefix", integer, R"({"n":" -12abc"})", "n", ns::Value(-12)},
        {"no digits", integer, R"({"n":"abc"})", "n", ns::Value(0)},
        {"a real truncates", integer, R"({"n":7.9})", "n", ns::Value(7)},
        {"a real text", real, R"({"n":"2.5kg"})", "n", ns::Value(2.5)},
        {"an object is no real", real, R"({"n":{}})", "n", ns::Value(0.0)},
    };
    // EXPECT_EQ does not stop the loop, so one run reports all failing rows, each by its name.
    for (const auto& c : cases)
        EXPECT_EQ(c.reader(json(c.json), c.path), c.expected) << c.name;
}

TEST(VoruzaPublishKeyPathReadersTest, TheBaseModelHasNoMappingOrCopyOfItsOwn)
{
    // Mapping is left to derived models: the base throws, even for a null value, instead of
    // returning an empty model.
    EXPECT_THROW((void)VoruzaPublishBaseModel::objectFromJson(ns::Value()), ns::InvalidArgumentException);
    VoruzaPublishBaseModel model;
    // A derived model that is to be copied has to override copyObject, as VoruzaPublishUser does.
    EXPECT_THROW((void)model.copyObject(), ns::InvalidArgumentException);
    // The dictionary is empty but must not be null, since it is dereferenced here.
    EXPECT_TRUE(model.dictionary()->empty());
    EXPECT_FALSE(model.sourceImageURL());
}

} // namespace
