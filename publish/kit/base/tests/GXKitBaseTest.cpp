/*
 * Checks the kit's colour reader, fixed palette, localized texts, airplay rule and controller
 * lookup, mostly by running a table of inputs and expected results through one call. Many rows are
 * odd inputs, so a single row often stands for a rule of the reader it tests. The localization
 * test points the process-wide main bundle path at the resources first, because the kit's bundle
 * is looked up once and then kept. The controller lookup needs no window, just a small tree of
 * views.
 */
#include "platform/foundation/files/Bundle.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXColorUtilities.h"
#include "publish/kit/base/GXKitConstants.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/base/GXViewUtilities.h"

#include <gtest/gtest.h>

namespace {

// A "#" is dropped even in the middle, so "F#FF" reads as "FFF". Three or six digits make a
// colour, while none, five or seven give nullopt. A pair is read up to its first character that is
// no hex digit: "1G" gives 1 and "GG" gives 0, and neither makes the whole text fail.
TEST(GXColorUtilitiesTest, HexTextReadsAsTheColourItNames)
{
    // The word "transparent", in either case and with or without "#", gives this colour with zero
    // alpha, which is a result and not the nullopt of an unreadable text.
    const cg::Color clear{0, 0, 0, 0};
    const struct {
        const char* text;
        std::optional<cg::Color> color;
    } cases[] = {
        {"#1a2B3c", cg::Color{26 / 255.0, 43 / 255.0, 60 / 255.0, 1}},
        {"abc", cg::Color{170 / 255.0, 187 / 255.0, 204 / 255.0, 1}},
        {"F#FF", cg::Color{1, 1, 1, 1}},
        {"#transparent", clear},
        {"Transparent", clear},
        {"12345", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"1234567", std::nullopt},
        {"GG0000", cg::Color{0, 0, 0, 1}},
        {"1G0000", cg::Color{1 / 255.0, 0, 0, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GXColorUtilities::colorFromHexString(c.text), c.color) << c.text;
    // "A" is taken as "AA", and 10 * 16 + 10 = 170. The same doubling turns "abc" above into 170,
    // 187 and 204.
    EXPECT_DOUBLE_EQ(GXColorUtilities::colorComponentFrom("A", 0, 1), 170 / 255.0) << "one digit reads doubled";
}

// Each row pairs a pointer to a palette function with its three whole values, so one loop can call
// them all and name the one that differs.
TEST(FolivoColorTest, ThePaletteHoldsItsWholeValuesOutOf255)
{
    const struct {
        const char* name;
        cg::Color (*color)();
        int red, green, blue;
    } palette[] = {
        {"folivoBackgroundColor", &FolivoColor::folivoBackgroundColor, 246, 249, 250},
        {"folivoTableCellHighlightedBackgroundColor", &FolivoColor::folivoTableCellHighlightedBackgroundColor, 224, 227,
         228},
        {"folivoBlueColor", &FolivoColor::folivoBlueColor, 0, 92, 255},
        {"folivoBlueDownColor", &FolivoColor::folivoBlueDownColor, 0, 74, 204},
        {"folivoContentBackgroundColor", &FolivoColor::folivoContentBackgroundColor, 255, 255, 255},
        {"folivoContentHighlightedBackgroundColor", &FolivoColor::folivoContentHighlightedBackgroundColor, 246, 246,
         246},
        {"folivoContentTitleColor", &FolivoColor::folivoContentTitleColor, 60, 60, 60},
        {"folivoContentOwnerColor", &FolivoColor::folivoContentOwnerColor, 76, 77, 79},
        {"folivoContentDetailColor", &FolivoColor::folivoContentDetailColor, 173, 173, 173},
        {"folivoIconLightColor", &FolivoColor::folivoIconLightColor, 196, 196, 196},
        {"folivoIconDarkColor", &FolivoColor::folivoIconDarkColor, 82, 82, 82},
        {"folivoImagePlaceholderColor", &FolivoColor::folivoImagePlaceholderColor, 240, 240, 240},
        {"folivoDarkHairlineColor", &FolivoColor::folivoDarkHairlineColor, 212, 214, 215},
        {"folivoLightHairlineColor", &FolivoColor::folivoLightHairlineColor, 218, 218, 218},
        {"folivoNavTitleColor", &FolivoColor::folivoNavTitleColor, 24, 24, 24},
        {"folivoNavSubtitleColor", &FolivoColor::folivoNavSubtitleColor, 96, 96, 96},
        {"folivoNavTitleDisabledColor", &FolivoColor::folivoNavTitleDisabledColor, 112, 111, 111},
        {"folivoOverlayTitleColor", &FolivoColor::folivoOverlayTitleColor, 50, 53, 58},
        {"folivoOverlaySubtitleColor", &FolivoColor::folivoOverlaySubtitleColor, 154, 159, 167},
        {"folivoOldOverlayTitleColor", &FolivoColor::folivoOldOverlayTitleColor, 146, 151, 159},
        {"folivoOldOverlayTitleColorDisabled", &FolivoColor::folivoOldOverlayTitleColorDisabled, 206, 208, 212},
        {"folivoOldOverlaySubtitleColor", &FolivoColor::folivoOldOverlaySubtitleColor, 50, 53, 58},
        {"talentSearchLightGrayColor", &FolivoColor::talentSearchLightGrayColor, 160, 160, 160},
        {"sdkBackgroundColor", &FolivoColor::sdkBackgroundColor, 245, 249, 250},
        {"sdkContentBackgroundColor", &FolivoColor::sdkContentBackgroundColor, 255, 255, 255},
        {"sdkTintColor", &FolivoColor::sdkTintColor, 32, 152, 245},
        {"sdkTextColor", &FolivoColor::sdkTextColor, 63, 76, 86},
        {"sdkSecondaryTextColor", &FolivoColor::sdkSecondaryTextColor, 136, 145, 152},
        {"sdkHairlineColor", &FolivoColor::sdkHairlineColor, 237, 240, 241},
    };
    // The count is of the rows in this table, so a row added or dropped must change it too.
    EXPECT_EQ(std::size(palette), 29u);
    for (const auto& entry : palette) {
        const cg::Color color = entry.color();
        // Dividing by 255.0 keeps the fraction, where 246 / 255 in whole numbers would be 0. Every
        // palette colour is expected to be opaque.
        EXPECT_EQ(color, (cg::Color{entry.red / 255.0, entry.green / 255.0, entry.blue / 255.0, 1.0})) << entry.name;
    }
}

TEST(GXLocalizationTest, TextsComeFromTheKitsBundleAndAMissingKeyOrBundleGivesTheKey)
{
    // This has to come before the first call of GXKitBundle::bundle(), which keeps what it finds:
    // a path set later would not change the bundle.
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    auto kit = GXKitBundle::bundle();
    ASSERT_TRUE(kit);
    EXPECT_EQ(GXKitBundle::bundle(), kit) << "found once and kept";
    // The text expected differs from the English argument, which proves that it was read from the
    // bundle's table and is not the argument handed back.
    EXPECT_EQ(GXLocalizedStringFromBundle("IDS_FOLIVOSDK_NETWORK_ERROR_OFFLINE", "Offline", kit),
              "Request Failed: Offline");
    // A missing key gives the key itself. The English argument is not a fallback, so a caller sees
    // the raw key on screen.
    EXPECT_EQ(GXLocalizedStringFromBundle("IDS_FOLIVOSDK_NOT_THERE", "English", kit), "IDS_FOLIVOSDK_NOT_THERE");
    EXPECT_EQ(GXLocalizedStringFromBundle("IDS_FOLIVOSDK_NETWORK_ERROR_OFFLINE", "Offline", nullptr),
              "IDS_FOLIVOSDK_NETWORK_ERROR_OFFLINE");
    EXPECT_EQ(GXLocalizedString("IDS_SHARED_NOT_THERE", "English"), "IDS_SHARED_NOT_THERE");
}

TEST(GXKitConstantsTest, OnlyImageModulesStrictlyBetweenTheBoundsGoToTheDisplay)
{
    EXPECT_EQ(GXStatusHeight(), 20.0);
    const struct {
        const char* type;
        ns::Value height;
        bool accepted;
    } cases[] = {
        {"image", ns::Value(100), false},  {"image", ns::Value(101), true},    {"image", ns::Value(2999), true},
        {"image", ns::Value(3000), false}, {"image", ns::Value(100.9), false}, {"image", ns::Value("500"), true},
        {"video", ns::Value(500), false},  {"image", ns::Value(), false},
    };
    for (const auto& c : cases) {
        auto module = ns::Dictionary::create({{"type", ns::Value(c.type)}, {"height", c.height}});
        EXPECT_EQ(GXProjectModuleCanBeAirplayed(ns::Value(module)), c.accepted)
            << c.type << " " << c.height.description();
    }
    // A value that is no dictionary is answered with false, so callers may pass whatever the
    // decoded data holds.
    EXPECT_FALSE(GXProjectModuleCanBeAirplayed(ns::Value("image")));
}

// The deeper view has no controller of its own, so the lookup climbs through inner to the
// controller's view. A view without a superview or controller ends the climb with null.
TEST(GXViewUtilitiesTest, TheControllerIsTheFirstOnTheResponderChain)
{
    auto controller = ui::ViewController::create();
    auto inner = ui::View::create();
    auto deeper = ui::View::create();
    controller->view()->addSubview(inner);
    inner->addSubview(deeper);
    EXPECT_EQ(GXViewUtilities::viewControllerForView(*deeper), controller);
    EXPECT_EQ(GXViewUtilities::viewControllerForView(*controller->view()), controller);
    EXPECT_EQ(GXViewUtilities::viewControllerForView(*ui::View::create()), nullptr);
}

} // namespace
