/*
 * Checks the shared UI helpers with real font faces, PNG files on disk and registered scene
 * factories instead of mocks. The font test installs a loader and drives it through the utilities
 * layer, reading its outcome from the resolved families and the captured log. The image and scene
 * tests need an ApplicationScope alive first, since they work with the main screen and with view
 * controllers. The font loader and the screen scale are shared settings, so each step depends on
 * what was set just before it.
 */
#include "ui/assets/VoruzaUXCommon.h"

#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(VoruzaUXCommonTest, KitFontsResolveToTheBundledFacesThroughTheUtilitiesLoader)
{
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    std::vector<std::string> lines;
    // Capturing starts before the loader is installed, so the list holds whatever either step
    // logs. It is checked twice: empty after the good names, exactly one line after the missing
    // one.
    ns::LogCapture capture([&](ns::LogLevel, std::string_view line) { lines.emplace_back(line); });
    VoruzaUXCommon::installCustomFontLoader();
    twk::loadVoruzaCustomFonts();
    for (const char* name : {"VoruzaClean-Light", "VoruzaClean-Regular", "VoruzaClean-Bold", "VoruzaClean-LightIt"}) {
        auto font = cg::Font::fontWithName(name, 17);
        ASSERT_TRUE(font) << name;
        EXPECT_EQ(cg::resolvedFontFamily(*font), "DejaVu Sans") << name;
    }
    // The streamed lines.front() is evaluated only when the expectation fails, and then the list
    // has at least one entry.
    EXPECT_TRUE(lines.empty()) << lines.front();

    // A name without a face is dropped as a failed registration is: no font, no throw, one debug line.
    VoruzaUXCommon::loadCustomFont("VoruzaClean-Missing");
    EXPECT_FALSE(cg::Font::fontWithName("VoruzaClean-Missing", 17));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("VoruzaClean-Missing"), std::string::npos);
    // The loader is set for the whole process, so it is taken out again before other tests run.
    twk::setCustomFontLoader(nullptr);
}

TEST(VoruzaUXCommonTest, RetinaImagesArePreferredAtTheScreenScale)
{
    ui::testing::ApplicationScope app;
    std::string pattern = (std::filesystem::temp_directory_path() / "uxcommon-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string's own buffer, so dir can be built from pattern
    // only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    // Two tiny PNGs told apart by their size.
    auto writePng = [&](const std::string& name, int side) {
        cg::writeImageFile(cg::Image::create(side, side, cg::PixelFormat::RGBA8Premultiplied), (dir / name).string(),
                           cg::ImageType::PNG);
    };
    writePng("icon.png", 3);
    writePng("icon@2x.png", 6);

    ui::Screen::mainScreen()->setScale(2);
    auto retina = VoruzaUXCommon::loadRetinaImageIfAvailable((dir / "icon.png").string());
    ASSERT_TRUE(retina);
    EXPECT_EQ(retina->width(), 6);
    ui::Screen::mainScreen()->setScale(1);
    auto plain = VoruzaUXCommon::loadRetinaImageIfAvailable((dir / "icon.png").string());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->width(), 3);
    ui::Screen::mainScreen()->setScale(3); // no @3x: the plain file
    auto fallback = VoruzaUXCommon::loadRetinaImageIfAvailable((dir / "icon.png").string());
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->width(), 3);
    ui::Screen::mainScreen()->setScale(2);
    EXPECT_FALSE(VoruzaUXCommon::loadRetinaImageIfAvailable((dir / "missing.png").string()));
    EXPECT_FALSE(ns::testing::removeTree(dir));
}

TEST(VoruzaUXCommonTest, CommonScenesComeFromTheirFactories)
{
    ui::testing::ApplicationScope app;
    auto made = ui::ViewController::create();
    VoruzaUXCommon::registerCommonScene("TestScene", [&] { return made; });
    // Comparing pointers shows that the factory's own object comes back, both through the helper
    // and through the storyboard looked up by name.
    EXPECT_EQ(VoruzaUXCommon::instantiateViewControllerWithIdentifier("TestScene"), made);
    EXPECT_EQ(ui::Storyboard::storyboardWithName("Common_iPad", VoruzaUXCommon::frameworkBundle())
                  ->instantiateViewControllerWithIdentifier("TestScene"),
              made);
    EXPECT_THROW(VoruzaUXCommon::instantiateViewControllerWithIdentifier("NoSuchScene"), std::exception);
}

} // namespace
