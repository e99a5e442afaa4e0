#pragma once

#include "platform/foundation/objects/Object.h"
#include "platform/ui/containers/PercentDrivenInteractiveTransition.h"
#include "platform/ui/kernel/ViewController.h"

#include <memory>

namespace ui {
class GestureRecognizer;
} // namespace ui

class GXZoomableImageView;
class GXZoomedImageViewController;

// Opens the pager by growing the tapped image to the screen over a fading-in black backdrop, and closes it by
// shrinking the image on screen into the zoom delegate's frame. A tap or a vertical swipe on a page closes it
// at once; a pinch drives the closing and closes when let go below 0.65 of the size, else springs back.
class GXZoomableImageTransitionManager : public ns::Object,
                                         public ui::PercentDrivenInteractiveTransition,
                                         public ui::ViewControllerAnimatedTransitioning,
                                         public ui::ViewControllerTransitioningDelegate {
public:
    static constexpr double kDefaultDuration = 0.3;
    static constexpr double kPinchFinishScale = 0.65;
    static constexpr double kSwipeDuration = 0.3;
    static std::shared_ptr<GXZoomableImageTransitionManager> create();

    double transitionDurationProperty() const { return duration_; }
    void setTransitionDuration(double seconds) { duration_ = seconds; }
    std::shared_ptr<GXZoomableImageView> zoomableImageView() const { return zoomable_.lock(); }
    void setZoomableImageView(std::weak_ptr<GXZoomableImageView> view) { zoomable_ = std::move(view); }
    std::shared_ptr<GXZoomedImageViewController> imageVC() const { return imageVC_.lock(); }
    bool isInteractiveDismissal() const { return interactiveDismissal_; }

    std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
    animationControllerForPresentedController(ui::ViewController& presented, ui::ViewController& presenting,
                                              ui::ViewController& source) override;
    std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
    animationControllerForDismissedController(ui::ViewController& dismissed) override;
    std::shared_ptr<ui::ViewControllerInteractiveTransitioning>
    interactionControllerForDismissal(ui::ViewControllerAnimatedTransitioning& animator) override;
    double transitionDuration(ui::ViewControllerContextTransitioning*) override { return duration_; }
    void animateTransition(ui::ViewControllerContextTransitioning& context) override;

    // The presenting controller: the first view controller on the zoomable view's responder chain.
    [[nodiscard]] std::shared_ptr<ui::ViewController> viewController() const;
    // The closing gestures each page attaches.
    void didTap(ui::GestureRecognizer& recognizer);
    void didPinch(ui::GestureRecognizer& recognizer);
    void didSwipe(ui::GestureRecognizer& recognizer);
    void onComplete();

protected:
    GXZoomableImageTransitionManager() = default;

private:
    void animateOpening(ui::ViewControllerContextTransitioning& context);
    void animateClosing(ui::ViewControllerContextTransitioning& context);
    void dismiss();

    double duration_ = kDefaultDuration;
    std::weak_ptr<GXZoomableImageView> zoomable_;
    std::weak_ptr<GXZoomedImageViewController> imageVC_;
    bool interactiveDismissal_ = false;
};
