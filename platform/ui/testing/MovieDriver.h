#pragma once

#include "platform/ui/system/MoviePlayerController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui::testing {

// The movie engine of a test, installed while the driver lives: it hears what every player asks ("url",
// "prepare", "play", "pause", "stop") and answers only as the test says, each answer posting the player's
// notice as an engine would.
class MovieDriver {
public:
    MovieDriver();
    ~MovieDriver();
    MovieDriver(const MovieDriver&) = delete;
    MovieDriver& operator=(const MovieDriver&) = delete;

    // What the players asked, in order.
    std::vector<std::string> calls;

    void setPrepared(MoviePlayerController& player, bool prepared = true);
    void setLoadState(MoviePlayerController& player, unsigned state);
    void setReadyForDisplay(MoviePlayerController& player, bool ready = true);
    void setPlaybackState(MoviePlayerController& player, MoviePlaybackState state);
    void setPlaybackTime(MoviePlayerController& player, double seconds);
    void finish(MoviePlayerController& player, MovieFinishReason reason = MovieFinishReason::PlaybackEnded);

private:
    class Engine;
    std::shared_ptr<Engine> engine_;
};

} // namespace ui::testing
