#include "model/xmp/xmp_sdk/xmpcore/tests/XMPTestSupport.h"

#include "model/xmp/xmp_sdk/xmpcore/utilities/XMPUtils.h"

#include <cmath>

namespace property_tests {

using namespace xmptest;

namespace {

constexpr const char* kNS = "http://ns.example.com/proptest/1.0/";

class PropertyTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        XMPMeta::RegisterNamespace(kNS, "pt", nullptr, nullptr);
    }

    std::vector<std::string> Items(const XMPMeta& meta, const char* array)
    {
        std::vector<std::string> out;
        const XMP_Index count = meta.CountArrayItems(kNS, array);
        for (XMP_Index i = 1; i <= count; ++i) {
            XMP_StringPtr value = nullptr;
            meta.GetArrayItem(kNS, array, i, &value, nullptr, nullptr);
            out.push_back(value);
        }
        return out;
    }

    // x-default A, en-US B, en-GB C, in that order.
    void MakeMatrix(XMPMeta& meta, const char* name = "pt:alt")
    {
        meta.SetLocalizedText(kNS, name, "", "x-default", "A", 0);
        meta.AppendArrayItem(kNS, name, 0, "B", 0);
        meta.SetQualifier(kNS, (std::string(name) + "[2]").c_str(), kXMP_NS_XML, "lang", "en-us", 0);
        meta.AppendArrayItem(kNS, name, 0, "C", 0);
        meta.SetQualifier(kNS, (std::string(name) + "[3]").c_str(), kXMP_NS_XML, "lang", "EN-gb", 0);
    }

    std::vector<std::string> Langs(const XMPMeta& meta, const char* name = "pt:alt")
    {
        std::vector<std::string> out;
        const XMP_Index count = meta.CountArrayItems(kNS, name);
        for (XMP_Index i = 1; i <= count; ++i) {
            const std::string item = std::string(name) + "[" + std::to_string(i) + "]";
            XMP_StringPtr lang = nullptr, value = nullptr;
            meta.GetQualifier(kNS, item.c_str(), kXMP_NS_XML, "lang", &lang, nullptr, nullptr);
            meta.GetProperty(kNS, item.c_str(), &value, nullptr, nullptr);
            out.push_back(std::string(lang) + "=" + value);
        }
        return out;
    }

    using Strings = std::vector<std::string>;
};

TEST_F(PropertyTest, ArrayIndexAndInsertion)
{
    struct Case {
        XMP_Index index;
        XMP_OptionBits options;
        std::vector<std::string> items;
        Failure failure;
    };
    const XMP_OptionBits before = kXMP_InsertBeforeItem, after = kXMP_InsertAfterItem;
    const Case cases[] = {
        {3, 0, {"A", "B", "X"}, {}},
        {3, before, {"A", "B", "X"}, {}},
        {3, after, {"A", "B"}, {104, "Can't insert before or after implicit new item"}},
        {2, after, {"A", "B", "X"}, {}},
        {0, after, {"X", "A", "B"}, {}},
        {0, 0, {"A", "B"}, {104, "Array index out of bounds"}},
        {0, before, {"A", "B"}, {104, "Array index out of bounds"}},
        {1, before, {"X", "A", "B"}, {}},
        {1, after, {"A", "X", "B"}, {}},
        {2, 0, {"A", "X"}, {}},
        {-1, 0, {"A", "X"}, {}},
        {-1, after, {"A", "B", "X"}, {}},
        {4, 0, {"A", "B"}, {104, "Array index out of bounds"}},
        {-2, 0, {"A", "B"}, {104, "Array index out of bounds"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " options " << std::hex << c.options);
        XMPMeta meta;
        meta.AppendArrayItem(kNS, "pt:list", kXMP_PropArrayIsOrdered, "A", 0);
        meta.AppendArrayItem(kNS, "pt:list", 0, "B", 0);
        EXPECT_EQ(Raised([&] { meta.SetArrayItem(kNS, "pt:list", c.index, "X", c.options); }), c.failure);
        EXPECT_EQ(Items(meta, "pt:list"), c.items);
    }

    XMPMeta meta;
    meta.AppendArrayItem(kNS, "pt:bag", kXMP_PropValueIsArray, "first", 0);
    meta.AppendArrayItem(kNS, "pt:bag", kXMP_PropArrayIsAltText, "last",
                         0); // the form of a present array is not compared
    XMP_StringPtr value = nullptr;
    XMP_OptionBits options = 0;
    ASSERT_TRUE(meta.GetArrayItem(kNS, "pt:bag", -1, &value, nullptr, nullptr));
    EXPECT_STREQ(value, "last");
    EXPECT_FALSE(meta.GetArrayItem(kNS, "pt:bag", 3, &value, nullptr, nullptr));
    EXPECT_TRUE(meta.DoesArrayItemExist(kNS, "pt:bag", 2));
    EXPECT_FALSE(meta.DoesArrayItemExist(kNS, "pt:bag", 3));
    meta.GetProperty(kNS, "pt:bag", nullptr, nullptr, &options);
    EXPECT_EQ(options, kXMP_PropValueIsArray);

    meta.SetProperty(kNS, "pt:simple", "s", 0);
    EXPECT_EQ(Raised([&] { meta.GetArrayItem(kNS, "pt:bag", 0, &value, nullptr, nullptr); }),
              (Failure{102, "Array index must be larger than zero"}));
    EXPECT_EQ(Raised([&] { meta.SetArrayItem(kNS, "pt:none", 1, "x", 0); }),
              (Failure{102, "Specified array does not exist"}));
    EXPECT_EQ(Raised([&] { meta.AppendArrayItem(kNS, "pt:none", 0, "x", 0); }),
              (Failure{103, "Explicit arrayOptions required to create new array"}));
    EXPECT_EQ(Raised([&] { meta.AppendArrayItem(kNS, "pt:none", kXMP_PropValueIsStruct, "x", 0); }),
              (Failure{103, "Only array form flags allowed for arrayOptions"}));
    EXPECT_EQ(Raised([&] { meta.AppendArrayItem(kNS, "pt:simple", kXMP_PropValueIsArray, "x", 0); }),
              (Failure{102, "The named property is not an array"}));

    meta.AppendArrayItem(kNS, "pt:seq", kXMP_PropArrayIsOrdered, "x", 0);
    meta.GetProperty(kNS, "pt:seq", nullptr, nullptr, &options);
    EXPECT_EQ(options, kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered);
}

TEST_F(PropertyTest, ChoosingLocalizedText)
{
    XMPMeta meta;
    MakeMatrix(meta);
    ASSERT_EQ(Langs(meta), (Strings{"x-default=A", "en-US=B", "en-GB=C"}));
    const XMP_Node* array = meta.tree.children[0]->children[0];

    struct Case {
        const char* generic;
        const char* specific;
        XMP_Int32 result;
        const char* lang;
    };
    const Case cases[] = {
        {"en", "fr", kXMP_CLT_MultipleGeneric, "en-US"},         {"", "en-GB", kXMP_CLT_SpecificMatch, "en-GB"},
        {"en", "en-US", kXMP_CLT_SpecificMatch, "en-US"},        {"de", "de-DE", kXMP_CLT_XDefault, "x-default"},
        {"en-US", "en-US-x-a", kXMP_CLT_SingleGeneric, "en-US"}, {"e", "fr", kXMP_CLT_XDefault, "x-default"},
        {"", "x-default", kXMP_CLT_SpecificMatch, "x-default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.generic) + "/" + c.specific);
        const XMP_Node* item = nullptr;
        EXPECT_EQ(ChooseLocalizedText(array, c.generic, c.specific, &item), c.result);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->qualifiers[0]->value, c.lang);

        XMP_StringPtr lang = nullptr, value = nullptr;
        ASSERT_TRUE(
            meta.GetLocalizedText(kNS, "pt:alt", c.generic, c.specific, &lang, nullptr, &value, nullptr, nullptr));
        EXPECT_STREQ(lang, c.lang);
    }

    // No x-default: the first item.
    XMPMeta plain;
    plain.AppendArrayItem(kNS, "pt:alt", kXMP_PropArrayIsAltText, "Hallo", 0);
    plain.SetQualifier(kNS, "pt:alt[1]", kXMP_NS_XML, "lang", "de", 0);
    XMP_StringPtr lang = nullptr;
    ASSERT_TRUE(plain.GetLocalizedText(kNS, "pt:alt", "", "it", &lang, nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ(lang, "de");
    EXPECT_FALSE(plain.GetLocalizedText(kNS, "pt:missing", "", "it", &lang, nullptr, nullptr, nullptr, nullptr));

    // Arrays that are not alt-text.
    plain.AppendArrayItem(kNS, "pt:bag", kXMP_PropValueIsArray, "x", 0);
    plain.AppendArrayItem(kNS, "pt:alts", kXMP_PropArrayIsAlternate, "x", 0);
    plain.AppendArrayItem(kNS, "pt:texts", kXMP_PropArrayIsAltText, nullptr, kXMP_PropValueIsStruct);
    for (const char* name : {"pt:bag", "pt:alts"})
        EXPECT_EQ(
            Raised([&] { plain.GetLocalizedText(kNS, name, "", "en", &lang, nullptr, nullptr, nullptr, nullptr); }),
            (Failure{102, "Localized text array is not alt-text"}))
            << name;
    EXPECT_EQ(
        Raised([&] { plain.GetLocalizedText(kNS, "pt:texts", "", "en", &lang, nullptr, nullptr, nullptr, nullptr); }),
        (Failure{102, "Alt-text array item is not simple"}));
    plain.AppendArrayItem(kNS, "pt:nolang", kXMP_PropArrayIsAltText, "x", 0);
    EXPECT_EQ(
        Raised([&] { plain.GetLocalizedText(kNS, "pt:nolang", "", "en", &lang, nullptr, nullptr, nullptr, nullptr); }),
        (Failure{102, "Alt-text array item has no language qualifier"}));
    EXPECT_EQ(Raised([&] { plain.SetLocalizedText(kNS, "pt:nolang", "", "en", "v", 0); }),
              (Failure{102, "Language qualifier must be first"}));
}

TEST_F(PropertyTest, SettingLocalizedText)
{
    struct Case {
        const char* generic;
        const char* specific;
        Strings after;
    };
    const Case onMatrix[] = {
        {"", "x-default", {"x-default=Z", "en-US=B", "en-GB=C"}},
        {"", "en-US", {"x-default=A", "en-US=Z", "en-GB=C"}},
        {"en-GB", "en-GB-x", {"x-default=A", "en-US=B", "en-GB=Z"}},
        {"en", "fr", {"x-default=A", "en-US=B", "en-GB=C", "fr=Z"}},
        {"de", "de-DE", {"x-default=A", "en-US=B", "en-GB=C", "de-DE=Z"}},
        {"", "EN-us", {"x-default=A", "en-US=Z", "en-GB=C"}},
    };
    for (const Case& c : onMatrix) {
        SCOPED_TRACE(std::string(c.generic) + "/" + c.specific);
        XMPMeta meta;
        MakeMatrix(meta);
        meta.SetLocalizedText(kNS, "pt:alt", c.generic, c.specific, "Z", 0);
        EXPECT_EQ(Langs(meta), c.after);
    }

    XMPMeta meta;
    meta.SetLocalizedText(kNS, "pt:alt", "", "en-US", "Same", 0);
    EXPECT_EQ(Langs(meta), (Strings{"x-default=Same", "en-US=Same"}));
    XMP_OptionBits options = 0;
    meta.GetProperty(kNS, "pt:alt", nullptr, nullptr, &options);
    EXPECT_EQ(options, kXMP_PropArrayFormMask);
    meta.SetLocalizedText(kNS, "pt:alt", "", "en-US", "Both", 0); // x-default had the same text
    EXPECT_EQ(Langs(meta), (Strings{"x-default=Both", "en-US=Both"}));
    meta.SetLocalizedText(kNS, "pt:alt", "", "x-default", "All", 0);
    EXPECT_EQ(Langs(meta), (Strings{"x-default=All", "en-US=All"}));

    meta.SetLocalizedText(kNS, "pt:only", "", "x-default", "One", 0);
    EXPECT_EQ(Langs(meta, "pt:only"), (Strings{"x-default=One"}));
    meta.SetLocalizedText(kNS, "pt:only", "de", "de-DE", "Two", 0); // the lone x-default follows the new text
    EXPECT_EQ(Langs(meta, "pt:only"), (Strings{"x-default=Two", "de-DE=Two"}));

    meta.AppendArrayItem(kNS, "pt:de", kXMP_PropArrayIsAltText, "Alt", 0);
    meta.SetQualifier(kNS, "pt:de[1]", kXMP_NS_XML, "lang", "de", 0);
    meta.SetLocalizedText(kNS, "pt:de", "", "de", "Neu", 0); // a lone item gains an x-default copy
    EXPECT_EQ(Langs(meta, "pt:de"), (Strings{"x-default=Neu", "de=Neu"}));

    // An x-default further down is brought to the front first.
    meta.AppendArrayItem(kNS, "pt:late", kXMP_PropArrayIsAltText, "Eins", 0);
    meta.SetQualifier(kNS, "pt:late[1]", kXMP_NS_XML, "lang", "de", 0);
    meta.AppendArrayItem(kNS, "pt:late", 0, "One", 0);
    meta.SetQualifier(kNS, "pt:late[2]", kXMP_NS_XML, "lang", "x-default", 0);
    meta.SetLocalizedText(kNS, "pt:late", "", "fr", "Un", 0);
    EXPECT_EQ(Langs(meta, "pt:late"), (Strings{"x-default=One", "de=Eins", "fr=Un"}));

    meta.SetProperty(kNS, "pt:simple", "s", 0);
    EXPECT_EQ(Raised([&] { meta.SetLocalizedText(kNS, "pt:simple", "", "en", "v", 0); }),
              (Failure{102, "Localized text array is not alt-text"}));
}

TEST_F(PropertyTest, DeletingLocalizedText)
{
    struct Case {
        const char* generic;
        const char* specific;
        Strings after;
    };
    const Case cases[] = {
        {"", "en-GB", {"x-default=A", "en-US=B"}},
        {"", "x-default", {"en-US=B", "en-GB=C"}},
        {"en", "", {"x-default=A", "en-US=B", "en-GB=C"}},
        {"", "fr", {"x-default=A", "en-US=B", "en-GB=C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.generic) + "/" + c.specific);
        XMPMeta meta;
        MakeMatrix(meta);
        meta.DeleteLocalizedText(kNS, "pt:alt", c.generic, c.specific);
        EXPECT_EQ(Langs(meta), c.after);
    }

    XMPMeta meta;
    meta.SetLocalizedText(kNS, "pt:alt", "", "en-US", "Same", 0);
    meta.SetLocalizedText(kNS, "pt:alt", "", "fr", "Autre", 0);
    ASSERT_EQ(Langs(meta), (Strings{"x-default=Same", "en-US=Same", "fr=Autre"}));
    meta.DeleteLocalizedText(kNS, "pt:alt", "", "fr");
    EXPECT_EQ(Langs(meta), (Strings{"x-default=Same", "en-US=Same"}));
    meta.DeleteLocalizedText(kNS, "pt:alt", "", "x-default"); // takes the item with the same text along
    EXPECT_TRUE(Langs(meta).empty());
    EXPECT_TRUE(meta.DoesPropertyExist(kNS, "pt:alt")); // the array stays

    meta.SetLocalizedText(kNS, "pt:two", "", "en-US", "Same", 0);
    meta.DeleteLocalizedText(kNS, "pt:two", "", "en-US");
    EXPECT_TRUE(Langs(meta, "pt:two").empty());
    meta.DeleteLocalizedText(kNS, "pt:missing", "", "en-US");
}

TEST_F(PropertyTest, TypedValuesRoundTrip)
{
    XMPMeta meta;
    meta.SetProperty_Bool(kNS, "pt:b", true, 0);
    meta.SetProperty_Int(kNS, "pt:i", -2147483647 - 1, 0);
    meta.SetProperty_Int64(kNS, "pt:l", -9223372036854775807LL - 1, 0);
    meta.SetProperty_Float(kNS, "pt:f", 1.5, 0);
    meta.SetProperty_Float(kNS, "pt:big", 1e300, 0);
    XMP_DateTime date;
    XMPUtils::ConvertToDate("2004-05-06T10:30:45.5+02:00", &date);
    meta.SetProperty_Date(kNS, "pt:d", date, 0);

    const std::pair<const char*, const char*> texts[] = {
        {"pt:b", "True"},
        {"pt:i", "-2147483648"},
        {"pt:l", "-9223372036854775808"},
        {"pt:f", "1.500000"},
        {"pt:d", "2004-05-06T10:30:45.5+02:00"},
    };
    for (const auto& [name, text] : texts) {
        XMP_StringPtr value = nullptr;
        ASSERT_TRUE(meta.GetProperty(kNS, name, &value, nullptr, nullptr));
        EXPECT_STREQ(value, text) << name;
    }

    bool b = false;
    XMP_Int32 i = 0;
    XMP_Int64 l = 0;
    double f = 0;
    XMP_DateTime d;
    EXPECT_TRUE(meta.GetProperty_Bool(kNS, "pt:b", &b, nullptr));
    EXPECT_TRUE(b);
    EXPECT_TRUE(meta.GetProperty_Int(kNS, "pt:i", &i, nullptr));
    EXPECT_EQ(i, -2147483647 - 1);
    EXPECT_TRUE(meta.GetProperty_Int64(kNS, "pt:l", &l, nullptr));
    EXPECT_EQ(l, -9223372036854775807LL - 1);
    EXPECT_TRUE(meta.GetProperty_Float(kNS, "pt:f", &f, nullptr));
    EXPECT_EQ(f, 1.5);
    EXPECT_TRUE(meta.GetProperty_Float(kNS, "pt:big", &f, nullptr)); // written in full, never cut short
    EXPECT_EQ(f, 1e300);
    EXPECT_TRUE(meta.GetProperty_Date(kNS, "pt:d", &d, nullptr));
    EXPECT_EQ(XMPUtils::CompareDateTime(d, date), 0);
    EXPECT_EQ(d.nanosecond, 500000000);
    EXPECT_FALSE(meta.GetProperty_Int(kNS, "pt:missing", &i, nullptr));

    meta.SetProperty(kNS, "pt:padded", " 42 \t", 0);
    EXPECT_TRUE(meta.GetProperty_Int(kNS, "pt:padded", &i, nullptr));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(meta.GetProperty_Float(kNS, "pt:padded", &f, nullptr));
    EXPECT_EQ(f, 42.0);
    meta.SetProperty(kNS, "pt:wide", "2147483648", 0);
    EXPECT_EQ(Raised([&] { meta.GetProperty_Int(kNS, "pt:wide", &i, nullptr); }), (Failure{5, "Overflow condition"}));
    EXPECT_TRUE(meta.GetProperty_Int64(kNS, "pt:wide", &l, nullptr));
    EXPECT_EQ(l, 2147483648LL);
    meta.SetProperty(kNS, "pt:padded", " true", 0);
    EXPECT_EQ(Raised([&] { meta.GetProperty_Bool(kNS, "pt:padded", &b, nullptr); }),
              (Failure{4, "Invalid Boolean string"}));
    meta.SetProperty(kNS, "pt:padded", " 2004", 0); // dates are not trimmed
    EXPECT_EQ(Raised([&] { meta.GetProperty_Date(kNS, "pt:padded", &d, nullptr); }),
              (Failure{4, "Invalid year in date string"}));
    meta.SetProperty(kNS, "pt:s", nullptr, kXMP_PropValueIsStruct);
    for (auto get : {+[](XMPMeta& m) {
                         bool v;
                         m.GetProperty_Bool(kNS, "pt:s", &v, nullptr);
                     },
                     +[](XMPMeta& m) {
                         XMP_Int32 v;
                         m.GetProperty_Int(kNS, "pt:s", &v, nullptr);
                     },
                     +[](XMPMeta& m) {
                         double v;
                         m.GetProperty_Float(kNS, "pt:s", &v, nullptr);
                     },
                     +[](XMPMeta& m) {
                         XMP_DateTime v;
                         m.GetProperty_Date(kNS, "pt:s", &v, nullptr);
                     }})
        EXPECT_EQ(Raised([&] { get(meta); }), (Failure{102, "Property must be simple"}));
}

TEST_F(PropertyTest, ValuesAreCleanedAndChecked)
{
    XMPMeta meta;
    meta.SetProperty(kNS, "pt:ctl",
                     "a\x01"
                     "b\tc\nd\re\x7F"
                     "f\x1F",
                     0);
    XMP_StringPtr value = nullptr;
    meta.GetProperty(kNS, "pt:ctl", &value, nullptr, nullptr);
    EXPECT_STREQ(value, "a b\tc\nd\re f ");

    meta.SetProperty(kNS, "pt:ok", "caf\xC3\xA9 \xF0\x9F\x98\x80 \xEF\xBF\xBD", 0);
    for (const char* bad : {"x\xEF\xBF\xBE", "\xEF\xBF\xBF"})
        EXPECT_EQ(Raised([&] { meta.SetProperty(kNS, "pt:ok", bad, 0); }),
                  (Failure{201, "U+FFFE and U+FFFF are not allowed in XML"}));
    EXPECT_EQ(Raised([&] { meta.SetProperty(kNS, "pt:ok", "\xED\xA0\x80", 0); }),
              (Failure{4, "Bad UTF-8 - surrogate code point"}));
    EXPECT_EQ(Raised([&] { meta.SetProperty(kNS, "pt:ok", "cut \xE2\x82", 0); }),
              (Failure{4, "Invalid UTF-8 data byte"}));
    meta.GetProperty(kNS, "pt:ok", &value, nullptr, nullptr);
    EXPECT_STREQ(value, "caf\xC3\xA9 \xF0\x9F\x98\x80 \xEF\xBF\xBD");

    meta.SetQualifier(kNS, "pt:ok", kXMP_NS_XML, "lang", "EN-us", 0);
    meta.GetQualifier(kNS, "pt:ok", kXMP_NS_XML, "lang", &value, nullptr, nullptr);
    EXPECT_STREQ(value, "en-US");
    EXPECT_EQ(Raised([&] { meta.SetQualifier(kNS, "pt:none", kNS, "q", "v", 0); }),
              (Failure{102, "Specified property does not exist"}));
}

TEST_F(PropertyTest, CompositeNodesAndTheirForms)
{
    XMPMeta meta;
    meta.SetStructField(kNS, "pt:s", kNS, "f", "1", 0);
    XMP_OptionBits options = 0;
    meta.GetProperty(kNS, "pt:s", nullptr, nullptr, &options);
    EXPECT_EQ(options, kXMP_PropValueIsStruct);
    XMP_StringPtr value = nullptr;
    ASSERT_TRUE(meta.GetStructField(kNS, "pt:s", kNS, "f", &value, nullptr, nullptr));
    EXPECT_STREQ(value, "1");
    EXPECT_TRUE(meta.DoesStructFieldExist(kNS, "pt:s", kNS, "f"));
    EXPECT_EQ(Raised([&] { meta.SetProperty(kNS, "pt:s", "v", 0); }),
              (Failure{102, "Composite nodes can't have values"}));
    EXPECT_EQ(Raised([&] { meta.SetProperty(kNS, "pt:s", nullptr, 0); }),
              (Failure{102, "Requested and existing composite form mismatch"}));
    EXPECT_TRUE(meta.DoesStructFieldExist(kNS, "pt:s", kNS, "f"));
    meta.SetProperty(kNS, "pt:s", nullptr, kXMP_PropValueIsStruct);
    EXPECT_FALSE(meta.DoesStructFieldExist(kNS, "pt:s", kNS, "f"));

    meta.SetProperty(kNS, "pt:v", "text", 0);
    meta.SetQualifier(kNS, "pt:v", kNS, "q", "Q", 0);
    EXPECT_EQ(Raised([&] { meta.SetProperty(kNS, "pt:v", nullptr, 0); }),
              (Failure{102, "Composite nodes can't have values"}));
    meta.SetProperty(kNS, "pt:v", nullptr, kXMP_DeleteExisting | kXMP_PropArrayIsOrdered);
    meta.GetProperty(kNS, "pt:v", &value, nullptr, &options);
    EXPECT_STREQ(value, "");
    EXPECT_EQ(options, kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered);
    EXPECT_EQ(Raised([&] { meta.SetProperty(kNS, "pt:v", "x", kXMP_PropIsCompact); }),
              (Failure{103, "Unrecognized option flags"}));
    meta.SetProperty(kNS, "pt:u", "http://example.com/", kXMP_PropValueIsURI);
    meta.GetProperty(kNS, "pt:u", nullptr, nullptr, &options);
    EXPECT_EQ(options, kXMP_PropValueIsURI);
}

} // namespace

} // namespace property_tests
