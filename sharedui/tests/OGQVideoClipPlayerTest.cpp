#include "sharedui/tutorials/OGQVideoClipPlayer.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/system/MoviePlayerController.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/MovieDriver.h"
#include "sharedui/base/OGQActivityIndicatorView.h"
#include "sharedui/base/OGQNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

cg::Image poster()
{
    return cg::Image::create(4, 3, cg::PixelFormat::RGBA8Premultiplied, std::vector<std::uint8_t>(4 * 3 * 4, 200));
}

class OGQVideoClipPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        network = OGQNetwork::instance()->networkState();
        OGQNetwork::instance()->setNetworkState(OGQNetwork::WiFi);
        player = OGQVideoClipPlayer::initWithLoadingImage(poster(), ui::Color{1, 1, 1, 1}, true);
        player->setFrame({0, 0, 480, 360});
        player->layoutSubviews();
        player->setVideoURL(ns::URL::fileURLWithPath("/tmp/first.mp4"));
        movie = player->moviePlayer().get();
        driver.calls.clear();
    }
    void TearDown() override
    {
        player = nullptr;
        OGQNetwork::instance()->setNetworkState(network);
    }
    // Picture views other than the spinner's.
    static int postersOf(const OGQVideoClipPlayer& on)
    {
        return int(std::count_if(on.subviews().begin(), on.subviews().end(), [&](const auto& v) {
            return std::dynamic_pointer_cast<ui::ImageView>(v) && v != on.activityIndicatorView();
        }));
    }
    int posters() const { return postersOf(*player); }
    // Index in the player's subviews, back to front; -1 when not there.
    int indexOf(const ui::View* view) const
    {
        const auto& list = player->subviews();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == view)
                return int(i);
        return -1;
    }
    // The clip as far as playing and ready for display.
    void playing()
    {
        driver.setPrepared(*movie);
        player->play();
        driver.setPlaybackState(*movie, ui::MoviePlaybackState::Playing);
        driver.setLoadState(*movie, ui::MovieLoadStatePlayable | ui::MovieLoadStatePlaythroughOK);
        driver.setReadyForDisplay(*movie);
    }

    ui::testing::ApplicationScope app;
    ui::testing::MovieDriver driver;
    std::shared_ptr<OGQVideoClipPlayer> player;
    ui::MoviePlayerController* movie = nullptr;
    std::int64_t network = 0;
};

TEST_F(OGQVideoClipPlayerTest, ALoadingClipShowsItsPosterOverTheHiddenMovieBelowTheSpinner)
{
    EXPECT_EQ(movie->controlStyle(), ui::MovieControlStyle::None);
    EXPECT_EQ(movie->scalingMode(), ui::MovieScalingMode::AspectFill);
    EXPECT_FALSE(movie->shouldAutoplay());
    EXPECT_TRUE(movie->view()->isHidden());
    EXPECT_EQ(movie->backgroundView()->backgroundColor(), std::optional<ui::Color>(ui::Color{1, 1, 1, 1}))
        << "the clip's letterbox is the player's own colour";
    ASSERT_TRUE(player->loadingView());
    ASSERT_TRUE(player->activityIndicatorView());
    EXPECT_TRUE(player->activityIndicatorView()->isAnimating());
    EXPECT_LT(indexOf(movie->view().get()), indexOf(player->loadingView().get()));
    EXPECT_LT(indexOf(player->loadingView().get()), indexOf(player->activityIndicatorView().get()));
    EXPECT_EQ(player->loadingView()->frame(), (ui::Rect{0, 0, 480, 360}));
    EXPECT_EQ(player->activityIndicatorView()->center(), (ui::Point{240, 180}));

    // Unprepared, play only prepares; the prepared notice plays it.
    player->play();
    EXPECT_EQ(driver.calls, std::vector<std::string>{"prepare"});
    EXPECT_TRUE(player->isPlaying());
    driver.setPrepared(*movie);
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"prepare", "play"}));
    // The poster fades over 0.6 s and leaves the tree.
    EXPECT_EQ(player->loadingView()->alpha(), 0);
    app.advance(0.59);
    EXPECT_TRUE(player->loadingView());
    app.advance(0.02);
    EXPECT_FALSE(player->loadingView());
    EXPECT_EQ(posters(), 0);

    // Playing shows the movie; the spinner stops only once it plays through and is ready for display.
    driver.setPlaybackState(*movie, ui::MoviePlaybackState::Playing);
    EXPECT_FALSE(movie->view()->isHidden());
    driver.setLoadState(*movie, ui::MovieLoadStatePlayable);
    driver.setReadyForDisplay(*movie);
    EXPECT_TRUE(player->activityIndicatorView()->isAnimating());
    driver.setLoadState(*movie, ui::MovieLoadStatePlayable | ui::MovieLoadStatePlaythroughOK);
    EXPECT_FALSE(player->activityIndicatorView()->isAnimating());
}

TEST_F(OGQVideoClipPlayerTest, PauseStopAndTheLoopFollowTheirRules)
{
    // Paused while not playing: no still frame, and the movie hidden all the same.
    player->pause();
    EXPECT_FALSE(player->stillFrameView());
    EXPECT_TRUE(movie->view()->isHidden());

    playing();
    app.advance(1);
    player->pause();
    EXPECT_FALSE(player->isPlaying());
    ASSERT_TRUE(player->stillFrameView());
    EXPECT_EQ(indexOf(player->stillFrameView().get()) + 1, indexOf(player->activityIndicatorView().get()))
        << "right below the spinner";
    EXPECT_TRUE(movie->view()->isHidden());
    // Playing again once ready takes the still frame away.
    driver.setPlaybackState(*movie, ui::MoviePlaybackState::Paused);
    player->play();
    EXPECT_TRUE(player->stillFrameView()) << "until the movie plays";
    driver.setPlaybackState(*movie, ui::MoviePlaybackState::Playing);
    EXPECT_FALSE(player->stillFrameView());

    // The end of the clip while wanted: play again half a second later.
    driver.calls.clear();
    driver.finish(*movie);
    app.advance(0.49);
    EXPECT_TRUE(driver.calls.empty());
    app.advance(0.02);
    EXPECT_EQ(driver.calls, std::vector<std::string>{"play"});

    // Stop, twice: one poster, the spinner on, the pending replay cancelled.
    driver.calls.clear();
    driver.finish(*movie);
    player->stop();
    player->stop();
    EXPECT_EQ(posters(), 1);
    for (const auto& v : player->subviews()) {
        if (std::dynamic_pointer_cast<ui::ImageView>(v) && v != player->activityIndicatorView()) {
            EXPECT_EQ(v->frame(), (ui::Rect{0, 0, 480, 360})) << "the poster covers the whole player";
        }
    }
    EXPECT_TRUE(player->activityIndicatorView()->isAnimating());
    EXPECT_TRUE(movie->view()->isHidden());
    EXPECT_FALSE(player->isPlaying());
    app.advance(1);
    EXPECT_EQ(driver.calls, std::vector<std::string>{"stop"}) << "no replay after a stop";

    // A stop before the clip ever played leaves one poster, not one over another.
    auto fresh = OGQVideoClipPlayer::initWithLoadingImage(poster(), ui::Color{1, 1, 1, 1}, false);
    fresh->play();
    fresh->stop();
    EXPECT_EQ(postersOf(*fresh), 1);
}

TEST_F(OGQVideoClipPlayerTest, AStreamedClipWaitsForTheNetworkBehindItsNotice)
{
    const ns::URL stream = *ns::URL::URLWithString("https://clips.example.test/tutorial.mp4");
    const ns::URL file = ns::URL::fileURLWithPath("/tmp/tutorial.mp4");

    // A file: no notice, ever; the same URL again changes nothing.
    player->setVideoURL(file);
    player->setVideoURL(file);
    EXPECT_EQ(driver.calls, std::vector<std::string>{"url"});
    OGQNetwork::instance()->setNetworkState(OGQNetwork::None);
    EXPECT_FALSE(player->noInternetView());

    // A stream set while offline: the notice at once, over everything.
    player->setVideoURL(stream);
    ASSERT_TRUE(player->noInternetView());
    EXPECT_FALSE(player->noInternetView()->isHidden());
    EXPECT_EQ(player->noInternetLabel()->text(), "No Internet Connection");
    EXPECT_EQ(player->subviews().back(), player->noInternetView());
    EXPECT_EQ(player->noInternetView()->frame(), (ui::Rect{0, 0, 480, 360}));

    // Online: the notice goes, the clip that never started loads again and, wanted, plays.
    driver.calls.clear();
    player->play();
    EXPECT_EQ(driver.calls, std::vector<std::string>{"prepare"});
    OGQNetwork::instance()->setNetworkState(OGQNetwork::WiFi);
    EXPECT_TRUE(player->noInternetView()->isHidden());
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"prepare", "url", "prepare"}));
    driver.setPrepared(*movie);
    EXPECT_EQ(driver.calls.back(), "play");

    // Offline while playing: the movie pauses, playing stays wanted; back online it plays on where it was.
    driver.setPlaybackTime(*movie, 3.5);
    driver.calls.clear();
    OGQNetwork::instance()->setNetworkState(OGQNetwork::None);
    EXPECT_EQ(driver.calls, std::vector<std::string>{"pause"});
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FALSE(player->noInternetView()->isHidden());
    OGQNetwork::instance()->setNetworkState(OGQNetwork::WiFi);
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"pause", "play"})) << "no reload once it has started";

    // Resigning offline and becoming active online (the network came back meanwhile): one update.
    ui::testing::send(ui::testing::LifecycleEvent::BecomeActive);
    OGQNetwork::instance()->setNetworkState(OGQNetwork::None);
    ui::testing::send(ui::testing::LifecycleEvent::ResignActive);
    OGQNetwork::instance()->setNetworkState(OGQNetwork::WiFi);
    driver.calls.clear();
    ui::testing::send(ui::testing::LifecycleEvent::BecomeActive);
    EXPECT_EQ(driver.calls, std::vector<std::string>{"play"});
    ui::testing::send(ui::testing::LifecycleEvent::ResignActive);
    driver.calls.clear();
    ui::testing::send(ui::testing::LifecycleEvent::BecomeActive);
    EXPECT_TRUE(driver.calls.empty()) << "unchanged: nothing";
}

} // namespace
