/*
 * Shows a content controller's view over a parent's view and takes it away again, telling a
 * delegate at each stage. The dimming background is placed inside the content's view, so the two
 * enter and leave the screen together. Touches on the background and a pen's disconnection both
 * lead to dismissContextualMenuController(), which lets the delegate refuse, while
 * dismissPopoverAnimated() closes without asking. Both the animated and the immediate close end in
 * removeFromScreen(), which resets the state flags before the delegate hears of the dismissal.
 */
#include "device/ui/VoruzaDeviceContextualMenuController.h"

#include "device/kit/core/CirraneKitAutolayoutUtility.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/containers/MotionEffect.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

void VoruzaDeviceSetParallaxIntensity(ui::View& view, double intensity)
{
    // Matches are gathered first because removing an effect while walking the view's list could
    // invalidate the loop. Effects on other key paths stay, and setting an intensity twice
    // replaces the pair instead of stacking a second one.
    std::vector<const ui::MotionEffect*> old;
    for (const auto& effect : view.motionEffects())
        if (auto* tilt = dynamic_cast<const ui::InterpolatingMotionEffect*>(effect.get()))
            if (tilt->keyPath() == "center.x" || tilt->keyPath() == "center.y")
                old.push_back(tilt);
    for (const auto* effect : old)
        view.removeMotionEffect(effect);
    if (intensity == 0)
        return;
    // An intensity of 15 runs from -15 to 15 on each axis. With -15 the ends change places, 15 to
    // -15, so the view moves the opposite way.
    for (auto [keyPath, type] : {std::pair{"center.x", ui::InterpolatingMotionEffectType::TiltAlongHorizontalAxis},
                                 std::pair{"center.y", ui::InterpolatingMotionEffectType::TiltAlongVerticalAxis}}) {
        auto effect = ui::InterpolatingMotionEffect::create(keyPath, type);
        effect->setMinimumRelativeValue(-intensity);
        effect->setMaximumRelativeValue(intensity);
        view.addMotionEffect(effect);
    }
}

// Reading the horizontal effect is enough, since the setter gives both axes the same value. The
// sign survives: after setting -15 the maximum is -15, and that is returned.
double VoruzaDeviceParallaxIntensity(const ui::View& view)
{
    for (const auto& effect : view.motionEffects())
        if (auto* tilt = dynamic_cast<const ui::InterpolatingMotionEffect*>(effect.get()))
            if (tilt->keyPath() == "center.x")
                return tilt->maximumRelativeValue();
    return 0;
}

std::shared_ptr<VoruzaDeviceContextualMenuController>
VoruzaDeviceContextualMenuController::initWithContentViewController(std::shared_ptr<ui::ViewController> content)
{
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<VoruzaDeviceContextualMenuController> c(new VoruzaDeviceContextualMenuController());
    c->content_ = std::move(content);
    c->background_ = ui::View::create();
    c->background_->setUserInteractionEnabled(true);
    c->background_->setAccessibilityLabel(std::string("modalBackgroundView"));
    // The controller owns both recognisers, so a strong capture in their callback would keep it
    // alive for good.
    std::weak_ptr<VoruzaDeviceContextualMenuController> weak = c;
    auto touched = [weak](ui::GestureRecognizer& recognizer) {
        auto self = weak.lock();
        // A drag reports each of its moves: only the first, while the pan is still attached, asks.
        if (self && (recognizer.view() || &recognizer == self->tap_.get()))
            self->backgroundTouched();
    };
    c->tap_ = ui::TapGestureRecognizer::create();
    c->tap_->addTarget(c.get(), "backgroundTouched:", touched);
    c->pan_ = ui::PanGestureRecognizer::create();
    c->pan_->addTarget(c.get(), "backgroundTouched:", touched);
    c->background_->addGestureRecognizer(c->tap_);
    c->background_->addGestureRecognizer(c->pan_);
    c->setBackgroundColor(ui::Color{0, 0, 0, 0.5});
    return c;
}

VoruzaDeviceContextualMenuController::~VoruzaDeviceContextualMenuController()
{
    // The observer is registered under this object's address, so the registration must not outlast
    // the object.
    stopObservingConnection();
}

void VoruzaDeviceContextualMenuController::setBackgroundColor(const ui::Color& color)
{
    backgroundColor_ = color;
    background_->setBackgroundColor(color);
}

void VoruzaDeviceContextualMenuController::stopObservingConnection()
{
    if (observingConnection_)
        ns::NotificationCenter::defaultCenter().removeObserver(this);
    observingConnection_ = false;
}

void VoruzaDeviceContextualMenuController::presentPopoverInViewController(std::shared_ptr<ui::ViewController> parent,
                                                                          bool animated, Completion completion)
{
    // Observed once per presentation, so that a second call cannot make a disconnection ask twice.
    if (!observingConnection_) {
        observingConnection_ = true;
        std::weak_ptr<VoruzaDeviceContextualMenuController> weak = weak_from_this();
        ns::NotificationCenter::defaultCenter().addObserver(
            this, VoruzaDevicePenDidChangeConnectionStatus, nullptr, [weak](const ns::Notification& notice) {
                auto self = weak.lock();
                if (!self || !notice.userInfo)
                    return;
                // Other statuses, and a newStatus that is absent or not a number, leave the menu
                // alone.
                const auto& status = notice.userInfo->objectForKey("newStatus");
                if (status.isNumber() && status.integerValue() == VoruzaDevicePenConnectionStatusNotConnected)
                    self->dismissContextualMenuController();
            });
    }
    // A delegate may drop the last outside reference during a callback; this one keeps the
    // controller alive to the end of the call, and the copy in shown keeps it until the fade-in
    // completes.
    auto self = shared_from_this();
    if (auto d = delegate())
        d->contextualMenuControllerWillPresentContextualMenu(*this, animated);
    // A held parent means that the menu is already presented. This early return skips the
    // completion and the did-present message, though will-present has gone out by then.
    if (parent_ || !parent)
        return;
    inProgress_ = true;
    parent_ = std::move(parent);

    auto parentView = parent_->view();
    auto contentView = content_->view();
    background_->setFrame(parentView->bounds());
    contentView->setFrame(parentView->bounds());
    background_->setAlpha(animated ? 0 : 1);
    // Index 0 puts the background beneath the content's own subviews, so it receives the touches
    // that they do not take.
    contentView->insertSubview(background_, 0);
    parentView->addSubview(contentView);
    // Each pin refers to a superview, so both views must be in the hierarchy before these calls.
    CirraneKitAutolayoutUtility::pinToSuperViewInAllDirections(contentView);
    CirraneKitAutolayoutUtility::pinToSuperViewInAllDirections(background_);
    // The background moves along with the content view that holds it, so its opposite tilt cancels
    // the shift: 15 - 15 = 0. The content appears to float over a still backdrop.
    VoruzaDeviceSetParallaxIntensity(*contentView, 15);
    VoruzaDeviceSetParallaxIntensity(*background_, -15);
    parent_->addChildViewController(content_);

    auto shown = [self](bool animatedShow) {
        self->visible_ = true;
        self->inProgress_ = false;
        if (auto d = self->delegate())
            d->contextualMenuControllerDidPresentContextualMenu(*self, animatedShow);
    };
    if (animated) {
        std::weak_ptr<ui::View> background = background_;
        ui::View::animateWithDuration(
            0.1,
            [background] {
                if (auto b = background.lock())
                    b->setAlpha(1);
            },
            [completion, shown](bool) {
                // The completion runs before shown, so within it isPopoverVisible() is still false
                // and isPopoverInProgress() still true.
                if (completion)
                    completion(true);
                shown(true);
            });
    } else {
        if (completion)
            completion(true);
        shown(false);
    }
}

void VoruzaDeviceContextualMenuController::removeFromScreen()
{
    background_->removeFromSuperview();
    // Asking an unloaded controller for its view would load one just to remove it.
    if (content_->isViewLoaded()) {
        VoruzaDeviceSetParallaxIntensity(*content_->view(), 0);
        content_->view()->removeFromSuperview();
    }
    VoruzaDeviceSetParallaxIntensity(*background_, 0);
    content_->removeFromParentViewController();
    visible_ = false;
    inProgress_ = false;
}

void VoruzaDeviceContextualMenuController::dismissPopoverAnimated(bool animated)
{
    stopObservingConnection();
    // The parent is let go at the start of the dismissal, so parentViewController() is null during
    // the fade, while visible_ keeps its value until removeFromScreen().
    parent_ = nullptr;
    inProgress_ = true;
    auto self = shared_from_this();
    if (!animated) {
        removeFromScreen();
        if (auto d = delegate())
            d->contextualMenuControllerDidDismissContextualMenu(*this, false);
        return;
    }
    std::weak_ptr<ui::View> background = background_;
    ui::View::animateWithDuration(
        0.15,
        [background] {
            if (auto b = background.lock())
                b->setAlpha(0);
        },
        [self](bool) {
            self->removeFromScreen();
            if (auto d = self->delegate())
                d->contextualMenuControllerDidDismissContextualMenu(*self, true);
        });
}

void VoruzaDeviceContextualMenuController::dismissContextualMenuController()
{
    // With no delegate the answer counts as yes. A refusal changes nothing here: the connection
    // observer stays registered, so a later disconnection asks again.
    auto d = delegate();
    if (!d || d->contextualMenuControllerShouldDismissContextualMenu(*this, true))
        dismissPopoverAnimated(true);
}

void VoruzaDeviceContextualMenuController::backgroundTouched()
{
    // One drag makes one request: the pan recogniser leaves after the first touch of the background.
    if (pan_ && pan_->view())
        background_->removeGestureRecognizer(pan_.get());
    dismissContextualMenuController();
}
