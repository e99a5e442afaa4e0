/*
 * Checks the small helpers against values reached another way: text heights against Pango's own
 * layout, device and colour answers against tables, and images by their pixels. Several helpers
 * read state shared by the whole process, such as the idiom, the main screen's bounds and scale,
 * and the key window. A case therefore sets that state first and calls the helper after it.
 */
#include "sharedui/base/OGQUIUtilities.h"

#include "kit/utils/TWKUIUtilities.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "sharedui/base/OGQViewConstants.h"
#include "sharedui/base/tests/PangoReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class OGQUIUtilitiesTest : public ::testing::Test {
protected:
    // The idiom outlives a case, so the value found here is put back in TearDown.
    void SetUp() override { previousIdiom = ns::Device::userInterfaceIdiom(); }
    void TearDown() override { ns::Device::setUserInterfaceIdiom(previousIdiom); }
    ui::testing::ApplicationScope app;
    ns::Device::Idiom previousIdiom{};
};

TEST_F(OGQUIUtilitiesTest, FontsAreRegisteredOnceThroughTheCommonLoader)
{
    std::vector<std::string> loaded;
    // This loader only notes the names, so the list shows how often and in which order the faces
    // are asked for.
    twk::setCustomFontLoader([&loaded](const std::string& name) { loaded.push_back(name); });
    OGQLoadVoruzaCustomFonts();
    OGQLoadVoruzaCustomFonts();
    OGQViewConstants::uiLightFontWithSize(12);
    // The loader refers to a local list and must be taken out before the case returns.
    twk::setCustomFontLoader(nullptr);
    EXPECT_EQ(loaded, (std::vector<std::string>{"VoruzaClean-Light", "VoruzaClean-Regular", "VoruzaClean-Bold"}));
}

TEST_F(OGQUIUtilitiesTest, SizesAreRoundedUpAndWrapLikePango)
{
    const cg::Font font = OGQViewConstants::uiLightFontWithSize(17);
    // The unrounded size of the same text, from which the expected whole points are worked out.
    const cg::Size one = cg::AttributedString("Sync Location", {.font = font}).size();
    EXPECT_EQ(OGQSizeForString("Sync Location", font), (cg::Size{std::ceil(one.width), std::ceil(one.height)}));
    // Were the width already whole, rounding up would change nothing and the comparison above
    // would not test it.
    EXPECT_NE(one.width, std::ceil(one.width)) << "the case shows the rounding";

    const std::string text = "Would you like to sign in as another user? Your projects stay on this device and "
                             "sync again once you are back.";
    ogqtest::PangoText wrapped(font, 200);
    // A height of 10000 is far more than the text needs, so only the width limits it and nothing
    // is cut.
    const cg::Size open = OGQSizeForMultilineString(text, {200, 10000}, font);
    EXPECT_EQ(open.height, std::ceil(wrapped.height(text)));
    EXPECT_LE(open.width, 200);
    EXPECT_GT(open.height, 3 * cg::lineHeight(font)) << "several lines";

    // Two and a half line heights leave room for two lines but not for a third.
    const double limit = 2.5 * cg::lineHeight(font);
    // A second layout is used because the height limit, once given, stays set on it.
    ogqtest::PangoText cut(font, 200);
    const cg::Size truncated = OGQSizeForMultilineString(text, {200, limit}, font);
    EXPECT_EQ(truncated.height, std::ceil(cut.height(text, limit)));
    EXPECT_LT(truncated.height, open.height) << "the last line that fits ends the text";

    const cg::AttributedString attributed(text, {.font = font});
    EXPECT_EQ(OGQSizeForAttributedString(attributed, {200, 10000}), open);
    // The second point is taken from the first and the result may be negative: 7 - 10 = -3.
    EXPECT_EQ(OGQCGSubtractPoint({5, 7}, {2, 10}), (cg::Point{3, -3}));
    EXPECT_EQ(OGQCGScalePoint({5, 7}, 2, 0.5), (cg::Point{10, 3.5}));
}

TEST_F(OGQUIUtilitiesTest, DevicesScreensAndColours)
{
    // The longer side decides, so 568 by 320 is judged by 568, which is neither 480 nor more than
    // 568. The last row has a short phone's screen but the pad idiom, and so is not a short phone.
    const struct {
        ns::Device::Idiom idiom;
        cg::Rect screen;
        bool phone, pad, shortPhone, largePhone;
    } devices[] = {
        {ns::Device::Idiom::Phone, {0, 0, 320, 480}, true, false, true, false},
        {ns::Device::Idiom::Phone, {0, 0, 568, 320}, true, false, false, false},
        {ns::Device::Idiom::Unspecified, {0, 0, 375, 667}, true, false, false, true},
        {ns::Device::Idiom::Pad, {0, 0, 768, 1024}, false, true, false, false},
        {ns::Device::Idiom::Pad, {0, 0, 320, 480}, false, true, false, false},
    };
    for (const auto& d : devices) {
        SCOPED_TRACE(d.screen.width());
        ns::Device::setUserInterfaceIdiom(d.idiom);
        ui::Screen::mainScreen()->setBounds(d.screen);
        EXPECT_EQ(OGQUIDeviceCurrentDeviceIsPhone(), d.phone);
        EXPECT_EQ(OGQUIDeviceCurrentDeviceIsPad(), d.pad);
        EXPECT_EQ(OGQUIDeviceCurrentDeviceIsShortPhone(), d.shortPhone);
        EXPECT_EQ(OGQUIDeviceCurrentDeviceIsLargePhone(), d.largePhone);
    }
    for (const auto& [scale, retina] : std::vector<std::pair<double, bool>>{{1, false}, {2, true}, {3, false}}) {
        ui::Screen::mainScreen()->setScale(scale);
        EXPECT_EQ(OGQUIScreenMainScreenScale(), scale);
        EXPECT_EQ(OGQUIScreenMainScreenHasRetinaDisplay(), retina) << scale;
        // One pixel measured in points: 0.5 at scale 2, a third at scale 3.
        EXPECT_EQ(OGQViewConstants::onePixel(), 1 / scale);
    }
    EXPECT_TRUE(OGQCurrentOSVersionIs8_0OrLater());

    // The window's landscape status bar turns the portrait bounds.
    ui::Screen::mainScreen()->setBounds({0, 0, 320, 568});
    // The next check depends on this: in portrait the frame would stay 320 by 568.
    ASSERT_FALSE(OGQUIDeviceIsPortraitOrientation());
    EXPECT_EQ(OGQViewConstants::appFrame(), (cg::Rect{0, 0, 568, 320}));

    // The bytes are 0x97 = 151, 0x9B = 155 and 0x9E = 158. The channels are stored as fractions,
    // so they are scaled by 255 and rounded before comparing.
    const cg::Color grey = OGQUIColorWithHex(0x979B9E, 1);
    EXPECT_EQ(std::lround(grey.red * 255), 151);
    EXPECT_EQ(std::lround(grey.green * 255), 155);
    EXPECT_EQ(std::lround(grey.blue * 255), 158);
    EXPECT_EQ(OGQUIColorWithHexGray(103, 0.5), (cg::Color{103 / 255.0, 103 / 255.0, 103 / 255.0, 0.5}));
    const cg::Color accent{0.2, 0.6, 0.9, 0.7};
    // An amount of 0 must keep the colour, but only to within a tolerance, since working through
    // brightness may cost the last bits. Alpha takes no part and is compared exactly.
    const cg::Color same = OGQUIColorDarkerColor(accent, 0);
    EXPECT_NEAR(same.red, accent.red, 1e-9);
    EXPECT_NEAR(same.green, accent.green, 1e-9);
    EXPECT_NEAR(same.blue, accent.blue, 1e-9);
    EXPECT_EQ(same.alpha, accent.alpha);
    EXPECT_EQ(OGQUIColorDarkerColor(accent, 1), (cg::Color{0, 0, 0, 0.7}));
    // The largest channel, blue, goes from 0.9 to 0.9 * (1 - 0.2) = 0.72.
    const cg::Color darker = OGQUIColorDarkerColor(accent, 0.2);
    EXPECT_NEAR(darker.blue, 0.72, 1e-9) << "brightness is the largest channel";
}

TEST_F(OGQUIUtilitiesTest, ImagesFitStripeAndMask)
{
    const cg::Image wide = cg::Image::create(200, 100, cg::PixelFormat::RGBA8Premultiplied);
    EXPECT_EQ(OGQUIImageFitImage(wide, {50, 50}).size(), (cg::Size{50, 25}));
    EXPECT_EQ(OGQUIImageFitImage(wide, {400, 400}).size(), (cg::Size{400, 200}));
    // A fractional size is rounded up, 10.2 to 11, and the aspect ratio is not kept here.
    EXPECT_EQ(OGQUIImageCreateResizedImage(wide, {10.2, 4}).size(), (cg::Size{11, 4}));

    ui::Screen::mainScreen()->setScale(2);
    const std::vector<cg::Color> colours{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    const cg::Image palette =
        OGQUIImageCreateColorPalette({90, 10}, colours).converted(cg::PixelFormat::RGBA8Premultiplied);
    // 90 points at scale 2 are 180 pixels, so each of the three stripes is 60 pixels wide.
    ASSERT_EQ(palette.width(), 180);
    ASSERT_EQ(palette.height(), 20);
    EXPECT_EQ(palette.size(), (cg::Size{90, 10}));
    for (int x = 0; x < 180; ++x) {
        // A single row from the middle is enough to check the order and the edges of the stripes.
        const std::uint8_t* p = palette.row(10) + 4 * x;
        // Pixel 59 still gives stripe 0 and pixel 60 gives stripe 1, so a stripe edge off by one
        // pixel fails.
        const cg::Color& c = colours[std::size_t(x / 60)];
        ASSERT_EQ(p[0], c.red * 255) << x;
        ASSERT_EQ(p[1], c.green * 255) << x;
        ASSERT_EQ(p[2], c.blue * 255) << x;
        ASSERT_EQ(p[3], 255) << x;
    }
    // An empty list of colours must still give a bitmap.
    const cg::Image blank = OGQUIImageCreateColorPalette({4, 4}, {}).converted(cg::PixelFormat::RGBA8Premultiplied);
    EXPECT_EQ(blank.row(0)[3], 255) << "opaque, with nothing filled";

    // At scale 1 points and pixels agree, so pixel 59 is the last one of the 60-point box.
    ui::Screen::mainScreen()->setScale(1);
    auto box = ui::View::create({0, 0, 60, 60});
    box->setBackgroundColor(ui::Color{0, 0, 0, 1});
    OGQUIViewApplyRoundedCornerMask(*box, ui::RectCornerAllCorners, 10);
    // The mask lets what lies behind show at the corners, so the view may no longer claim to be
    // opaque.
    EXPECT_FALSE(box->isOpaque());
    const cg::Image shot = ca::Compositor::renderImage(*box->layer(), 1).converted(cg::PixelFormat::RGBA8Premultiplied);
    // The pixel's centre (0.5, 0.5) lies about 13.4 from the arc's centre (10, 10), beyond the
    // radius of 10, so nothing is drawn there.
    EXPECT_EQ(shot.row(0)[3], 0) << "corner";
    EXPECT_EQ(shot.row(59)[4 * 59 + 3], 0) << "corner";
    EXPECT_EQ(shot.row(30)[4 * 30 + 3], 255) << "middle";
    EXPECT_EQ(shot.row(30)[3], 255) << "the edge between the corners";
}

TEST_F(OGQUIUtilitiesTest, TopMostControllerSkipsPopoversAndFollowsNavigation)
{
    auto window = ui::Window::create({0, 0, 1024, 768});
    auto root = ui::ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto a = ui::ViewController::create();
    root->presentViewController(a, false);
    auto b = ui::ViewController::create();
    // The style is set before presenting; as a popover, b must end the search at a, which
    // presented it.
    b->setModalPresentationStyle(ui::ModalPresentationStyle::Popover);
    a->presentViewController(b, false);
    EXPECT_EQ(OGQUIViewTopMostViewController(), a);
    EXPECT_EQ(OGQGetTopMostPresentedViewController(root), a);
    // The controllers are dismissed from the top down, leaving the root with nothing presented
    // before the window gets a new one.
    b->dismissViewControllerAnimated(false, nullptr);
    a->dismissViewControllerAnimated(false, nullptr);

    auto c = ui::ViewController::create();
    // c is the navigation controller's only controller and so its top; d, presented from c, must
    // be found beyond it.
    auto navigation = ui::NavigationController::create(c);
    window->setRootViewController(navigation);
    auto d = ui::ViewController::create();
    c->presentViewController(d, false);
    EXPECT_EQ(OGQUIViewTopMostViewController(), d);
}

} // namespace
