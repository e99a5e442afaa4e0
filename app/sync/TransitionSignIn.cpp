/*
 * Slides the outgoing view down to uncover the incoming one, which is placed beneath it first, and
 * then reports the end of the transition to the context.
 */
#include "app/sync/TransitionSignIn.h"

#include "platform/ui/kernel/View.h"

void TransitionSignIn::animateTransition(ui::ViewControllerContextTransitioning& context)
{
    auto from = context.viewForKey(ui::TransitionContextFromViewKey);
    auto to = context.viewForKey(ui::TransitionContextToViewKey);
    auto container = context.containerView();
    if (!from || !to || !container) {
        // Completed even with a view missing, so the transition does not stay open.
        context.completeTransition(!context.transitionWasCancelled());
        return;
    }
    // The source slides down by its own height when it fills the container.
    const double dy = from->frame().size.height - from->convertPointFromView({0, 0}, container.get()).y;
    from->setUserInteractionEnabled(false);
    container->insertSubviewBelow(to, from.get());
    // The context stays alive until it is completed.
    ui::ViewControllerContextTransitioning* transition = &context;
    // A source 700 high placed at y = 100 sees the container's origin at -100, so dy is 700 + 100
    // = 800.
    ui::View::animateWithDuration(
        transitionDuration(&context), 0, ui::ViewAnimationOptionCurveEaseOut,
        [from, dy] { from->setTransform(cg::AffineTransform::translation(0, dy)); },
        [transition, from, to, container](bool) {
            container->insertSubviewBelow(to, from.get());
            from->setTransform(cg::AffineTransform::identity());
            from->setUserInteractionEnabled(true);
            transition->completeTransition(!transition->transitionWasCancelled());
        });
}
