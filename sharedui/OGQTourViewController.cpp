/*
 * Builds a page of two buttons and routes their taps. Loading the view creates both buttons, each
 * layout pass centres them again, and a tap ends either in the delegate, which hears that sign-in
 * was asked for, or in the navigation stack, which drops this screen. The delegate is held weakly,
 * so the caller that creates the tour must keep it alive for sign-in taps to have an effect.
 */
#include "sharedui/OGQTourViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

namespace {
constexpr double kButtonWidth = 320;
constexpr double kButtonHeight = 56;
} // namespace

std::shared_ptr<OGQTourViewController>
OGQTourViewController::createWithDelegate(const std::shared_ptr<OGQTourDelegate>& delegate)
{
    auto tour = make<OGQTourViewController>();
    tour->delegate_ = delegate;
    return tour;
}

void OGQTourViewController::viewDidLoad()
{
    view()->setBackgroundColor(ui::Color{0.96, 0.96, 0.96, 1});
    continueButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
    continueButton_->setTitle(std::string("Continue without signing in"), ui::ControlStateNormal);
    continueButton_->setTitleColor(ui::Color{1, 1, 1, 1}, ui::ControlStateNormal);
    continueButton_->setBackgroundColor(ui::Color{0.16, 0.45, 0.85, 1});
    // Both actions capture the controller weakly: it owns the buttons, and a strong capture in
    // their actions would close a cycle that keeps it alive.
    std::weak_ptr<OGQTourViewController> weak = std::static_pointer_cast<OGQTourViewController>(shared_from_this());
    continueButton_->addTarget(ns::Selector(this, "continueWithoutSigningIn",
                                            [weak] {
                                                if (auto self = weak.lock())
                                                    self->continueWithoutSigningIn();
                                            }),
                               ui::ControlEventTouchUpInside);
    view()->addSubview(continueButton_);
    signInButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
    signInButton_->setTitle(std::string("Sign in"), ui::ControlStateNormal);
    signInButton_->setTitleColor(ui::Color{1, 1, 1, 1}, ui::ControlStateNormal);
    signInButton_->setBackgroundColor(ui::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 1});
    signInButton_->addTarget(ns::Selector(this, "signIn",
                                          [weak] {
                                              if (auto self = weak.lock())
                                                  self->signIn();
                                          }),
                             ui::ControlEventTouchUpInside);
    view()->addSubview(signInButton_);
}

void OGQTourViewController::viewDidLayoutSubviews()
{
    // A layout pass that comes before viewDidLoad has no buttons to place.
    if (!continueButton_)
        return;
    const ui::Rect b = view()->bounds();
    // In a 768 by 1024 view with its origin at 0, the button lands at x (768 - 320) / 2 = 224 and
    // y (1024 - 56) / 2 = 484.
    continueButton_->setFrame({b.minX() + (b.width() - kButtonWidth) / 2, b.minY() + (b.height() - kButtonHeight) / 2,
                               kButtonWidth, kButtonHeight});
    if (signInButton_)
        signInButton_->setFrame({b.minX() + (b.width() - kButtonWidth) / 2,
                                 b.minY() + (b.height() - kButtonHeight) / 2 - kButtonHeight - 20, kButtonWidth,
                                 kButtonHeight});
}

void OGQTourViewController::signIn()
{
    // Once the delegate is gone the tap does nothing.
    if (auto d = delegate())
        d->tourDidAskToSignIn(*this);
}

void OGQTourViewController::continueWithoutSigningIn()
{
    auto navigation = navigationController();
    // A pop removes whatever is on top, so it is asked for only while that is the tour; a tap that
    // arrives after the stack has moved on must not take another screen away.
    if (navigation && navigation->topViewController().get() == this)
        navigation->popViewControllerAnimated(true);
}
