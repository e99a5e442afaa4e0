/*
 * Forwards a movie player's commands to one process-wide engine and turns the engine's reports
 * into stored state and notifications. Commands such as play change no playback state themselves;
 * that happens when the engine calls back through the engineReported methods. Those store the new
 * value before posting, so an observer that reads the player sees the state it was told about.
 * With no engine installed, commands go nowhere, though a new URL still resets the player's own
 * state.
 */
#include "platform/ui/system/MoviePlayerController.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/View.h"

#include <limits>

namespace ui {

const char* const MoviePlayerLoadStateDidChangeNotification = "MPMoviePlayerLoadStateDidChangeNotification";
const char* const MoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const MediaPlaybackIsPreparedToPlayDidChangeNotification =
    "MPMediaPlaybackIsPreparedToPlayDidChangeNotification";
const char* const MoviePlayerPlaybackStateDidChangeNotification = "MPMoviePlayerPlaybackStateDidChangeNotification";
const char* const MoviePlayerReadyForDisplayDidChangeNotification = "MPMoviePlayerReadyForDisplayDidChangeNotification";
const char* const MoviePlayerWillExitFullscreenNotification = "MPMoviePlayerWillExitFullscreenNotification";
const char* const MoviePlayerPlaybackDidFinishReasonUserInfoKey = "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";

namespace {
std::shared_ptr<MovieEngine>& theEngine()
{
    // Empty until setEngine assigns through the returned reference.
    static std::shared_ptr<MovieEngine> engine;
    return engine;
}

ViewContentMode contentModeFor(MovieScalingMode mode)
{
    switch (mode) {
    case MovieScalingMode::None:
        return ViewContentMode::Center;
    case MovieScalingMode::AspectFit:
        return ViewContentMode::ScaleAspectFit;
    case MovieScalingMode::AspectFill:
        return ViewContentMode::ScaleAspectFill;
    case MovieScalingMode::Fill:
        return ViewContentMode::ScaleToFill;
    }
    // Reached only by a value outside the enumerators.
    return ViewContentMode::ScaleAspectFit;
}
} // namespace

std::shared_ptr<MoviePlayerController> MoviePlayerController::create()
{
    // The constructor is private, so std::make_shared could not call it.
    auto player = std::shared_ptr<MoviePlayerController>(new MoviePlayerController());
    player->currentPlaybackTime_ = std::numeric_limits<double>::quiet_NaN();
    player->view_ = View::create();
    player->backgroundView_ = View::create();
    player->backgroundView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    // Added before the frame view, so that the frames lie over it.
    player->view_->addSubview(player->backgroundView_);
    player->frameView_ = ImageView::create(cg::Image());
    player->frameView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    player->frameView_->setContentMode(contentModeFor(player->scalingMode_));
    // AspectFill draws past the view's edges: a 1920 by 1080 frame in a 400 by 400 view scales to
    // about 711 by 400, and the overhang is cut here.
    player->frameView_->setClipsToBounds(true);
    player->view_->addSubview(player->frameView_);
    return player;
}

MoviePlayerController::~MoviePlayerController()
{
    // No shared pointer to this player can be had any more, so the engine may only use the
    // reference to find what it holds for it.
    if (auto e = engine())
        e->playerEnded(*this);
}

void MoviePlayerController::setScalingMode(MovieScalingMode mode)
{
    scalingMode_ = mode;
    frameView_->setContentMode(contentModeFor(mode));
}

void MoviePlayerController::engineReportedFrame(const cg::Image& frame)
{
    frameView_->setImage(frame);
}

void MoviePlayerController::setEngine(std::shared_ptr<MovieEngine> engine)
{
    theEngine() = std::move(engine);
}

std::shared_ptr<MovieEngine> MoviePlayerController::engine()
{
    return theEngine();
}

void MoviePlayerController::setContentURL(std::optional<ns::URL> url)
{
    contentURL_ = std::move(url);
    // The URL is stored first, so whoever hears that preparation was lost already reads the new
    // one. Nothing is posted if the player was not prepared.
    engineReportedPreparedToPlay(false);
    currentPlaybackTime_ = std::numeric_limits<double>::quiet_NaN();
    // The last clip's picture is not this one's.
    frameView_->setImage(cg::Image());
    if (auto e = engine())
        e->contentURLChanged(*this);
}

void MoviePlayerController::prepareToPlay()
{
    // Without a URL there is nothing to prepare or play.
    if (!contentURL_)
        return;
    if (auto e = engine())
        e->prepareToPlay(*this);
}

void MoviePlayerController::play()
{
    if (!contentURL_)
        return;
    if (auto e = engine())
        e->play(*this);
}

void MoviePlayerController::pause()
{
    if (auto e = engine())
        e->pause(*this);
}

void MoviePlayerController::stop()
{
    if (auto e = engine())
        e->stop(*this);
}

void MoviePlayerController::post(const char* name)
{
    ns::NotificationCenter::defaultCenter().postNotificationName(name, this);
}

void MoviePlayerController::engineReportedPreparedToPlay(bool prepared)
{
    // Only a report of true needs a URL; false must pass, as setContentURL uses it to reset the
    // player even when the URL was just removed.
    if (prepared && !contentURL_)
        return;
    if (prepared_ == prepared)
        return;
    prepared_ = prepared;
    post(MediaPlaybackIsPreparedToPlayDidChangeNotification);
}

void MoviePlayerController::engineReportedLoadState(unsigned state)
{
    // The state is a set of bits compared as a whole: going from Playable (1) to Playable with
    // PlaythroughOK (3) posts once, and a second report of 3 posts nothing.
    if (loadState_ == state)
        return;
    loadState_ = state;
    post(MoviePlayerLoadStateDidChangeNotification);
}

void MoviePlayerController::engineReportedReadyForDisplay(bool ready)
{
    if (readyForDisplay_ == ready)
        return;
    readyForDisplay_ = ready;
    post(MoviePlayerReadyForDisplayDidChangeNotification);
}

void MoviePlayerController::engineReportedPlaybackState(MoviePlaybackState state)
{
    if (playbackState_ == state)
        return;
    playbackState_ = state;
    post(MoviePlayerPlaybackStateDidChangeNotification);
}

void MoviePlayerController::engineReportedPlaybackDidFinish(MovieFinishReason reason)
{
    // Stopped comes first, so observers of the end find the player already stopped. It posts its
    // own notice only if the state was different, while the end notice below goes out on every
    // call.
    engineReportedPlaybackState(MoviePlaybackState::Stopped);
    ns::NotificationCenter::defaultCenter().postNotificationName(
        MoviePlayerPlaybackDidFinishNotification, this,
        ns::Dictionary::create({{MoviePlayerPlaybackDidFinishReasonUserInfoKey, long(reason)}}));
}

void MoviePlayerController::userExited()
{
    // The engine is asked to stop before any notice goes out. If it reports Stopped during this
    // call, the finish step below finds the state unchanged and does not post that change twice.
    stop();
    post(MoviePlayerWillExitFullscreenNotification);
    engineReportedPlaybackDidFinish(MovieFinishReason::UserExited);
}

} // namespace ui
