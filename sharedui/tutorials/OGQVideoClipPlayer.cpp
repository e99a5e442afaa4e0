/*
 * Plays one clip in a loop and covers the movie view with a poster, a still or an offline notice
 * whenever there is no moving picture to show. The wish to play, isPlaying_, is kept apart from
 * what the movie is doing: play(), pause() and stop() set the wish, and notices from the movie,
 * the application and the network act on it later by playing again, uncovering the movie or
 * reloading it. The handlers hold weak pointers, so none of them keeps the player alive. The
 * destructor takes back the observers and the pending replay.
 */
#include "sharedui/tutorials/OGQVideoClipPlayer.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Object.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/system/MoviePlayerController.h"
#include "sharedui/base/OGQActivityIndicatorView.h"
#include "sharedui/base/OGQNetwork.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

#include <chrono>
#include <cmath>

namespace {
constexpr double kPosterFadeSeconds = 0.6;
constexpr double kReplayDelaySeconds = 0.5;
// Adding and removing the observer must name the same path.
constexpr const char* kVideoClipPlayerNetworkKeyPath = "instance.networkState";
} // namespace

std::shared_ptr<OGQVideoClipPlayer> OGQVideoClipPlayer::initWithLoadingImage(const cg::Image& loadingImage,
                                                                             const ui::Color& backgroundColor,
                                                                             bool showLoadingIndicator)
{
    // setUp() calls shared_from_this(), which needs an owning shared pointer, so this work can't
    // be done in the constructor.
    auto player = make<OGQVideoClipPlayer>();
    player->setUp(loadingImage, backgroundColor, showLoadingIndicator);
    return player;
}

void OGQVideoClipPlayer::setUp(const cg::Image& loadingImage, const ui::Color& backgroundColor,
                               bool showLoadingIndicator)
{
    // In the compositor's own format, so that a poster moving with its page converts nothing frame by frame.
    loadingImage_ = loadingImage.converted(cg::PixelFormat::BGRA8Premultiplied);
    backgroundColor_ = backgroundColor;
    setBackgroundColor(backgroundColor);

    moviePlayer_ = ui::MoviePlayerController::create();
    moviePlayer_->setControlStyle(ui::MovieControlStyle::None);
    moviePlayer_->setScalingMode(ui::MovieScalingMode::AspectFill);
    moviePlayer_->view()->setAutoresizesSubviews(true);
    // The movie view stays hidden until the movie reports that it is playing; the poster shows in
    // the meantime.
    moviePlayer_->view()->setHidden(true);
    moviePlayer_->backgroundView()->setBackgroundColor(backgroundColor);
    addSubview(moviePlayer_->view());
    // Preparing must not start the clip by itself; that is left to play().
    moviePlayer_->setShouldAutoplay(false);
    moviePlayer_->prepareToPlay();

    if (showLoadingIndicator) {
        activityIndicatorView_ = OGQActivityIndicatorView::init();
        // This is still the default colour, as the player has not been handed out yet;
        // setLoadingIndicatorColor() recolours the spinner afterwards.
        activityIndicatorView_->setAccentColor(loadingIndicatorColor_);
        const ui::Rect b = bounds();
        activityIndicatorView_->setCenter(
            {std::round(b.minX() + b.width() / 2), std::round(b.minY() + b.height() / 2)});
        // layoutSubviews() does not place the spinner, so the flexible margins have to keep it
        // centred when the bounds change.
        activityIndicatorView_->setAutoresizingMask(
            ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
            ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
        addSubview(activityIndicatorView_);
        activityIndicatorView_->startAnimating();
    }
    createLoadingView();

    auto& center = ns::NotificationCenter::defaultCenter();
    std::weak_ptr<OGQVideoClipPlayer> weak = std::static_pointer_cast<OGQVideoClipPlayer>(shared_from_this());
    // Wraps a handler without arguments as an observer that does nothing once the player is gone.
    const auto on = [weak](void (OGQVideoClipPlayer::*handler)()) {
        return [weak, handler](const ns::Notification&) {
            if (auto self = weak.lock())
                ((*self).*handler)();
        };
    };
    center.addObserver(this, ui::ApplicationWillResignActiveNotification, nullptr, [weak](const ns::Notification&) {
        if (auto self = weak.lock())
            self->wasOfflineAtLastResign_ = OGQNetwork::instance()->networkState() == OGQNetwork::None;
    });
    center.addObserver(this, ui::ApplicationDidBecomeActiveNotification, nullptr, [weak](const ns::Notification&) {
        auto self = weak.lock();
        if (!self)
            return;
        // Compares with the state noted when the application resigned, so an unchanged network
        // leaves the clip alone. If no resign came before, the earlier state counts as online.
        const bool offline = OGQNetwork::instance()->networkState() == OGQNetwork::None;
        if (offline != self->wasOfflineAtLastResign_)
            self->updateNetworkState();
    });
    // Passed as the sender, so that the notices of another player's movie are not taken for this
    // one's.
    const void* movie = moviePlayer_.get();
    center.addObserver(this, ui::MoviePlayerLoadStateDidChangeNotification, movie,
                       on(&OGQVideoClipPlayer::removeStillFrameWhenReady));
    center.addObserver(this, ui::MoviePlayerPlaybackDidFinishNotification, movie, [weak](const ns::Notification&) {
        auto self = weak.lock();
        // After pause() or stop() the wish is gone, and a finish notice must not start the loop
        // again.
        if (!self || !self->isPlaying_)
            return;
        // The loop: the same clip again, a moment later.
        ns::RunLoop::main().performSelector(
            ns::Selector::weak(self, "play", &OGQVideoClipPlayer::play),
            std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(kReplayDelaySeconds)));
    });
    center.addObserver(this, ui::MediaPlaybackIsPreparedToPlayDidChangeNotification, movie,
                       [weak](const ns::Notification&) {
                           auto self = weak.lock();
                           // Completes a play() that found the movie unprepared. If pause() or
                           // stop() came in between, isPlaying_ is false and the clip stays still.
                           if (self && self->moviePlayer_->isPreparedToPlay() && self->isPlaying_)
                               self->play();
                       });
    center.addObserver(this, ui::MoviePlayerPlaybackStateDidChangeNotification, movie, [weak](const ns::Notification&) {
        auto self = weak.lock();
        if (!self || self->moviePlayer_->playbackState() != ui::MoviePlaybackState::Playing)
            return;
        self->moviePlayer_->view()->setHidden(false);
        self->removeStillFrameWhenReady();
    });
    // Uncovering needs both enough data and a picture ready for display. Each has its own notice,
    // and whichever comes last does the work.
    center.addObserver(this, ui::MoviePlayerReadyForDisplayDidChangeNotification, movie,
                       on(&OGQVideoClipPlayer::removeStillFrameWhenReady));
}

OGQVideoClipPlayer::~OGQVideoClipPlayer()
{
    stopObservingNetworkState();
    // The observers go before the movie is stopped, so a notice caused by stopping it finds no
    // handler here.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    if (moviePlayer_)
        moviePlayer_->stop();
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

// Keeps the spinner visible over a poster or a still. Without a spinner the view goes on top.
void OGQVideoClipPlayer::insertBelowSpinner(const std::shared_ptr<ui::View>& view)
{
    if (activityIndicatorView_)
        insertSubviewBelow(view, activityIndicatorView_.get());
    else
        addSubview(view);
}

// Puts the player back under a fresh poster and drops the still. The poster is a new view each
// time, because the old one may be in the middle of the fade begun by play().
void OGQVideoClipPlayer::createLoadingView()
{
    if (stillFrameView_) {
        stillFrameView_->removeFromSuperview();
        stillFrameView_ = nullptr;
    }
    // An older poster still in the tree goes first, so a played clip is never covered by a stale one.
    if (loadingView_)
        loadingView_->removeFromSuperview();
    auto poster = ui::ImageView::create(loadingImage_);
    poster->setFrame({0, 0, bounds().width(), bounds().height()});
    poster->setContentMode(ui::ViewContentMode::ScaleAspectFill);
    // Aspect fill lets the image overflow its frame, so the overhang has to be cut off.
    poster->setClipsToBounds(true);
    poster->setBackgroundColor(backgroundColor_);
    insertBelowSpinner(poster);
    loadingView_ = poster;
}

void OGQVideoClipPlayer::layoutSubviews()
{
    ui::View::layoutSubviews();
    const ui::Rect full{0, 0, bounds().width(), bounds().height()};
    if (loadingView_)
        loadingView_->setFrame(full);
    if (stillFrameView_)
        stillFrameView_->setFrame(full);
    moviePlayer_->view()->setFrame(full);
    if (noInternetView_)
        layoutNoInternetView(full.size);
    moviePlayer_->view()->layoutSubviews();
}

void OGQVideoClipPlayer::setVideoURL(const std::optional<ns::URL>& url)
{
    if (url == moviePlayer_->contentURL())
        return;
    moviePlayer_->setContentURL(url);
    // A file, or no URL at all, does not depend on the network, so the observer and the notice go.
    // Between two streamed clips both stay, since the two calls below return early when their work
    // is already done.
    if (!isStreaming()) {
        stopObservingNetworkState();
        removeNoInternetView();
        return;
    }
    createNoInternetView();
    observeNetworkState();
}

std::optional<ns::URL> OGQVideoClipPlayer::videoURL() const
{
    return moviePlayer_->contentURL();
}

void OGQVideoClipPlayer::setLoadingIndicatorColor(const ui::Color& color)
{
    loadingIndicatorColor_ = color;
    if (activityIndicatorView_)
        activityIndicatorView_->setAccentColor(color);
}

bool OGQVideoClipPlayer::isStreaming() const
{
    const auto& url = moviePlayer_->contentURL();
    return url && !url->isFileURL();
}

void OGQVideoClipPlayer::observeNetworkState()
{
    // The flag pairs each registration with one removal, however often either method is called.
    if (isObservingNetworkState_)
        return;
    isObservingNetworkState_ = true;
    std::weak_ptr<OGQVideoClipPlayer> weak = std::static_pointer_cast<OGQVideoClipPlayer>(shared_from_this());
    ns::ClassObject::named("OGQNetwork")
        ->addObserver(this, kVideoClipPlayerNetworkKeyPath, [weak](const std::string&, ns::Object&) {
            if (auto self = weak.lock())
                self->updateNetworkState();
        });
}

void OGQVideoClipPlayer::stopObservingNetworkState()
{
    if (!isObservingNetworkState_)
        return;
    isObservingNetworkState_ = false;
    ns::ClassObject::named("OGQNetwork")->removeObserver(this, kVideoClipPlayerNetworkKeyPath);
}

// Records the wish first, then starts the movie if it is prepared. The replay, the prepared notice
// and the return of the network also come through here, so it must bear repeated calls.
void OGQVideoClipPlayer::play()
{
    isPlaying_ = true;
    isStopped_ = false;
    if (!moviePlayer_->isPreparedToPlay()) {
        // The prepared notice plays it.
        moviePlayer_->prepareToPlay();
        return;
    }
    moviePlayer_->play();
    // There is no poster left on a replay or after a pause that followed the fade.
    if (!loadingView_)
        return;
    std::weak_ptr<OGQVideoClipPlayer> weak = std::static_pointer_cast<OGQVideoClipPlayer>(shared_from_this());
    std::weak_ptr<ui::ImageView> faded = loadingView_;
    auto poster = loadingView_;
    ui::View::animateWithDuration(
        kPosterFadeSeconds, [poster] { poster->setAlpha(0); },
        [weak, faded](bool) {
            auto view = faded.lock();
            if (!view)
                return;
            view->removeFromSuperview();
            auto self = weak.lock();
            // If stop() comes 0.3 seconds into the fade, loadingView_ is already a new poster when
            // the old one's completion runs. The comparison keeps that new poster in place.
            if (self && self->loadingView_ == view)
                self->loadingView_ = nullptr;
        });
}

void OGQVideoClipPlayer::pause()
{
    const bool wasPlaying = isPlaying_;
    isPlaying_ = false;
    moviePlayer_->pause();
    // A second pause() keeps the still it has, as the movie view is hidden by then and has no
    // picture to copy. For the same reason the snapshot is taken before the view is hidden below.
    if (wasPlaying) {
        auto still = moviePlayer_->view()->snapshotViewAfterScreenUpdates(false);
        if (stillFrameView_)
            stillFrameView_->removeFromSuperview();
        insertBelowSpinner(still);
        stillFrameView_ = still;
    }
    moviePlayer_->view()->setHidden(true);
}

void OGQVideoClipPlayer::stop()
{
    // Repeated calls end here, so the poster is not rebuilt each time; play() arms it again. The
    // flag starts out false, so a first stop() without a play() before it does run.
    if (isStopped_)
        return;
    createLoadingView();
    if (activityIndicatorView_)
        activityIndicatorView_->startAnimating();
    // Cleared before the movie is stopped, so that a finish notice caused by stopping it schedules
    // no replay.
    isPlaying_ = false;
    isStopped_ = true;
    moviePlayer_->view()->setHidden(true);
    moviePlayer_->stop();
    // A replay may be waiting out its half second; left in place, it would call play() and start
    // the stopped clip.
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

void OGQVideoClipPlayer::removeStillFrameWhenReady()
{
    // The load state is a set of bits, hence the mask. Until both conditions hold, the still and
    // the spinner stay, so no empty frame shows through. The poster is not handled here; play()
    // fades it.
    if (!(moviePlayer_->loadState() & ui::MovieLoadStatePlaythroughOK) || !moviePlayer_->readyForDisplay())
        return;
    if (activityIndicatorView_)
        activityIndicatorView_->stopAnimating();
    if (stillFrameView_) {
        stillFrameView_->removeFromSuperview();
        stillFrameView_ = nullptr;
    }
}

void OGQVideoClipPlayer::updateNetworkState()
{
    // The application notices arrive for local clips too, and those must go on playing offline.
    if (!isStreaming())
        return;
    const bool offline = OGQNetwork::instance()->networkState() == OGQNetwork::None;
    if (noInternetView_)
        noInternetView_->setHidden(!offline);
    if (!offline) {
        const double t = moviePlayer_->currentPlaybackTime();
        // A clip that never started loads again.
        if (t == 0 || std::isnan(t))
            moviePlayer_->setContentURL(moviePlayer_->contentURL());
    }
    if (isPlaying_) {
        if (offline)
            moviePlayer_->pause(); // playing stays wanted, so it goes on with the network
        else
            play();
    }
}

void OGQVideoClipPlayer::createNoInternetView()
{
    if (noInternetView_)
        return;
    noInternetView_ = ui::View::create();
    noInternetView_->setHidden(true);
    noInternetView_->setBackgroundColor(ui::Color{0.9, 0.9, 0.9, 1});
    noInternetImageView_ = ui::ImageView::create(OGQResources::imageNamed("connection_error.png"));
    noInternetView_->addSubview(noInternetImageView_);
    noInternetLabel_ = ui::Label::create();
    noInternetLabel_->setTextAlignment(cg::TextAlignment::Center);
    noInternetLabel_->setFont(OGQViewConstants::uiLightFontWithSize(17));
    noInternetLabel_->setTextColor(ui::Color{0.5, 0.5, 0.5, 1});
    noInternetLabel_->setText(OGQLocalizeZString(
        "$$$/OGQVideoClipPlayer/StreamingVideoPlayer/NoInternet/alertMessage=No Internet Connection"));
    noInternetView_->addSubview(noInternetLabel_);
    // Added on top, so it covers the movie, the poster and the spinner.
    addSubview(noInternetView_);
    layoutNoInternetView(bounds().size);
    // The view was created hidden; this shows it at once if the device is already offline, without
    // waiting for a change.
    updateNetworkState();
}

// Centres the image and the text as one block, 20 apart. In 320 by 495 with an image of 100 by 80
// and text 20 high, the block is 120: x is 110, y is 187.5 floored to 187, and the label starts at
// 287. layoutSubviews() calls this again for each new size.
void OGQVideoClipPlayer::layoutNoInternetView(ui::Size size)
{
    const double W = size.width, H = size.height;
    noInternetView_->setFrame({0, 0, W, H});
    const ui::Size image = noInternetImageView_->image().size();
    const double textHeight = OGQSizeForString(noInternetLabel_->text(), noInternetLabel_->font()).height;
    const double block = image.height + 20 + textHeight;
    const double x = std::floor(float(W - image.width) / 2.0f), y = std::floor(float(H - block) / 2.0f);
    noInternetImageView_->setFrame({x, y, image.width, image.height});
    noInternetLabel_->setFrame({0, y + image.height + 20, W, textHeight});
}

void OGQVideoClipPlayer::removeNoInternetView()
{
    if (!noInternetView_)
        return;
    noInternetView_->removeFromSuperview();
    // A null noInternetView_ is how the other methods tell that there is no notice, so it must be
    // cleared along with its parts.
    noInternetView_ = nullptr;
    noInternetImageView_ = nullptr;
    noInternetLabel_ = nullptr;
}
