/*
 * Tests string lookup through a real bundle: the fixture writes an English table with one key into
 * a temporary folder and opens a bundle on it. Each input packs a key and a default text into one
 * string, and the cases check which of the two comes back. The preferred languages and the string
 * override are set through static calls, not on the bundle object, so a test that changes them has
 * to put them back.
 */
#include "kit/Localization.h"

#include "platform/foundation/files/Bundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include "platform/foundation/testing/RemoveTree.h"

namespace {

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("pelloc-l10n-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "en.lproj");
        // The stream is a temporary, so the table is flushed and closed by the end of this
        // statement, before the bundle is opened on the folder.
        std::ofstream(dir_ / "en.lproj" / "Localizable.strings")
            << "\"$$$/EditPageHandler/SaveFailed\" = \"The page was not saved.\";\n";
        bundle_ = std::make_shared<ns::Bundle>(dir_.string());
        ns::Bundle::setPreferredLanguages({"en"});
    }
    void TearDown() override { (void)ns::testing::removeTree(dir_); }

    std::filesystem::path dir_;
    std::shared_ptr<ns::Bundle> bundle_;
};

} // namespace

TEST_F(LocalizationTest, ResolvesKeyedStrings)
{
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        // Translated key; the default text is ignored.
        {"$$$/EditPageHandler/SaveFailed=Could not save the page.", "The page was not saved."},
        // Missing key: the default text.
        {"$$$/EditPageHandler/Other=Could not save the page.", "Could not save the page."},
        // Missing key without "=": the whole input.
        {"$$$/EditPageHandler/NoDefault", "$$$/EditPageHandler/NoDefault"},
        // Empty default text after "=".
        {"$$$/EditPageHandler/Empty=", ""},
        // Not keyed strings: unchanged.
        {"$$$/-Dash=Text", "$$$/-Dash=Text"},
        {"$$$/", "$$$/"},
        {"Plain text = 3", "Plain text = 3"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(twk::LocalizeZString(c.input, bundle_), c.expected) << c.input;
    }
    EXPECT_EQ(twk::LocalizeOptionalZString(std::nullopt, bundle_), std::nullopt);
}

TEST_F(LocalizationTest, LanguagePackOverrideTakesPart)
{
    ns::Bundle::setLocalizedStringOverride(
        [](const std::string& key, const std::string&) -> std::optional<std::string> {
            if (key == "$$$/EditPageHandler/Other") {
                return std::string("From the pack.");
            }
            // An empty optional means the override has no text for this key, and the lookup goes
            // on to the bundle's table.
            return std::nullopt;
        });
    EXPECT_EQ(twk::LocalizeZString("$$$/EditPageHandler/Other=Default.", bundle_), "From the pack.");
    EXPECT_EQ(twk::LocalizeZString("$$$/EditPageHandler/SaveFailed=x", bundle_), "The page was not saved.");
    // Clears the override so that it does not reach tests that run later in the same process.
    ns::Bundle::setLocalizedStringOverride(nullptr);
}
