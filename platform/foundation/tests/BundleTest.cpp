/*
 * Tests resource lookup, localized strings and the settings file against real files in temporary
 * folders. The fixture builds a small main bundle with two languages and one nested bundle, then
 * points the process-wide Bundle settings at it; TearDown resets them, as they would otherwise
 * reach later tests. The StringsFile tests feed the parser directly or through a bundle of their
 * own. The last test rewrites and deletes a settings file and reads AppConfiguration after each
 * change.
 */
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/testing/ConfigurationFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ns;

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto fm = FileManager::defaultManager();
        root = dir / "resources";
        EXPECT_TRUE(fm->createDirectoryAtPath(root + "/en.lproj", true));
        EXPECT_TRUE(fm->createDirectoryAtPath(root + "/fr.lproj", true));
        EXPECT_TRUE(fm->createDirectoryAtPath(root + "/core.bundle", true));
        EXPECT_TRUE(PropertyListSerialization::writePropertyList(
            Value(Dictionary::create({{"CFBundleIdentifier", "com.example.test"}, {"Number", 3}})),
            root + "/Info.plist", PropertyListFormat::XML));
        // Each line exercises one feature of the format: a comment before an entry, escaped quotes
        // and a newline, a comment after an entry, UTF-16 escapes, and a key and value without
        // quotes. The lookup tests below depend on these exact texts.
        EXPECT_TRUE(fm->writeString("/* English */\n"
                                    "\"$$$/Menu/Save\" = \"Save\";\n"
                                    "\"quote\" = \"say \\\"hi\\\"\\nnow\"; // trailing comment\n"
                                    "\"unicode\" = \"caf\\U00E9 \\UD83D\\UDE00\";\n"
                                    "bare = word;\n",
                                    root + "/en.lproj/Localizable.strings"));
        EXPECT_TRUE(fm->writeString("\"$$$/Menu/Save\" = \"Enregistrer\";\n", root + "/fr.lproj/Localizable.strings"));
        EXPECT_TRUE(fm->writeString("\"title\" = \"Other table\";\n", root + "/en.lproj/Other.strings"));
        // The missing semicolon is intended: this table must fail to parse.
        EXPECT_TRUE(fm->writeString("\"broken\" = \"no semicolon\"\n", root + "/en.lproj/Broken.strings"));
        EXPECT_TRUE(fm->writeString("void main() {}", root + "/core.bundle/blit.vsh"));
        Bundle::setMainBundlePath(root);
        // There is no en-US.lproj, so the English lookups below also show that a regional language
        // finds the plain en folder.
        Bundle::setPreferredLanguages({"en-US"});
    }
    void TearDown() override
    {
        // The override goes too, since a test that stops at a failed assertion never reaches its
        // own reset.
        Bundle::setLocalizedStringOverride(nullptr);
        Bundle::setPreferredLanguages({});
        Bundle::setMainBundlePath("");
    }
    nstest::TempDir dir;
    std::string root;
};

TEST_F(BundleTest, InfoKeysResourcesAndNestedBundles)
{
    auto main = Bundle::mainBundle();
    EXPECT_EQ(main->bundlePath(), root);
    EXPECT_EQ(main->bundleIdentifier(), "com.example.test");
    EXPECT_EQ(main->infoValue("Number"), Value(3));
    EXPECT_TRUE(main->infoValue("Missing").isNull());

    auto core = Bundle::bundleWithName("core.bundle");
    ASSERT_TRUE(core);
    // The name works with or without its extension, and both calls give the same object, not just
    // an equal bundle.
    EXPECT_EQ(core, Bundle::bundleWithName("core"));
    EXPECT_EQ(core->pathForResource("blit", "vsh"), root + "/core.bundle/blit.vsh");
    EXPECT_FALSE(core->pathForResource("missing", "vsh"));
    // core.bundle has no Info.plist: its dictionary is then empty, not null, which the dereference
    // here relies on.
    EXPECT_TRUE(core->infoDictionary()->empty());
    EXPECT_FALSE(Bundle::bundleWithName("absent"));
    // The next three paths lead to things that do exist, the main bundle's folder and its
    // Info.plist, so they are refused for the ".." and not because nothing is there.
    EXPECT_FALSE(Bundle::bundleWithName("../resources"));
    EXPECT_FALSE(core->pathForResource("../Info", "plist"));
    EXPECT_FALSE(main->pathForResource("Info", "plist", "core.bundle/.."));
    // Found inside en.lproj although the call names no language folder.
    EXPECT_EQ(main->pathForResource("Other", "strings"), root + "/en.lproj/Other.strings");
}

TEST_F(BundleTest, LookupFallsBackToDefaultThenKey)
{
    auto main = Bundle::mainBundle();
    struct Case {
        // An empty table name reads Localizable. The first row has a default that must lose to the
        // table's text; in the third the default is empty, so the key itself comes back. The
        // "unicode" row joins a surrogate pair into one character: 0x10000 + (0x3D << 10) + 0x200
        // = 0x1F600.
        std::string key, defaultValue, table, expected;
    } cases[] = {
        {"$$$/Menu/Save", "Store", "", "Save"},
        {"$$$/Menu/Missing", "Default text", "", "Default text"},
        {"$$$/Menu/Missing", "", "", "$$$/Menu/Missing"},
        {"quote", "", "", "say \"hi\"\nnow"},
        {"unicode", "", "", "caf\u00e9 \U0001F600"},
        {"bare", "", "", "word"},
        {"title", "", "Other", "Other table"},
        {"title", "", "NoSuchTable", "title"},
        {"broken", "fallback", "Broken", "fallback"}, // a malformed table is ignored whole
    };
    for (const auto& c : cases)
        EXPECT_EQ(main->localizedString(c.key, c.defaultValue, c.table), c.expected) << c.key << " " << c.table;
}

TEST_F(BundleTest, PreferredLanguageChoosesTheTable)
{
    auto main = Bundle::mainBundle();
    // Only the .lproj folders count as languages; core.bundle beside them does not appear.
    EXPECT_EQ(main->localizations(), (std::vector<std::string>{"en", "fr"}));
    Bundle::setPreferredLanguages({"fr-CA", "en"});
    EXPECT_EQ(main->preferredLocalization(), "fr");
    EXPECT_EQ(main->localizedString("$$$/Menu/Save", "Store"), "Enregistrer");
    // A key the chosen table lacks yields the default, not another language's text.
    EXPECT_EQ(main->localizedString("quote", "dflt"), "dflt");
    // Neither a de.lproj nor a default language in Info.plist exists here, and the choice still
    // falls on en.
    Bundle::setPreferredLanguages({"de"});
    EXPECT_EQ(main->preferredLocalization(), "en");
}

TEST_F(BundleTest, LanguagePackOverrideComesFirst)
{
    auto main = Bundle::mainBundle();
    std::vector<std::string> asked;
    // The override answers a single key and gives nullopt for the others, which sends those
    // lookups on to the bundle's own tables. It records each question so that the calls can be
    // compared below.
    Bundle::setLocalizedStringOverride([&](const std::string& key, const std::string& table) {
        asked.push_back(table + ":" + key);
        return key == "$$$/Menu/Save" ? std::optional<std::string>("Sichern") : std::nullopt;
    });
    EXPECT_EQ(main->localizedString("$$$/Menu/Save", "Store"), "Sichern");
    EXPECT_EQ(main->localizedString("bare"), "word");
    // The nested bundle has no strings at all, so this text can only come from the override.
    EXPECT_EQ(Bundle::bundleWithName("core")->localizedString("$$$/Menu/Save"), "Sichern");
    EXPECT_EQ(main->localizedString("bare", "", "Localizable"), "word");
    // The override is asked once per lookup, also when it has no answer, and gets the table name
    // as the caller gave it: an omitted one arrives empty, not as "Localizable".
    EXPECT_EQ(asked, (std::vector<std::string>{":$$$/Menu/Save", ":bare", ":$$$/Menu/Save", "Localizable:bare"}));
    Bundle::setLocalizedStringOverride(nullptr);
    EXPECT_EQ(main->localizedString("$$$/Menu/Save"), "Save");
}

TEST(StringsFile, ParsesAndRejects)
{
    auto ok = Bundle::parseStringsFile("// c\n\"a\" = \"1\"; /* x */ \"b\";\n\"e\\\\\" = \"\\t\";");
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, (std::map<std::string, std::string>{{"a", "1"}, {"b", "b"}, {"e\\", "\t"}}));
    // In order: no semicolon, no value, a key whose quote is not closed, an open comment, no
    // equals sign, a lone high surrogate, no key.
    for (const char* bad :
         {"\"a\" = \"1\"", "\"a\" = ;", "\"a = \"1\";", "/* open", "\"a\" \"b\";", "\"x\" = \"\\UD800\";", "= \"v\";"})
        EXPECT_FALSE(Bundle::parseStringsFile(bad)) << bad;
}

TEST(StringsFile, ReadsUTF16WithByteOrderMark)
{
    nstest::TempDir dir;
    // UTF-16LE by hand: every character here is in the BMP.
    std::string utf16 = "\xFF\xFE";
    for (char32_t c : std::u32string(U"\"k\" = \"v\u00e9\";")) {
        // Low byte first, as the mark FF FE announces: U+00E9 becomes E9 00.
        utf16 += char(c & 0xFF);
        utf16 += char(c >> 8);
    }
    EXPECT_TRUE(FileManager::defaultManager()->createDirectoryAtPath(dir / "b/en.lproj", true));
    EXPECT_TRUE(FileManager::defaultManager()->writeString(utf16, dir / "b/en.lproj/Localizable.strings"));
    Bundle::setPreferredLanguages({"en"});
    EXPECT_EQ(Bundle::bundleWithPath(dir / "b")->localizedString("k"), "v\u00e9");
    Bundle::setPreferredLanguages({});
}

// The settings file is read once while it stands, and again once it is written anew or goes: a kit asks for its
// addresses as often as it lays out.
TEST(AppConfigurationTest, TheSettingsFollowTheFileAsItIsWrittenAnewOrRemoved)
{
    nstest::TempDir dir;
    const std::string path = dir / "Configuration.plist";
    // An ASSERT inside a lambda leaves only the lambda, so after a failed write the test itself
    // still goes on.
    const auto write = [&](const char* url) {
        ASSERT_TRUE(PropertyListSerialization::writePropertyList(
            Value(Dictionary::create({{"ServiceURL", url}, {"Switch", "YES"}})), path, PropertyListFormat::XML));
    };
    write("http://one.example/");
    ns::testing::ConfigurationFile::use(path);
    EXPECT_EQ(AppConfiguration::stringForKey("ServiceURL"), "http://one.example/");
    EXPECT_TRUE(AppConfiguration::boolForKey("Switch"));
    EXPECT_EQ(AppConfiguration::stringForKey("Missing"), "");
    // The same length, written at once over the first: only the file's identity tells them apart.
    write("http://two.example/");
    EXPECT_EQ(AppConfiguration::stringForKey("ServiceURL"), "http://two.example/");
    std::filesystem::remove(path);
    // With the file gone no earlier value lingers: a string reads as empty and a switch as false.
    EXPECT_EQ(AppConfiguration::stringForKey("ServiceURL"), "");
    EXPECT_FALSE(AppConfiguration::boolForKey("Switch"));
    ns::testing::ConfigurationFile::use("");
}
