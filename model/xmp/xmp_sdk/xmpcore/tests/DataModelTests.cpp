/*
 * Checks the metadata tree at node level: trees are built by hand or through XMPMeta, then names,
 * option bits, order and parent links are read straight from the nodes. Refusals go through
 * Raised, which turns an XMP_Error into an id and a message, so the exact wording is part of what
 * is fixed here. Each test builds its own objects, while the namespace registered in SetUp is
 * shared toolkit state that lets paths with the mt prefix resolve.
 */
#include "model/xmp/xmp_sdk/xmpcore/tests/XMPTestSupport.h"

#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPCore_Impl.h"

using namespace xmptest;

namespace {

constexpr const char* kNS = "http://ns.example.com/modeltest/1.0/";

class DataModelTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        XMPMeta::RegisterNamespace(kNS, "mt", nullptr, nullptr);
    }
};

// An array form brings in the weaker forms it rests on: 0x1000 gains 0x800, 0x400 and 0x200 and
// comes back as 0x1E00. Refusals follow from the completed bits, which is why 0x500 clashes: 0x400
// implies the array bit 0x200, and 0x100 is the struct bit.
TEST_F(DataModelTest, VerifySetOptionsCompletesAndRefuses)
{
    struct Case {
        XMP_OptionBits options;
        const char* value;
        XMP_OptionBits result;
        Failure failure;
    };
    const Case cases[] = {
        {0x1000, nullptr, 0x1E00, {}},
        {0x800, nullptr, 0xE00, {}},
        {0x400, nullptr, 0x600, {}},
        {0x2, "v", 0x2, {}},
        {0x20000000, "v", 0x20000000, {}},
        {0x100, nullptr, 0x100, {}},
        {0x300, nullptr, 0, {103, "IsStruct and IsArray options are mutually exclusive"}},
        {0x500, nullptr, 0, {103, "IsStruct and IsArray options are mutually exclusive"}},
        {0x202, nullptr, 0, {103, "Structs and arrays can't have \"value\" options"}},
        {0x2000, nullptr, 0, {103, "Unrecognized option flags"}},
        {0x8000, "v", 0, {103, "Unrecognized option flags"}},
        {0x1000, "v", 0, {103, "Structs and arrays can't have string values"}},
        {0x100, "v", 0, {103, "Structs and arrays can't have string values"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.options);
        XMP_OptionBits got = 0;
        EXPECT_EQ(Raised([&] { got = VerifySetOptions(c.options, c.value); }), c.failure);
        // An id of -1 is what Raised returns when nothing was thrown, so the result is compared
        // for accepted options only. The 0 in the refused rows is a filler.
        if (c.failure.id < 0) {
            EXPECT_EQ(got, c.result);
        }
    }
}

// The first subtag goes to lower case, a second one of two letters to upper case, and the rest to
// lower case. In zh-Hant-TW the second subtag has four letters and TW comes third, so both end up
// in lower case. Bytes outside ASCII stay as they are, and an empty value or an empty second
// subtag is accepted.
TEST_F(DataModelTest, NormalizeLangValueCasesSubtags)
{
    const std::pair<const char*, const char*> cases[] = {
        {"EN-us", "en-US"},
        {"en-us-x-Foo", "en-US-x-foo"},
        {"zh-Hant-TW", "zh-hant-tw"},
        {"x-default", "x-default"},
        {"FR", "fr"},
        {"de-", "de-"},
        {"i-KLINGON", "i-klingon"},
        {"", ""},
        {"\xC3\x89N-us", "\xC3\x89n-US"},
    };
    for (const auto& [in, out] : cases) {
        XMP_VarString value = in;
        NormalizeLangValue(&value);
        EXPECT_EQ(value, out) << in;
    }
}

// Builds the item without the toolkit's setters, so the flags must be given by hand to agree with
// the qualifier. The language is the first qualifier, which is where Langs looks for it.
XMP_Node* AddLangItem(XMP_Node* array, const char* lang, const char* value)
{
    auto* item = new XMP_Node(array, "[]", value, kXMP_PropHasQualifiers | kXMP_PropHasLang);
    item->qualifiers.push_back(new XMP_Node(item, "xml:lang", lang, kXMP_PropIsQualifier));
    array->children.push_back(item);
    return item;
}

// Gives each item as "lang=text" in array order. Items must have a qualifier, since the first is
// read without a check; the array with the bare item is therefore not passed here.
std::vector<std::string> Langs(const XMP_Node& array)
{
    std::vector<std::string> out;
    for (const XMP_Node* item : array.children)
        out.push_back(item->qualifiers[0]->value + "=" + item->value);
    return out;
}

TEST_F(DataModelTest, NormalizeLangArrayPutsXDefaultFirst)
{
    XMP_Node two(nullptr, "a", kXMP_PropArrayFormMask);
    AddLangItem(&two, "fr-FR", "A");
    AddLangItem(&two, "x-default", "B");
    NormalizeLangArray(&two);
    // The other language keeps its own text; copying the x-default text over it lost a translation.
    EXPECT_EQ(Langs(two), (std::vector<std::string>{"x-default=B", "fr-FR=A"}));

    // Three items show that x-default changes places with the first item rather than pushing the
    // others down: fr, de, x-default becomes x-default, de, fr.
    XMP_Node three(nullptr, "a", kXMP_PropArrayFormMask);
    AddLangItem(&three, "fr-FR", "A");
    AddLangItem(&three, "de-DE", "C");
    AddLangItem(&three, "x-default", "B");
    NormalizeLangArray(&three);
    EXPECT_EQ(Langs(three), (std::vector<std::string>{"x-default=B", "de-DE=C", "fr-FR=A"}));

    // Without an x-default item the order stays as it was.
    XMP_Node none(nullptr, "a", kXMP_PropArrayFormMask);
    AddLangItem(&none, "fr-FR", "A");
    AddLangItem(&none, "de-DE", "C");
    NormalizeLangArray(&none);
    EXPECT_EQ(Langs(none), (std::vector<std::string>{"fr-FR=A", "de-DE=C"}));

    // Refused before anything moves.
    XMP_Node bad(nullptr, "a", kXMP_PropArrayFormMask);
    AddLangItem(&bad, "fr-FR", "A");
    bad.children.push_back(new XMP_Node(&bad, "[]", "bare", 0));
    AddLangItem(&bad, "x-default", "B");
    EXPECT_EQ(Raised([&] { NormalizeLangArray(&bad); }),
              (Failure{203, "AltText array items must have an xml:lang qualifier"}));
    EXPECT_EQ(bad.children[0]->qualifiers[0]->value, "fr-FR");

    // The alt-text bit is left out on purpose. DetectAltText has to add it, giving the full array
    // mask, and also move x-default to the front.
    XMP_Node detect(nullptr, "a", kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered | kXMP_PropArrayIsAlternate);
    AddLangItem(&detect, "de", "1");
    AddLangItem(&detect, "x-default", "2");
    DetectAltText(&detect);
    EXPECT_EQ(detect.options, kXMP_PropArrayFormMask);
    EXPECT_EQ(Langs(detect), (std::vector<std::string>{"x-default=2", "de=1"}));
}

TEST_F(DataModelTest, CloneEraseAndCount)
{
    XMPMeta source;
    source.tree.name = "about";
    source.SetProperty(kNS, "mt:a", "1", 0);
    source.AppendArrayItem(kNS, "mt:list", kXMP_PropArrayIsOrdered, "x", 0);
    source.AppendArrayItem(kNS, "mt:list", 0, "y", 0);
    source.SetQualifier(kNS, "mt:a", kXMP_NS_XML, "lang", "EN-us", 0);

    XMPMeta target;
    // Clone must replace what the target held, so this property has to be gone afterwards.
    target.SetProperty(kXMP_NS_DC, "format", "gone", 0);
    source.Clone(&target, 0);
    EXPECT_EQ(Dump(target), Dump(source));
    EXPECT_FALSE(target.DoesPropertyExist(kXMP_NS_DC, "format"));
    EXPECT_EQ(target.CountArrayItems(kNS, "mt:list"), 2);
    // A missing array counts as 0 items, while a property that exists but is not an array raises
    // an error.
    EXPECT_EQ(target.CountArrayItems(kNS, "mt:missing"), 0);
    EXPECT_EQ(Raised([&] { target.CountArrayItems(kNS, "mt:a"); }),
              (Failure{102, "The named property is not an array"}));

    EXPECT_EQ(Raised([&] { source.Clone(nullptr, 0); }), (Failure{4, "Null clone pointer"}));
    EXPECT_EQ(Raised([&] { source.Clone(&target, 1); }), (Failure{103, "No options are defined yet"}));

    // Erase empties the tree and the object name, but the namespace registry belongs to the
    // toolkit and keeps its mt prefix.
    target.Erase();
    EXPECT_TRUE(target.tree.children.empty());
    EXPECT_TRUE(target.tree.name.empty());
    EXPECT_TRUE(XMPMeta::GetNamespaceURI("mt", nullptr, nullptr));
}

// With the last argument true, a node left with no content is dropped, and so is a parent whose
// children were all dropped. The result is then null and nothing is attached to the new parent.
TEST_F(DataModelTest, CloneSkippingEmptyNodes)
{
    XMP_Node root(nullptr, "root", 0);
    XMP_Node source(nullptr, "mt:s", kXMP_PropValueIsStruct);
    source.children.push_back(new XMP_Node(&source, "mt:f", "", 0));
    source.children.push_back(new XMP_Node(&source, "mt:g", "", 0));
    EXPECT_EQ(CloneSubtree(&source, &root, true), nullptr);
    EXPECT_TRUE(root.children.empty());

    // One child with text is enough to keep the struct. The empty siblings and the empty qualifier
    // are still left out of the copy.
    source.children.push_back(new XMP_Node(&source, "mt:h", "kept", 0));
    source.qualifiers.push_back(new XMP_Node(&source, "mt:q", "", kXMP_PropIsQualifier));
    XMP_Node* copy = CloneSubtree(&source, &root, true);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->children.size(), 1u);
    EXPECT_EQ(copy->children[0]->name, "mt:h");
    EXPECT_EQ(copy->children[0]->parent, copy);
    EXPECT_TRUE(copy->qualifiers.empty());

    // A full copy keeps the empty nodes too. It is added beside the earlier copy, so the root now
    // has two children.
    XMP_Node* full = CloneSubtree(&source, &root, false);
    EXPECT_EQ(full->children.size(), 3u);
    EXPECT_EQ(full->qualifiers.size(), 1u);
    EXPECT_EQ(root.children.size(), 2u);
}

// The option bits on a property must follow its qualifiers. The language and type bits go with
// their own qualifier, and the general qualifier bit stays until the last one is removed.
TEST_F(DataModelTest, DeletingQualifiersClearsTheirFlags)
{
    XMPMeta meta;
    meta.SetProperty(kNS, "mt:p", "v", 0);
    meta.SetQualifier(kNS, "mt:p", kXMP_NS_XML, "lang", "en", 0);
    meta.SetQualifier(kNS, "mt:p", kXMP_NS_RDF, "type", "T", 0);
    meta.SetQualifier(kNS, "mt:p", kNS, "q", "Q", 0);
    // This pointer stays usable while only qualifiers are deleted; it must not be read once mt:p
    // itself is deleted below.
    const XMP_Node* prop = meta.tree.children[0]->children[0];
    ASSERT_EQ(prop->qualifiers.size(), 3u);
    EXPECT_EQ(prop->qualifiers[0]->name, "xml:lang");
    EXPECT_EQ(prop->qualifiers[1]->name, "rdf:type");
    EXPECT_EQ(prop->options, kXMP_PropHasQualifiers | kXMP_PropHasLang | kXMP_PropHasType);

    meta.DeleteProperty(kNS, "mt:p/?rdf:type");
    EXPECT_EQ(prop->options, kXMP_PropHasQualifiers | kXMP_PropHasLang);
    meta.DeleteProperty(kNS, "mt:p/?mt:q");
    meta.DeleteProperty(kNS, "mt:p/@xml:lang");
    EXPECT_EQ(prop->options, 0u);

    XMP_StringPtr uri = nullptr;
    XMP_StringLen len = 9;
    prop->GetLocalURI(&uri, &len);
    EXPECT_STREQ(uri, kNS);
    meta.AppendArrayItem(kNS, "mt:list", kXMP_PropValueIsArray, "x", 0);
    // Array items are named "[]" and have no prefix, so they have no namespace of their own: the
    // URI is empty and its length 0. A schema node gives its own namespace.
    const XMP_Node* item = meta.tree.children[0]->children[1]->children[0];
    item->GetLocalURI(&uri, &len);
    EXPECT_STREQ(uri, "");
    EXPECT_EQ(len, 0u);
    meta.tree.children[0]->GetLocalURI(&uri, &len);
    EXPECT_STREQ(uri, kNS);

    // The last property of a schema takes the schema with it.
    meta.DeleteProperty(kNS, "mt:p");
    meta.DeleteProperty(kNS, "mt:list");
    EXPECT_TRUE(meta.tree.children.empty());
}

} // namespace
