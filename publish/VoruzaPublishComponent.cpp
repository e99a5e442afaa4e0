#include "publish/VoruzaPublishComponent.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "publish/VoruzaPublish.h"

#include <chrono>
#include <cmath>
#include <functional>

namespace {

struct TransitionParts {
    std::shared_ptr<ui::ViewController> to, from;
    std::shared_ptr<ui::View> toView, fromView, container;
};

TransitionParts partsOf(ui::ViewControllerContextTransitioning& context)
{
    TransitionParts parts;
    parts.to = context.viewControllerForKey(ui::TransitionContextToViewControllerKey);
    parts.from = context.viewControllerForKey(ui::TransitionContextFromViewControllerKey);
    parts.toView = context.viewForKey(ui::TransitionContextToViewKey);
    parts.fromView = context.viewForKey(ui::TransitionContextFromViewKey);
    if (!parts.toView && parts.to)
        parts.toView = parts.to->view();
    if (!parts.fromView && parts.from)
        parts.fromView = parts.from->view();
    parts.container = context.containerView();
    return parts;
}

VoruzaPublishComponentTransitionDelegate* animating(const std::shared_ptr<ui::ViewController>& controller)
{
    return dynamic_cast<VoruzaPublishComponentTransitionDelegate*>(controller.get());
}

VoruzaPublishComponent* componentOf(const std::shared_ptr<ui::ViewController>& controller)
{
    return dynamic_cast<VoruzaPublishComponent*>(controller.get());
}

// The transition's end: when the animation's own completion comes, or, for a controller that animates nothing of
// its own, after the transition's duration on the run loop's clock (an animation that changes nothing ends at once).
void completeAfter(double duration, bool animatesItself, std::function<void()> complete,
                   const std::function<void(std::function<void(bool)>)>& animate)
{
    if (animatesItself) {
        animate([complete](bool) { complete(); });
        return;
    }
    animate(nullptr);
    ns::dispatch::after(std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(duration)),
                        ns::dispatch::mainQueue(), std::move(complete));
}

} // namespace

// The transition delegate.

std::shared_ptr<VoruzaPublishComponentModalTransitionDelegate> VoruzaPublishComponentModalTransitionDelegate::create()
{
    return std::make_shared<VoruzaPublishComponentModalTransitionDelegate>();
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
VoruzaPublishComponentModalTransitionDelegate::animationControllerForPresentedController(ui::ViewController&,
                                                                                         ui::ViewController&,
                                                                                         ui::ViewController&)
{
    presenting_ = true;
    return shared_from_this();
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
VoruzaPublishComponentModalTransitionDelegate::animationControllerForDismissedController(ui::ViewController&)
{
    presenting_ = false;
    return shared_from_this();
}

void VoruzaPublishComponentModalTransitionDelegate::animateTransition(ui::ViewControllerContextTransitioning& context)
{
    TransitionParts parts = partsOf(context);
    if (!parts.container || !parts.toView || !parts.fromView) {
        context.completeTransition(!context.transitionWasCancelled());
        return;
    }
    const double duration = transitionDuration(&context);
    ui::ViewControllerContextTransitioning* live = &context;
    if (presenting_) {
        if (ns::Device::compareVersions(ns::Device::systemVersion(), "8.0") < 0)
            parts.toView->setFrame(parts.fromView->convertRectToView(parts.fromView->bounds(), parts.container.get()));
        parts.container->addSubview(parts.toView);
        auto* to = animating(parts.to);
        if (to)
            to->prepareForTransitionWithContainer(*parts.container, true);
        completeAfter(
            duration, to != nullptr,
            [parts, live] {
                live->completeTransition(!live->transitionWasCancelled());
                if (auto* presented = animating(parts.to))
                    presented->animationDidCompletePresenting(true);
            },
            [parts, duration](std::function<void(bool)> completion) {
                ui::View::animateWithDuration(
                    duration, 0, ui::ViewAnimationOptionCurveEaseOut,
                    [parts] {
                        parts.fromView->setTintAdjustmentMode(ui::ViewTintAdjustmentMode::Dimmed);
                        if (auto* presented = animating(parts.to))
                            presented->animatePresentationWithContainer(*parts.container, true);
                    },
                    std::move(completion));
            });
        return;
    }
    if (auto* presenter = animating(parts.to))
        presenter->prepareForTransitionWithContainer(*parts.container, false);
    completeAfter(
        duration, animating(parts.from) != nullptr,
        [parts, live] {
            parts.fromView->removeFromSuperview();
            live->completeTransition(!live->transitionWasCancelled());
            if (auto* dismissed = animating(parts.from))
                dismissed->animationDidCompletePresenting(false);
        },
        [parts, duration](std::function<void(bool)> completion) {
            ui::View::animateWithDuration(
                duration, 0, ui::ViewAnimationOptionCurveEaseOut,
                [parts] {
                    parts.toView->setTintAdjustmentMode(ui::ViewTintAdjustmentMode::Normal);
                    if (auto* dismissed = animating(parts.from))
                        dismissed->animatePresentationWithContainer(*parts.container, false);
                },
                std::move(completion));
        });
}

// The wrapper.

std::shared_ptr<VoruzaPublishComponentWrapperViewController>
VoruzaPublishComponentWrapperViewController::createWithComponentViewController(
    const std::shared_ptr<ui::ViewController>& component)
{
    auto wrapper = make<VoruzaPublishComponentWrapperViewController>();
    wrapper->component_ = component;
    return wrapper;
}

void VoruzaPublishComponentWrapperViewController::viewDidLoad()
{
    GXViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color{0, 0, 0, 0});
    createBlackoutView();
    if (!component_)
        return;
    // Marked before its view is first touched: a marked component waits for startLoading.
    if (auto kitScreen = std::dynamic_pointer_cast<GXViewController>(component_))
        kitScreen->setPresentedFromSDK(true);
    component_->willMoveToParentViewController(this);
    auto componentView = component_->view();
    componentView->setAutoresizingMask(ui::ViewAutoresizingNone);
    view()->addSubview(componentView);
    addChildViewController(component_);
    component_->didMoveToParentViewController(this);
}

void VoruzaPublishComponentWrapperViewController::createBlackoutView()
{
    const ui::Rect bounds = view()->bounds();
    auto blackout = ui::View::create(ui::Rect{0, 0, bounds.size.width, bounds.size.height});
    blackout->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    blackout->setBackgroundColor(ui::Color{0, 0, 0, 1});
    blackout->setAlpha(0);
    auto tap = ui::TapGestureRecognizer::create();
    std::weak_ptr<VoruzaPublishComponentWrapperViewController> weak =
        std::static_pointer_cast<VoruzaPublishComponentWrapperViewController>(shared_from_this());
    tap->addTarget(this, "goClose", [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->goClose();
    });
    blackout->addGestureRecognizer(tap);
    view()->addSubview(blackout);
    blackoutView_ = blackout;
}

void VoruzaPublishComponentWrapperViewController::goClose()
{
    VoruzaPublish::sharedInstance().dismissPublishComponent();
}

void VoruzaPublishComponentWrapperViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation from)
{
    GXViewController::didRotateFromInterfaceOrientation(from);
    auto* component = componentOf(component_);
    auto* container = parentViewController();
    if (!component || !container)
        return;
    const ui::Size size = component->componentSizeInContainerView(*container->view());
    const ui::Rect bounds = view()->bounds();
    component_->view()->setFrame(
        ui::Rect{std::floor((bounds.size.width - size.width) * 0.5), 0, size.width, bounds.size.height});
}

// The component's container.

std::shared_ptr<VoruzaPublishComponentNavigationController>
VoruzaPublishComponentNavigationController::createWithComponentViewController(
    const std::shared_ptr<ui::ViewController>& component)
{
    auto wrapper = VoruzaPublishComponentWrapperViewController::createWithComponentViewController(component);
    auto navigation = makeKitNavigation<VoruzaPublishComponentNavigationController>(wrapper);
    navigation->component_ = component;
    navigation->setNavigationBarHidden(true, false);
    return navigation;
}

void VoruzaPublishComponentNavigationController::prepareForTransitionWithContainer(ui::View& container,
                                                                                   bool isPresenting)
{
    if (!isPresenting)
        return;
    auto ownView = view();
    ownView->setClipsToBounds(true);
    const auto& layer = ownView->layer();
    layer->setShadowColor(cg::Color{116.0 / 255, 116.0 / 255, 116.0 / 255, 1});
    layer->setShadowOffset(cg::Size{1, 1});
    layer->setShadowOpacity(0.6);
    layer->setShadowRadius(5);
    auto* component = componentOf(component_);
    auto* wrapper = component_ ? component_->parentViewController() : nullptr;
    if (!component || !wrapper)
        return;
    const ui::Size size = component->componentSizeInContainerView(*wrapper->view());
    component_->view()->setFrame(ui::Rect{std::floor((ownView->bounds().size.width - size.width) * 0.5),
                                          container.bounds().size.height, size.width, size.height});
}

void VoruzaPublishComponentNavigationController::animatePresentationWithContainer(ui::View& container,
                                                                                  bool isPresenting)
{
    const auto& stack = viewControllers();
    auto wrapper =
        stack.empty() ? nullptr : std::dynamic_pointer_cast<VoruzaPublishComponentWrapperViewController>(stack.front());
    if (wrapper && wrapper->blackoutView())
        wrapper->blackoutView()->setAlpha(isPresenting ? 0.5 : 0);
    if (!component_)
        return;
    ui::Rect frame = component_->view()->frame();
    frame.origin.y = isPresenting ? 0 : container.bounds().size.height;
    component_->view()->setFrame(frame);
}

void VoruzaPublishComponentNavigationController::animationDidCompletePresenting(bool isPresenting)
{
    if (!isPresenting)
        return;
    if (auto* component = componentOf(component_))
        component->startLoading();
}

// The custom modal screen.

std::shared_ptr<VoruzaPublishCustomModalViewController> VoruzaPublishCustomModalViewController::create()
{
    return make<VoruzaPublishCustomModalViewController>();
}

VoruzaPublishCustomModalViewController::VoruzaPublishCustomModalViewController()
{
    setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
}

void VoruzaPublishCustomModalViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color{0, 0, 0, 0});
    view()->setExclusiveTouch(true);
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
VoruzaPublishCustomModalViewController::animationControllerForPresentedController(ui::ViewController&,
                                                                                  ui::ViewController&,
                                                                                  ui::ViewController&)
{
    return std::dynamic_pointer_cast<ui::ViewControllerAnimatedTransitioning>(shared_from_this());
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
VoruzaPublishCustomModalViewController::animationControllerForDismissedController(ui::ViewController&)
{
    return std::dynamic_pointer_cast<ui::ViewControllerAnimatedTransitioning>(shared_from_this());
}

void VoruzaPublishCustomModalViewController::animateTransition(ui::ViewControllerContextTransitioning& context)
{
    TransitionParts parts = partsOf(context);
    if (!parts.container || !parts.toView || !parts.fromView) {
        context.completeTransition(true);
        return;
    }
    ui::ViewControllerContextTransitioning* live = &context;
    if (dynamic_cast<VoruzaPublishCustomModalViewController*>(parts.to.get())) {
        parts.container->addSubview(parts.fromView);
        parts.container->addSubview(parts.toView);
        if (parts.from)
            parts.toView->setFrame(parts.from->view()->frame());
        ui::View::animateWithDuration(
            0, [parts] { parts.toView->setAlpha(1); }, [live](bool) { live->completeTransition(true); });
        return;
    }
    parts.container->addSubview(parts.toView);
    parts.container->addSubview(parts.fromView);
    ui::View::animateWithDuration(
        0, [parts] { parts.fromView->setAlpha(0); }, [live](bool) { live->completeTransition(true); });
}
