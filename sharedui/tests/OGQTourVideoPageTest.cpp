/*
 * Drives one video page of the tour by its scroll position and watches what reaches the screen and
 * the movie player. The fixture's page() builds a page already laid out, and the MovieDriver logs
 * the player's calls, so a test clears that log and then moves the page to see what the move alone
 * caused. One test uses a clip that the bundle has and follows fading, sliding, playing and
 * pausing; the other names a clip it lacks and checks that the still picture stays.
 */
#include "sharedui/tour/OGQTourVideoPageView.h"
#include "sharedui/tour/OGQTourVideoPageViewController.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/system/MoviePlayerController.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/MovieDriver.h"
#include "sharedui/tutorials/OGQVideoClipPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

class OGQTourVideoPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        idiom = ns::Device::userInterfaceIdiom();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        // The screen is set before a page is made, so that a page built in a test finds a
        // landscape pad at double scale.
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
        ui::Screen::mainScreen()->setScale(2);
    }
    void TearDown() override { ns::Device::setUserInterfaceIdiom(idiom); }
    // A clip the main bundle has (any file serves: nothing decodes it here).
    static std::shared_ptr<OGQTourVideoPageViewController> page(const std::string& clip = "Info.plist")
    {
        // One clip name and one picture name serve for both pairs of arguments, so a missing clip
        // is missing in both places.
        auto made = OGQTourVideoPageViewController::videoPageControllerWithHeadingText(
            "Draw Anywhere", "Sketch, paint and share from anywhere.", clip, "coaching_wip.jpg", clip,
            "coaching_wip.jpg");
        // Laid out at once, because the tests read the content's width and height right after this
        // call and compute their expected values from them.
        made->view()->setFrame({0, 0, 1024, 650});
        made->view()->layoutIfNeeded();
        return made;
    }

    ui::testing::ApplicationScope app;
    // Declared after the application scope, so it is destroyed before it.
    ui::testing::MovieDriver driver;
    ns::Device::Idiom idiom{};
};

TEST_F(OGQTourVideoPageTest, ThePositionFadesAndSlidesTheClipAndOnlyTheEndsDriveIt)
{
    auto controller = page();
    ASSERT_TRUE(controller->videoURL());
    EXPECT_TRUE(controller->videoURL()->isFileURL());
    auto player = controller->videoView()->videoPlayer();
    EXPECT_EQ(controller->videoView()->videoURL(), controller->videoURL());
    EXPECT_FALSE(controller->videoView()->isUserInteractionEnabled());
    EXPECT_FALSE(player->activityIndicatorView()) << "no spinner on this page";
    EXPECT_EQ(OGQTourVideoPageViewController::contentSize(), (ui::Size{1024, 444}));
    const auto& content = controller->pageView()->contentView();
    const double cw = content->frame().width(), ch = content->frame().height();

    // Expected values per position p. The clip starts at p times the content's width and its width
    // makes up the rest, so the right edge stays put: with a content 1000 wide, 0.25 gives x 250
    // and width 750, and -0.5 gives x -500 and width 1500. The alpha is about 0.83 at a quarter
    // page and has reached 0 at half a page.
    struct Row {
        double p, alpha, x, width;
    } rows[] = {{0.25, (0.5 - 0.25) / 0.3, 0.25 * cw, 0.75 * cw}, {-0.5, 0, -0.5 * cw, 1.5 * cw}};
    for (const Row& r : rows) {
        // Emptied on each turn, so that the check at the end of the loop speaks of this position
        // alone.
        driver.calls.clear();
        controller->updateViewForScrollPosition(r.p);
        EXPECT_NEAR(content->alpha(), r.alpha, 1e-9) << r.p;
        const ui::Rect f = controller->videoView()->frame();
        EXPECT_NEAR(f.minX(), r.x, 1e-9) << r.p;
        EXPECT_NEAR(f.width(), r.width, 1e-9) << r.p;
        EXPECT_EQ(f.height(), ch);
        EXPECT_TRUE(driver.calls.empty()) << "between the ends nothing is told: " << r.p;
    }

    // Centred: play (prepare first); centred again while playing: nothing; a screen away: pause.
    driver.calls.clear();
    controller->updateViewForScrollPosition(0);
    EXPECT_TRUE(player->isPlaying());
    // The start of playback does not show in this log, which holds just the prepare; that is why
    // isPlaying() is checked beside it.
    EXPECT_EQ(driver.calls, std::vector<std::string>{"prepare"});
    controller->updateViewForScrollPosition(0);
    EXPECT_EQ(driver.calls, std::vector<std::string>{"prepare"});
    // A whole page away the clip is paused and the page's view is hidden as well. The accent
    // colour below is therefore set on a hidden, paused page and must still arrive.
    controller->updateViewForScrollPosition(1);
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"prepare", "pause"}));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(controller->view()->isHidden());

    // A later accent colour reaches the player.
    controller->setAccentColor(ui::Color{1, 0, 0, 1});
    EXPECT_EQ(player->loadingIndicatorColor(), (ui::Color{1, 0, 0, 1}));

    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR")) {
        auto window = ui::Window::create({0, 0, 1024, 650});
        window->setBackgroundColor(ui::Color{1, 1, 1, 1});
        window->addSubview(controller->view());
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        // Set after the window's layout pass and in place of the 1 left by the steps above, so
        // that the picture shows the page a quarter of the way out.
        controller->updateViewForScrollPosition(0.25);
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                           (std::filesystem::path(dir) / "sharedui_tour_video_page_quarter.png").string(),
                           cg::ImageType::PNG);
    }
}

TEST_F(OGQTourVideoPageTest, AClipTheBundleLacksLeavesTheStillPictureAndOneLogLine)
{
    std::vector<std::string> lines;
    std::shared_ptr<OGQTourVideoPageViewController> controller;
    {
        // The capture lasts as long as this block, so lines holds what was logged while the page
        // was made. The vector is declared outside because the callback writes to it by reference
        // and it is read afterwards.
        ns::LogCapture capture([&](ns::LogLevel, std::string_view text) { lines.emplace_back(text); });
        controller = page("no_such_clip.mp4");
    }
    EXPECT_FALSE(controller->videoURL());
    // Other log lines may come and are ignored; what counts is that the missing name is reported
    // once, although the page was given it twice.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("no_such_clip.mp4") != std::string::npos; }),
              1);
    auto player = controller->videoView()->videoPlayer();
    ASSERT_TRUE(player->loadingView());
    EXPECT_TRUE(player->loadingView()->image());
    // Calls made while the page was built are dropped; the check is about centring the page, which
    // for a present clip would prepare it.
    driver.calls.clear();
    controller->updateViewForScrollPosition(0);
    // Even when the movie is reported as prepared, the still picture must not give way. The second
    // that follows leaves time for a fade to show, and the alpha is then still 1.
    driver.setPrepared(*player->moviePlayer());
    app.advance(1);
    EXPECT_TRUE(driver.calls.empty()) << "nothing to prepare or play";
    EXPECT_TRUE(player->loadingView());
    EXPECT_EQ(player->loadingView()->alpha(), 1);
}

} // namespace
