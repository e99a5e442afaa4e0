/*
 * Pins down the results of the twk helpers for geometry, colours, device queries, view
 * controllers, view corners and text. The tests call the helpers directly and compare with values
 * worked out by hand or taken from the platform's own functions. Several of them work on state
 * shared by the whole process, such as the main screen, the device idiom, the key window and the
 * custom font loader. The device test puts the screen and idiom back, and the text test takes its
 * loader out again, so that later tests do not inherit their settings.
 */
#include "kit/utils/TWKUIUtilities.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/graphics/HSB.h"
#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(TWKGeometryTest, PointsVectorsAndTransforms)
{
    // Each coordinate is clamped on its own: x -3 rises to 0 and y 50 falls to 20, the far edge
    // itself and not a point just inside it.
    EXPECT_EQ(twk::CGPinPointInRect({-3, 50}, cg::Rect(0, 0, 10, 20)), (cg::Point{0, 20}));
    EXPECT_EQ(twk::CGPinPointInRect({4, 5}, cg::Rect(0, 0, 10, 20)), (cg::Point{4, 5}));
    EXPECT_EQ(twk::CGSubtractPoint({5, 7}, {2, 3}), (cg::Point{3, 4}));
    EXPECT_EQ(twk::CGAddPoint({5, 7}, {2, 3}), (cg::Point{7, 10}));
    EXPECT_EQ(twk::CGScalePoint({5, 7}, 2, -1), (cg::Point{10, -7}));
    // The fraction runs from the first point to the second: 0 + 0.25 * 10 = 2.5 and 10 + 0.25 * 10
    // = 12.5.
    EXPECT_EQ(twk::CGInterpolatePoints({0, 10}, {10, 20}, 0.25), (cg::Point{2.5, 12.5}));
    EXPECT_EQ(twk::CGVectorLength({3, 4}), 5);
    EXPECT_EQ(twk::CGDistanceBetweenPoints({1, 1}, {4, 5}), 5);
    EXPECT_EQ(twk::CGScaleRect(cg::Rect(1, 2, 3, 4), 2, 3), cg::Rect(2, 6, 6, 12));
    // A uniform scale keeps rotation and scale separable, so both can be read back from one
    // matrix. The translation set next must not disturb either reading.
    cg::AffineTransform t =
        cg::AffineTransform::rotation(std::numbers::pi / 6).concat(cg::AffineTransform::scale(3, 3));
    t.tx = 100;
    EXPECT_NEAR(twk::CGAffineTransformGetScale(t), 3, 1e-12);
    EXPECT_NEAR(twk::CGAffineTransformGetRotation(t), std::numbers::pi / 6, 1e-12);
    // A vector has a direction but no position: x comes to about 2.598, where a point put through
    // the same transform would land at about 102.598.
    cg::Point v = twk::CGVectorApplyAffineTransform({1, 0}, t);
    EXPECT_NEAR(v.x, 3 * std::cos(std::numbers::pi / 6), 1e-12) << "no translation";
    // With unequal axes the expected scale is the geometric mean of their sizes, sqrt(2 * 3),
    // about 2.449; the mirrored y axis does not make it negative.
    EXPECT_NEAR(twk::CGAffineTransformGetScale({2, 0, 0, -3, 0, 0}), std::sqrt(6.0), 1e-12);
}

TEST(TWKColourTest, HexGreyAndDarker)
{
    EXPECT_EQ(twk::UIColorWithHex(0xFF8000, 1), (cg::Color{1, 128 / 255.0, 0, 1}));
    // Only the low 24 bits carry colour. The extra 0x12 on top changes nothing, and alpha comes
    // from the argument alone.
    EXPECT_EQ(twk::UIColorWithHex(0x12FF8000, 0.5), (cg::Color{1, 128 / 255.0, 0, 0.5}));
    // 51 / 255 is 0.2, and the one grey level fills all three channels.
    EXPECT_EQ(twk::UIColorWithHexGray(51, 0.25), (cg::Color{0.2, 0.2, 0.2, 0.25}));
    cg::Color c{0.8, 0.4, 0.2, 0.7};
    cg::Color darker = twk::UIColorDarkerColor(c, 0.25);
    cg::HSB before = cg::hsbFromColor(c), after = cg::hsbFromColor(darker);
    // Darkening by 0.25 keeps three quarters of the brightness. HSB brightness is the largest
    // channel, so 0.8 drops to 0.6 while hue, saturation and alpha stay as they were.
    EXPECT_NEAR(after.brightness, before.brightness * 0.75, 1e-12);
    EXPECT_NEAR(after.hue, before.hue, 1e-12);
    EXPECT_NEAR(after.saturation, before.saturation, 1e-12);
    EXPECT_EQ(after.alpha, 0.7);
    cg::Color same = twk::UIColorDarkerColor(c, 0);
    EXPECT_NEAR(same.red, c.red, 1e-12);
    EXPECT_NEAR(same.green, c.green, 1e-12);
    EXPECT_NEAR(same.blue, c.blue, 1e-12);
}

// The rows fix the less obvious answers: a phone is large in either orientation, an unspecified
// idiom counts as a phone even on a 1024 by 768 screen, and the retina query says yes at scale 2
// but no at scale 3.
TEST(TWKDeviceTest, IdiomScreenAndSystem)
{
    using I = ns::Device::Idiom;
    struct {
        I idiom;
        cg::Rect screen;
        double scale;
        bool phone, large, pad, retina;
    } cases[] = {
        {I::Phone, cg::Rect(0, 0, 320, 568), 2, true, false, false, true},
        {I::Phone, cg::Rect(0, 0, 568, 320), 2, true, false, false, true},
        {I::Phone, cg::Rect(0, 0, 375, 667), 3, true, true, false, false},
        {I::Phone, cg::Rect(0, 0, 667, 375), 1, true, true, false, false},
        {I::Pad, cg::Rect(0, 0, 1024, 768), 2, false, false, true, true},
        {I::Unspecified, cg::Rect(0, 0, 1024, 768), 1, true, true, false, false},
    };
    // The main screen is one shared object, so its bounds and scale are saved before the rows
    // overwrite them.
    auto screen = ui::Screen::mainScreen();
    cg::Rect oldBounds = screen->bounds();
    double oldScale = screen->scale();
    for (const auto& c : cases) {
        ns::Device::setUserInterfaceIdiom(c.idiom);
        screen->setBounds(c.screen);
        screen->setScale(c.scale);
        EXPECT_EQ(twk::UIDeviceCurrentDeviceIsPhone(), c.phone) << int(c.idiom);
        EXPECT_EQ(twk::UIDeviceCurrentDeviceIsLargePhone(), c.large) << c.screen.width();
        EXPECT_EQ(twk::UIDeviceCurrentDeviceIsPad(), c.pad);
        EXPECT_EQ(twk::UIScreenMainScreenScale(), c.scale);
        EXPECT_EQ(twk::UIScreenMainScreenHasRetinaDisplay(), c.retina) << c.scale;
    }
    // The reset has to come before the last idiom check, which reads the default and not the value
    // left by the final row.
    ns::Device::reset();
    screen->setBounds(oldBounds);
    screen->setScale(oldScale);
    EXPECT_TRUE(twk::UIDeviceCurrentDeviceIsPad()) << "a tablet until set";
    EXPECT_TRUE(twk::CurrentOSVersionIs8_0OrLater());
}

TEST(TWKViewControllerTest, TopMostFollowsPresentationsAndNavigation)
{
    // Locals are destroyed in reverse order, so the application scope ends while the manual clock
    // is still in place.
    ns::testing::ManualClockScope clock;
    ui::testing::ApplicationScope app;
    EXPECT_EQ(twk::UIViewTopMostViewController(), nullptr) << "no key window";

    auto window = ui::Window::create(cg::Rect(0, 0, 320, 480));
    auto content = ui::ViewController::create();
    auto navigation = ui::NavigationController::create(content);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // The navigation controller is the window's root, yet the answer is the controller it shows,
    // not the container.
    EXPECT_EQ(twk::UIViewTopMostViewController(), content) << "a navigation controller's top";

    auto modal = ui::ViewController::create();
    content->presentViewController(modal, false);
    EXPECT_EQ(twk::UIViewTopMostViewController(), modal);
    EXPECT_EQ(twk::getTopMostPresentedViewController(navigation), modal) << "the container presents for its child";
    EXPECT_EQ(twk::getTopMostPresentedViewController(modal), modal) << "presenting nothing";

    auto popover = ui::ViewController::create();
    popover->setModalPresentationStyle(ui::ModalPresentationStyle::Popover);
    ASSERT_NE(popover->popoverPresentationController(), nullptr);
    modal->presentViewController(popover, false);
    EXPECT_EQ(twk::getTopMostPresentedViewController(navigation), modal) << "stops before a popover";
    EXPECT_EQ(twk::UIViewTopMostViewController(), modal);
    // The same controller stays presented and only its style changes. The expected answer moves
    // from modal to popover, so the helper must look at the current state on each call and not
    // remember how the presentation began.
    popover->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    EXPECT_EQ(popover->popoverPresentationController(), nullptr);
    EXPECT_EQ(twk::getTopMostPresentedViewController(navigation), popover);
}

TEST(TWKViewTest, RoundedCornerMaskAndBorder)
{
    auto view = ui::View::create(cg::Rect(0, 0, 40, 40));
    view->setBackgroundColor(cg::Color{1, 0, 0, 1});
    twk::UIViewApplyRoundedCornerMask(*view, ui::RectCornerTopLeft | ui::RectCornerBottomRight, 10);
    EXPECT_FALSE(view->isOpaque());
    ASSERT_NE(view->layer()->mask(), nullptr);
    EXPECT_EQ(view->layer()->mask()->frame(), cg::Rect(0, 0, 40, 40));
    // At scale 1 a point is one pixel, so view coordinates index the image directly. The
    // conversion fixes four bytes per pixel with alpha last, which the lambda below relies on.
    cg::Image image = ca::Compositor::renderImage(*view->layer(), 1).converted(cg::PixelFormat::RGBA8Premultiplied);
    auto alpha = [&](int x, int y) { return image.row(y)[x * 4 + 3]; };
    // The pixel's centre is about 13.4 from the arc's centre at (10, 10), well beyond the radius
    // of 10, so no antialiased edge reaches it and exactly 0 can be expected.
    EXPECT_EQ(alpha(0, 0), 0) << "top-left rounded";
    EXPECT_EQ(alpha(39, 39), 0) << "bottom-right rounded";
    EXPECT_EQ(alpha(39, 0), 255) << "top-right square";
    EXPECT_EQ(alpha(0, 39), 255) << "bottom-left square";
    EXPECT_EQ(alpha(20, 20), 255);

    auto bordered = ui::View::create(cg::Rect(0, 0, 40, 40));
    twk::UIViewApplyRoundedCornersMaskWithBorder(*bordered, 6, {0, 0, 1, 1}, 2);
    // This variant is checked through the layer's own corner and border properties, not through
    // rendered pixels as above.
    EXPECT_EQ(bordered->layer()->cornerRadius(), 6);
    EXPECT_TRUE(bordered->layer()->masksToBounds());
    EXPECT_EQ(bordered->layer()->borderWidth(), 2);
    EXPECT_EQ(bordered->layer()->borderColor(), (cg::Color{0, 0, 1, 1}));
}

TEST(TWKTextTest, SizesRoundUpAndFontsRegisterOnce)
{
    cg::Font font = cg::Font::systemFont(13);
    cg::TextStyle style;
    style.font = font;
    cg::Size exact = cg::measureText("Pelloc draws", style);
    cg::Size size = twk::sizeForString("Pelloc draws", font);
    // Width and height are each rounded up separately, so a label given this size does not cut off
    // a fraction of a point.
    EXPECT_EQ(size, (cg::Size{std::ceil(exact.width), std::ceil(exact.height)}));
    // The 60 limits the line width, while a height of 1000 leaves ample room for the extra lines.
    cg::Size wrapped = twk::sizeForAttributedString("one two three four five six", style, {60, 1000});
    EXPECT_LE(wrapped.width, 60);
    EXPECT_GT(wrapped.height, size.height) << "wrapped to more than one line";
    EXPECT_EQ(wrapped.width, std::ceil(wrapped.width));

    std::vector<std::string> loaded;
    // The loader captures a local vector by reference, so it must be taken out again before this
    // test returns; the last line does that.
    twk::setCustomFontLoader([&](const std::string& name) { loaded.push_back(name); });
    twk::loadVoruzaCustomFonts();
    twk::loadVoruzaCustomFonts();
    // Two calls yield three names and not six: the second call asks for nothing. The order of the
    // names is part of the check.
    EXPECT_EQ(loaded, (std::vector<std::string>{"VoruzaClean-Light", "VoruzaClean-Regular", "VoruzaClean-Bold"}));
    twk::setCustomFontLoader(nullptr);
}

} // namespace
