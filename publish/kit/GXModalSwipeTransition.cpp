/*
 * Slides full-screen screens in from below and out to the left. The two delegate methods record
 * the direction in presenting_ and hand back this same object, and animateTransition later reads
 * that flag to choose the stacking order and the movement. Each path through it ends in
 * completeTransition.
 */
#include "publish/kit/GXModalSwipeTransition.h"

#include "platform/ui/kernel/View.h"

std::shared_ptr<GXModalSwipeTransition> GXModalSwipeTransition::create()
{
    return std::shared_ptr<GXModalSwipeTransition>(new GXModalSwipeTransition());
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
GXModalSwipeTransition::animationControllerForPresentedController(ui::ViewController&, ui::ViewController&,
                                                                  ui::ViewController&)
{
    presenting_ = true;
    return std::static_pointer_cast<GXModalSwipeTransition>(shared_from_this());
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
GXModalSwipeTransition::animationControllerForDismissedController(ui::ViewController&)
{
    presenting_ = false;
    return std::static_pointer_cast<GXModalSwipeTransition>(shared_from_this());
}

void GXModalSwipeTransition::animateTransition(ui::ViewControllerContextTransitioning& context)
{
    auto toController = context.viewControllerForKey(ui::TransitionContextToViewControllerKey);
    auto fromController = context.viewControllerForKey(ui::TransitionContextFromViewControllerKey);
    // With a controller missing there is nothing to animate, but the transition must still be
    // completed or it would stay open.
    if (!toController || !fromController) {
        context.completeTransition(true);
        return;
    }
    std::shared_ptr<ui::View> toView = context.viewForKey(ui::TransitionContextToViewKey);
    std::shared_ptr<ui::View> fromView = context.viewForKey(ui::TransitionContextFromViewKey);
    // The context may supply no view for a key; the controller's own view then stands in.
    if (!toView) {
        toView = toController->view();
    }
    if (!fromView) {
        fromView = fromController->view();
    }
    auto container = context.containerView();
    const ui::Rect presenter = fromController->view()->frame();
    std::function<void()> animations;
    if (presenting_) {
        container->addSubview(fromView);
        // Added last, so the rising screen covers the presenter. With a presenter at {0, 0, 375,
        // 800}, it starts at y 800 and ends at y 0.
        container->addSubview(toView);
        toView->setFrame({presenter.minX(), presenter.maxY(), presenter.width(), presenter.height()});
        animations = [toView, presenter] {
            const ui::Rect f = toView->frame();
            toView->setFrame({f.minX(), presenter.minY(), f.width(), f.height()});
        };
    } else {
        container->addSubview(toView);
        // Here the leaving screen is added last: it slides off the top and uncovers the one
        // beneath. A 375-point view ends at x -375.
        container->addSubview(fromView);
        animations = [fromView] {
            const ui::Rect f = fromView->frame();
            fromView->setFrame({-f.width(), f.minY(), f.width(), f.height()});
        };
    }
    // Held by address, not owned: the context has to live until the animation's completion runs.
    ui::ViewControllerContextTransitioning* held = &context;
    ui::View::animateWithDuration(kDuration, 0, ui::ViewAnimationOptionCurveEaseOut, animations,
                                  [held](bool) { held->completeTransition(true); });
}
