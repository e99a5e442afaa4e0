/*
 * Keeps a page's picture in step with its rendition through key path observers. A new rendition,
 * count or match runs updateRendition, which compares it with the state last handled, starts or
 * drops the spinner and passes on to updateImage; that clears the image, loads it or schedules the
 * load. The spinner and the load are delayed requests on the main run loop, so a change of
 * rendition and the destructor both cancel them.
 */
#include "app/organizer/base/PellocRenditionView.h"

#include "app/model/ViewConstants.h"
#include "app/page/PageRendition.h"
#include "imagepanel/MYRActivityIndicatorView.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/ui/controls/ImageView.h"

#include <chrono>
#include <cmath>

namespace {

constexpr auto kSpinnerDelay = std::chrono::milliseconds(500);
constexpr auto kLoadDelay = std::chrono::milliseconds(250);
constexpr double kFadeDuration = 0.3;
// The names identify the pending requests, so the spinner's can be cancelled without touching the
// load's.
const char* const kShowActivityIndicator = "showActivityIndicator";
const char* const kLoadAndUpdateImageView = "loadAndUpdateImageView";

} // namespace

// The set-up runs after make has returned, outside the constructor: the update methods call
// shared_from_this, which needs a shared pointer that already owns the view.
std::shared_ptr<PellocRenditionView> PellocRenditionView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<PellocRenditionView>();
    view->setFrame(frame);
    view->build(frame);
    return view;
}

// The image view is added after the paper and so lies above it: an empty or transparent image
// leaves the paper to be seen.
void PellocRenditionView::build(const ui::Rect& frame)
{
    const ui::Rect bounds{0, 0, frame.width(), frame.height()};
    paperView_ = ui::ImageView::create(ViewConstants::paperBackgroundImage().value_or(cg::Image()));
    paperView_->setFrame(bounds);
    paperView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    addSubview(paperView_);
    imageView_ = ui::ImageView::create();
    imageView_->setFrame(bounds);
    imageView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    addSubview(imageView_);
    currentBounds_ = bounds;
    // Setting the rendition reaches these too, as does each change of its count or match.
    for (const char* keyPath : {"rendition.changeCount", "rendition.matchesContents"})
        addObserver(this, keyPath, [this](const std::string&, ns::Object&) { updateRendition(); });
}

// The observers' callback holds a bare pointer to this view, so they must go before the view does.
PellocRenditionView::~PellocRenditionView()
{
    removeObserver(this);
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

std::shared_ptr<ns::Object> PellocRenditionView::objectValueForKey(const std::string& key) const
{
    // Lets the observed key paths step from this view to the rendition and on to its count and
    // match.
    if (key == "rendition")
        return rendition_;
    return ui::View::objectValueForKey(key);
}

void PellocRenditionView::setRendition(std::shared_ptr<PageRendition> rendition)
{
    if (rendition == rendition_)
        return;
    // Cancels before the new value is set: the observers answer the change by scheduling new
    // requests, which a later cancel would take away as well.
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
    imageView_->layer()->removeAllAnimations();
    setObservedValue("rendition", rendition_, std::move(rendition));
}

void PellocRenditionView::updateRendition()
{
    const std::shared_ptr<PageRendition> r = rendition_;
    const std::int64_t v = r ? r->changeCount() : 0;
    const bool m = r ? r->matchesContents() : true;
    // Two key paths are observed, so one change of rendition can arrive twice; the second call
    // finds the same three values and stops here, without a second load. No rendition counts as
    // revision 0 and matching, which are also the initial values.
    if (r == curRendition_ && v == curRevision_ && m == curMatches_)
        return;
    curRendition_ = r;
    curRevision_ = v;
    curMatches_ = m;
    // Every change handled during a mismatch starts the half second again: with changes at 0 and
    // 0.4 s the spinner is due at 0.9 s.
    ns::RunLoop::main().cancelPreviousPerformRequests(this, kShowActivityIndicator);
    if (m) {
        dropActivityIndicator();
    } else {
        ns::RunLoop::main().performSelector(
            ns::Selector::weak(std::static_pointer_cast<PellocRenditionView>(shared_from_this()),
                               kShowActivityIndicator, &PellocRenditionView::showActivityIndicator),
            kSpinnerDelay);
    }
    updateImage();
}

void PellocRenditionView::updateImage()
{
    // Without a rendition or a match there is nothing valid to show, so the image is cleared at
    // once under every policy.
    if (!rendition_ || !curMatches_) {
        updateImageView(nullptr);
        return;
    }
    if (loadPolicy_ == LoadAtOnce) {
        loadAndUpdateImageView();
        return;
    }
    // Clears the earlier picture now, or it would stand for the new page until the delayed load
    // runs.
    imageView_->setAlpha(0);
    imageView_->setImage(cg::Image());
    // Common modes: the load also happens while a list scrolls.
    ns::RunLoop::main().performSelector(
        ns::Selector::weak(std::static_pointer_cast<PellocRenditionView>(shared_from_this()), kLoadAndUpdateImageView,
                           &PellocRenditionView::loadAndUpdateImageView),
        kLoadDelay, ns::RunLoopMode::Common);
}

void PellocRenditionView::loadAndUpdateImageView()
{
    updateImageView(getRenditionImage());
}

void PellocRenditionView::updateImageView(const std::shared_ptr<const cg::Image>& image)
{
    // The fade starts from alpha 0; with no image the view simply stays transparent. The block
    // holds the image view itself, not this view, so it stays valid for the animation.
    if (loadPolicy_ == LoadDeferredFading) {
        imageView_->setAlpha(0);
        imageView_->setImage(image ? *image : cg::Image());
        if (image) {
            auto view = imageView_;
            ui::View::animateWithDuration(kFadeDuration, [view] { view->setAlpha(1); });
        }
        return;
    }
    // Alpha has to be restored here, because a deferred load set it to 0 while waiting.
    imageView_->setAlpha(1);
    imageView_->setImage(image ? *image : cg::Image());
}

std::shared_ptr<const cg::Image> PellocRenditionView::getRenditionImage()
{
    // The width is read when the image is fetched, so a deferred load uses the view's size at that
    // time.
    return rendition_ ? rendition_->getImageForViewWidth(frame().width()) : nullptr;
}

void PellocRenditionView::layoutSubviews()
{
    ui::View::layoutSubviews();
    // Layout also runs without a change of size; only new bounds make it worth fetching the image
    // for another width.
    if (bounds() == currentBounds_)
        return;
    currentBounds_ = bounds();
    if (rendition_ && curMatches_ && imageView_->image())
        imageView_->setImage(getRenditionImage() ? *getRenditionImage() : cg::Image());
}

void PellocRenditionView::showActivityIndicator()
{
    // The spinner is made on first need and then used again until a match drops it. Its centre is
    // rounded to whole points: a width of 221 gives 110.5, which becomes 111.
    if (!activityIndicatorView_) {
        activityIndicatorView_ = MYRActivityIndicatorView::init();
        activityIndicatorView_->setAccentColor(ViewConstants::accentColor());
        const double x = currentBounds_.minX() + currentBounds_.width() / 2;
        const double y = currentBounds_.minY() + currentBounds_.height() / 2;
        activityIndicatorView_->setCenter(ui::Point{std::round(float(x)), std::round(float(y))});
        activityIndicatorView_->setHidden(true);
        addSubview(activityIndicatorView_);
    }
    activityIndicatorView_->setHidden(false);
    updateSpinning();
}

void PellocRenditionView::setHidden(bool hidden)
{
    ui::View::setHidden(hidden);
    updateSpinning();
}

void PellocRenditionView::didMoveToWindow()
{
    ui::View::didMoveToWindow();
    updateSpinning();
}

void PellocRenditionView::updateSpinning()
{
    // Called after each change of visibility or window, as well as on showing the spinner, so it
    // must cope with there being none.
    if (!activityIndicatorView_)
        return;
    if (!isHidden() && window())
        activityIndicatorView_->startAnimating();
    else
        activityIndicatorView_->stopAnimating();
}

void PellocRenditionView::dropActivityIndicator()
{
    if (!activityIndicatorView_)
        return;
    activityIndicatorView_->setHidden(true);
    activityIndicatorView_->stopAnimating();
    activityIndicatorView_->removeFromSuperview();
    activityIndicatorView_.reset();
}
