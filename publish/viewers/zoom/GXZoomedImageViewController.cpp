/*
 * Builds one page as an image view inside a zooming scroll view, and sorts the touches on it
 * between zooming and closing. The closing gestures go straight to the transition manager, which
 * is reached through the pager, so the pager and its transitioning delegate have to be set before
 * the page's view loads. The scroll view's zoom scale is the state the parts share: it decides
 * whether a pinch may close and which way a double tap goes, and it returns to 1 when the page
 * disappears or the device rotates.
 */
#include "publish/viewers/zoom/GXZoomedImageViewController.h"

#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "publish/viewers/zoom/GXImagesViewController.h"
#include "publish/viewers/zoom/GXZoomableImageTransitionManager.h"

std::shared_ptr<GXZoomedImageViewController> GXZoomedImageViewController::create()
{
    return make<GXZoomedImageViewController>();
}

double GXZoomedImageViewController::zoomScale() const
{
    return scrollView_ ? scrollView_->zoomScale() : 1;
}

// Before the view has loaded there is no scroll view, and the request is dropped, not kept for
// later.
void GXZoomedImageViewController::setZoomScale(double scale)
{
    // At that scale already, no animation moves the image the transition is placing.
    if (scrollView_ && scrollView_->zoomScale() != scale) {
        scrollView_->setZoomScale(scale, true);
    }
}

void GXZoomedImageViewController::viewDidLoad()
{
    GXViewController::viewDidLoad();
    auto v = view();
    const unsigned long flexible = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    v->setAutoresizingMask(flexible);
    imageView_ = GXImageView::create(v->frame());
    imageView_->setAutoresizingMask(flexible);
    // The path wins when both are set. The setters only store their values, so a path or image set
    // after this point does not reach the image view.
    if (imageUrl_) {
        imageView_->setUrlPath(imageUrl_);
    } else if (image_) {
        imageView_->setImage(image_);
    }
    auto self = std::static_pointer_cast<GXZoomedImageViewController>(shared_from_this());
    imageView_->setImageContentMode(ui::ViewContentMode::ScaleAspectFit);
    imageView_->setDelegate(self);
    imageView_->setOpaque(false);
    imageView_->setShowsLoadingIndicator(false);

    scrollView_ = ui::ScrollView::create(imageView_->frame());
    scrollView_->setAutoresizingMask(flexible);
    scrollView_->setDelegate(self);
    scrollView_->setScrollsToTop(false);
    scrollView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    scrollView_->setAlpha(1);
    scrollView_->setClipsToBounds(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    // The lower limit is the fitted size, so an inward pinch on an unzoomed page has nothing to
    // shrink and is free to mean closing.
    scrollView_->setMinimumZoomScale(1);
    scrollView_->setMaximumZoomScale(kMaximumZoomScale);
    scrollView_->setBouncesZoom(false);
    scrollView_->addSubview(imageView_);
    v->addSubview(scrollView_);
    addZoomedImageGestureRecognizers();
}

void GXZoomedImageViewController::addZoomedImageGestureRecognizers()
{
    auto pager = pageController();
    auto target =
        pager ? std::dynamic_pointer_cast<GXZoomableImageTransitionManager>(pager->transitioningDelegate()) : nullptr;
    // Only the zoom transition closes pages; any other leaves the page without gestures.
    if (!target) {
        return;
    }
    auto self = std::static_pointer_cast<GXZoomedImageViewController>(shared_from_this());
    auto v = view();
    auto pinch = ui::PinchGestureRecognizer::create();
    pinch->addAction(target, &GXZoomableImageTransitionManager::didPinch);
    auto tap = ui::TapGestureRecognizer::create();
    tap->addAction(target, &GXZoomableImageTransitionManager::didTap);
    auto up = ui::SwipeGestureRecognizer::create();
    up->setDirection(ui::SwipeGestureRecognizerDirectionUp);
    up->addAction(target, &GXZoomableImageTransitionManager::didSwipe);
    auto down = ui::SwipeGestureRecognizer::create();
    down->setDirection(ui::SwipeGestureRecognizerDirectionDown);
    down->addAction(target, &GXZoomableImageTransitionManager::didSwipe);
    auto doubleTap = ui::TapGestureRecognizer::create();
    doubleTap->setNumberOfTapsRequired(2);
    // Weak, because the page owns its view, the view its recognizers, and the recognizer this
    // callback; a shared pointer would close the circle and keep the page alive.
    std::weak_ptr<GXZoomedImageViewController> weak = self;
    doubleTap->addTarget(this, "toggleDetailZoom", [weak](ui::GestureRecognizer&) {
        if (auto page = weak.lock()) {
            page->toggleDetailZoom();
        }
    });
    for (const std::shared_ptr<ui::GestureRecognizer>& r :
         std::initializer_list<std::shared_ptr<ui::GestureRecognizer>>{pinch, tap, up, down, doubleTap}) {
        // Makes the page the judge of when each recognizer may begin; without it the closing pinch
        // would also start on a zoomed page.
        r->setDelegate(self);
        v->addGestureRecognizer(r);
    }
    // A single tap closes the page, so it has to wait until no second tap follows; otherwise the
    // first half of a double tap would close it.
    tap->requireGestureRecognizerToFail(doubleTap);
    // Kept so that the delegate methods can tell this pinch from the other recognizers by address.
    closingPinch_ = pinch;
}

bool GXZoomedImageViewController::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    if (&recognizer != closingPinch_.get()) {
        return true;
    }
    // At scale 1 a pinch that has reached 0.9 begins, while one at 1.1, or any pinch on a page
    // zoomed to 2, is refused and left to the scroll view.
    return zoomScale() == 1 && static_cast<ui::PinchGestureRecognizer&>(recognizer).scale() < 1;
}

bool GXZoomedImageViewController::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
    ui::GestureRecognizer& recognizer, ui::GestureRecognizer& other)
{
    return &recognizer == closingPinch_.get() && scrollView_ && &other == scrollView_->pinchGestureRecognizer().get();
}

void GXZoomedImageViewController::toggleDetailZoom()
{
    // A double tap during the 0.3 s animation is ignored; the completion below lowers the flag
    // again.
    if (zooming_ || !scrollView_) {
        return;
    }
    zooming_ = true;
    // Anything but exactly 1 counts as zoomed: 1 goes to 2, while 1.5, 2 and 3 all go to 1.
    const double target = scrollView_->zoomScale() == 1 ? kDoubleTapZoomScale : 1;
    auto scroll = scrollView_;
    std::weak_ptr<GXZoomedImageViewController> weak =
        std::static_pointer_cast<GXZoomedImageViewController>(shared_from_this());
    ui::View::animateWithDuration(
        kDoubleTapDuration, [scroll, target] { scroll->setZoomScale(target); },
        [weak](bool) {
            if (auto page = weak.lock()) {
                page->zooming_ = false;
            }
        });
}

std::shared_ptr<ui::View> GXZoomedImageViewController::viewForZoomingInScrollView(ui::ScrollView& scrollView)
{
    return &scrollView == scrollView_.get() ? imageView_ : nullptr;
}

void GXZoomedImageViewController::viewDidDisappear(bool animated)
{
    GXViewController::viewDidDisappear(animated);
    // Only a zoomed page: setting the scale lays the image out again, where a closing has just placed it.
    if (scrollView_ && scrollView_->zoomScale() != 1) {
        scrollView_->setZoomScale(1);
    }
}

void GXZoomedImageViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation from)
{
    GXViewController::didRotateFromInterfaceOrientation(from);
    // Fetched before the two members are copied, so that a view loading only now has already
    // filled them.
    auto v = view();
    auto scroll = scrollView_;
    auto image = imageView_;
    ui::View::animateWithDuration(kRotationResetDuration, [v, scroll, image] {
        // The scale goes back first, so that the new frame and content size are set on an unzoomed
        // image. Content as large as the view then leaves nothing to scroll.
        scroll->setZoomScale(1);
        scroll->setContentOffset({0, 0});
        image->setFrame(v->frame());
        scroll->setContentSize(v->frame().size);
    });
}
