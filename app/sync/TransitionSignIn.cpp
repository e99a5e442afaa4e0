#include "app/sync/TransitionSignIn.h"

#include "platform/ui/View.h"

void TransitionSignIn::animateTransition(ui::ViewControllerContextTransitioning& context)
{
    auto to = context.viewForKey(ui::TransitionContextToViewKey);
    auto toController = context.viewControllerForKey(ui::TransitionContextToViewControllerKey);
    auto container = context.containerView();
    if (to && container) {
        if (toController)
            to->setFrame(context.finalFrameForViewController(toController.get()));
        container->addSubview(to);
    }
    context.completeTransition(!context.transitionWasCancelled());
}
