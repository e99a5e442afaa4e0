#include "publish/viewers/zoom/GXZoomableImageTransitionManager.h"

#include "platform/foundation/Device.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/kernel/View.h"
#include "publish/viewers/zoom/GXImagesViewController.h"
#include "publish/viewers/zoom/GXZoomableImageView.h"
#include "publish/viewers/zoom/GXZoomedImageViewController.h"

namespace {

struct Sides {
    std::shared_ptr<ui::ViewController> to, from;
    std::shared_ptr<ui::View> toView, fromView;
};

Sides sidesOf(ui::ViewControllerContextTransitioning& context)
{
    Sides s;
    s.to = context.viewControllerForKey(ui::TransitionContextToViewControllerKey);
    s.from = context.viewControllerForKey(ui::TransitionContextFromViewControllerKey);
    s.toView = context.viewForKey(ui::TransitionContextToViewKey);
    s.fromView = context.viewForKey(ui::TransitionContextFromViewKey);
    if (!s.toView && s.to) {
        s.toView = s.to->view();
    }
    if (!s.fromView && s.from) {
        s.fromView = s.from->view();
    }
    return s;
}

// Back to zoom 1 inside the closing's animation, which carries it; the scroll view's own stepped zoom would
// go on moving the image after the closing has placed it.
void unzoom(GXZoomedImageViewController& page)
{
    if (page.zoomScale() != 1) {
        page.zoomingScrollView()->setZoomScale(1);
    }
}

const ui::Color kBlack{0, 0, 0, 1};
const ui::Color kClearBlack{0, 0, 0, 0};

} // namespace

std::shared_ptr<GXZoomableImageTransitionManager> GXZoomableImageTransitionManager::create()
{
    return std::shared_ptr<GXZoomableImageTransitionManager>(new GXZoomableImageTransitionManager());
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
GXZoomableImageTransitionManager::animationControllerForPresentedController(ui::ViewController&, ui::ViewController&,
                                                                            ui::ViewController&)
{
    return std::static_pointer_cast<GXZoomableImageTransitionManager>(shared_from_this());
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
GXZoomableImageTransitionManager::animationControllerForDismissedController(ui::ViewController&)
{
    return std::static_pointer_cast<GXZoomableImageTransitionManager>(shared_from_this());
}

std::shared_ptr<ui::ViewControllerInteractiveTransitioning>
GXZoomableImageTransitionManager::interactionControllerForDismissal(ui::ViewControllerAnimatedTransitioning&)
{
    if (!interactiveDismissal_) {
        return nullptr;
    }
    return std::static_pointer_cast<GXZoomableImageTransitionManager>(shared_from_this());
}

std::shared_ptr<ui::ViewController> GXZoomableImageTransitionManager::viewController() const
{
    auto view = zoomableImageView();
    for (ui::Responder* r = view.get(); r; r = r->nextResponder()) {
        if (auto* vc = dynamic_cast<ui::ViewController*>(r)) {
            return std::static_pointer_cast<ui::ViewController>(vc->shared_from_this());
        }
    }
    return nullptr;
}

void GXZoomableImageTransitionManager::animateTransition(ui::ViewControllerContextTransitioning& context)
{
    auto to = context.viewControllerForKey(ui::TransitionContextToViewControllerKey);
    if (dynamic_cast<GXImagesViewController*>(to.get())) {
        animateOpening(context);
    } else {
        animateClosing(context);
    }
}

void GXZoomableImageTransitionManager::animateOpening(ui::ViewControllerContextTransitioning& context)
{
    const Sides s = sidesOf(context);
    auto pager = std::static_pointer_cast<GXImagesViewController>(s.to);
    auto pagerView = s.toView;
    const ui::Rect f = pagerView->frame();
    const double w = f.width(), h = f.height();
    auto page = pager->firstPage();
    imageVC_ = page;
    pagerView->setBackgroundColor(ui::Color{0, 0, 0, 0});
    auto delegate = zoomableImageView() ? zoomableImageView()->zoomDelegate() : nullptr;
    if (delegate && page) {
        delegate->zoomableImageViewWillBeginZooming(*page->imageView());
    }
    context.containerView()->addSubview(pagerView);
    pagerView->setBounds(f);
    pagerView->setCenter({w / 2, h / 2});
    auto zoomable = zoomableImageView();
    if (page) {
        auto imageView = page->imageView();
        imageView->setAutoresizingMask(ui::ViewAutoresizingNone);
        if (zoomable) {
            imageView->setFrame(pagerView->convertRectFromView(zoomable->frame(), zoomable->superview()));
        }
    }
    ui::View::animateWithDuration(
        duration_ / 2, duration_ / 2, ui::ViewAnimationOptionCurveEaseIn,
        [pagerView] { pagerView->setBackgroundColor(kBlack); }, nullptr);
    auto self = std::static_pointer_cast<GXZoomableImageTransitionManager>(shared_from_this());
    ui::ViewControllerContextTransitioning* held = &context; // the platform keeps it until completed
    ui::View::animateWithDuration(
        duration_, 0, 0,
        [page, w, h] {
            if (page) {
                page->imageView()->setFrame({0, 0, w, h});
            }
        },
        [self, held, page](bool) {
            held->completeTransition(true);
            auto zoomable = self->zoomableImageView();
            auto delegate = zoomable ? zoomable->zoomDelegate() : nullptr;
            if (delegate && page) {
                delegate->zoomableImageViewDidEndZooming(*page->imageView());
            }
        });
}

void GXZoomableImageTransitionManager::animateClosing(ui::ViewControllerContextTransitioning& context)
{
    const Sides s = sidesOf(context);
    if (auto* pager = dynamic_cast<GXImagesViewController*>(s.from.get())) {
        imageVC_ = pager->firstPage();
    }
    auto page = imageVC();
    auto zoomable = zoomableImageView();
    auto delegate = zoomable ? zoomable->zoomDelegate() : nullptr;
    if (delegate && page) {
        delegate->zoomableImageViewWillHideZoomedImage(*page->imageView());
    }
    ui::Rect target;
    if (delegate && page) {
        if (auto frame = delegate->zoomableImageViewDismissalEndingFrame(*page->imageView())) {
            target = *frame;
        }
    }
    auto pagerView = s.fromView;
    auto self = std::static_pointer_cast<GXZoomableImageTransitionManager>(shared_from_this());
    ui::ViewControllerContextTransitioning* held = &context;
    auto done = [self, held](bool) {
        held->completeTransition(!held->transitionWasCancelled());
        self->onComplete();
    };
    const bool zoomed = page && page->zoomScale() != 1;
    if (ns::Device::compareVersions(ns::Device::systemVersion(), "8.0") < 0 && zoomed) {
        const double d = duration_;
        ui::View::animateWithDuration(
            d, 0, 0,
            [pagerView, page] {
                pagerView->setBackgroundColor(kClearBlack);
                unzoom(*page);
            },
            [page, target, d, done](bool) {
                ui::View::animateWithDuration(
                    d, 0, 0, [page, target] { page->imageView()->setFrame(target); }, done);
            });
        return;
    }
    ui::View::animateWithDuration(
        duration_, 0, 0,
        [pagerView, page, target] {
            pagerView->setBackgroundColor(kClearBlack);
            if (page) {
                unzoom(*page);
                page->imageView()->setFrame(target);
            }
        },
        done);
}

void GXZoomableImageTransitionManager::onComplete()
{
    auto zoomable = zoomableImageView();
    auto delegate = zoomable ? zoomable->zoomDelegate() : nullptr;
    if (auto page = imageVC(); delegate && page) {
        delegate->zoomableImageViewDidHideZoomedImage(*page->imageView());
    }
}

void GXZoomableImageTransitionManager::dismiss()
{
    if (auto presenter = viewController()) {
        presenter->dismissViewControllerAnimated(true);
    }
}

void GXZoomableImageTransitionManager::didTap(ui::GestureRecognizer&)
{
    interactiveDismissal_ = false;
    dismiss();
}

void GXZoomableImageTransitionManager::didPinch(ui::GestureRecognizer& recognizer)
{
    auto& pinch = static_cast<ui::PinchGestureRecognizer&>(recognizer);
    switch (pinch.state()) {
    case ui::GestureRecognizerState::Began:
        interactiveDismissal_ = true;
        dismiss();
        return;
    case ui::GestureRecognizerState::Changed:
        updateInteractiveTransition(1 - pinch.scale());
        return;
    case ui::GestureRecognizerState::Ended:
        if (pinch.scale() < kPinchFinishScale) {
            finishInteractiveTransition();
        } else {
            cancelInteractiveTransition();
        }
        return;
    case ui::GestureRecognizerState::Cancelled:
    case ui::GestureRecognizerState::Failed:
        // A pinch taken away from the page is no decision to close: the full screen stays usable.
        cancelInteractiveTransition();
        return;
    case ui::GestureRecognizerState::Possible:
        return;
    }
}

void GXZoomableImageTransitionManager::didSwipe(ui::GestureRecognizer& recognizer)
{
    auto& swipe = static_cast<ui::SwipeGestureRecognizer&>(recognizer);
    const unsigned direction = swipe.direction();
    if ((direction & (ui::SwipeGestureRecognizerDirectionRight | ui::SwipeGestureRecognizerDirectionLeft)) ||
        swipe.state() != ui::GestureRecognizerState::Ended) {
        return;
    }
    auto pageView = swipe.view();
    if (!pageView) {
        return;
    }
    auto* page = dynamic_cast<GXZoomedImageViewController*>(pageView->viewDelegate());
    if (!page) {
        return;
    }
    const bool down = direction & ui::SwipeGestureRecognizerDirectionDown;
    const double base = down ? pageView->bounds().height() : 0;
    const double sign = down ? 1 : -1;
    auto imageView = page->imageView();
    std::weak_ptr<GXZoomableImageTransitionManager> weak =
        std::static_pointer_cast<GXZoomableImageTransitionManager>(shared_from_this());
    ui::View::animateWithDuration(
        kSwipeDuration, 0, 0,
        [imageView, base, sign] {
            const ui::Rect f = imageView->frame();
            imageView->setFrame({f.minX(), base + sign * imageView->bounds().height(), f.width(), f.height()});
        },
        [weak](bool) {
            if (auto self = weak.lock()) {
                self->interactiveDismissal_ = false;
                self->dismiss();
            }
        });
}
