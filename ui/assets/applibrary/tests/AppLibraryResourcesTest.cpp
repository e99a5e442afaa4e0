/*
 * Checks that the catalogue's texts and pictures come from its own bundle. The first test reads
 * the bundle in the source tree; the second builds a small tree in the temporary directory with
 * pictures of different sizes, so the width tells which file answered. Bundle paths and the screen
 * scale are shared by the process, so the second test sets them back at its end.
 */
#include "ui/assets/applibrary/VoruzaUXAppLibraryImpl.h"

#include "model/network/base/VoruzaKitResources.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The presenter's bundle is the one the catalogue's records read (one locator, one object), and its table
// holds the tile's texts.
TEST(AppLibraryResources, ThePresentersBundleIsTheRecordsBundleWithTheTilesTexts)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    auto bundle = VoruzaUXAppLibraryImpl::frameworkBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(std::filesystem::path(bundle->bundlePath()).filename(), "AppLibrary.bundle");
    // Pointers are compared, so an equal bundle loaded a second time would fail here and in the
    // next check.
    EXPECT_EQ(bundle, VoruzaKitResources::appLibraryBundle());
    EXPECT_EQ(bundle, VoruzaUXAppLibraryImpl::frameworkBundle());

    const std::string byArtist = bundle->localizedString("IDS_APPLIBRARY_BY_ARTIST");
    // The tile puts the publisher's name in place of %@. The second search starts one past the
    // first match, so it fails the test if another slot follows.
    const auto at = byArtist.find("%@");
    ASSERT_NE(at, std::string::npos) << byArtist;
    EXPECT_EQ(byArtist.find("%@", at + 1), std::string::npos) << "exactly one publisher slot";
    // A lookup that misses gives back the key itself, so a text that differs from its key shows
    // the entry exists.
    EXPECT_NE(bundle->localizedString("IDS_APPLIBRARY_BTN_LEARN_MORE"), "IDS_APPLIBRARY_BTN_LEARN_MORE");
}

TEST(AppLibraryResources, PicturesComeFromTheCataloguesBundleAtTheScreenScale)
{
    ui::testing::ApplicationScope app;
    std::string pattern = (std::filesystem::temp_directory_path() / "applibrary-XXXXXX").string();
    // mkdtemp writes the real name over the six X characters in place, so pattern is the
    // directory's path only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path root = pattern;
    const auto inner = root / "VoruzaCirraneKitFoundationResources.bundle" / "AppLibrary.bundle";
    std::filesystem::create_directories(inner);
    // A picture of the same name in the common bundle must not answer.
    std::filesystem::create_directories(root / "VoruzaCirraneKitFoundationResources.bundle" / "Common.bundle");
    auto writePng = [](const std::filesystem::path& path, int side) {
        cg::writeImageFile(cg::Image::create(side, side, cg::PixelFormat::RGBA8Premultiplied), path.string(),
                           cg::ImageType::PNG);
    };
    // The sides are 4 for the plain file, 8 for the @2x one and 5 for the one in the common
    // bundle.
    writePng(inner / "learn-more.png", 4);
    writePng(inner / "learn-more@2x.png", 8);
    writePng(root / "VoruzaCirraneKitFoundationResources.bundle" / "Common.bundle" / "open.png", 5);
    ns::Bundle::setMainBundlePath(root.string());
    ns::Bundle::setBuiltResourcesPath(root.string()); // the build's mirror would answer otherwise

    ui::Screen::mainScreen()->setScale(2);
    // Both spellings must give the 8-pixel file at scale 2: the ending is dropped before the @2x
    // variant is looked for.
    for (const char* name : {"learn-more", "learn-more.png"}) {
        auto image = VoruzaUXAppLibraryImpl::imageNamed(name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->width(), 8) << name;
    }
    // The same name now gives the 4-pixel file, so the choice follows the scale at the time of the
    // call.
    ui::Screen::mainScreen()->setScale(1);
    auto plain = VoruzaUXAppLibraryImpl::imageNamed("learn-more");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->width(), 4);
    // This file exists, but only in the common bundle, so finding it would mean the lookup had
    // left the catalogue's bundle.
    EXPECT_FALSE(VoruzaUXAppLibraryImpl::imageNamed("open"));
    EXPECT_FALSE(VoruzaUXAppLibraryImpl::imageNamed("missing"));

    // Put back before the tree is removed, so no path still points into it and later tests find
    // the source tree's resources.
    ui::Screen::mainScreen()->setScale(2);
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    ns::Bundle::setBuiltResourcesPath("");
    EXPECT_FALSE(ns::testing::removeTree(root));
}

} // namespace
