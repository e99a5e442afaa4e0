/*
 * Stands between a test and the movie players in both directions. What a player asks of the engine
 * becomes a word in the driver's list, and what the test sets goes straight to the player as an
 * engine report. The two are not linked: a recorded "play" starts nothing until the test reports a
 * state.
 */
#include "platform/ui/testing/MovieDriver.h"

namespace ui::testing {

class MovieDriver::Engine : public MovieEngine {
public:
    explicit Engine(std::vector<std::string>& calls) : calls_(calls) {}
    void contentURLChanged(MoviePlayerController&) override { calls_.push_back("url"); }
    void prepareToPlay(MoviePlayerController&) override { calls_.push_back("prepare"); }
    void play(MoviePlayerController&) override { calls_.push_back("play"); }
    void pause(MoviePlayerController&) override { calls_.push_back("pause"); }
    void stop(MoviePlayerController&) override { calls_.push_back("stop"); }

private:
    // Refers to the driver's own list, so the engine must not be called once the driver is gone.
    std::vector<std::string>& calls_;
};

MovieDriver::MovieDriver() : engine_(std::make_shared<Engine>(calls))
{
    MoviePlayerController::setEngine(engine_);
}

MovieDriver::~MovieDriver()
{
    // Uninstalled here because members are destroyed after this body, while the list still exists.
    MoviePlayerController::setEngine(nullptr);
}

void MovieDriver::setPrepared(MoviePlayerController& player, bool prepared)
{
    player.engineReportedPreparedToPlay(prepared);
}

void MovieDriver::setLoadState(MoviePlayerController& player, unsigned state)
{
    player.engineReportedLoadState(state);
}

void MovieDriver::setReadyForDisplay(MoviePlayerController& player, bool ready)
{
    player.engineReportedReadyForDisplay(ready);
}

void MovieDriver::setPlaybackState(MoviePlayerController& player, MoviePlaybackState state)
{
    player.engineReportedPlaybackState(state);
}

void MovieDriver::setPlaybackTime(MoviePlayerController& player, double seconds)
{
    player.engineReportedPlaybackTime(seconds);
}

void MovieDriver::finish(MoviePlayerController& player, MovieFinishReason reason)
{
    player.engineReportedPlaybackDidFinish(reason);
}

} // namespace ui::testing
