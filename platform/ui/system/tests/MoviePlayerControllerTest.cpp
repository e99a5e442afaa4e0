#include "platform/ui/system/MoviePlayerController.h"

#include "platform/foundation/NotificationCenter.h"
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
    EXPECT_TRUE(std::isnan(player->currentPlaybackTime()));

    ui::testing::MovieDriver driver;
    std::vector<std::string> heard;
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

} // namespace
