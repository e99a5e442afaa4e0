/*
 * Checks a single tutorial page on its own, without the viewer that scrolls it: where the player,
 * heading and description go on each device idiom, and what a scroll position does to them and to
 * the clip. A page is built for an idiom and size and then laid out by an explicit call, because a
 * new frame alone moves nothing. Playback is simulated: the tests tell the movie driver when the
 * clip is prepared and compare the calls it has recorded since the last clear.
 */
#include "sharedui/tutorials/OGQTutorialPageView.h"
#include "sharedui/tutorials/OGQTutorialPageViewController.h"

#include "platform/ca/Compositor.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/system/MoviePlayerController.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/MovieDriver.h"
#include "sharedui/tutorials/OGQVideoClipPlayer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class OGQTutorialPageTest : public ::testing::Test {
protected:
    // The idiom is global to the process, so the value found here goes back in TearDown; otherwise
    // a phone case would leak into later tests.
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        idiom = ns::Device::userInterfaceIdiom();
    }
    void TearDown() override { ns::Device::setUserInterfaceIdiom(idiom); }
    // Sets the idiom before the page exists, so that building and layout both see it. The layout
    // call has to come after setFrame, as it works from the size given there.
    std::shared_ptr<OGQTutorialPageViewController> page(ns::Device::Idiom kind, ui::Size size)
    {
        ns::Device::setUserInterfaceIdiom(kind);
        auto made = OGQTutorialPageViewController::initWithHeadingText(
            "Layers", "Keep sketches, ink and colour apart, and change one without the others.", clip, {}, true,
            ui::Color{0.13, 0.53, 0.73, 1});
        made->view()->setFrame({0, 0, size.width, size.height});
        made->pageView()->updateSubviewFrames();
        return made;
    }

    // Declared first and so destroyed last: the driver goes before the application scope does.
    ui::testing::ApplicationScope app;
    ui::testing::MovieDriver driver;
    ns::Device::Idiom idiom{};
    const ns::URL clip = ns::URL::fileURLWithPath("/tmp/layers.mp4");
};

TEST_F(OGQTutorialPageTest, ThePageLaysOutForThePadAndThePhoneWhenTold)
{
    struct Case {
        ns::Device::Idiom kind;
        ui::Size size;
        ui::Rect player, heading;
        // The description starts 14 below the heading on the pad (404 + 40 + 14 = 458) and
        // directly below it on the phone (374 + 40 = 414). Its width and height are limits, since
        // the real ones depend on how the text wraps.
        double descriptionTop, maxWidth, maxHeight;
    } cases[] = {
        {ns::Device::Idiom::Pad, {480, 526}, {0, 0, 480, 360}, {0, 404, 480, 40}, 458, 400, 116},
        {ns::Device::Idiom::Phone, {320, 494}, {0, 0, 320, 364}, {0, 374, 320, 40}, 414, 300, 80},
    };
    for (const Case& c : cases) {
        auto view = page(c.kind, c.size)->pageView();
        EXPECT_FALSE(view->isUserInteractionEnabled());
        EXPECT_EQ(view->videoPlayer()->frame(), c.player);
        EXPECT_EQ(view->headingLabel()->frame(), c.heading);
        const ui::Rect d = view->descriptionLabel()->frame();
        EXPECT_EQ(d.minY(), c.descriptionTop);
        EXPECT_LE(d.width(), c.maxWidth);
        EXPECT_GT(d.height(), 14) << "wraps onto more than one line";
        EXPECT_LE(d.height(), c.maxHeight);
        EXPECT_EQ(d.height(), std::ceil(d.height())) << "rounded up";
        // Centred, then rounded down to a whole point: a description 391 wide on the pad would
        // start at 44, not 44.5.
        EXPECT_EQ(d.minX(), std::floor((c.size.width - d.width()) / 2));
        {
            // Every line of it is drawn: ink in its first and in its last line.
            const cg::Image shot = ca::Compositor::renderImage(*view->descriptionLabel()->layer(), 1);
            const std::size_t bpp = cg::bytesPerPixel(shot.format());
            // Looks at the fourth byte of each pixel, the alpha, and takes a row as inked once one
            // pixel is more than half opaque.
            const auto inked = [&](int y) {
                for (int x = 0; x < int(shot.width()); ++x)
                    if (shot.row(y)[x * bpp + 3] > 128)
                        return true;
                return false;
            };
            // A blank image leaves both at -1. The check on first would still pass then, but the
            // one on last fails.
            int first = -1, last = -1;
            for (int y = 0; y < int(shot.height()); ++y)
                if (inked(y)) {
                    last = y;
                    if (first < 0)
                        first = y;
                }
            EXPECT_LT(first, 8);
            EXPECT_GT(last, int(shot.height()) - 8);
        }
        EXPECT_EQ(view->subviews().back(), view->videoPlayer()) << "the player on top";
        // Only updateSubviewFrames lays it out.
        view->setFrame({0, 0, c.size.width + 100, c.size.height});
        // Gives a pending layout the time to run; a heading that followed the page would now be
        // 580 wide on the pad.
        app.advance(0.1);
        EXPECT_EQ(view->headingLabel()->frame(), c.heading);
    }
}

TEST_F(OGQTutorialPageTest, ThePositionMovesTheLabelsAndThePlayerAndDrivesTheClip)
{
    auto controller = page(ns::Device::Idiom::Pad, {480, 526});
    auto view = controller->pageView();
    auto player = view->videoPlayer();
    auto* movie = player->moviePlayer().get();
    const double heading = view->headingLabel()->center().y, clipY = player->center().y;

    // Exactly 0: the URL, then play.
    controller->updateViewForScrollPosition(0);
    EXPECT_EQ(view->videoURL(), clip);
    EXPECT_TRUE(player->isPlaying());
    driver.setPrepared(*movie);
    // Drops the calls made while starting, so that the next comparison sees the pause alone.
    driver.calls.clear();

    // Moving: paused; the heading and the clip by d, the description by the 1.35 rule, their heights kept.
    controller->updateViewForScrollPosition(0.3);
    EXPECT_EQ(driver.calls, std::vector<std::string>{"pause"});
    EXPECT_FALSE(player->isPlaying());
    // d is 0.3 of the page width, 0.3 * 480 = 144. For the description 1.35 * 144 = 194.4 is less
    // than 144 + 75 = 219, so its centre lands at 434.4; the cap takes over only once d passes
    // about 214.
    EXPECT_NEAR(view->headingLabel()->center().x, 240 + 144, 1e-9);
    EXPECT_NEAR(player->center().x, 240 + 144, 1e-9);
    EXPECT_NEAR(view->descriptionLabel()->center().x, 240 + std::min(1.35 * 144, 144 + 75.0), 1e-9);
    EXPECT_EQ(view->headingLabel()->center().y, heading);
    EXPECT_EQ(player->center().y, clipY);
    EXPECT_FALSE(view->isHidden());

    // A page away: stopped, hidden; back at 0 it plays again.
    for (double away : {1.0, -1.0}) {
        driver.calls.clear();
        // The movie is still prepared, even after the stop of the first pass, so this gives a
        // plain "play" with no "prepare" or "url" before it.
        controller->updateViewForScrollPosition(0);
        controller->updateViewForScrollPosition(away);
        EXPECT_EQ(driver.calls, (std::vector<std::string>{"play", "stop"})) << away;
        EXPECT_TRUE(view->isHidden());
    }
    controller->updateViewForScrollPosition(0);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FALSE(view->isHidden());

    // Leaving the screen stops a playing clip.
    controller->beginAppearanceTransition(true, false);
    controller->endAppearanceTransition();
    driver.calls.clear();
    controller->beginAppearanceTransition(false, false);
    EXPECT_EQ(driver.calls, std::vector<std::string>{"stop"});
}

} // namespace
