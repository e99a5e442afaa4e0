/*
 * Checks the process-wide namespace registry and alias map after start-up, the rules of a single
 * namespace table, and how chains of aliases are resolved. The start-up check runs in a child
 * process, because its exact counts hold only while nothing else has been registered, and it
 * reports back through its exit status. The other tests run in the shared process: one works on a
 * table of its own, the other adds to the shared registry under example URIs.
 */
#include "model/xmp/xmp_sdk/xmpcore/tests/XMPTestSupport.h"

#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPCore_Impl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace xmptest;

namespace {

// Written out from the standards and the toolkit's own host, not from the constants.
const std::pair<const char*, const char*> kStandard[] = {
    {"xml:", "http://www.w3.org/XML/1998/namespace"},
    {"rdf:", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"},
    {"dc:", "http://purl.org/dc/elements/1.1/"},
    {"xmp:", "http://ns.voruza.com/xap/1.0/"},
    {"pdf:", "http://ns.voruza.com/pdf/1.3/"},
    {"tamsor:", "http://ns.voruza.com/tamsor/1.0/"},
    {"album:", "http://ns.voruza.com/album/1.0/"},
    {"exif:", "http://ns.voruza.com/exif/1.0/"},
    {"aux:", "http://ns.voruza.com/exif/1.0/aux/"},
    {"exifEX:", "http://cipa.jp/exif/1.0/"},
    {"tiff:", "http://ns.voruza.com/tiff/1.0/"},
    {"png:", "http://ns.voruza.com/png/1.0/"},
    {"jpeg:", "http://ns.voruza.com/jpeg/1.0/"},
    {"jp2k:", "http://ns.voruza.com/jp2k/1.0/"},
    {"crs:", "http://ns.voruza.com/Rawvane-settings/1.0/"},
    {"asf:", "http://ns.voruza.com/asf/1.0/"},
    {"wav:", "http://ns.voruza.com/xmp/wav/1.0/"},
    {"bmsp:", "http://ns.voruza.com/Pictova/1.0/"},
    {"creatorAtom:", "http://ns.voruza.com/creatorAtom/1.0/"},
    {"xmpx:", "http://ns.voruza.com/xmp/transient/1.0/"},
    {"xmpRights:", "http://ns.voruza.com/xap/1.0/rights/"},
    {"xmpMM:", "http://ns.voruza.com/xap/1.0/mm/"},
    {"xmpBJ:", "http://ns.voruza.com/xap/1.0/bj/"},
    {"xmpNote:", "http://ns.voruza.com/xmp/note/"},
    {"xmpDM:", "http://ns.voruza.com/xmp/1.0/DynamicMedia/"},
    {"xmpScript:", "http://ns.voruza.com/xmp/1.0/Script/"},
    {"bext:", "http://ns.voruza.com/bwf/bext/1.0/"},
    {"AEScart:", "http://ns.voruza.com/aes/cart/"},
    {"riffinfo:", "http://ns.voruza.com/riff/info/"},
    {"xmpT:", "http://ns.voruza.com/xap/1.0/t/"},
    {"xmpTPg:", "http://ns.voruza.com/xap/1.0/t/pg/"},
    {"xmpG:", "http://ns.voruza.com/xap/1.0/g/"},
    {"xmpGImg:", "http://ns.voruza.com/xap/1.0/g/img/"},
    {"stFnt:", "http://ns.voruza.com/xap/1.0/sType/Font#"},
    {"stDim:", "http://ns.voruza.com/xap/1.0/sType/Dimensions#"},
    {"stEvt:", "http://ns.voruza.com/xap/1.0/sType/ResourceEvent#"},
    {"stRef:", "http://ns.voruza.com/xap/1.0/sType/ResourceRef#"},
    {"stVer:", "http://ns.voruza.com/xap/1.0/sType/Version#"},
    {"stJob:", "http://ns.voruza.com/xap/1.0/sType/Job#"},
    {"stMfs:", "http://ns.voruza.com/xap/1.0/sType/ManifestItem#"},
    {"xmpidq:", "http://ns.voruza.com/xmp/Identifier/qual/1.0/"},
    {"Iptc4xmpCore:", "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/"},
    {"Iptc4xmpExt:", "http://iptc.org/std/Iptc4xmpExt/2008-02-29/"},
    {"DICOM:", "http://ns.voruza.com/DICOM/"},
    {"plus:", "http://ns.useplus.org/ldf/xmp/1.0/"},
    {"pdfaSchema:", "http://www.aiim.org/pdfa/ns/schema#"},
    {"pdfaProperty:", "http://www.aiim.org/pdfa/ns/property#"},
    {"pdfaType:", "http://www.aiim.org/pdfa/ns/type#"},
    {"pdfaField:", "http://www.aiim.org/pdfa/ns/field#"},
    {"pdfaid:", "http://www.aiim.org/pdfa/ns/id/"},
    {"pdfaExtension:", "http://www.aiim.org/pdfa/ns/extension/"},
    {"pdfx:", "http://ns.voruza.com/pdfx/1.3/"},
    {"pdfxid:", "http://www.npes.org/pdfx/ns/id/"},
    {"x:", "voruza:ns:meta/"},
    {"iX:", "http://ns.voruza.com/iX/1.0/"},
};

// Runs in a fresh process, so no other test has added to the process-wide registry yet; exits with the
// number of mismatches, each named on standard error.
void CheckFreshStartUp()
{
    int mismatches = 0;
    // Counts a failure and goes on, so that one run names all mismatches on standard error.
    auto check = [&](bool ok, const std::string& what) {
        if (!ok) {
            ++mismatches;
            std::fprintf(stderr, "mismatch: %s\n", what.c_str());
        }
    };

    check(XMPMeta::Initialize(), "Initialize");
    // The count together with the two-way lookups below shows that the registry holds these pairs
    // and no others. A new standard namespace therefore changes the table, both checks for 55 and
    // the later one for 56.
    check(sRegisteredNamespaces->Count() == 55, "55 URIs, not " + std::to_string(sRegisteredNamespaces->Count()));
    check(std::size(kStandard) == 55, "table size");
    for (const auto& [prefix, uri] : kStandard) {
        XMP_StringPtr got = nullptr;
        XMP_StringLen len = 0;
        // The stored prefix includes its colon, and so does the returned length. The lookup comes
        // first in the condition, so the outputs are read only after it has succeeded.
        check(XMPMeta::GetNamespacePrefix(uri, &got, &len) && std::string(got) == prefix && len == std::strlen(prefix),
              std::string("prefix of ") + uri);
        check(XMPMeta::GetNamespaceURI(prefix, &got, &len) && std::string(got) == uri, std::string("URI of ") + prefix);
    }
    check(sRegisteredAliasMap->size() == 35, "35 aliases, not " + std::to_string(sRegisteredAliasMap->size()));
    check(xdefaultName && *xdefaultName == "x-default", "x-default");

    struct Alias {
        const char* name;
        std::vector<std::pair<std::string, XMP_OptionBits>> actual;
    };
    // Each path starts with the schema, then the property with step kind 1 plus the array's flags:
    // 0x601 is 1 + 0x200 (array) + 0x400 (ordered). An alias with an array form gets a third step
    // that picks the item, the first one or the x-default one. xmp:Title names the whole dc:title
    // and so has only two steps.
    const Alias aliases[] = {
        {"xmp:Author", {{kXMP_NS_DC, kXMP_SchemaNode}, {"dc:creator", 0x601}, {"[1]", kXMP_ArrayIndexStep}}},
        {"xmp:Title", {{kXMP_NS_DC, kXMP_SchemaNode}, {"dc:title", 1}}},
        {"pdf:Title",
         {{kXMP_NS_DC, kXMP_SchemaNode}, {"dc:title", 0x1E01}, {"[?xml:lang=\"x-default\"]", kXMP_QualSelectorStep}}},
        {"tamsor:Marked", {{kXMP_NS_XMP_Rights, kXMP_SchemaNode}, {"xmpRights:Marked", 1}}},
        {"exif:DateTimeDigitized", {{kXMP_NS_XMP, kXMP_SchemaNode}, {"xmp:CreateDate", 1}}},
        {"png:Copyright",
         {{kXMP_NS_DC, kXMP_SchemaNode}, {"dc:rights", 0x1E01}, {"[?xml:lang=\"x-default\"]", kXMP_QualSelectorStep}}},
    };
    for (const Alias& alias : aliases) {
        auto found = sRegisteredAliasMap->find(alias.name);
        bool same = found != sRegisteredAliasMap->end() && found->second.size() == alias.actual.size();
        // An absent alias or a different number of steps has already made same false, so the loop
        // does not touch the iterator or read past the end.
        for (size_t i = 0; same && i < alias.actual.size(); ++i)
            same = found->second[i].step == alias.actual[i].first && found->second[i].options == alias.actual[i].second;
        check(same, std::string("alias ") + alias.name);
    }

    // A second start-up does nothing, so what was registered since stays.
    XMPMeta::RegisterNamespace("http://ns.example.com/late/", "late", nullptr, nullptr);
    check(XMPMeta::Initialize(), "second Initialize");
    // The 55 from start-up and the one registered just above; a start-up that ran again from
    // scratch would have lost it.
    check(sRegisteredNamespaces->Count() == 56, "56 URIs after one more");
    check(sRegisteredAliasMap->size() == 35, "35 aliases after the second start-up");
    check(XMPMeta::GetNamespaceURI("late", nullptr, nullptr), "late registration kept");
    std::exit(mismatches);
}

TEST(NamespaceRegistryDeathTest, StartUpRegistersTheStandardNamespacesAndAliases)
{
    // This style starts the test program anew for the child, so its registry is empty. A plain
    // fork would inherit whatever earlier tests had registered.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckFreshStartUp(), testing::ExitedWithCode(0), "");
}

TEST(NamespaceRegistry, DefineKeepsOnePrefixPerURIAndNumbersClashes)
{
    InitializeCore();
    XMP_NamespaceTable table;
    XMP_StringPtr prefix = nullptr;
    XMP_StringLen len = 0;
    // The result is true only when the URI ends up with the very prefix asked for. On false the
    // outputs still give the prefix it really has.
    EXPECT_TRUE(table.Define(kXMP_NS_DC, "dc", &prefix, &len));
    EXPECT_STREQ(prefix, "dc:");
    EXPECT_EQ(len, 3u);

    EXPECT_FALSE(table.Define("http://ns.example.com/one/", "dc", &prefix, &len));
    EXPECT_STREQ(prefix, "dc_1_:");
    EXPECT_EQ(len, 6u);
    // dc and dc_1_ are both taken by now, so the number goes up to 2. The colon on the suggested
    // prefix is optional.
    EXPECT_FALSE(table.Define("http://ns.example.com/two/", "dc:", &prefix, nullptr));
    EXPECT_STREQ(prefix, "dc_2_:");

    // A URI keeps the prefix it has.
    EXPECT_FALSE(table.Define(kXMP_NS_DC, "other", &prefix, nullptr));
    EXPECT_STREQ(prefix, "dc:");
    EXPECT_TRUE(table.Define(kXMP_NS_DC, "dc:", nullptr, nullptr));
    // A suggestion that was not used must not be registered on the side.
    EXPECT_FALSE(table.GetURI("other", nullptr, nullptr));

    XMP_StringPtr uri = nullptr;
    EXPECT_TRUE(table.GetURI("dc", &uri, nullptr));
    EXPECT_STREQ(uri, kXMP_NS_DC);
    EXPECT_TRUE(table.GetURI("dc:", &uri, nullptr));
    EXPECT_STREQ(uri, kXMP_NS_DC);
    EXPECT_FALSE(table.GetURI("", nullptr, nullptr));
    EXPECT_FALSE(table.GetPrefix("http://ns.example.com/never/", &prefix, nullptr));

    // Once the colon is taken off, neither leaves a name.
    for (const char* bad : {"", ":"})
        EXPECT_EQ(Raised([&] { table.Define("http://ns.example.com/bad/", bad, nullptr, nullptr); }),
                  (Failure{102, "Empty XML name"}))
            << bad;
    // In order: a leading digit, an inner colon, a space, a leading hyphen, a UTF-8 sequence cut
    // short, a continuation byte without a lead, and an encoded surrogate (U+D800).
    for (const char* bad : {"1abc", "a:b", "a b", "-x", "caf\xC3", "\x80x", "x\xED\xA0\x80"})
        EXPECT_EQ(Raised([&] { table.Define("http://ns.example.com/bad/", bad, nullptr, nullptr); }),
                  (Failure{102, "Bad XML name"}))
            << bad;
    EXPECT_EQ(Raised([&] { table.Define("http://ns.example.com/bad/", "a b", nullptr, nullptr); }),
              (Failure{102, "Bad XML name"}));
    // The refused definitions must have left nothing behind for this URI.
    EXPECT_FALSE(table.GetPrefix("http://ns.example.com/bad/", nullptr, nullptr));
    // An underscore may come first, while dot, hyphen and letters beyond ASCII are accepted after
    // it.
    EXPECT_TRUE(table.Define("http://ns.example.com/good/", "_a.b-c\xC3\xA9", &prefix, nullptr));
    EXPECT_STREQ(prefix, "_a.b-c\xC3\xA9:");

    // A private copy holds the same pairs and grows apart.
    XMP_NamespaceTable copy(table);
    copy.Define("http://ns.example.com/copy/", "cp", nullptr, nullptr);
    // The table is counted after the copy has grown, so shared storage would make both counts
    // equal and fail here.
    EXPECT_EQ(copy.Count(), table.Count() + 1);
}

} // namespace

namespace {

// Writes an alias's stored path as "step/options" strings, which compare and print easily. An
// unknown alias gives an empty list.
std::vector<std::string> AliasSteps(const char* alias)
{
    std::vector<std::string> out;
    auto found = sRegisteredAliasMap->find(alias);
    if (found == sRegisteredAliasMap->end())
        return out;
    for (const XPathStepInfo& step : found->second)
        out.push_back(step.step + "/" + std::to_string(step.options));
    return out;
}

TEST(AliasRegistration, ChainsCollapseOntoTheFinalActualAndRepeatsMustAgree)
{
    InitializeCore();
    constexpr const char* kA = "http://ns.example.com/alias-a/";
    constexpr const char* kB = "http://ns.example.com/alias-b/";
    // Both prefixes must be registered before aliases can use their URIs. These entries stay in
    // the process-wide registry after the test.
    XMPMeta::RegisterNamespace(kA, "aa", nullptr, nullptr);
    XMPMeta::RegisterNamespace(kB, "bb", nullptr, nullptr);
    using Steps = std::vector<std::string>;

    // An alias of an alias goes straight to the actual property.
    RegisterAlias(kA, "first", kB, "list", kXMP_PropArrayIsOrdered);
    RegisterAlias(kA, "whole", kB, "list", 0);
    // "whole" is the plain property bb:list, so asking for an ordered array here lands on its
    // first item. 1537 is 0x601, the property step with the array and ordered flags, and 3 is the
    // kind of an index step.
    RegisterAlias(kA, "again", kA, "whole", kXMP_PropArrayIsOrdered);
    EXPECT_EQ(AliasSteps("aa:again"),
              (Steps{std::string(kB) + "/" + std::to_string(kXMP_SchemaNode), "bb:list/1537", "[1]/3"}));
    RegisterAlias(kA, "plainAgain", kA, "whole", 0);
    EXPECT_EQ(AliasSteps("aa:plainAgain"),
              (Steps{std::string(kB) + "/" + std::to_string(kXMP_SchemaNode), "bb:list/1"}));

    // An alias registered before its actual became an alias is redirected.
    RegisterAlias(kA, "early", kA, "later", kXMP_PropArrayIsAltText);
    // "later" becomes an alias only now, so the stored path of "early" has to be rewritten to
    // bb:text while keeping its own form: 7681 is 0x1E01, followed by the step that selects
    // x-default.
    RegisterAlias(kA, "later", kB, "text", 0);
    EXPECT_EQ(AliasSteps("aa:early"), (Steps{std::string(kB) + "/" + std::to_string(kXMP_SchemaNode), "bb:text/7681",
                                             "[?xml:lang=\"x-default\"]/5"}));

    // The same registration again is accepted; a different one is refused.
    RegisterAlias(kA, "first", kB, "list", kXMP_PropArrayIsOrdered);
    EXPECT_EQ(Raised([&] { RegisterAlias(kA, "first", kB, "list", 0); }).id, kXMPErr_BadParam);
    // "first" already stands for a single item, so an array form cannot be put on top of it.
    EXPECT_EQ(Raised([&] { RegisterAlias(kA, "deep", kA, "first", kXMP_PropArrayIsOrdered); }).id, kXMPErr_BadParam);
    EXPECT_EQ(Raised([&] { RegisterAlias(kA, "x/aa:y", kB, "list", 0); }),
              (Failure{102, "Alias and actual property names must be simple"}));
    EXPECT_EQ(Raised([&] { RegisterAlias(kA, "z", kB, "list", kXMP_PropValueIsStruct); }),
              (Failure{103, "Only array form flags are allowed"}));

    // And the lookups follow them.
    XMPMeta meta;
    // Writing through the alias creates bb:list and its first item, and reading by the actual name
    // finds the value there.
    meta.SetProperty(kA, "aa:again", "item", 0);
    XMP_StringPtr value = nullptr;
    ASSERT_TRUE(meta.GetArrayItem(kB, "bb:list", 1, &value, nullptr, nullptr));
    EXPECT_STREQ(value, "item");
}

} // namespace
