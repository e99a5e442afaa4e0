#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/kernel/PopoverBackgroundView.h"

#include <atomic>
#include <memory>
#include <optional>

class VoruzaCloud;
class VoruzaDevicePenManager;
class VoruzaDevicePenPasteboard;
class VoruzaDevicePenSettingButton;
class VoruzaDeviceStraven;

namespace ui {
class PopoverController;
class ViewController;
} // namespace ui

// What the kit's parts ask of the facade. The facade installs itself when it is made, and the pen
// manager, the ruler, the menus and the setup reach it only through here, so none of them links it.
// Everything runs on the main thread; the slot is atomic because the event hooks read it for every event.
class VoruzaDeviceHub {
public:
    virtual ~VoruzaDeviceHub() = default;

    // The installed hub; nullptr before the facade exists. Inline: the event hooks read it for every event.
    static VoruzaDeviceHub* installed() { return slot_.load(std::memory_order_acquire); }
    static void install(VoruzaDeviceHub* hub);
    // Empties the slot only when `hub` is the one installed.
    static void uninstall(VoruzaDeviceHub* hub);

    virtual std::shared_ptr<VoruzaDevicePenManager> penManager() const = 0;
    // The pen manager the event hooks hand every event to, kept here so that a hook costs no call, copy or
    // count of its own on the way (main thread).
    VoruzaDevicePenManager* eventTarget() const { return eventTarget_; }
    virtual std::shared_ptr<VoruzaDeviceStraven> straven() const = 0;
    virtual std::shared_ptr<VoruzaDevicePenPasteboard> pasteboard() const = 0;

    virtual cg::Color accentColor() const = 0;
    virtual cg::Color lightAccentColor() const = 0;
    virtual cg::Color nibbetMenuNodeAccentColor() const = 0;
    virtual cg::Color nibbetMenuNodeBackgroundColor() const = 0;

    // The cloud the pen clipboard uses; none when neither the host nor the cloud manager has one.
    virtual std::shared_ptr<VoruzaCloud> cloud() = 0;
    virtual bool cloudSupportsClipboard() = 0;

    // The overlay window's root controller (the window is shown), and hiding the window again.
    virtual std::shared_ptr<ui::ViewController> topViewController() = 0;
    virtual void hideTopViewController() = 0;
    // Hides the pen menu (the clipboard browser closes it after a paste).
    virtual void dismissNibbetMenuAnimated(bool animated) = 0;
    // The pen set-up, from the pen pasteboard's link prompt.
    virtual void presentNibbetSetupAnimated(bool animated) = 0;

    // The kit's own actions for the gestures of the pen's first button.
    virtual void handleSDKDefaultButtonOneSingleClick() = 0;
    virtual void handleSDKDefaultButtonOneLongClick() = 0;
    virtual void handleSDKDefaultButtonOneDoubleClick() = 0;
    virtual void handleSDKDefaultButtonOneTripleClick() = 0;
    virtual void handleSDKDefaultButtonOneQuadClick() = 0;

    // The pen settings button and its popover, when they exist. The button registers itself while it lives.
    virtual std::shared_ptr<VoruzaDevicePenSettingButton> penSettingButton() const = 0;
    virtual void setPenSettingButton(std::weak_ptr<VoruzaDevicePenSettingButton> button) = 0;
    virtual void invalidatePenSettingButtonIcon() = 0;
    virtual void dismissPenSettingsPopover(bool animated) = 0;
    virtual void setPenSettingsPopover(std::weak_ptr<ui::PopoverController> popover) = 0;
    // The background the pen menu's controller gives its popovers, when it sets one.
    virtual std::optional<ui::PopoverBackgroundViewClass> nibbetMenuPopoverBackgroundViewClass() = 0;
    // The pen setup wizard, animated and without a completion.
    virtual void presentNibbetSetup() = 0;
    // The connection panel over the start window.
    virtual void presentNibbetConnectedPopup() = 0;
    virtual void presentNibbetDisconnectedPopup() = 0;

    // The kit's popups over the overlay window, with the pen manager as their delegate.
    virtual void presentTroubleshootPopup() = 0;
    virtual void presentCouldNotConnectPopup() = 0;

protected:
    void setEventTarget(VoruzaDevicePenManager* manager) { eventTarget_ = manager; }

private:
    static inline std::atomic<VoruzaDeviceHub*> slot_{nullptr};
    VoruzaDevicePenManager* eventTarget_ = nullptr;
};
