/*
 * Runs the kit's resource lookup, fonts, text measuring and model checks against the real resource
 * folder. The fixture points the process-wide main bundle at that folder and registers the fonts
 * before each test, then puts the bundle and device settings back. Fonts are found through the
 * common bundle, so the bundle lookups have to work before a face can load. The label test takes
 * the same path to its end, from loading through sizing to rendered pixels.
 */
#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceFont.h"
#include "platform/foundation/testing/FreshProcess.h"
#include "device/kit/core/VoruzaDevicePlatform.h"
#include "device/kit/core/VoruzaDeviceString.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/Label.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class KitResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // The program's own faces and their name table, as the program has them beside it.
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    }
    void TearDown() override
    {
        // Both settings belong to the whole process; left alone, they would carry this test's
        // bundle and model over into the next one.
        ns::Bundle::setMainBundlePath("");
        ns::Device::reset();
    }
};

TEST_F(KitResources, ModelChecksSplitTheIdentifierAtItsComma)
{
    struct Case {
        const char* model;
        bool iPad3, miniRetina, air;
    };
    // The identifier has to split into exactly two parts: "iPad3" has one and "iPad3,2,1" has
    // three, and neither matches. The second part is compared as a number, so "iPad3,02" counts as
    // 2. "iPad4,3" belongs to none of the three groups.
    for (const Case& c :
         {Case{"iPad3,1", true, false, false}, Case{"iPad3,2", true, false, false}, Case{"iPad3,3", true, false, false},
          Case{"iPad3,4", false, false, false}, Case{"iPad4,1", false, false, true},
          Case{"iPad4,2", false, false, true}, Case{"iPad4,3", false, false, false},
          Case{"iPad4,4", false, true, false}, Case{"iPad4,5", false, true, false}, Case{"iPad3", false, false, false},
          Case{"iPad3,2,1", false, false, false}, Case{"iPad3,02", true, false, false},
          Case{"PellocDesktop1,1", false, false, false}, Case{"", false, false, false}}) {
        // The model changes on each pass, so the checks must read it afresh and not keep their
        // first answer.
        ns::Device::setModelIdentifier(c.model);
        EXPECT_EQ(VoruzaDevicePlatform::platform(), c.model);
        EXPECT_EQ(VoruzaDevicePlatform::isIPad3(), c.iPad3) << c.model;
        EXPECT_EQ(VoruzaDevicePlatform::isIPadMiniRetina(), c.miniRetina) << c.model;
        EXPECT_EQ(VoruzaDevicePlatform::isIPadAir(), c.air) << c.model;
    }
}

TEST_F(KitResources, BundlesByNameFallBackToTheMainBundleAndTextsComeFromTheDeviceBundle)
{
    auto main = ns::Bundle::mainBundle();
    EXPECT_EQ(VoruzaDeviceBundleManager::bundleWithName("NoSuchKit.bundle"), main);
    auto device = VoruzaDeviceBundleManager::voruzaDeviceBundle();
    // A lookup that fails hands back the main bundle, so a non-null result would prove nothing;
    // being different from the main bundle does.
    EXPECT_NE(device, main);
    EXPECT_EQ(device->bundlePath(), main->resourcePath() + "/VoruzaCirraneKitDeviceResources.bundle");
    EXPECT_NE(VoruzaDeviceBundleManager::voruzaFoundationBundle(), main);
    EXPECT_TRUE(VoruzaDeviceBundleManager::voruzaCommonBundle());
    EXPECT_EQ(VoruzaDeviceBundleManager::localizedString("IDS_GENERIC_PEN_SHORT_NAME"), "Pen");
    // Images and files have no such fallback: a name that is not found gives an empty result.
    EXPECT_FALSE(VoruzaDeviceBundleManager::getImage("no-such-image"));
    EXPECT_FALSE(VoruzaDeviceBundleManager::pathForFileName("no-such-file", "txt"));

    // Without the kit's bundles everything comes from the main bundle, and the common bundle is missing.
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/device/kit/core/tests");
    // The built resources path is moved as well, so that the kit's bundles cannot turn up through
    // it.
    ns::Bundle::setBuiltResourcesPath(PELLOC_SOURCE_DIR "/device/kit/core/tests");
    EXPECT_EQ(VoruzaDeviceBundleManager::voruzaDeviceBundle(), ns::Bundle::mainBundle());
    // The common bundle comes back null where the device bundle falls back to the main one, so
    // callers must check it before use. Font loading reports false in that state.
    EXPECT_FALSE(VoruzaDeviceBundleManager::voruzaCommonBundle());
    EXPECT_FALSE(VoruzaDeviceFont::loadCustomFont("VoruzaClean-Light"));
    // TearDown does not touch this path, so it has to be put back here.
    ns::Bundle::setBuiltResourcesPath("");
}

TEST_F(KitResources, EachFaceOfTheCommonBundleRegistersAndItsNameThenGivesAFont)
{
    for (const char* name : {VoruzaDeviceFont::kLight, VoruzaDeviceFont::kRegular, VoruzaDeviceFont::kBold}) {
        // Looking for the file first tells a missing resource apart from a face that fails to
        // register.
        auto path = VoruzaDeviceBundleManager::voruzaCommonBundle()->pathForResource(name, "otf");
        ASSERT_TRUE(path) << name << ".otf in Common.bundle";
        EXPECT_TRUE(VoruzaDeviceFont::loadCustomFont(name)) << name;
        EXPECT_TRUE(VoruzaDeviceFont::isLoaded(name));
    }
    // The faces are already registered one by one at this point, so loading the whole set must
    // cope with repeats.
    VoruzaDeviceFont::loadVoruzaFonts();
    auto light = VoruzaDeviceFont::standardFontLarge();
    ASSERT_TRUE(light);
    EXPECT_EQ(light->size, 21);
    EXPECT_EQ(cg::resolvedFontFamily(*light), "DejaVu Sans");
    auto bold = VoruzaDeviceFont::boldFontLarge();
    ASSERT_TRUE(bold);
    // The weights are compared with each other, so the test does not depend on the numbers behind
    // them.
    EXPECT_GT(bold->weight, light->weight);
    EXPECT_EQ(VoruzaDeviceFont::standardMediumFontExtraSmall()->size, 11);
    EXPECT_EQ(VoruzaDeviceFont::popupFontTitle()->size, 17);
    EXPECT_EQ(VoruzaDeviceFont::standardFontExtraLarge()->size, 26);

    // A face whose file is missing registers nothing and its getter yields no font.
    EXPECT_FALSE(VoruzaDeviceFont::loadCustomFont("VoruzaClean-Missing"));
    EXPECT_FALSE(VoruzaDeviceFont::symbolFontLarge()) << "the system symbol face is not on this machine";

    // Absent text measures as zero width, not as an error.
    EXPECT_EQ(VoruzaDeviceString::sizeUsingFont(std::nullopt, light).width, 0);
    auto one = VoruzaDeviceString::sizeUsingFont(std::string("Pen"), light);
    auto two = VoruzaDeviceString::sizeUsingFont(std::string("PenPen"), light);
    EXPECT_GT(one.width, 0);
    // Twice the text must be about twice as wide; the tolerance of 1 absorbs rounding of the
    // measured size.
    EXPECT_NEAR(two.width, 2 * one.width, 1.0);
}

TEST_F(KitResources, TheKitRegistersItsThreeFacesByItself)
{
    // Once a process: the faces must not have been registered before.
    ns::testing::inFreshProcess([] {
        VoruzaDeviceFont::loadVoruzaFonts();
        // Nothing in this process body loads a face by name, so loadVoruzaFonts has to cover the
        // three of them alone.
        for (const char* name : {VoruzaDeviceFont::kLight, VoruzaDeviceFont::kRegular, VoruzaDeviceFont::kBold})
            EXPECT_TRUE(VoruzaDeviceFont::isLoaded(name)) << name;
        auto light = VoruzaDeviceFont::standardFontLarge();
        auto bold = VoruzaDeviceFont::boldFontLarge();
        ASSERT_TRUE(light && bold);
        EXPECT_GT(bold->weight, light->weight);
    });
}

TEST_F(KitResources, ALabelSetWithAKitFontIsSizedToShowItsTextWhole)
{
    VoruzaDeviceFont::loadVoruzaFonts();
    auto label = ui::Label::create();
    label->setBackgroundColor(cg::Color{1, 1, 1, 1});
    // The label was given no frame, so the bounds read below are the work of setText.
    VoruzaDeviceFont::setText("Your pen is connected\nand ready to draw", *label, VoruzaDeviceFont::popupFontTitle());
    const auto size = label->bounds().size;
    // 17 is the title font's size, so 34 is two bare lines; the height must exceed it to leave
    // room for the spacing.
    EXPECT_GT(size.height, 2 * 17) << "two lines with their spacing";
    EXPECT_EQ(label->attributedText()->attributesAtIndex(0).paragraphStyle->lineSpacing, 4);
    EXPECT_EQ(label->textAlignment(), cg::TextAlignment::Center);

    const cg::Image image = ca::Compositor::renderImage(*label->layer(), 2);
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(image, std::string(dir) + "/device_kit_label@2x.png", cg::ImageType::PNG);
    const cg::Image rgba = image.converted(cg::PixelFormat::RGBA8Premultiplied);
    int inked = 0, onEdge = 0;
    for (int y = 0; y < rgba.height(); ++y)
        for (int x = 0; x < rgba.width(); ++x) {
            // The background is white, so a red value under 128 marks a pixel mostly covered by
            // darker text.
            const bool ink = rgba.row(y)[4 * x] < 128;
            inked += ink;
            // A glyph cut off by the bounds would leave ink in the outermost row or column of
            // pixels.
            onEdge += ink && (x == 0 || y == 0 || x == rgba.width() - 1 || y == rgba.height() - 1);
        }
    // Without this count a blank picture would pass the edge check below.
    EXPECT_GT(inked, 500) << "the text is drawn";
    EXPECT_EQ(onEdge, 0) << "no glyph is cut by the label's edge";
}

} // namespace
