/*
 * Runs the learned settings against a real defaults file in a temporary folder, with python3's
 * plistlib as an independent reader and writer of that file. The tests check both directions: what
 * the setters leave in the file, and what the getters make of values planted there from outside.
 * The static getters and setters work on one shared defaults object, so a test that wants the
 * file's contents rather than values in memory has to reset that object first. The remaining tests
 * cover the text form of sizes and which keys survive the reset.
 */
#include "model/network/base/VoruzaCommonLearnedSettings.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/RemoveTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using Settings = VoruzaCommonLearnedSettings;

// Each test on a defaults file of its own, read and written back by python3's plistlib.
class LearnedSettingsTest : public ::testing::Test {
protected:
    LearnedSettingsTest()
    {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/pelloc-learned-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        // The file root and the bundle path are set before the reset, so that the defaults object
        // opened next takes its path from this folder.
        ns::testing::FileRoots::use(dir_);
        ns::Bundle::setMainBundlePath(dir_ + "/no-bundle");
        ns::UserDefaults::resetStandardUserDefaults();
    }
    ~LearnedSettingsTest() override
    {
        // The shared object is dropped while its folder still exists, and the folder itself goes
        // last, once the global paths no longer lead into it.
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Bundle::setMainBundlePath("");
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(dir_); // a leftover temporary folder fails nothing
    }
    std::string file() const { return ns::UserDefaults::standardUserDefaults()->path(); }
    // Runs python3 with `d` holding the defaults file (empty when there is none); prints what it prints.
    std::string python(const std::string& body, bool write = false)
    {
        const std::string script = dir_ + "/step.py";
        // The stream is a temporary that closes at the end of this statement, so the whole script
        // is on disk before python3 starts. With `write` set, the script also creates the parent
        // folder, which a fresh install may lack, and dumps `d` back as a binary plist.
        std::ofstream(script) << "import plistlib, os\np = " << '"' << file() << '"' << "\n"
                              << "d = plistlib.load(open(p, 'rb')) if os.path.exists(p) else {}\n"
                              << body << "\n"
                              << (write ? "os.makedirs(os.path.dirname(p), exist_ok=True)\n"
                                          "plistlib.dump(d, open(p, 'wb'), fmt=plistlib.FMT_BINARY)\n"
                                        : "");
        int status = 0;
        // Error output is folded into the result, so a Python traceback appears in the failure
        // message below.
        const std::string out = ns::testing::run(ns::testing::python3() + " " + script + " 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    // Writes the values with plistlib (as another run of the program would have stored them), then reopens.
    void storeFromOutside(const std::string& assignments)
    {
        // Values still in memory are written out first, so the script adds to them instead of
        // starting from an older file. The reset after the script makes the next getter read the
        // new file. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(ns::UserDefaults::standardUserDefaults()->synchronize());
        python(assignments, true);
        ns::UserDefaults::resetStandardUserDefaults();
    }

    // Root of the defaults file and home of the helper script; the destructor removes it.
    std::string dir_;
};

TEST_F(LearnedSettingsTest, AFreshInstallReadsTheDefaults)
{
    EXPECT_EQ(Settings::lastVisualLayout(), 2);
    EXPECT_EQ(Settings::lastFilesSortType(), 0);
    EXPECT_EQ(Settings::lastPhotosSortType(), 1);
    EXPECT_EQ(Settings::lastAssetBrowserDataSourceType(), "VoruzaAssetDataSourceFiles");
    EXPECT_EQ(Settings::lastCalculatedPopoverSize(), (cg::Size{0, 0}));
    EXPECT_EQ(Settings::lastSelectedItemGUID(), std::nullopt);
    EXPECT_EQ(Settings::lastSelectedIndexPath(), std::nullopt);
    // These flags tell whether a value is stored at all, not whether it differs from the default.
    EXPECT_FALSE(Settings::lastVisualLayoutSetByUser());
    EXPECT_FALSE(Settings::lastFilesSortTypeSetByUser());
    EXPECT_FALSE(Settings::lastPhotosSortTypeSetByUser());
    // The getters are static members, so plain function pointers can hold them and one loop covers
    // these switches, which read false while unset.
    for (bool (*read)() :
         {Settings::IsShowingDesignLibrary, Settings::shouldHideAllNavigationBarButtonsInAssetBrowser,
          Settings::shouldHideNavigationBarInfoButtonInAssetBrowserOneUpView, Settings::shouldEnableAllExtensionHacks,
          Settings::canExtractAssetLayers, Settings::suppressAssetLayerExtractionInstructions,
          Settings::enableMultiplePSDLayerSelection, Settings::suppressAddMarketAssetToDesignLibraryInstructions})
        EXPECT_FALSE(read());
}

// Every setter reaches the file at once, in the stored forms another reader expects.
TEST_F(LearnedSettingsTest, SettersStoreTheirFormsAtOnce)
{
    // 2 is also what a fresh install reads, so comparing values could not make the flag true; it
    // has to follow from the key being present.
    Settings::setLastVisualLayout(2);
    EXPECT_TRUE(Settings::lastVisualLayoutSetByUser()) << "the default value set by hand is the user's";
    Settings::setLastFilesSortType(1);
    Settings::setLastPhotosSortType(3);
    // The row comes first in the stored array: row 3 with second argument 1 becomes [3, 1].
    Settings::setLastSelectedIndexPath(ns::IndexPath::indexPathForRow(3, 1));
    // Stored as the text '{320, 86}', not as a pair of numbers.
    Settings::setLastCalculatedPopoverSize({320, 86});
    Settings::setLastSelectedItemGUID("GUID-7");
    Settings::setLastAssetBrowserDataSourceType("VoruzaAssetDataSourcePhotos");
    Settings::setEnableMultiplePSDLayerSelection(true);

    // No synchronise of our own here: each setter wrote the file.
    EXPECT_EQ(python("for k in sorted(d): print(k, repr(d[k]))"),
              "VisualLayout 2\n"
              "keyLastAssetBrowserDataSourceType 'VoruzaAssetDataSourcePhotos'\n"
              "keyPSDMultipleLayerSelectionEnabled True\n"
              "keyStorageContainerMoreToolbarButtonLastCalculatedPopoverSize '{320, 86}'\n"
              "lastPhotoSortType 3\n"
              "lastSortType 1\n"
              "lastUserSelectedItemGUID 'GUID-7'\n"
              "lastUserSelectedItemIndexPath [3, 1]\n");

    // Without this reset the getters could answer from memory, and the way back from the stored
    // forms would go untested.
    ns::UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(Settings::lastSelectedIndexPath(), ns::IndexPath::indexPathForRow(3, 1));
    EXPECT_EQ(Settings::lastCalculatedPopoverSize(), (cg::Size{320, 86}));
    EXPECT_EQ(Settings::lastFilesSortType(), 1);

    // Passing nullopt removes the key instead of storing an empty value. The getters then answer
    // as on a fresh install, and the listing below finds none of the three keys in the file.
    Settings::setLastSelectedIndexPath(std::nullopt);
    Settings::setLastAssetBrowserDataSourceType(std::nullopt);
    Settings::setLastSelectedItemGUID(std::nullopt);
    EXPECT_EQ(Settings::lastSelectedIndexPath(), std::nullopt);
    EXPECT_EQ(Settings::lastAssetBrowserDataSourceType(), "VoruzaAssetDataSourceFiles");
    EXPECT_EQ(python("print(sorted(k for k in d if k.startswith('lastUser') or k.startswith('keyLast')))"), "[]\n");
}

// What another program (or a damaged file) left under a key is read as its kind allows, else as absent.
TEST_F(LearnedSettingsTest, StoredValuesOfOtherKindsReadAsAbsent)
{
    // Nearly every value here has the wrong kind or shape for its key: text or an array for a
    // number, a number for text, raw bytes for a GUID, three entries for an index path, and a size
    // with one character too many. The exceptions are 1.0 and 'YES', which are still readable.
    storeFromOutside("d.update({'VisualLayout': 'list', 'lastSortType': 1.0, 'lastPhotoSortType': [2],"
                     " 'keyLastAssetBrowserDataSourceType': 5,"
                     " 'keyStorageContainerMoreToolbarButtonLastCalculatedPopoverSize': '{320.5,86}x',"
                     " 'lastUserSelectedItemGUID': b'GUID', 'lastUserSelectedItemIndexPath': [3, 1, 0],"
                     " 'canExtractAssetLayers': {'a': 1}, 'keyIsShowingDesignLibrary': 'YES'})");
    // Value and flag part ways here: the text 'list' is no number, so the layout falls back to 2,
    // while the flag below sees only that something is stored.
    EXPECT_EQ(Settings::lastVisualLayout(), 2);
    EXPECT_TRUE(Settings::lastVisualLayoutSetByUser()) << "any stored object counts as the user's";
    EXPECT_EQ(Settings::lastFilesSortType(), 1) << "a real is still a number";
    EXPECT_EQ(Settings::lastPhotosSortType(), 1);
    EXPECT_EQ(Settings::lastAssetBrowserDataSourceType(), "VoruzaAssetDataSourceFiles");
    EXPECT_EQ(Settings::lastCalculatedPopoverSize(), (cg::Size{0, 0}));
    EXPECT_EQ(Settings::lastSelectedItemGUID(), std::nullopt);
    EXPECT_EQ(Settings::lastSelectedIndexPath(), std::nullopt);
    // A dictionary reads as false, but the text YES further down reads as true, so the boolean
    // read is looser about kinds than the other getters.
    EXPECT_FALSE(Settings::canExtractAssetLayers());
    EXPECT_TRUE(Settings::IsShowingDesignLibrary()) << "the platform's boolean read takes YES";

    // `stored` is Python source pasted into an assignment, so "'4, 2'" plants a string while "[4,
    // 2]" plants an array. Only an array of exactly two whole numbers is read; 4.5 is refused,
    // although the sort type above accepts the real 1.0.
    struct Case {
        const char* stored;
        std::optional<ns::IndexPath> read;
    } paths[] = {{"[4, 2]", ns::IndexPath::indexPathForRow(4, 2)},
                 {"[4]", std::nullopt},
                 {"[4, 'a']", std::nullopt},
                 {"[4.5, 2]", std::nullopt},
                 {"'4, 2'", std::nullopt}};
    // Each round replaces the same key and reopens the defaults, so no result carries over from
    // the round before.
    for (const auto& c : paths) {
        storeFromOutside(std::string("d['lastUserSelectedItemIndexPath'] = ") + c.stored);
        EXPECT_EQ(Settings::lastSelectedIndexPath(), c.read) << c.stored;
    }
}

TEST_F(LearnedSettingsTest, SizesReadTheirTextOrZero)
{
    // The empty braces in the table are a zero size, the answer for text that cannot be read.
    // Spaces around the numbers are optional and exponents count, so "{ 1e3 , 4 }" gives 1000 by
    // 4. The braces must enclose the whole text, so a missing brace or a second pair gives zero,
    // and so does nan.
    struct Case {
        const char* text;
        cg::Size size;
    } cases[] = {{"{320, 86}", {320, 86}}, {"{0.5,-2}", {0.5, -2}}, {"{ 1e3 , 4 }", {1000, 4}}, {"{320, 86", {}},
                 {"320, 86", {}},          {"{a, b}", {}},          {"{1, 2}{3, 4}", {}},       {"", {}},
                 {"{nan, 1}", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(Settings::sizeFromString(c.text), c.size) << c.text;
    // Numbers are written without needless digits or exponents: 320 has no fraction, and 1e-3
    // comes out as 0.001.
    EXPECT_EQ(Settings::stringFromSize({320, 86}), "{320, 86}");
    EXPECT_EQ(Settings::stringFromSize({0.25, 1e-3}), "{0.25, 0.001}");
}

TEST_F(LearnedSettingsTest, TheResetRemovesTheTwelveKeysAndKeepsTheOthers)
{
    // Two keys are planted from outside: one that the reset must remove and one unknown to the
    // settings that it must leave alone.
    storeFromOutside("d.update({'ShouldTeaseToolbar': True, 'keepMe': 1})");
    Settings::setLastVisualLayout(1);
    Settings::setLastFilesSortType(1);
    Settings::setLastPhotosSortType(5);
    Settings::setIsShowingDesignLibrary(true);
    Settings::setLastAssetBrowserDataSourceType("VoruzaAssetDataSourcePhotos");
    Settings::setLastCalculatedPopoverSize({1, 2});
    Settings::setShouldHideAllNavigationBarButtonsInAssetBrowser(true);
    Settings::setShouldHideNavigationBarInfoButtonInAssetBrowserOneUpView(true);
    Settings::setEnableAllExtensionHacks(true);
    Settings::setLastSelectedItemGUID("G");
    Settings::setLastSelectedIndexPath(ns::IndexPath::indexPathForRow(1, 1));
    Settings::setCanExtractAssetLayers(true);
    Settings::setSuppressAssetLayerExtractionInstructions(true);
    Settings::setEnableMultiplePSDLayerSelection(true);
    Settings::setSuppressAddMarketAssetToDesignLibraryInstructions(true);

    // Seventeen keys are stored by now, two planted and fifteen from the setters. Five remain in
    // the listing below, which makes twelve removed. The photo sort type, the index path and two
    // of the switches outlive the reset, although the file sort type and the GUID do not.
    Settings::resetAllSDKUserSettings();
    EXPECT_EQ(python("print(sorted(d))"),
              "['keepMe', 'keyPSDMultipleLayerSelectionEnabled', 'lastPhotoSortType', "
              "'lastUserSelectedItemIndexPath', 'suppressAddMarketAssetToDesignLibraryInstructions']\n");
    // The stored 1 is gone, so the default 2 shows again, while the photo sort type keeps its 5.
    EXPECT_EQ(Settings::lastVisualLayout(), 2);
    EXPECT_EQ(Settings::lastPhotosSortType(), 5);
    EXPECT_TRUE(Settings::enableMultiplePSDLayerSelection());
}

} // namespace
