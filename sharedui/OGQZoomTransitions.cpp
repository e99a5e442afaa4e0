/*
 * Animates a controller's view in or out by changing its alpha and scale together. Both
 * transitions take the view from the context, run one animation for transitionDuration and report
 * to the context when it ends; without a view they report false at once, so the transition does
 * not stay open. The animation keeps only a plain pointer to the context, which must therefore
 * outlive it.
 */
#include "sharedui/OGQZoomTransitions.h"

#include "platform/ui/kernel/View.h"

namespace {

constexpr double kZoom = 1.3;

// CGAffineTransformScale: the scale first, then the transform.
ui::AffineTransform scaled(const ui::AffineTransform& transform, double factor)
{
    // The order leaves the transform's translation alone: a shift of 10 stays 10 at factor 1.3
    // instead of becoming 13.
    return ui::AffineTransform::scale(factor, factor).concat(transform);
}

} // namespace

void OGQTransitionPresentZoomOutFadeIn::animateTransition(ui::ViewControllerContextTransitioning& context)
{
    auto controller = context.viewControllerForKey(ui::TransitionContextToViewControllerKey);
    auto container = context.containerView();
    auto view = controller ? controller->view() : nullptr;
    if (!view || !container) {
        context.completeTransition(false);
        return;
    }
    // The starting state is set outside the animation block, so it applies at once and only the
    // way back is animated.
    view->setAlpha(0);
    view->setTransform(scaled(view->transform(), kZoom));
    container->addSubview(view);
    ui::ViewControllerContextTransitioning* told = &context;
    ui::View::animateWithDuration(
        transitionDuration(&context), 0, ui::ViewAnimationOptionCurveEaseOut,
        [view] {
            view->setAlpha(1);
            // Multiplying by 1 / 1.3 undoes the earlier 1.3, which also works for a view whose
            // transform was not the identity.
            view->setTransform(scaled(view->transform(), 1 / kZoom));
        },
        [told](bool finished) { told->completeTransition(finished); });
}

void OGQTransitionDismissZoomInFadeOut::animateTransition(ui::ViewControllerContextTransitioning& context)
{
    auto controller = context.viewControllerForKey(ui::TransitionContextFromViewControllerKey);
    auto view = controller ? controller->view() : nullptr;
    if (!view) {
        context.completeTransition(false);
        return;
    }
    ui::ViewControllerContextTransitioning* told = &context;
    ui::View::animateWithDuration(
        transitionDuration(&context), 0, 0,
        [view] {
            view->setAlpha(0);
            view->setTransform(scaled(view->transform(), kZoom));
        },
        [told, view](bool finished) {
            // Runs also when the animation was cut short, and before the context is told, so the
            // view has left its container by then.
            view->removeFromSuperview();
            told->completeTransition(finished);
        });
}
