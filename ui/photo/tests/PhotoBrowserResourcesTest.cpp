/*
 * Checks the photo browser's static lookups of texts, images and storyboard scenes against the
 * resources in the source tree. The fixture points the main bundle there before each test body,
 * because the lookups are called without any path. Idiom and screen scale are shared by the whole
 * process, so each test sets what it needs and the fixture's destructor sets them again for
 * whatever runs next.
 */
#include "ui/photo/VoruzaUXPhotoBrowser.h"

#include "model/network/base/VoruzaKitResources.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class PhotoBrowserResources : public ::testing::Test {
protected:
    PhotoBrowserResources() { ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources"); }
    ~PhotoBrowserResources() override
    {
        // Fixed values, not the ones found on entry: the image test leaves the scale at 2, the
        // storyboard test leaves the idiom unspecified.
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setScale(2);
        ns::Bundle::setMainBundlePath("");
    }
    ui::testing::ApplicationScope app;
};

// One bundle object, the one the photo record reads its texts from, with our English for every key.
TEST_F(PhotoBrowserResources, OneBundleWithTheBrowsersTexts)
{
    auto bundle = VoruzaUXPhotoBrowser::frameworkBundle();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(std::filesystem::path(bundle->bundlePath()).filename(), "PhotoBrowser.bundle");
    EXPECT_EQ(std::filesystem::path(bundle->bundlePath()).parent_path().filename(),
              "VoruzaCirraneKitFoundationResources.bundle");
    EXPECT_EQ(bundle, VoruzaUXPhotoBrowser::frameworkBundle());
    EXPECT_EQ(bundle, VoruzaKitResources::photoBrowserBundle());
    for (const char* key :
         {"IDS_CAPTION_PHOTO_LIST_CATALOG", "IDS_CAPTION_PHOTO_NO_COLLECTIONS", "IDS_CAPTION_PHOTO_NO_ASSETS",
          "PHOTOS_MASTER_DATA_NOT_PRESENT_ERROR_MESSAGE", "PHOTOS_PROXY_DATA_NOT_PRESENT_ERROR_MESSAGE"}) {
        const std::string text = bundle->localizedString(key);
        EXPECT_FALSE(text.empty()) << key;
        // A lookup that answered a missing text with its key would pass the check for emptiness,
        // so the text must also differ from the key.
        EXPECT_NE(text, key);
    }
}

// "collection-empty" with or without its extension is one picture, at the screen's scale.
TEST_F(PhotoBrowserResources, ImagesByNameWithOrWithoutTheirExtension)
{
    for (double scale : {1.0, 2.0}) {
        ui::Screen::mainScreen()->setScale(scale);
        auto bare = VoruzaUXPhotoBrowser::imageNamed("collection-empty");
        auto named = VoruzaUXPhotoBrowser::imageNamed("collection-empty.png");
        ASSERT_TRUE(bare) << scale;
        ASSERT_TRUE(named);
        EXPECT_EQ(bare->width(), named->width());
        // 88 pixels at scale 1 and 176 at scale 2: one file served for both scales would fail one
        // of the two rounds.
        EXPECT_EQ(bare->width(), int(88 * scale)) << "the screen scale's file";
        EXPECT_TRUE(std::equal(bare->data(), bare->data() + bare->byteCount(), named->data()));
    }
    EXPECT_FALSE(VoruzaUXPhotoBrowser::imageNamed("no-such-picture"));
}

// The storyboard follows the idiom; scenes registered once are made from either.
TEST_F(PhotoBrowserResources, TheStoryboardByIdiom)
{
    int made = 0;
    VoruzaUXPhotoBrowser::registerScene("PhotoTestScene", [&] {
        ++made;
        return ui::ViewController::create();
    });
    struct Case {
        ns::Device::Idiom idiom;
        const char* storyboard;
    };
    // An unspecified idiom is expected to get the phone's storyboard.
    for (const Case& c :
         {Case{ns::Device::Idiom::Pad, "PhotoBrowser_iPad"}, Case{ns::Device::Idiom::Phone, "PhotoBrowser_iPhone"},
          Case{ns::Device::Idiom::Unspecified, "PhotoBrowser_iPhone"}}) {
        ns::Device::setUserInterfaceIdiom(c.idiom);
        EXPECT_EQ(VoruzaUXPhotoBrowser::storyboardName(), c.storyboard);
        auto first = VoruzaUXPhotoBrowser::instantiateViewControllerWithIdentifier("PhotoTestScene");
        auto second = VoruzaUXPhotoBrowser::instantiateViewControllerWithIdentifier("PhotoTestScene");
        ASSERT_TRUE(first);
        EXPECT_NE(first, second) << "a new controller each time";
    }
    // Three idioms with two controllers each: the factory runs once per request, and a controller
    // kept from an earlier request would leave the count short.
    EXPECT_EQ(made, 6);
    EXPECT_ANY_THROW(VoruzaUXPhotoBrowser::instantiateViewControllerWithIdentifier("NoSuchScene"));
}

} // namespace
