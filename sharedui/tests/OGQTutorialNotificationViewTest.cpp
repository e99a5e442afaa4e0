/*
 * Checks the tutorial banner in its two forms: text that fits is centred and stands still, longer
 * text lies in a scroll view and runs along once. The fixture's banner() builds a view for a
 * device kind, a width and a text. The measured width of the content then decides which form
 * results and, on a phone, how long the scrolling and the whole notification last. Time is moved
 * by the application scope, so a scroll of several seconds ends without waiting.
 */
#include "sharedui/tutorials/OGQTutorialNotificationView.h"

#include "platform/ca/Animation.h"
#include "platform/ca/Compositor.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

class OGQTutorialNotificationViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before a banner is made, since its picture is looked up by name.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        idiom = ns::Device::userInterfaceIdiom();
    }
    void TearDown() override { ns::Device::setUserInterfaceIdiom(idiom); }
    std::shared_ptr<OGQTutorialNotificationView> banner(ns::Device::Idiom kind, double width, const std::string& text)
    {
        // Changes the shared idiom on each call, so banners of both kinds can be made in one test;
        // TearDown puts back the one found at the start.
        ns::Device::setUserInterfaceIdiom(kind);
        ui::Screen::mainScreen()->setBounds({0, 0, 320, 568});
        return OGQTutorialNotificationView::initWithFrame({0, 0, width, 44}, ui::Color{0.9, 0.45, 0.15, 1},
                                                          ui::imageNamed("wip_has_comments.png"), text);
    }
    static void writePng(ui::View& view, const std::string& name)
    {
        if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*view.layer(), 2),
                               (std::filesystem::path(dir) / name).string(), cg::ImageType::PNG);
    }

    ui::testing::ApplicationScope app;
    ns::Device::Idiom idiom{};
};

TEST_F(OGQTutorialNotificationViewTest, ABannerThatFitsIsCentredAndStaysFiveSeconds)
{
    auto view = banner(ns::Device::Idiom::Phone, 320, "Tap to see how");
    EXPECT_FALSE(view->contentScrollView());
    const ui::Rect content = view->contentView()->frame();
    // The side margin is rounded to a whole point, so the expected value has to be rounded the
    // same way.
    EXPECT_EQ(content.minX(), std::round((320 - content.width()) / 2));
    EXPECT_EQ(view->scrollingDuration(), 0);
    EXPECT_EQ(view->notificationDuration(), 5);
    // With no scroll view there is nothing to move, so the call must be harmless and leave the
    // banner marked as still.
    view->startScrollingAnimation();
    EXPECT_FALSE(view->isScrolling());
    // Centred and rounded up, (320 - 25) / 2 = 147.5 to 148, with its lower edge at 41, three
    // points above the foot of the banner.
    EXPECT_EQ(view->handleView()->frame(), (ui::Rect{148, 38, 25, 3}));
    {
        // The handle is drawn: its orange-brown bar at the banner's foot.
        const cg::Image shot = ca::Compositor::renderImage(*view->layer(), 1);
        // Pixel (160, 39) at scale 1 lies inside the handle, which covers x 148 to 173 and y 38 to
        // 41.
        const std::uint8_t* p = shot.row(39) + 160 * cg::bytesPerPixel(shot.format());
        const bool bgra = shot.format() == cg::PixelFormat::BGRA8Premultiplied;
        // Red is the third byte in a BGRA picture and the first otherwise; green is the second in
        // both, so it needs no such choice.
        EXPECT_NEAR(bgra ? p[2] : p[0], 0xCC, 3);
        EXPECT_NEAR(p[1], 0x66, 3);
    }
    writePng(*view, "sharedui_tutorial_banner_fits.png");
}

TEST_F(OGQTutorialNotificationViewTest, ALongerBannerScrollsOnceOnAPhoneAndAtOnceOnAPad)
{
    // About 650 points of content on a 320 by 568 phone: 650 / 130 = 5 s of scrolling, 7 s on screen.
    std::string text = "Drag two fingers across the page to move it";
    auto view = banner(ns::Device::Idiom::Phone, 320, text);
    // The text is fixed when a banner is made, so each try needs a new one. The loop stops at the
    // first width of 650 or more, which depends on the font, and so the checks below use the
    // measured width and not 650.
    while (view->contentView()->frame().width() < 650) {
        text += " along";
        view = banner(ns::Device::Idiom::Phone, 320, text);
    }
    const double width = view->contentView()->frame().width();
    ASSERT_TRUE(view->contentScrollView());
    EXPECT_EQ(view->contentView()->frame().minX(), 0);
    EXPECT_NEAR(view->scrollingDuration(), width / 130, 1e-9);
    EXPECT_NEAR(view->notificationDuration(), width / 130 + 2, 1e-9);
    view->startScrollingAnimation();
    EXPECT_TRUE(view->isScrolling()) << "marked once its animation block runs";
    // The scrolling is an animation of the scroll view's bounds, whose origin is the content
    // offset; hence the key.
    auto animation = view->contentScrollView()->layer()->animationForKey("bounds");
    ASSERT_TRUE(animation);
    // The text rests for one second before it moves, which is part of the 2 seconds that the
    // notification lasts beyond the scrolling.
    EXPECT_EQ(animation->beginTimeOffset(), 1);
    EXPECT_NEAR(animation->duration(), width / 130, 1e-9);
    EXPECT_EQ(animation->timingFunction(), ca::TimingFunction::Linear);
    // The offset has its final value at once, while the animation shows the way there. For a
    // content 676 wide that is 676 - 320 = 356, the right end of the text.
    EXPECT_EQ(view->contentScrollView()->contentOffset().x, width - 320);
    {
        // The scrolled text shows, white on the banner's orange.
        const cg::Image shot = ca::Compositor::renderImage(*view->layer(), 1);
        const std::size_t bpp = cg::bytesPerPixel(shot.format());
        int white = 0;
        for (int y = 0; y < int(shot.height()); ++y)
            for (int x = 0; x < int(shot.width()); ++x)
                white += shot.row(y)[x * bpp + 2] > 200 && shot.row(y)[x * bpp + 1] > 200;
        EXPECT_GT(white, 40) << "the text's letters";
    }
    writePng(*view, "sharedui_tutorial_banner_scrolled.png");
    // The delay, the scrolling and a little over, so that the end of the animation has been
    // handled when the mark is read.
    app.advance(1 + width / 130 + 0.01);
    EXPECT_FALSE(view->isScrolling());

    // Stopped midway, it is marked still.
    view->startScrollingAnimation();
    view->stopScrollingAnimation();
    EXPECT_FALSE(view->isScrolling());
    EXPECT_FALSE(view->contentScrollView()->layer()->animationForKey("bounds"));

    auto pad = banner(ns::Device::Idiom::Pad, 320, text);
    ASSERT_TRUE(pad->contentScrollView());
    // On a pad the same long text still gets a scroll view, but the scrolling takes no time, which
    // leaves 0 + 2 seconds for the notification.
    EXPECT_EQ(pad->scrollingDuration(), 0);
    EXPECT_EQ(pad->notificationDuration(), 2);
}

} // namespace
