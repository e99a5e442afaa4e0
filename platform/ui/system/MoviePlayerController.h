#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <optional>

namespace ui {

class View;
class ImageView;
class MoviePlayerController;

// Posted by a movie player (the object) when its load state, playback state, readiness, preparation or
// playback's end changes.
extern const char* const MoviePlayerLoadStateDidChangeNotification;
extern const char* const MoviePlayerPlaybackDidFinishNotification;
extern const char* const MediaPlaybackIsPreparedToPlayDidChangeNotification;
extern const char* const MoviePlayerPlaybackStateDidChangeNotification;
extern const char* const MoviePlayerReadyForDisplayDidChangeNotification;
// Posted by a full-screen player (the object) as the person leaves it, before its end.
extern const char* const MoviePlayerWillExitFullscreenNotification;
// The end notice's user information: why playback ended, a MovieFinishReason as a number.
extern const char* const MoviePlayerPlaybackDidFinishReasonUserInfoKey;

// With the platform's values.
enum class MovieFinishReason : long { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };
enum class MovieControlStyle { None, Embedded, Fullscreen };
enum class MovieScalingMode { None, AspectFit, AspectFill, Fill };
enum class MoviePlaybackState { Stopped, Playing, Paused, Interrupted, SeekingForward, SeekingBackward };
enum MovieLoadState : unsigned {
    MovieLoadStateUnknown = 0,
    MovieLoadStatePlayable = 1 << 0,
    MovieLoadStatePlaythroughOK = 1 << 1,
    MovieLoadStateStalled = 1 << 2,
};

// What decodes and shows the movies: the player asks it and it reports back through the player's
// `engineReported…` calls, its frames among them. The program installs one (platform/media's, on GStreamer);
// without one no clip is ever prepared and a player only ever shows what lies over it.
class MovieEngine {
public:
    virtual ~MovieEngine() = default;
    virtual void contentURLChanged(MoviePlayerController&) {}
    virtual void prepareToPlay(MoviePlayerController&) {}
    virtual void play(MoviePlayerController&) {}
    virtual void pause(MoviePlayerController&) {}
    virtual void stop(MoviePlayerController&) {}
    // The player is going: whatever the engine keeps for it goes too. Called from its destructor, so the player
    // is only an identity here.
    virtual void playerEnded(const MoviePlayerController&) {}
};

// A movie player controller: a content URL, its view (which draws nothing of its own, over its background
// view) and the playback state the engine reports, each change posted as the platform does. Main thread.
class MoviePlayerController : public std::enable_shared_from_this<MoviePlayerController> {
public:
    static std::shared_ptr<MoviePlayerController> create();
    ~MoviePlayerController();
    MoviePlayerController(const MoviePlayerController&) = delete;
    MoviePlayerController& operator=(const MoviePlayerController&) = delete;

    // The one engine of the process; none by default.
    static void setEngine(std::shared_ptr<MovieEngine> engine);
    static std::shared_ptr<MovieEngine> engine();

    const std::optional<ns::URL>& contentURL() const { return contentURL_; }
    // Setting one again restarts its loading: the player is no longer prepared.
    void setContentURL(std::optional<ns::URL> url);
    MovieControlStyle controlStyle() const { return controlStyle_; }
    void setControlStyle(MovieControlStyle style) { controlStyle_ = style; }
    MovieScalingMode scalingMode() const { return scalingMode_; }
    void setScalingMode(MovieScalingMode mode);
    bool shouldAutoplay() const { return shouldAutoplay_; }
    void setShouldAutoplay(bool autoplay) { shouldAutoplay_ = autoplay; }
    const std::shared_ptr<View>& view() const { return view_; }
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    // Where the engine's frames show, over the background view and filling the player's view as the scaling mode
    // says; no image before the first frame and after a new URL.
    const std::shared_ptr<ImageView>& frameView() const { return frameView_; }

    // Without a content URL these do nothing.
    void prepareToPlay();
    bool isPreparedToPlay() const { return prepared_; }
    void play();
    void pause();
    void stop();
    // Seconds; NaN before anything is known.
    double currentPlaybackTime() const { return currentPlaybackTime_; }
    void setCurrentPlaybackTime(double seconds) { currentPlaybackTime_ = seconds; }
    unsigned loadState() const { return loadState_; }
    bool readyForDisplay() const { return readyForDisplay_; }
    MoviePlaybackState playbackState() const { return playbackState_; }

    // What the engine reports; each posts its notice when the value changed (the end always). A player
    // without a URL is never prepared.
    void engineReportedPreparedToPlay(bool prepared);
    void engineReportedLoadState(unsigned state);
    void engineReportedReadyForDisplay(bool ready);
    void engineReportedPlaybackState(MoviePlaybackState state);
    void engineReportedPlaybackTime(double seconds) { currentPlaybackTime_ = seconds; }
    void engineReportedPlaybackDidFinish(MovieFinishReason reason = MovieFinishReason::PlaybackEnded);
    // The picture of the moment, shown in the frame view (the compositor takes it as the view's contents).
    void engineReportedFrame(const cg::Image& frame);
    // The person left the full-screen player: it stops, tells it will leave full screen, then ends with
    // reason UserExited.
    void userExited();

private:
    MoviePlayerController() = default;
    void post(const char* name);

    std::optional<ns::URL> contentURL_;
    MovieControlStyle controlStyle_ = MovieControlStyle::Embedded;
    MovieScalingMode scalingMode_ = MovieScalingMode::AspectFit;
    bool shouldAutoplay_ = true;
    std::shared_ptr<View> view_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<ImageView> frameView_;
    bool prepared_ = false;
    double currentPlaybackTime_;
    unsigned loadState_ = MovieLoadStateUnknown;
    bool readyForDisplay_ = false;
    MoviePlaybackState playbackState_ = MoviePlaybackState::Stopped;
};

} // namespace ui
