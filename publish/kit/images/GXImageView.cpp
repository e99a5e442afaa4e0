/*
 * Loads the picture at a path or address into an inner image view and manages the layers over it:
 * a colour mask, a spinner or custom indicator, and a dimming overlay for touches. A new path
 * cancels the old load and starts another; the download's completion arrives in loadDidComplete,
 * which finishes the view or schedules a retry on the main run loop. The loaded_ flag ties these
 * together: a completion sets it, even a failed one, as does setImage, and it keeps the loader
 * from being shown late.
 */
#include "publish/kit/images/GXImageView.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/urls/URL.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/net/URLError.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/ImageViewLoading.h"
#include "platform/ui/kernel/Touch.h"
#include "publish/kit/base/GXViewUtilities.h"

#include <chrono>
#include <cmath>

namespace {

constexpr ui::Color kClear{0, 0, 0, 0};

// A custom indicator may be any view; one without this interface gives null here and is merely
// shown and hidden.
GXActivityIndicator* indicatorOf(const std::shared_ptr<ui::View>& view)
{
    return dynamic_cast<GXActivityIndicator*>(view.get());
}

ui::Point centred(const ui::Rect& area, const ui::Size& size)
{
    return {std::floor((area.width() - size.width) / 2), std::floor((area.height() - size.height) / 2)};
}

} // namespace

std::shared_ptr<GXImageView> GXImageView::create(const ui::Rect& frame)
{
    auto view = make<GXImageView>();
    view->View::setFrame(frame);
    view->setUpImageView();
    return view;
}

void GXImageView::setUpImageView()
{
    const ui::Rect inner{0, 0, frame().width(), frame().height()};
    imageView_ = ui::ImageView::create();
    imageView_->setFrame(inner);
    imageView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    // Adding order is stacking order: the mask covers the picture and the spinner lies above both.
    addSubview(imageView_);
    mask_ = ui::View::create(inner);
    mask_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    mask_->setBackgroundColor(kClear);
    addSubview(mask_);
    spinner_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
    spinner_->setHidden(true);
    addSubview(spinner_);
    placeIndicators();
    retryOnFailure_ = true;
    fadeDuration_ = double(0.3f);
}

GXImageView::~GXImageView()
{
    stopRetries();
    if (imageView_)
        ui::setImageWithURL(*imageView_, std::nullopt);
}

// A leading slash wins, so a file path that happens to contain :// is still a file. Dropping the 7
// characters of the file prefix leaves the slash that starts an absolute path.
std::optional<ns::URL> GXImageView::URLForPath(const std::string& path)
{
    if (path.rfind("file://", 0) == 0)
        return ns::URL::fileURLWithPath(path.substr(7), false);
    if (path.rfind('/', 0) != 0 && path.find("://") != std::string::npos)
        return ns::URL::URLWithString(path);
    return ns::URL::fileURLWithPath(path, false);
}

void GXImageView::setUrlPath(const std::optional<std::string>& path)
{
    // Setting the same path again does not reload, even after a failure.
    if (urlPath_ && path && *urlPath_ == *path)
        return;
    // Cancelling comes first, or a retry still waiting for the old path would start a second load
    // of the new one.
    cancelCurrentImageLoad();
    urlPath_ = path;
    loaded_ = false;
    retries_ = 0;
    if (path)
        startLoad();
    else
        ui::setImageWithURL(*imageView_, std::nullopt);
}

void GXImageView::startLoad()
{
    if (auto d = delegate())
        d->imageViewWillStartLoad(*this);
    // Tested after the delegate has been told, since its callback may have cleared the path.
    if (!urlPath_)
        return;
    std::weak_ptr<GXImageView> weak = std::static_pointer_cast<GXImageView>(shared_from_this());
    auto progress = [weak](std::uint64_t received, std::int64_t expected) {
        auto view = weak.lock();
        if (!view)
            return;
        if (auto d = view->delegate())
            d->imageView(*view, received, expected);
    };
    auto completion = [weak](const cg::Image& image, const ns::ErrorPtr& error, ns::ImageOrigin origin) {
        if (auto view = weak.lock())
            view->loadDidComplete(image, error, origin == ns::ImageOrigin::Network);
    };
    const std::string& path = *urlPath_;
    // The same test as in URLForPath; the two have to agree on what is a web address.
    if (path.rfind("file://", 0) != 0 && path.rfind('/', 0) != 0 && path.find("://") != std::string::npos) {
        // A web address: a picture the cache holds is found by the text alone. A text that is no address
        // leaves the placeholder and never calls back, so the view stays loading; nothing else is to be done.
        (void)ui::setImageWithURLString(*imageView_, path, defaultImage_, ns::ImageDownloadOptions::RetryFailed,
                                        progress, completion);
    } else {
        ui::setImageWithURL(*imageView_, URLForPath(path), defaultImage_, ns::ImageDownloadOptions::RetryFailed,
                            progress, completion);
    }
    // Comes after the request: if the completion has already run, loaded_ is set and showLoader
    // returns at once.
    showLoader();
    if (auto d = delegate())
        d->imageViewDidStartLoad(*this);
}

void GXImageView::retryLoad()
{
    // Cleared before the load starts, because a failure inside startLoad may schedule the next
    // retry and set it again.
    retryPending_ = false;
    startLoad();
}

void GXImageView::loadDidComplete(const cg::Image& image, const ns::ErrorPtr& error, bool fromNetwork)
{
    loaded_ = true;
    // The starting point of the fade; finishLoad animates back to 1. A cache hit without
    // animateInOnCacheHit_ keeps its alpha, so no fade is seen.
    if (animateInOnLoad_ && (fromNetwork || animateInOnCacheHit_))
        imageView_->setAlpha(0);
    if (!error) {
        finishLoad(image);
        return;
    }
    failed_ = true;
    // The delegate hears of each failed attempt, including those that are tried again below.
    if (auto d = delegate())
        d->imageView(*this, error);
    // Not found is taken as final, for a server's 404 as for a missing file.
    const bool retryable = error->code() != 404 && error->code() != ns::kURLErrorFileDoesNotExist;
    if (retryOnFailure_ && retryable) {
        // The first failure asks for the delay of attempt 1, the next for attempt 2; no delay back
        // means giving up. A new path sets the count to 0 again.
        if (auto wait = ns::ImageDownloadCache::delayBeforeRetry(retries_ + 1)) {
            ++retries_;
            retryPending_ = true;
            // A failing server is asked again after a pause, a few times, never at once and without end.
            auto self = std::static_pointer_cast<GXImageView>(shared_from_this());
            ns::RunLoop::main().performSelector(
                ns::Selector::weak(self, &GXImageView::retryLoad),
                std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(*wait)),
                ns::RunLoopMode::Common);
            // Leaves the loader up during the pause: loaded_ is already true, so showLoader would
            // not bring it back for the retry.
            return;
        }
    }
    hideLoader(bool(image));
}

void GXImageView::finishLoad(const cg::Image& image)
{
    loaded_ = true;
    if (image)
        hideLoader(true);
    failed_ = false;
    // Keeps the width and takes the picture's proportions: 640 x 480 in a view 320 wide gives a
    // height of 240. The width test avoids a division by zero, and the delegate below already sees
    // the new frame.
    if (resizesHeightOnLoad_ && image && image.size().width > 0) {
        ui::Rect f = frame();
        f.size.height = bounds().width() * image.size().height / image.size().width;
        setFrame(f);
    }
    if (auto d = delegate())
        d->imageView(*this, image);
    if (animateInOnLoad_) {
        auto inner = imageView_;
        ui::View::animateWithDuration(fadeDuration_, [inner] { inner->setAlpha(1); });
    }
}

void GXImageView::showLoader()
{
    if (loaded_)
        return;
    if (showsLoadingIndicator_) {
        if (customIndicator_) {
            customIndicator_->setHidden(false);
            if (auto* indicator = indicatorOf(customIndicator_))
                indicator->startAnimating();
        } else {
            spinner_->setHidden(false);
            spinner_->startAnimating();
        }
    }
    if (loadingColor() != kClear)
        mask_->setAlpha(1);
}

void GXImageView::hideLoader(bool success)
{
    if (showsLoadingIndicator_) {
        spinner_->stopAnimating();
        spinner_->setHidden(true);
        if (customIndicator_) {
            if (auto* indicator = indicatorOf(customIndicator_))
                indicator->stopAnimating();
            customIndicator_->setHidden(true);
        }
    }
    // After a failure the mask stays, so the loading colour keeps showing where no picture came.
    if (loadingColor() == kClear || !success)
        return;
    if (!GXViewUtilities::isViewVisible(*this, GXViewVisibility::Partly)) {
        mask_->setAlpha(0);
        return;
    }
    // The block holds the mask itself and not the view, which may go away during the fade.
    auto layer = mask_;
    ui::View::animateWithDuration(
        fadeDuration_, 0, ui::ViewAnimationOptionAllowUserInteraction, [layer] { layer->setAlpha(0); }, nullptr);
}

const cg::Image& GXImageView::image() const
{
    return imageView_->image();
}

void GXImageView::setImage(const cg::Image& image)
{
    imageView_->setImage(image);
    loaded_ = true;
    hideLoader(true);
}

void GXImageView::setDefaultImage(const cg::Image& image)
{
    defaultImage_ = image;
    // The default picture takes over from the colour while loading. The mask leaves the hierarchy
    // but is kept, as its background is where loadingColor is stored.
    if (image)
        mask_->removeFromSuperview();
}

ui::Color GXImageView::loadingColor() const
{
    return mask_->backgroundColor().value_or(kClear);
}

void GXImageView::setLoadingColor(const ui::Color& color)
{
    mask_->setBackgroundColor(color);
    // With a picture already in, the mask must not cover it; the new colour shows when showLoader
    // next raises the alpha.
    if (loaded_)
        mask_->setAlpha(0);
}

ui::ViewContentMode GXImageView::imageContentMode() const
{
    return imageView_->contentMode();
}

void GXImageView::setImageContentMode(ui::ViewContentMode mode)
{
    imageView_->setContentMode(mode);
}

ui::ActivityIndicatorViewStyle GXImageView::loadingIndicatorStyle() const
{
    return spinner_->activityIndicatorViewStyle();
}

void GXImageView::setLoadingIndicatorStyle(ui::ActivityIndicatorViewStyle style)
{
    // The spinner already drawn and placed for its style is left as it is.
    if (spinner_->activityIndicatorViewStyle() == style)
        return;
    spinner_->setActivityIndicatorViewStyle(style);
}

void GXImageView::setCustomLoadingIndicator(const std::shared_ptr<ui::View>& indicator)
{
    if (indicator) {
        customIndicator_ = indicator;
        addSubview(indicator);
        // The spinner leaves the hierarchy but is kept, so passing null later brings it back with
        // its style.
        spinner_->removeFromSuperview();
    } else {
        if (customIndicator_)
            customIndicator_->removeFromSuperview();
        customIndicator_ = nullptr;
        addSubview(spinner_);
    }
    placeIndicators();
    setNeedsLayout();
}

void GXImageView::cancelCurrentImageLoad()
{
    // Both steps are needed: between a failure and its retry there is no download to cancel, just
    // the scheduled call.
    stopRetries();
    ui::cancelCurrentImageLoad(*imageView_);
}

void GXImageView::stopRetries()
{
    if (!retryPending_)
        return;
    retryPending_ = false;
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

void GXImageView::placeIndicators()
{
    for (const auto& indicator : {std::static_pointer_cast<ui::View>(spinner_), customIndicator_}) {
        if (!indicator)
            continue;
        const ui::Size size = indicator->frame().size;
        const ui::Point at = centred(bounds(), size);
        indicator->setFrame({at.x, at.y, size.width, size.height});
    }
}

void GXImageView::setFrame(const ui::Rect& frame)
{
    ui::View::setFrame(frame);
    if (!imageView_)
        return;
    const ui::Rect inner{0, 0, frame.width(), frame.height()};
    imageView_->setFrame(inner);
    mask_->setFrame(inner);
    placeIndicators();
}

void GXImageView::setBounds(const ui::Rect& bounds)
{
    ui::View::setBounds(bounds);
    if (!imageView_)
        return;
    // The children take the bounds with their origin, so they still cover the visible part when it
    // is shifted, say to (0, 20).
    imageView_->setFrame(bounds);
    mask_->setFrame(bounds);
    placeIndicators();
}

void GXImageView::touchesBegan(const ui::TouchSet& touches, ui::Event* event)
{
    ui::View::touchesBegan(touches, event);
    auto d = delegate();
    // The event also counts fingers already down, while touches has just the new ones, so the
    // second finger of a pinch does not dim.
    const std::size_t count = event ? event->allTouches().size() : touches.size();
    if (d && d->imageViewShouldDim(*this) && count < 2 && !gestureRecognizers().empty()) {
        dimView_ = ui::View::create(bounds());
        dimView_->setBackgroundColor(ui::Color{0, 0, 0, 0.3});
        addSubview(dimView_);
    }
}

void GXImageView::touchesEnded(const ui::TouchSet& touches, ui::Event* event)
{
    ui::View::touchesEnded(touches, event);
    endDimming();
}

void GXImageView::touchesCancelled(const ui::TouchSet& touches, ui::Event* event)
{
    ui::View::touchesCancelled(touches, event);
    endDimming();
}

void GXImageView::endDimming()
{
    if (gestureRecognizers().empty())
        return;
    if (dimView_)
        dimView_->removeFromSuperview();
    dimView_ = nullptr;
}
