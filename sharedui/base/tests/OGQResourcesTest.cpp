/*
 * Checks where keyed strings and images are found: in the library's own bundle when it exists,
 * otherwise in the main bundle. The fixture builds a throwaway main bundle on disk, and a case
 * that wants the library bundle adds it with makeLibraryBundle before its first lookup. The last
 * case stands outside the fixture and reads the source tree's resources.
 */
#include "sharedui/base/OGQResources.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "sharedui/base/OGQActivityIndicatorView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A main bundle of our own, with or without the library's bundle and its strings table.
class OGQResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the case's name keep runs at the same time out of each other's
        // directories.
        dir = fs::temp_directory_path() / ("ogq-resources-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "main" / "en.lproj");
        fs::create_directories(dir / "built");
        std::ofstream(dir / "main" / "en.lproj" / "Localizable.strings")
            << "\"$$$/Main/OnlyInMain\" = \"from the main bundle\";\n";
        // This directory stays empty, so it offers no library bundle to a case that wants none.
        ns::Bundle::setBuiltResourcesPath((dir / "built").string());
        ns::Bundle::setMainBundlePath((dir / "main").string());
        ns::Bundle::setPreferredLanguages({"en"});
    }
    void TearDown() override
    {
        // These settings hold for the whole process, so they are moved off the temporary directory
        // before it is removed.
        ns::Bundle::setPreferredLanguages({});
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::Bundle::setBuiltResourcesPath("");
        EXPECT_FALSE(ns::testing::removeTree(dir));
    }
    void makeLibraryBundle()
    {
        const fs::path own = dir / "main" / OGQResources::ogqBundleName() / "en.lproj";
        fs::create_directories(own);
        std::ofstream(own / "Localizable.strings")
            << "\"$$$/OGQVideoClipPlayer/StreamingVideoPlayer/NoInternet/alertMessage\" = \"Offline\";\n"
               "\"$$$/OGQTest/WholeKey\" = \"keyed without a default\";\n";
    }
    fs::path dir;
};

// The default differs from the table's "Offline", so the result shows which of the two was used.
const char* const kNoInternet = "$$$/OGQVideoClipPlayer/StreamingVideoPlayer/NoInternet/alertMessage=No Internet "
                                "Connection";

TEST_F(OGQResourcesTest, KeyedStringsResolveAgainstTheLibraryTable)
{
    makeLibraryBundle();
    EXPECT_EQ(OGQResources::resourcesBundle()->bundlePath(), (dir / "main" / OGQResources::ogqBundleName()).string());
    EXPECT_EQ(OGQLocalizeZString(std::optional<std::string>()), std::nullopt);
    // A text without a well-formed key comes back unchanged, as with an empty key or one starting
    // with a dash. Otherwise the part before the first "=" is looked up, "$$$/" included. On a
    // miss the rest is the result, so "=a=b" gives "a=b" and a bare "=" gives an empty string;
    // with no "=" the whole text returns. White space before a key is skipped.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"plain text", "plain text"},
        {"$$$/", "$$$/"},
        {"$$$/=x", "$$$/=x"},
        {"$$$/-Key=x", "$$$/-Key=x"},
        {kNoInternet, "Offline"},
        {"$$$/OGQTest/Missing=No Internet Connection", "No Internet Connection"},
        {"$$$/OGQTest/Missing=", ""},
        {"$$$/OGQTest/Missing", "$$$/OGQTest/Missing"},
        {"$$$/OGQTest/WholeKey", "keyed without a default"},
        {"$$$/OGQTest/Missing=a=b", "a=b"},
        {"  \n$$$/OGQVideoClipPlayer/StreamingVideoPlayer/NoInternet/alertMessage=x", "Offline"},
        {"  $$$/OGQTest/Missing=spaced", "spaced"},
        {"$$$/Main/OnlyInMain=not looked up in the main bundle", "not looked up in the main bundle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OGQLocalizeZString(std::optional<std::string>(c.text)), c.expected);
        EXPECT_EQ(OGQLocalizeZString(c.text), c.expected);
    }
}

TEST_F(OGQResourcesTest, WithoutTheLibraryBundleTheMainBundleServes)
{
    EXPECT_EQ(OGQResources::resourcesBundle()->bundlePath(), (dir / "main").string());
    EXPECT_EQ(OGQLocalizeZString(kNoInternet), "No Internet Connection");
    // The key that gave its default while the library bundle existed is now found, because the
    // main bundle's table is the one searched.
    EXPECT_EQ(OGQLocalizeZString("$$$/Main/OnlyInMain=default"), "from the main bundle");
    EXPECT_FALSE(OGQResources::imageNamed("settings_checkmark_hud.png"));
}

TEST(OGQResourcesBundleTest, TheBuiltBundleHoldsTheCheckMarkTheSpinnerFramesAndTheTable)
{
    // There is no fixture here, so the case names its bundle itself instead of relying on what ran
    // before.
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::Image check = OGQResources::imageNamed("settings_checkmark_hud.png");
    ASSERT_TRUE(check);
    EXPECT_EQ(check.size().width, 200);
    const cg::Image templated = OGQResources::templateImageNamed("settings_checkmark_hud.png");
    EXPECT_EQ(templated.renderingMode(), cg::ImageRenderingMode::AlwaysTemplate);
    EXPECT_FALSE(OGQResources::imageNamed("no_such_image.png"));
    EXPECT_EQ(OGQActivityIndicatorView::createAnimationImages().size(), 24u);
    // The default is "x", so "Cancel" can only have come from the table.
    EXPECT_EQ(OGQLocalizeZString("$$$/OGQSettings/AlertDialog/Cancel=x"), "Cancel");
}

} // namespace
