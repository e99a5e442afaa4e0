/*
 * Drives the pen button, which tells a tap from a hold. A tap toggles the settings popover, while
 * a hold starts pen discovery that ends on release. Connection notices refresh the icon, the
 * scanning pulse and the "keep holding" label, and may raise a connected or disconnected pop-up
 * through the hub. popover_, touchDown_ and manualConnect_ carry state between these paths, and
 * the hub is given a matching reference to the popover. Timers, observers and delayed blocks hold
 * the button weakly, and most hub and manager lookups allow for null.
 */
#include "device/ui/VoruzaDevicePenSettingButton.h"

#include "device/kit/core/VoruzaDeviceBluetoothManager.h"
#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/ui/VoruzaDevicePenSettingNavigationController.h"
#include "device/ui/VoruzaDevicePopoverBackgroundView.h"
#include "platform/ca/Animation.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

#include <chrono>

namespace {

// Serves both as the timer's delay and as the limit tested on release, so the two agree on what a
// hold is.
constexpr double kHoldSeconds = 0.2;
// The pulse is added and removed under this one key.
constexpr const char* kPulseKey = "pulse";

double nowSeconds()
{
    return std::chrono::duration<double>(ns::Clock::currentNow().time_since_epoch()).count();
}

// Null when no hub is installed, so callers test the result before use.
std::shared_ptr<VoruzaDevicePenManager> penManager()
{
    auto* hub = VoruzaDeviceHub::installed();
    return hub ? hub->penManager() : nullptr;
}

// Without a manager the pen counts as not connected, so the icon still has a defined state.
long connectionStatus()
{
    auto manager = penManager();
    return manager ? manager->connectionStatus() : VoruzaDevicePenConnectionStatusNotConnected;
}

// Template rendering ignores the image's own colours and draws it in the view's tint, so
// setTintColor recolours every icon.
cg::Image templateImage(const char* name)
{
    return VoruzaDeviceBundleManager::getImage(name).imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate);
}

bool bluetoothPoweredOff()
{
    return VoruzaDeviceBluetoothManager::bluetoothState() == bt::CentralManagerStatePoweredOff;
}

} // namespace

std::shared_ptr<VoruzaDevicePenSettingButton> VoruzaDevicePenSettingButton::create()
{
    return initWithFrame({});
}

// The frame is set before setUp, which reads its height for the label, and setUp needs the
// shared_ptr that make returns.
std::shared_ptr<VoruzaDevicePenSettingButton> VoruzaDevicePenSettingButton::initWithFrame(const ui::Rect& frame)
{
    auto button = make<VoruzaDevicePenSettingButton>();
    button->setFrame(frame);
    button->setUp();
    return button;
}

void VoruzaDevicePenSettingButton::setUp()
{
    auto self = std::static_pointer_cast<VoruzaDevicePenSettingButton>(shared_from_this());
    std::weak_ptr<VoruzaDevicePenSettingButton> weak = self;
    showPalmPreferences_ = true;
    if (auto* hub = VoruzaDeviceHub::installed())
        hub->setPenSettingButton(weak);
    // The alert is kept hidden here, so creating the button does not prompt; it is shown only when
    // the user taps or holds with Bluetooth off.
    VoruzaDeviceBluetoothManager::enableWithBluetoothPowerOnAlert(bt::PowerAlertOption::Hide);
    invalidateIcon();
    updateAccentColor();
    setAdjustsImageWhenHighlighted(false);

    // The button's address identifies the target, but the handler runs through the weak pointer,
    // so an event that comes after the button is gone does nothing.
    auto action = [this, weak](const char* name, void (VoruzaDevicePenSettingButton::*handler)()) {
        return ns::Selector(this, name, [weak, handler] {
            if (auto s = weak.lock())
                ((*s).*handler)();
        });
    };
    addTarget(action("penConnectButtonDown:", &VoruzaDevicePenSettingButton::penConnectButtonDown),
              ui::ControlEventTouchDown);
    addTarget(action("penConnectButtonUp:", &VoruzaDevicePenSettingButton::penConnectButtonUp),
              ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside | ui::ControlEventTouchDragOutside);

    // Balanced by the end call in the destructor.
    ns::Device::beginGeneratingDeviceOrientationNotifications();
    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(this, ns::DeviceOrientationDidChangeNotification, nullptr, [weak](const ns::Notification&) {
        if (auto s = weak.lock())
            s->deviceOrientationDidChange();
    });
    center.addObserver(this, VoruzaDevicePenDidChangeConnectionStatus, nullptr, [weak](const ns::Notification& n) {
        auto s = weak.lock();
        if (!s)
            return;
        // A notice without a numeric previousStatus is passed on as -1.
        const auto previous = n.userInfo ? n.userInfo->objectForKey("previousStatus") : ns::Value();
        s->penConnectionStateChanged(previous.isNumber() ? long(previous.integerValue()) : -1);
    });

    scanningImageView_ = ui::ImageView::create();
    // Stays at zero alpha for good: only the pulse animation makes the image visible, so removing
    // the animation hides it again.
    scanningImageView_->setAlpha(0);
    addSubview(scanningImageView_);
    hudLabel_ = ui::Label::create();
    // The label hangs to the left of the button: it starts at -250 and is 250 wide, so its right
    // edge is at 0, the button's left edge.
    hudLabel_->setFrame({-250, 0, 250, frame().size.height});
    hudLabel_->setAlpha(0);
    hudLabel_->setHidden(true);
    hudLabel_->setText(VoruzaDeviceBundleManager::localizedString("IDS_NIBBET_CONNECTION_KEEP_HOLDING_STATUS"));
    if (auto font = cg::Font::fontWithName("VoruzaClean-Light", 14))
        hudLabel_->setFont(*font);
    hudLabel_->setTextAlignment(cg::TextAlignment::Right);
    addSubview(hudLabel_);
    // The label lies outside the button's bounds and would be cut off if clipping were on.
    setClipsToBounds(false);
    // Called a second time because the label did not exist at the first call and so missed its
    // text colour.
    updateAccentColor();
}

VoruzaDevicePenSettingButton::~VoruzaDevicePenSettingButton()
{
    ns::Device::endGeneratingDeviceOrientationNotifications();
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
    // The timer is also known to the run loop, so dropping our pointer alone would not stop it.
    if (touchDownTimer_)
        touchDownTimer_->invalidate();
    // Leaves a newer button's registration alone: the facade holds buttons weakly, so ours reads as gone.
    if (auto* hub = VoruzaDeviceHub::installed(); hub && !hub->penSettingButton())
        hub->setPenSettingButton({});
}

void VoruzaDevicePenSettingButton::setDefaultAppearance()
{
    disconnected_ = templateImage("penDisconnected");
    disconnectedHighlight_ = templateImage("penScanning");
    scanning_ = templateImage("penScanning");
    connected_ = templateImage("penConnected");
    connectedHighlight_ = templateImage("penConnectedHighlight");
}

void VoruzaDevicePenSettingButton::invalidateIcon()
{
    setDefaultAppearance();
    const long status = connectionStatus();
    const cg::Image *plain = nullptr, *highlight = nullptr;
    // Scanning shares the disconnected icon; the pulsing image laid over it is what shows that a
    // scan is running.
    if (status == VoruzaDevicePenConnectionStatusNotConnected || status == VoruzaDevicePenConnectionStatusScanning) {
        plain = &disconnected_, highlight = &disconnectedHighlight_;
    } else if (status == VoruzaDevicePenConnectionStatusConnected) {
        plain = &connected_, highlight = &connectedHighlight_;
    } else {
        // Any other status leaves the current icon untouched.
        return;
    }
    // The highlighted icon marks an open popover, so this must run again after each opening or
    // closing.
    const cg::Image& icon = popover_ && popover_->isPopoverVisible() ? *highlight : *plain;
    setImage(icon, ui::ControlStateNormal);
    setImage(icon, ui::ControlStateSelected);
    // Null during the first call from setUp, which comes before the image view is made; later
    // calls supply the image.
    if (scanningImageView_)
        scanningImageView_->setImage(scanning_);
}

void VoruzaDevicePenSettingButton::invalidatePenConnectionStatus()
{
    if (!scanningImageView_)
        return;
    const long status = connectionStatus();
    if (status == VoruzaDevicePenConnectionStatusScanning) {
        auto pulse = ca::BasicAnimation::animationWithKeyPath("opacity");
        pulse->setFromValue(0.0);
        pulse->setToValue(1.0);
        pulse->setTimingFunction(ca::TimingFunction::EaseInEaseOut);
        // Half a second up and half a second back makes a one-second cycle, so 100000 repeats last
        // more than a day and in practice the pulse ends by being removed.
        pulse->setDuration(0.5);
        pulse->setAutoreverses(true);
        pulse->setRepeatCount(100000);
        scanningImageView_->layer()->addAnimation(pulse, kPulseKey);
        if (showConnectingMessage_ && !popover_) {
            hudLabel_->setHidden(false);
            // The animation block captures the label, not the button.
            auto label = hudLabel_;
            ui::View::animateWithDuration(0.5, [label] { label->setAlpha(1); });
        }
        invalidateIcon();
        return;
    }
    scanningImageView_->layer()->removeAnimationForKey(kPulseKey);
    if ((status == VoruzaDevicePenConnectionStatusNotConnected || status == VoruzaDevicePenConnectionStatusConnected) &&
        showConnectingMessage_ && !popover_)
        hideMessage();
    invalidateIcon();
}

void VoruzaDevicePenSettingButton::hideMessage()
{
    auto label = hudLabel_;
    // The label's layer holds the completion until the fade ends: held weakly, a button that goes mid-fade
    // takes its label with it.
    std::weak_ptr<ui::Label> weakLabel = label;
    ui::View::animateWithDuration(
        0.5, [label] { label->setAlpha(0); },
        [weakLabel](bool) {
            if (auto label = weakLabel.lock())
                label->setHidden(true);
        });
}

void VoruzaDevicePenSettingButton::penConnectionStateChanged(long previousStatus)
{
    // Notices that come in while the application is inactive are stale by the time it is active again.
    auto app = ui::Application::sharedApplication();
    if (app && app->applicationState() == ui::ApplicationState::Inactive)
        return;
    // The button is brought up to date first, so it is correct even when no hub is installed to
    // show a pop-up.
    invalidatePenConnectionStatus();
    auto* hub = VoruzaDeviceHub::installed();
    if (!hub)
        return;
    const long status = connectionStatus();
    // The connected pop-up is limited to a connection made during a hold with no settings popover
    // open. The disconnected one needs a real loss: going from scanning to not connected shows
    // nothing.
    if (status == VoruzaDevicePenConnectionStatusConnected && !popover_ && manualConnect_)
        hub->presentNibbetConnectedPopup();
    else if (status == VoruzaDevicePenConnectionStatusNotConnected &&
             previousStatus == VoruzaDevicePenConnectionStatusConnected)
        hub->presentNibbetDisconnectedPopup();
}

void VoruzaDevicePenSettingButton::penConnectButtonDown()
{
    touchDown_ = true;
    touchDownTimestamp_ = nowSeconds();
    // A timer left from an earlier press is stopped, so one press cannot trigger two ticks.
    if (touchDownTimer_)
        touchDownTimer_->invalidate();
    std::weak_ptr<VoruzaDevicePenSettingButton> weak =
        std::static_pointer_cast<VoruzaDevicePenSettingButton>(shared_from_this());
    touchDownTimer_ =
        ns::Timer::create(std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(kHoldSeconds)),
                          false, [weak](ns::Timer&) {
                              if (auto s = weak.lock())
                                  s->touchDownTimerTick();
                          });
    // Common mode lets the timer fire while the run loop is tracking touches, which is just when
    // it is needed.
    ns::RunLoop::main().addTimer(touchDownTimer_, ns::RunLoopMode::Common);
}

void VoruzaDevicePenSettingButton::touchDownTimerTick()
{
    touchDownTimer_.reset();
    // The finger may already be up, in which case no discovery is started.
    if (!touchDown_)
        return;
    if (bluetoothPoweredOff()) {
        VoruzaDeviceBluetoothManager::enableWithBluetoothPowerOnAlert(bt::PowerAlertOption::Show);
        // manualConnect_ stays false here, as no discovery was started.
        return;
    }
    if (auto manager = penManager()) {
        manager->startPenDiscovery();
        manualConnect_ = true;
    }
}

void VoruzaDevicePenSettingButton::penConnectButtonUp()
{
    manualConnect_ = false;
    touchDown_ = false;
    if (touchDownTimer_) {
        touchDownTimer_->invalidate();
        touchDownTimer_.reset();
    }
    // Pressed at 10.00 and released at 10.15 gives 0.15, below 0.2, so it is a tap and opens or
    // closes the popover. Released at 10.50 it is a hold, so discovery stops and the label fades.
    if (nowSeconds() - touchDownTimestamp_ < kHoldSeconds) {
        penButtonPressed(*this);
        return;
    }
    if (auto manager = penManager())
        manager->stopPenDiscovery();
    hideMessage();
}

void VoruzaDevicePenSettingButton::forgetPopover()
{
    // The button's pointer and the hub's are cleared together, so the hub does not go on reporting
    // a popover the button has dropped.
    popover_.reset();
    if (auto* hub = VoruzaDeviceHub::installed())
        hub->setPenSettingsPopover({});
}

void VoruzaDevicePenSettingButton::penButtonPressed(ui::View& sender)
{
    auto navigation = VoruzaDevicePenSettingNavigationController::create();
    std::weak_ptr<VoruzaDevicePenSettingButton> weak =
        std::static_pointer_cast<VoruzaDevicePenSettingButton>(shared_from_this());
    // Captures the button weakly, since the block lives in a controller that the button's own
    // popover shows; a strong capture could keep them all alive.
    navigation->setDismissPopoverBlock([weak] {
        auto s = weak.lock();
        if (!s || !s->popover_)
            return;
        s->popover_->dismissPopoverAnimated(false);
        s->forgetPopover();
        s->invalidateIcon();
    });
    // Decides in order: a visible popover is closed, Bluetooth off brings up the system alert, and
    // otherwise a popover is opened. Without a superview there is nothing to present in, so
    // nothing opens.
    if (popover_ && popover_->isPopoverVisible()) {
        popover_->dismissPopoverAnimated(false);
        forgetPopover();
    } else if (bluetoothPoweredOff()) {
        VoruzaDeviceBluetoothManager::enableWithBluetoothPowerOnAlert(bt::PowerAlertOption::Show);
    } else if (auto container = superview()) {
        popover_ = ui::PopoverController::create(navigation);
        popover_->setDelegate(std::static_pointer_cast<VoruzaDevicePenSettingButton>(shared_from_this()));
        auto* hub = VoruzaDeviceHub::installed();
        if (hub)
            hub->setPenSettingsPopover(popover_);
        // The hub's background class wins if it has one; with no hub or no class set, the standard
        // pen background is used.
        auto background = hub ? hub->nibbetMenuPopoverBackgroundViewClass() : std::nullopt;
        popover_->setPopoverBackgroundViewClass(background ? *background
                                                           : VoruzaDevicePopoverBackgroundView::viewClass());
        // The frame is in the superview's coordinates, so the superview is the view to present in.
        popover_->presentPopoverFromRect(sender.frame(),
                                         std::static_pointer_cast<ui::View>(container->shared_from_this()),
                                         ui::PopoverArrowDirectionAny, true);
    }
    // Comes last because the icon depends on whether the popover is now visible.
    invalidateIcon();
}

void VoruzaDevicePenSettingButton::popoverControllerDidDismissPopover(ui::PopoverController& popover)
{
    // A notice from a popover that was already replaced or forgotten only refreshes the icon.
    if (&popover == popover_.get())
        forgetPopover();
    invalidateIcon();
}

void VoruzaDevicePenSettingButton::dismissNibbetSettingsMenuAnimated(bool animated)
{
    if (!popover_)
        return;
    // The copy keeps the popover alive through both calls, since the handler clears popover_.
    // Calling the handler directly clears the state even if the dismissal sends no notice; if it
    // did send one, the second run only refreshes the icon.
    auto popover = popover_;
    popover->dismissPopoverAnimated(animated);
    popoverControllerDidDismissPopover(*popover);
}

void VoruzaDevicePenSettingButton::deviceOrientationDidChange()
{
    std::weak_ptr<VoruzaDevicePenSettingButton> weak =
        std::static_pointer_cast<VoruzaDevicePenSettingButton>(shared_from_this());
    // The popover is presented again 100 ms later, using the frame the button has by then. The
    // popover and superview are tested inside the block, because either may go during the wait.
    ns::RunLoop::main().performBlock(
        [weak] {
            auto s = weak.lock();
            if (!s || !s->popover_ || !s->superview())
                return;
            s->popover_->presentPopoverFromRect(s->frame(),
                                                std::static_pointer_cast<ui::View>(s->superview()->shared_from_this()),
                                                ui::PopoverArrowDirectionUp, false);
        },
        ns::RunLoopMode::Common, std::chrono::milliseconds(100));
}

void VoruzaDevicePenSettingButton::layoutSubviews()
{
    ui::Button::layoutSubviews();
    // The scanning image follows the icon's frame so that the pulse lies exactly over it. Both
    // views are tested because layout can run before setUp has made them.
    if (scanningImageView_)
        scanningImageView_->setFrame(imageView()->frame());
    if (hudLabel_)
        hudLabel_->setFrame({-250, 0, 250, bounds().size.height});
}

void VoruzaDevicePenSettingButton::updateAccentColor()
{
    auto* hub = VoruzaDeviceHub::installed();
    if (!hub)
        return;
    // The tint colours the template icons. With no hub there is no accent colour to ask for, and
    // the present colours stay.
    setTintColor(hub->accentColor());
    if (hudLabel_)
        hudLabel_->setTextColor(hub->accentColor());
}
