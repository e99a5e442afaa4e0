#pragma once

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/ui/system/MoviePlayerController.h"

#include <map>
#include <memory>

namespace media {

// The movie engine on GStreamer: each player's URL (a file, or http and https) plays through playbin into an
// appsink, its frames reaching the player's frame view on the main thread at the clip's rate, its sound through
// GStreamer's automatic sink (a silent one where there is no sound device). Pipelines are built, loaded and
// changed on a queue of the engine's own and decode on GStreamer's threads; a paused, stopped or ended clip holds
// its pipeline paused, which costs nothing. What the pipeline reports reaches the player through its
// `engineReported…` calls: prepared and the load state once the clip has loaded, ready for display with the first
// frame, the playback state as the pipeline reaches it, the end, and a clip that cannot be read (a missing,
// damaged or unsupported file) as an end with the error reason, which stays until the URL is set again.
class GstMovieEngine : public ui::MovieEngine {
public:
    static std::shared_ptr<GstMovieEngine> create();
    ~GstMovieEngine() override;
    GstMovieEngine(const GstMovieEngine&) = delete;
    GstMovieEngine& operator=(const GstMovieEngine&) = delete;

    void contentURLChanged(ui::MoviePlayerController& player) override;
    void prepareToPlay(ui::MoviePlayerController& player) override;
    void play(ui::MoviePlayerController& player) override;
    void pause(ui::MoviePlayerController& player) override;
    void stop(ui::MoviePlayerController& player) override;
    void playerEnded(const ui::MoviePlayerController& player) override;

    class Playback;

private:
    GstMovieEngine() = default;
    Playback* playbackFor(ui::MoviePlayerController& player);

    ns::dispatch::QueuePtr queue_;
    // Main thread only.
    std::map<const ui::MoviePlayerController*, std::shared_ptr<Playback>> playbacks_;
};

} // namespace media
