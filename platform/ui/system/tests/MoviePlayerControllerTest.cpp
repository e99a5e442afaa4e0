/*
 * Follows the movie player in both directions: calls to the player reach an engine, and the
 * engine's reports come back as posted notifications. The driver stands in for the engine,
 * recording the calls it gets and making reports on demand. The first test covers the player with
 * no engine, with one, and without a URL; the second covers the full-screen player's Done button.
 * Both compare one player's notices in order, so an extra or missing one fails.
 */
#include "platform/ui/system/MoviePlayerController.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/system/AudioSession.h"
#include "platform/ui/system/MoviePlayerViewController.h"
#include "platform/ui/testing/TouchDriver.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/MovieDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(MoviePlayerControllerTest, WithoutAnEngineNothingIsPreparedAndAnEnginesReportsPostTheirNotices)
{
    ui::testing::ApplicationScope scope;
    auto player = ui::MoviePlayerController::create();
    ASSERT_TRUE(player->view());
    EXPECT_EQ(player->backgroundView()->superview(), player->view().get());
    player->setContentURL(ns::URL::fileURLWithPath("/tmp/clip.mp4"));
    player->prepareToPlay();
    player->play();
    EXPECT_FALSE(player->isPreparedToPlay()) << "the desktop decodes nothing";
    EXPECT_EQ(player->playbackState(), ui::MoviePlaybackState::Stopped);
    // NaN compares unequal even to itself, so the missing time has to be tested with isnan.
    EXPECT_TRUE(std::isnan(player->currentPlaybackTime()));

    ui::testing::MovieDriver driver;
    std::vector<std::string> heard;
    // The address of heard serves as the observer's key, and the empty name lets every notice of
    // this player through. The callback holds a reference to the local vector, so the observer is
    // removed by the same key before the test ends.
    ns::NotificationCenter::defaultCenter().addObserver(&heard, "", player.get(),
                                                        [&](const ns::Notification& n) { heard.push_back(n.name); });
    player->prepareToPlay();
    EXPECT_EQ(driver.calls, std::vector<std::string>{"prepare"});
    driver.setPrepared(*player);
    driver.setPrepared(*player); // unchanged: no second notice
    driver.setLoadState(*player, ui::MovieLoadStatePlayable);
    driver.setReadyForDisplay(*player);
    driver.setPlaybackState(*player, ui::MoviePlaybackState::Playing);
    driver.finish(*player);
    // Six reports give six notices, though not one each: the repeated setPrepared gives none, and
    // finish gives two, first the change of state to Stopped and then the end itself.
    EXPECT_EQ(heard, (std::vector<std::string>{ui::MediaPlaybackIsPreparedToPlayDidChangeNotification,
                                               ui::MoviePlayerLoadStateDidChangeNotification,
                                               ui::MoviePlayerReadyForDisplayDidChangeNotification,
                                               ui::MoviePlayerPlaybackStateDidChangeNotification,
                                               ui::MoviePlayerPlaybackStateDidChangeNotification,
                                               ui::MoviePlayerPlaybackDidFinishNotification}));
    EXPECT_EQ(player->playbackState(), ui::MoviePlaybackState::Stopped);

    // The same URL again loads again; without one nothing is asked or prepared.
    player->setContentURL(player->contentURL());
    EXPECT_FALSE(player->isPreparedToPlay());
    player->setContentURL(std::nullopt);
    driver.calls.clear();
    player->prepareToPlay();
    player->play();
    driver.setPrepared(*player);
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_FALSE(player->isPreparedToPlay());
    ns::NotificationCenter::defaultCenter().removeObserver(&heard);
}

TEST(MoviePlayerControllerTest, DoneLeavesTheFullScreenPlayerWithReasonTwoAndAnEngineEndTellsItsOwnReason)
{
    ui::testing::ApplicationScope scope;
    ui::testing::MovieDriver driver;
    auto screen = ui::MoviePlayerViewController::create(ns::URL::URLWithString("https://example.com/clip.m3u8"));
    EXPECT_EQ(screen->modalTransitionStyle(), ui::ModalTransitionStyle::CrossDissolve);
    auto player = screen->moviePlayer();
    EXPECT_EQ(player->contentURL(), ns::URL::URLWithString("https://example.com/clip.m3u8"));
    EXPECT_EQ(player->controlStyle(), ui::MovieControlStyle::Fullscreen);

    std::vector<std::pair<std::string, long>> heard; // notice, reason (-1 without one)
    ns::NotificationCenter::defaultCenter().addObserver(&heard, "", player.get(), [&](const ns::Notification& n) {
        // The check for a number keeps notices without user info, or without that key, apart as
        // -1.
        const bool reasoned =
            n.userInfo && n.userInfo->objectForKey(ui::MoviePlayerPlaybackDidFinishReasonUserInfoKey).isNumber();
        heard.emplace_back(
            n.name,
            reasoned ? long(n.userInfo->objectForKey(ui::MoviePlayerPlaybackDidFinishReasonUserInfoKey).integerValue())
                     : -1L);
    });
    auto window = ui::Window::create({0, 0, 1024, 768});
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    EXPECT_TRUE(player->view()->isDescendantOfView(screen->view().get()));
    // The button's bounds are in its own coordinates, so they are turned into the window's before
    // the tap is aimed at their centre. The layout pass above comes first so that the frames are
    // settled.
    const ui::Rect done = screen->doneButton()->convertRectToView(screen->doneButton()->bounds(), window.get());
    ui::testing::TouchDriver touches(window);
    touches.tap({done.minX() + done.width() / 2, done.minY() + done.height() / 2});
    touches.advance(1);
    driver.finish(*player, ui::MovieFinishReason::PlaybackError);
    // Done gives the first two entries, the exit notice without a reason and the finish with 2.
    // The engine's report afterwards adds a finish with its own reason, 1 for a playback error, so
    // one player can post two finishes.
    const std::vector<std::pair<std::string, long>> expected{{ui::MoviePlayerWillExitFullscreenNotification, -1},
                                                             {ui::MoviePlayerPlaybackDidFinishNotification, 2},
                                                             {ui::MoviePlayerPlaybackDidFinishNotification, 1}};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(driver.calls.back(), "stop");
    ns::NotificationCenter::defaultCenter().removeObserver(&heard);

    // The session keeps the category a screen asks for.
    auto& session = ui::AudioSession::sharedInstance();
    // The session is a shared instance, so the old category is put back afterwards.
    const std::string before = session.category();
    session.setCategory(ui::AudioSessionCategoryPlayback);
    EXPECT_EQ(session.category(), "AVAudioSessionCategoryPlayback");
    session.setCategory(before);
}

} // namespace
