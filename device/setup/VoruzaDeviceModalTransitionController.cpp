/*
 * Brings a modal card on screen and takes it away again. A delegate builds a controller for each
 * transition from a map of options, and the controller reads that map through typed getters with
 * defaults. For a presentation it stacks a backdrop and the card in the context's container, then
 * animates the container's opacity together with two centring constraints. For a dismissal it
 * fades the container as a whole. Each path ends in completeTransition, which closes the
 * transition.
 */
#include "device/setup/VoruzaDeviceModalTransitionController.h"

#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/kernel/View.h"

// The header's extern declarations give these constants external linkage; a const pointer at
// namespace scope would otherwise be local to this file.
const char* const kTransitionBackgroundColorKey = "backgroundColor";
const char* const kTransitionBackgroundAlphaKey = "backgroundAlpha";
const char* const kTransitionInitialOffsetXKey = "initialOffsetX";
const char* const kTransitionInitialOffsetYKey = "initialOffsetY";
const char* const kTransitionModalViewWidthKey = "modalViewWidth";
const char* const kTransitionModalViewHeightKey = "modalViewHeight";
const char* const kTransitionDurationKey = "transitionDuration";

double VoruzaDeviceModalTransitionController::getOption(const std::string& key, double defaultValue) const
{
    auto found = options_.find(key);
    // A value held under the other type counts as missing, since get_if then gives null. The pass
    // through float turns a stored 0.2 into about 0.200000003, while a default comes back exactly
    // as given.
    const double* number = found == options_.end() ? nullptr : std::get_if<double>(&found->second);
    return number ? double(float(*number)) : defaultValue;
}

cg::Color VoruzaDeviceModalTransitionController::getOption(const std::string& key, const cg::Color& defaultValue) const
{
    auto found = options_.find(key);
    const cg::Color* colour = found == options_.end() ? nullptr : std::get_if<cg::Color>(&found->second);
    return colour ? *colour : defaultValue;
}

double VoruzaDeviceModalTransitionController::transitionDuration(ui::ViewControllerContextTransitioning*)
{
    // The float literal makes the default equal to what a stored 0.2 becomes in getOption.
    return getOption(kTransitionDurationKey, double(0.2f));
}

void VoruzaDeviceModalTransitionController::animateTransition(ui::ViewControllerContextTransitioning& context)
{
    auto container = context.containerView();
    auto card = context.viewForKey(ui::TransitionContextToViewKey);
    auto from = context.viewForKey(ui::TransitionContextFromViewKey);
    if (!container || !card) {
        context.completeTransition(false);
        return;
    }
    // Both directions run through this method, and isBeingPresented tells them apart.
    auto presented = context.viewControllerForKey(ui::TransitionContextToViewControllerKey);
    // The completion blocks hold a bare pointer, so the context has to stay alive until
    // completeTransition has been called.
    auto* ctx = &context;
    if (!presented || !presented->isBeingPresented()) {
        // A dismissal: the whole presentation fades out.
        ui::View::animateWithDuration(
            transitionDuration(&context), [container] { container->setAlpha(0); },
            [ctx](bool finished) { ctx->completeTransition(finished); });
        return;
    }
    auto backdrop = ui::View::create(container->frame());
    backdrop->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    backdrop->setBackgroundColor(getOption(kTransitionBackgroundColorKey, cg::Color{0, 0, 0, 1}));
    backdrop->setAlpha(getOption(kTransitionBackgroundAlphaKey, 0.5));
    // Added before the card so that it lies behind it. Being a sibling and not the card's parent,
    // its alpha does not dim the card.
    container->addSubview(backdrop);

    // Otherwise constraints made from the card's frame would compete with the size and centre set
    // below.
    card->setTranslatesAutoresizingMaskIntoConstraints(false);
    container->addSubview(card);
    using ui::LayoutAttribute;
    using ui::LayoutConstraint;
    using ui::LayoutRelation;
    card->addConstraints(
        {LayoutConstraint::create(card, LayoutAttribute::Width, LayoutRelation::Equal, nullptr,
                                  LayoutAttribute::NotAnAttribute, 1, getOption(kTransitionModalViewWidthKey, 512.0)),
         LayoutConstraint::create(card, LayoutAttribute::Height, LayoutRelation::Equal, nullptr,
                                  LayoutAttribute::NotAnAttribute, 1,
                                  getOption(kTransitionModalViewHeightKey, 512.0))});
    // Kept in variables because the constants change below. With -5 in both, the card starts 5
    // points left of and above the centre.
    auto centerX = LayoutConstraint::create(card, LayoutAttribute::CenterX, LayoutRelation::Equal, container,
                                            LayoutAttribute::CenterX, 1, getOption(kTransitionInitialOffsetXKey, -5.0));
    auto centerY = LayoutConstraint::create(card, LayoutAttribute::CenterY, LayoutRelation::Equal, container,
                                            LayoutAttribute::CenterY, 1, getOption(kTransitionInitialOffsetYKey, -5.0));
    container->addConstraints({centerX, centerY});

    card->setUserInteractionEnabled(true);
    // The presenter's view takes no touches while the card shows; the modal controller turns it on again when the
    // card is dismissed.
    if (from)
        from->setUserInteractionEnabled(false);

    container->layer()->setOpacity(0);
    // Settles the card at its offset before the constants go to 0, so the layout inside the
    // animation has a start to move from.
    container->layoutIfNeeded();
    centerX->setConstant(0);
    centerY->setConstant(0);
    container->setNeedsUpdateConstraints();

    ui::View::animateWithDuration(
        transitionDuration(&context),
        [container] {
            container->setAlpha(1);
            container->layoutIfNeeded();
        },
        [container, ctx](bool finished) {
            // Set whether or not the animation finished, so an interrupted entrance does not leave
            // the container half transparent.
            container->layer()->setOpacity(1);
            ctx->completeTransition(finished);
        });
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
VoruzaDeviceModalTransitioningDelegate::animationControllerForPresentedController(ui::ViewController&,
                                                                                  ui::ViewController&,
                                                                                  ui::ViewController&)
{
    // The controller gets its own copy, so options set later do not reach a transition already
    // under way.
    return std::make_shared<VoruzaDeviceModalTransitionController>(transitionOptions_);
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
VoruzaDeviceModalTransitioningDelegate::animationControllerForDismissedController(ui::ViewController&)
{
    return std::make_shared<VoruzaDeviceModalTransitionController>(transitionOptions_);
}
