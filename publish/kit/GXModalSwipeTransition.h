#pragma once

#include "platform/foundation/objects/Object.h"
#include "platform/ui/kernel/ViewController.h"

#include <memory>

// The kit's modal transition for full-screen screens: a presented screen rises from below the presenter into its
// place, a dismissed one leaves to the left. One object is both the transitioning delegate and the animator.
class GXModalSwipeTransition : public ns::Object,
                               public ui::ViewControllerTransitioningDelegate,
                               public ui::ViewControllerAnimatedTransitioning {
public:
    // The single-precision 0.35 the animation has always taken.
    static constexpr double kDuration = static_cast<double>(0.35f);
    static std::shared_ptr<GXModalSwipeTransition> create();

    bool isPresenting() const { return presenting_; }
    void setIsPresenting(bool presenting) { presenting_ = presenting; }

    std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
    animationControllerForPresentedController(ui::ViewController& presented, ui::ViewController& presenting,
                                              ui::ViewController& source) override;
    std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
    animationControllerForDismissedController(ui::ViewController& dismissed) override;
    double transitionDuration(ui::ViewControllerContextTransitioning*) override { return kDuration; }
    // Completes the transition when the animation ends, finished or not.
    void animateTransition(ui::ViewControllerContextTransitioning& context) override;

protected:
    GXModalSwipeTransition() = default;

private:
    bool presenting_ = false;
};
