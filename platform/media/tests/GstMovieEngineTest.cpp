// The movie engine against clips GStreamer encodes here from its test pattern: prepared, playing with its frames,
// paused, stopped, ended and played again, and files that are missing, damaged or no movie at all, each an end
// with the error reason and never a crash.
#include "platform/media/GstMovieEngine.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/media/testing/TestPatterns.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace movie_tests {

namespace fs = std::filesystem;
using media::testing::Pattern;

class GstMovieEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string dir = (fs::temp_directory_path() / "pelloc-movies-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(dir.data()));
        folder = dir;
        ui::MoviePlayerController::setEngine(engine);
        player = ui::MoviePlayerController::create();
        ns::NotificationCenter::defaultCenter().addObserver(this, "", player.get(), [this](const ns::Notification& n) {
            heard.push_back(n.name);
            if (n.name == ui::MoviePlayerPlaybackDidFinishNotification)
                reasons.push_back(
                    n.userInfo->objectForKey(ui::MoviePlayerPlaybackDidFinishReasonUserInfoKey).integerValue());
        });
    }
    void TearDown() override
    {
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        player.reset();
        ui::MoviePlayerController::setEngine(nullptr);
        engine.reset();
        std::error_code ignored; // a folder left behind in the temporary folder harms nothing
        fs::remove_all(folder, ignored);
    }

    fs::path clip(const std::string& name, Pattern pattern, int frames,
                  media::testing::Sound sound = media::testing::Sound::None)
    {
        const fs::path path = folder / name;
        std::string why;
        EXPECT_TRUE(media::testing::writeTestClip(path, pattern, frames, 64, 48, &why, sound)) << why;
        return path;
    }
    // Liveness bounds: a few frames decode in milliseconds; the clips are at most three seconds long.
    void waitFor(const std::function<bool()>& done, const char* what)
    {
        ASSERT_TRUE(ns::testing::runMainUntil(done, std::chrono::seconds(30))) << what;
    }
    void waitForEnd(std::size_t ends)
    {
        waitFor([&] { return reasons.size() >= ends; }, "the clip did not end");
    }
    // The frame view's picture at its centre, B G R A as the engine hands it.
    std::array<int, 4> centre() const
    {
        const cg::Image& frame = player->frameView()->image();
        return ui::testing::pixel(frame.converted(cg::PixelFormat::RGBA8Premultiplied), frame.width() / 2,
                                  frame.height() / 2);
    }

    ui::testing::ApplicationScope scope;
    std::shared_ptr<media::GstMovieEngine> engine = media::GstMovieEngine::create();
    std::shared_ptr<ui::MoviePlayerController> player;
    std::vector<std::string> heard;
    std::vector<long> reasons;
    fs::path folder;
};

bool near(const std::array<int, 4>& pixel, std::array<int, 3> rgb)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - rgb[c]) > 24)
            return false;
    return pixel[3] == 255;
}

TEST_F(GstMovieEngineTest, AClipIsPreparedPlaysItsFramesAndEndsThenPlaysAgainFromTheStart)
{
    player->setShouldAutoplay(false);
    player->setContentURL(ns::URL::fileURLWithPath(clip("red.mov", Pattern::Red, 15).string()));
    player->prepareToPlay();
    waitFor([&] { return player->isPreparedToPlay() && player->readyForDisplay(); }, "not prepared");
    EXPECT_EQ(player->loadState(), ui::MovieLoadStatePlayable | ui::MovieLoadStatePlaythroughOK);
    EXPECT_EQ(player->playbackState(), ui::MoviePlaybackState::Stopped) << "prepared, not playing: no autoplay";
    ASSERT_TRUE(player->frameView()->image()) << "the first frame shows once prepared";
    EXPECT_EQ(player->frameView()->image().width(), 64);
    EXPECT_TRUE(near(centre(), {255, 0, 0})) << "the clip's red";

    player->play();
    waitFor([&] { return player->playbackState() == ui::MoviePlaybackState::Playing; }, "not playing");
    waitForEnd(1);
    EXPECT_EQ(reasons, std::vector<long>{long(ui::MovieFinishReason::PlaybackEnded)});
    EXPECT_EQ(player->playbackState(), ui::MoviePlaybackState::Stopped);
    // Fifteen frames at thirty a second: the last one shows at 14/30 s.
    EXPECT_NEAR(player->currentPlaybackTime(), 14.0 / 30, 0.05);

    // Played again, it starts over and ends again.
    player->play();
    waitFor([&] { return player->currentPlaybackTime() < 0.2; }, "played again, it did not start over");
    waitForEnd(2);
    EXPECT_EQ(reasons.back(), long(ui::MovieFinishReason::PlaybackEnded));
    // Loaded, then prepared, before it played; the first frame's readiness comes as the frames come.
    const auto at = [&](const char* name) { return std::find(heard.begin(), heard.end(), name) - heard.begin(); };
    EXPECT_LT(at(ui::MoviePlayerLoadStateDidChangeNotification),
              at(ui::MediaPlaybackIsPreparedToPlayDidChangeNotification));
    EXPECT_LT(at(ui::MediaPlaybackIsPreparedToPlayDidChangeNotification),
              at(ui::MoviePlayerPlaybackStateDidChangeNotification));
    EXPECT_LT(at(ui::MoviePlayerReadyForDisplayDidChangeNotification), std::ptrdiff_t(heard.size()));
}

TEST_F(GstMovieEngineTest, PauseHoldsTheFrameStopGoesBackToTheStartAndAutoplayPlaysOncePrepared)
{
    // Autoplay, as the platform's default: prepared, it plays.
    player->setContentURL(ns::URL::fileURLWithPath(clip("blue.mov", Pattern::Blue, 90).string()));
    player->prepareToPlay();
    waitFor([&] { return player->playbackState() == ui::MoviePlaybackState::Playing; }, "autoplay did not play");
    waitFor([&] { return player->currentPlaybackTime() > 0.2; }, "no frames while playing");
    EXPECT_TRUE(near(centre(), {0, 0, 255}));

    player->pause();
    waitFor([&] { return player->playbackState() == ui::MoviePlaybackState::Paused; }, "not paused");
    const double held = player->currentPlaybackTime();
    EXPECT_LT(held, 2.5);
    EXPECT_TRUE(reasons.empty()) << "a paused clip has not ended";

    // Stopped, the next play starts from the first frame.
    player->stop();
    EXPECT_EQ(player->playbackState(), ui::MoviePlaybackState::Stopped);
    player->play();
    waitFor([&] { return player->playbackState() == ui::MoviePlaybackState::Playing; }, "not playing after the stop");
    waitFor([&] { return player->currentPlaybackTime() < held; }, "the stop did not go back to the start");
    waitForEnd(1);
    EXPECT_EQ(reasons, std::vector<long>{long(ui::MovieFinishReason::PlaybackEnded)});
}

TEST_F(GstMovieEngineTest, FilesThatAreNoClipsEndWithTheErrorAndTheNextURLPlays)
{
    const fs::path good = clip("green.mov", Pattern::Green, 15);
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 400u);
    struct Case {
        const char* name;
        std::string contents; // none: the file is missing
    };
    std::string garbled = bytes;
    for (std::size_t i = 64; i < garbled.size(); i += 7)
        garbled[i] = char(garbled[i] ^ 0x5a);
    const std::vector<Case> cases{
        {"missing.mov", {}},          {"truncated.mov", bytes.substr(0, bytes.size() / 3)},
        {"garbled.mov", garbled},     {"text.mov", "This is not a movie at all.\n"},
        {"empty.mov", std::string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / c.name;
        if (std::string(c.name) != "missing.mov")
            std::ofstream(path, std::ios::binary) << c.contents;
        reasons.clear();
        player->setContentURL(ns::URL::fileURLWithPath(path.string()));
        player->play();
        waitForEnd(1);
        EXPECT_EQ(reasons, std::vector<long>{long(ui::MovieFinishReason::PlaybackError)});
        EXPECT_FALSE(player->isPreparedToPlay());
        EXPECT_EQ(player->playbackState(), ui::MoviePlaybackState::Stopped);
        // A failed clip stays failed until its URL is set again: play asks for nothing more.
        player->play();
        player->prepareToPlay();
    }
    // A web address of a scheme a movie does not play from is refused before anything loads.
    reasons.clear();
    player->setContentURL(ns::URL::URLWithString("ftp://127.0.0.1/clip.mov"));
    player->prepareToPlay();
    waitForEnd(1);
    EXPECT_EQ(reasons, std::vector<long>{long(ui::MovieFinishReason::PlaybackError)});

    // The same player plays a good clip next.
    reasons.clear();
    player->setContentURL(ns::URL::fileURLWithPath(good.string()));
    player->play();
    waitForEnd(1);
    EXPECT_EQ(reasons, std::vector<long>{long(ui::MovieFinishReason::PlaybackEnded)});
    EXPECT_TRUE(near(centre(), {0, 255, 0}));
}

TEST_F(GstMovieEngineTest, AClipWithSoundPlaysToItsEndWhereThereIsNoSoundDevice)
{
    // Where there is no sound device (a CI machine has none) the automatic sink is a silent one, and the clip plays
    // on its clock.
    player->setContentURL(
        ns::URL::fileURLWithPath(clip("tone.mov", Pattern::Red, 15, media::testing::Sound::Tone).string()));
    player->play();
    waitForEnd(1);
    EXPECT_EQ(reasons, std::vector<long>{long(ui::MovieFinishReason::PlaybackEnded)});
    EXPECT_NEAR(player->currentPlaybackTime(), 14.0 / 30, 0.05);
}

TEST_F(GstMovieEngineTest, APlayerThatGoesWhilePlayingTakesItsPipelineWithIt)
{
    const fs::path path = clip("long.mov", Pattern::Bars, 90);
    player->setContentURL(ns::URL::fileURLWithPath(path.string()));
    player->play();
    waitFor([&] { return player->readyForDisplay(); }, "no frame");
    // Gone mid-clip: nothing reaches it later, and a new player plays on the same engine.
    player.reset();
    player = ui::MoviePlayerController::create();
    ns::NotificationCenter::defaultCenter().addObserver(this, ui::MoviePlayerPlaybackDidFinishNotification,
                                                        player.get(),
                                                        [this](const ns::Notification&) { reasons.push_back(0); });
    player->setContentURL(ns::URL::fileURLWithPath(clip("short.mov", Pattern::Red, 5).string()));
    player->play();
    waitForEnd(1);
    EXPECT_TRUE(near(centre(), {255, 0, 0}));
}

} // namespace movie_tests
