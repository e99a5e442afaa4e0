/*
 * Puts a ready-made card into the base popup and closes it when one of the card's buttons is
 * pressed. The factory attaches the controller to a parent, has the base build and fade in the
 * overlay, and then pins that overlay to the parent's view. During the build the base calls back
 * into the content hook, which wires the buttons to the dismissal.
 */
#include "device/setup/VoruzaDevicePopupSimpleViewController.h"

#include "device/kit/core/CirraneKitAutolayoutUtility.h"
#include "platform/ui/controls/Button.h"

std::shared_ptr<VoruzaDevicePopupSimpleViewController>
VoruzaDevicePopupSimpleViewController::initWithView(const std::shared_ptr<VoruzaDevicePopupBaseView>& card)
{
    auto controller = make<VoruzaDevicePopupSimpleViewController>();
    // Called on the finished object because it reaches a virtual method, which would not dispatch
    // to this class from the base constructor.
    controller->initialize();
    controller->card_ = card;
    controller->setContentView(card);
    return controller;
}

std::shared_ptr<VoruzaDevicePopupSimpleViewController> VoruzaDevicePopupSimpleViewController::simplePopoverWithView(
    const std::shared_ptr<VoruzaDevicePopupBaseView>& card, const std::shared_ptr<ui::ViewController>& topController,
    const std::shared_ptr<VoruzaDevicePopupSimpleViewControllerDelegate>& delegate)
{
    auto controller = initWithView(card);
    // Without a top controller the caller gets a controller that has its card but no overlay and
    // no delegate.
    if (!controller || !topController)
        return controller;
    // Must precede the setup, which sizes the overlay from the parent controller's view.
    topController->addChildViewController(controller);
    const auto bounds = topController->view()->bounds();
    controller->setupViewWithCenter({bounds.width() / 2, bounds.height() / 2}, 0, 0);
    topController->view()->addSubview(controller->view());
    controller->view()->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Pinning needs the superview, so it follows addSubview; from then on the overlay follows the
    // parent's size.
    CirraneKitAutolayoutUtility::pinToSuperViewInAllDirections(controller->view());
    controller->setDelegate(delegate);
    // A second weak pointer of the derived type, because the base keeps its delegate as the base
    // type, which has no popupClosed.
    controller->simpleDelegate_ = delegate;
    return controller;
}

void VoruzaDevicePopupSimpleViewController::setupAnimationBehaviors()
{
    shouldDim = true;
    shouldSlide = true;
    shouldDismissOnTouchOutside = true;
}

void VoruzaDevicePopupSimpleViewController::setupContentViewWithCenter(ui::Point, ui::Rect)
{
    if (!card_)
        return;
    // The controller owns the card and the card its buttons, so a strong capture in the handler
    // would close a cycle.
    std::weak_ptr<VoruzaDevicePopupSimpleViewController> weak =
        std::static_pointer_cast<VoruzaDevicePopupSimpleViewController>(shared_from_this());
    for (const auto& button : card_->buttons())
        button->addTarget(ns::Selector(this, "buttonPressed:",
                                       [weak] {
                                           if (auto s = weak.lock())
                                               s->buttonPressed();
                                       }),
                          ui::ControlEventTouchUpInside);
}

void VoruzaDevicePopupSimpleViewController::buttonPressed()
{
    // The fade-out only starts here, so popupClosed reaches the delegate before dismissPopup,
    // which waits for the fade to finish.
    disappearAndRequestDismissal();
    if (auto d = simpleDelegate_.lock())
        d->popupClosed();
}
