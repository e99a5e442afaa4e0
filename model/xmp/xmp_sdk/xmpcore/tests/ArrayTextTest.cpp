/*
 * Checks how SXMPUtils turns an array into one line of text and splits such text back into items.
 * The fixture holds one metadata object whose "subject" array is rebuilt as needed; its helpers
 * wrap the two library calls and read the result back. The catenation test also feeds its expected
 * text to the split, so quoting rules must agree in both directions. The remaining tests cover
 * refused arguments, the array form, and qualifiers that stay with an item when it is reused.
 */
#include "model/xmp/xmp_sdk/xmpcore/tests/ClientTestSupport.h"

using namespace xmpclient;

namespace {

class ArrayTextTest : public ClientTest {
protected:
    // Deleting first matters because a loop calls this for case after case, and leftover items
    // would otherwise come before the new ones. The form applies when the first append creates the
    // array, so an empty list leaves no array at all.
    void SetItems(const std::vector<std::string>& items, XMP_OptionBits form = kXMP_PropValueIsArray)
    {
        meta.DeleteProperty(kXMP_NS_DC, "subject");
        for (const std::string& item : items)
            meta.AppendArrayItem(kXMP_NS_DC, "subject", form, item);
    }

    // XMP indexes start at 1, and the first index without an item ends the loop. A missing array
    // therefore gives an empty list, not a failure.
    std::vector<std::string> Items() const
    {
        std::vector<std::string> items;
        std::string value;
        for (XMP_Index i = 1; meta.GetArrayItem(kXMP_NS_DC, "subject", i, &value, nullptr); ++i)
            items.push_back(value);
        return items;
    }

    std::string Catenate(XMP_StringPtr separator = "; ", XMP_StringPtr quotes = "\"", XMP_OptionBits options = 0)
    {
        std::string text;
        SXMPUtils::CatenateArrayItems(meta, kXMP_NS_DC, "subject", separator, quotes, options, &text);
        return text;
    }

    // Replaces what the array holds with the items found in the text. An options value of 0 asks
    // for no particular array form.
    void Separate(const std::string& text, XMP_OptionBits options = 0)
    {
        SXMPUtils::SeparateArrayItems(&meta, kXMP_NS_DC, "subject", options, text);
    }

    SXMPMeta meta;
};

struct CatenateCase {
    std::vector<std::string> items;
    const char* quotes;
    XMP_OptionBits options;
    std::string expected;
};

TEST_F(ArrayTextTest, CatenateQuotesOnlyWhereNeeded)
{
    // An item is quoted when it holds a separator, a tab or a double space, or starts with a
    // quote. So mid"dle stays bare, while mid"dle; is wrapped and its inner quote doubled, giving
    // "mid""dle;". A comma no longer forces quotes once kXMP_SeparateAllowCommas is set.
    const std::vector<CatenateCase> cases = {
        {{"a", "b c", "x;y"}, "\"", 0, "a; b c; \"x;y\""},
        {{"two  spaces"}, "\"", 0, "\"two  spaces\""},
        {{"\"lead"}, "\"", 0, "\"\"\"lead\""},
        {{"a,b"}, "\"", 0, "\"a,b\""},
        {{"a,b"}, "\"", kXMP_SeparateAllowCommas, "a,b"},
        {{"mid\"dle"}, "\"", 0, "mid\"dle"},
        {{"mid\"dle;"}, "\"", 0, "\"mid\"\"dle;\""},
        {{"tab\there"}, "\"", 0, "\"tab\there\""},
        {{"x;y", "\xC2\xBBin\xC2\xAB"},
         "\xC2\xAB\xC2\xBB",
         0,
         "\xC2\xABx;y\xC2\xBB; \xC2\xAB\xC2\xBB\xC2\xBBin\xC2\xAB\xC2\xAB\xC2\xBB"},
        {{"x;y"}, "\xE2\x80\x95", 0, "\xE2\x80\x95x;y\xE2\x80\x95"},
        {{"", "a"}, "\"", 0, "; a"},
    };
    for (const CatenateCase& c : cases) {
        SetItems(c.items);
        EXPECT_EQ(Catenate("; ", c.quotes, c.options), c.expected) << c.items[0];
        // Every text we write comes back as the same items.
        Separate(c.expected, c.options);
        // An empty item is written as nothing between separators, and the split skips runs of
        // separators. "; a" would come back as just "a", so that case has no round trip.
        if (!c.items[0].empty()) {
            EXPECT_EQ(Items(), c.items) << c.expected;
        }
    }

    // The client interface's defaults are "; " and the double quote.
    SetItems({"a", "x;y"});
    std::string text;
    SXMPUtils::CatenateArrayItems(meta, kXMP_NS_DC, "subject", nullptr, nullptr, 0, &text);
    EXPECT_EQ(text, "a; \"x;y\"");

    // A missing array gives an empty text.
    text = "stale";
    SXMPUtils::CatenateArrayItems(meta, kXMP_NS_DC, "missing", "; ", "\"", 0, &text);
    EXPECT_EQ(text, "");
}

TEST_F(ArrayTextTest, CatenateRefusals)
{
    SetItems({"a"});
    struct Row {
        const char* separator;
        const char* quotes;
        Failure failure;
    };
    // Separator rows come first, then quote rows. A separator needs exactly one semicolon, with
    // nothing but spaces around it; a quote string is one mark or a matching pair.
    const Row rows[] = {
        {";;", "\"", {4, "Separator can have only one semicolon"}},
        {",", "\"", {4, "Separator can have only spaces and one semicolon"}},
        {"  ", "\"", {4, "Separator must have one semicolon"}},
        {"", "\"", {4, "Separator must have one semicolon"}},
        {"; ", "x", {4, "Invalid quoting character"}},
        {"; ", "", {4, "Invalid quoting character"}},
        {"; ", "\"x", {4, "Invalid quoting character"}},
        {"; ", "\"\"\"", {4, "Quoting string too long"}},
        {"; ", "\xC2\xAB", {4, "Mismatched quote pair"}},
        {"; ", "\xC2\xAB\"", {4, "Mismatched quote pair"}},
    };
    for (const Row& row : rows) {
        std::string text = "kept";
        EXPECT_EQ(Raised([&] {
                      SXMPUtils::CatenateArrayItems(meta, kXMP_NS_DC, "subject", row.separator, row.quotes, 0, &text);
                  }),
                  row.failure)
            << row.separator << " " << row.quotes;
        // A refused call must leave the caller's string as it was.
        EXPECT_EQ(text, "kept");
    }

    // Localized text is stored as an alternative array, whose items are choices rather than a
    // list, so it cannot be joined.
    meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "T");
    std::string text;
    EXPECT_EQ(Raised([&] { SXMPUtils::CatenateArrayItems(meta, kXMP_NS_DC, "title", "; ", "\"", 0, &text); }),
              (Failure{4, "Named property must be non-alternate array"}));
    meta.AppendArrayItem(kNS, "structs", kXMP_PropValueIsArray, nullptr, kXMP_PropValueIsStruct);
    EXPECT_EQ(Raised([&] { SXMPUtils::CatenateArrayItems(meta, kNS, "structs", "; ", "\"", 0, &text); }),
              (Failure{4, "Array items must be simple"}));
}

struct SeparateCase {
    std::string text;
    XMP_OptionBits options;
    std::vector<std::string> items;
};

TEST_F(ArrayTextTest, SeparateSplitsAtSeparatorsOutsideQuotes)
{
    // A single space stays inside an item, but two in a row separate: "double  space" gives two
    // items. Doubled quotes inside a quoted item shrink to one, and an empty quoted pair still
    // yields one empty item.
    const std::vector<SeparateCase> cases = {
        {"a; \"b;c\"; d", 0, {"a", "b;c", "d"}},
        {"\"say \"\"hi\"\"\"", 0, {"say \"hi\""}},
        {";  ;, \t", 0, {}},
        {"\"\"", 0, {""}},
        {"one two, three", 0, {"one two", "three"}},
        {"one two, three", kXMP_SeparateAllowCommas, {"one two, three"}},
        {"double  space", 0, {"double", "space"}},
        {"\xC2\xABx;y\xC2\xBB; z", 0, {"x;y", "z"}},
        {"\xE2\x80\x9Cq\xE2\x80\x9D, r", 0, {"q", "r"}},
        // A mark with no partner runs to the end of the text.
        {"\xE2\x80\x99open; rest", 0, {"open; rest"}},
        {"\"unclosed; rest", 0, {"unclosed; rest"}},
        {"a\"b", 0, {"a\"b"}},
    };
    for (const SeparateCase& c : cases) {
        // Without the delete, the split would work on the array left by the previous case.
        meta.DeleteProperty(kXMP_NS_DC, "subject");
        Separate(c.text, c.options);
        EXPECT_EQ(Items(), c.items) << c.text;
    }
}

TEST_F(ArrayTextTest, SeparateKeepsReusedItemNodes)
{
    SetItems({"a", "b", "gone"}, kXMP_PropArrayIsOrdered);
    // The note marks the node of "b", so the test can tell a moved node from a new one with the
    // same value.
    meta.SetQualifier(kXMP_NS_DC, "subject[2]", kNS, "note", "kept");
    Separate("b; c; a");
    EXPECT_EQ(Items(), (std::vector<std::string>{"b", "c", "a"}));
    std::string note;
    // "b" was second and is now first, and its note came along. The second item is now "c", which
    // is new and so has no note.
    ASSERT_TRUE(meta.GetQualifier(kXMP_NS_DC, "subject[1]", kNS, "note", &note, nullptr));
    EXPECT_EQ(note, "kept");
    EXPECT_FALSE(meta.DoesPropertyExist(kXMP_NS_DC, "subject[2]/?tst:note"));
    XMP_OptionBits options = 0;
    meta.GetProperty(kXMP_NS_DC, "subject", nullptr, &options);
    // Splitting with options 0 keeps the ordered form the array already had.
    EXPECT_EQ(options & kXMP_PropArrayFormMask, kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered);
}

TEST_F(ArrayTextTest, SeparateRefusals)
{
    SetItems({"a"});
    const std::string before = Dump(meta);
    EXPECT_EQ(Raised([&] { Separate("x", kXMP_PropValueIsStruct); }),
              (Failure{103, "Options can only provide array form"}));
    // SetItems made an unordered array, so asking for an ordered one conflicts with it.
    EXPECT_EQ(Raised([&] { Separate("x", kXMP_PropArrayIsOrdered); }),
              (Failure{102, "Mismatch of specified and existing array form"}));
    meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "T");
    EXPECT_EQ(Raised([&] { SXMPUtils::SeparateArrayItems(&meta, kXMP_NS_DC, "title", 0, "x"); }),
              (Failure{102, "Named property must be non-alternate array"}));
    meta.SetProperty(kNS, "simple", "s");
    EXPECT_EQ(Raised([&] { SXMPUtils::SeparateArrayItems(&meta, kNS, "simple", 0, "x"); }),
              (Failure{102, "Named property must be non-alternate array"}));
    EXPECT_EQ(Raised([&] { SXMPUtils::SeparateArrayItems(nullptr, kNS, "simple", 0, "x"); }),
              (Failure{4, "Null output SXMPMeta pointer"}));
    // The two helper properties must go before the dumps are compared, or they would show up as
    // differences.
    meta.DeleteProperty(kXMP_NS_DC, "title");
    meta.DeleteProperty(kNS, "simple");
    EXPECT_EQ(Dump(meta), before);

    // A missing array is made with the given form.
    SXMPUtils::SeparateArrayItems(&meta, kNS, "made", kXMP_PropArrayIsOrdered, "p; q");
    XMP_OptionBits options = 0;
    ASSERT_TRUE(meta.GetProperty(kNS, "made", nullptr, &options));
    EXPECT_EQ(options, kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered);
    EXPECT_EQ(meta.CountArrayItems(kNS, "made"), 2);
}

} // namespace
