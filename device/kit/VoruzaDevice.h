#pragma once

#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/setup/VoruzaDevicePenSetupViewController.h"
#include "device/ui/VoruzaDeviceContextualMenuController.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/SharedSlot.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class VoruzaDeviceClipboardViewController;
class VoruzaDevicePenMenuViewController;
class VoruzaDevicePopupBaseView;
class VoruzaDevicePopupSimpleViewControllerDelegate;

namespace ui {
class Event;
class PopoverController;
class ViewController;
class Window;
} // namespace ui

inline constexpr const char* VoruzaDevicePenSetupMenuDismissed = "VoruzaDevicePenSetupMenuDismissed";
inline constexpr const char* VoruzaDeviceErrorDomain = "VoruzaDeviceErrorDomain";

// The device kit's single entry point: made on first use with its pen manager, installed as the kit's hub,
// and kept for the process. It records the window the kit works in, forwards every event to the pen
// manager, keeps the accent colours and the cloud the pen clipboard uses, and shows the kit's overlay
// window. Main thread only, except that it is made safely from any thread.
// A host of the pen menu that gives no controller to present from: a programming error of the host.
class VoruzaDeviceMenuPresentationError : public std::runtime_error {
public:
    static constexpr const char* kName = "Error while presenting the Nibbet Menu";
    explicit VoruzaDeviceMenuPresentationError(const std::string& reason)
        : std::runtime_error(std::string(kName) + ": " + reason), reason_(reason)
    {
    }
    const char* name() const { return kName; }
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

class VoruzaDevice : public VoruzaDeviceHub,
                     public VoruzaDeviceContextualViewControllerDelegate,
                     public VoruzaDevicePenSetupViewControllerDelegate,
                     public std::enable_shared_from_this<VoruzaDevice> {
public:
    using SetupCompletion = std::function<void()>;
    using SetupError = std::function<void(const ns::ErrorPtr&)>;

    static std::shared_ptr<VoruzaDevice> sharedInstance();
    // The facade when it has been made, else nullptr; the event hooks never make it.
    static std::shared_ptr<VoruzaDevice> sharedInstanceIfMade();

    // Records the application's first window; later calls replace it.
    static void start();
    static void startWithWindow(const std::shared_ptr<ui::Window>& window);
    static std::shared_ptr<ui::Window> startWindow();
    // Touch events go to the pen manager's plug-ins before and after the application dispatches them.
    static void preSendEvent(ui::Event& event)
    {
        if (auto* hub = installed())
            if (auto* manager = hub->eventTarget())
                manager->preSendEvent(event);
    }
    static void postSendEvent(ui::Event& event)
    {
        if (auto* hub = installed())
            if (auto* manager = hub->eventTarget())
                manager->postSendEvent(event);
    }
    // The pen-menu nodes' appearance defaults; the pen menu records them.
    static void defaultAppearance();

    VoruzaDevice();
    ~VoruzaDevice() override;
    VoruzaDevice(const VoruzaDevice&) = delete;
    VoruzaDevice& operator=(const VoruzaDevice&) = delete;

    // The hub.
    std::shared_ptr<VoruzaDevicePenManager> penManager() const override { return penManager_; }
    std::shared_ptr<VoruzaDeviceStraven> straven() const override { return straven_; }
    std::shared_ptr<VoruzaDevicePenPasteboard> pasteboard() const override { return pasteboard_; }
    cg::Color accentColor() const override { return accentColor_; }
    cg::Color lightAccentColor() const override { return lightAccentColor_; }
    cg::Color nibbetMenuNodeAccentColor() const override { return nodeAccentColor_.value_or(accentColor_); }
    cg::Color nibbetMenuNodeBackgroundColor() const override
    {
        return nodeBackgroundColor_.value_or(cg::Color{1, 1, 1, 1});
    }
    // The host's cloud, else the cloud manager's default.
    std::shared_ptr<VoruzaCloud> cloud() override;
    // The clipboard endpoint lists "clipboard", or the cloud is not a private one; NO without a cloud.
    bool cloudSupportsClipboard() override;
    std::shared_ptr<ui::ViewController> topViewController() override { return getTopWindowViewController(); }
    void hideTopViewController() override;
    void handleSDKDefaultButtonOneSingleClick() override;
    void handleSDKDefaultButtonOneLongClick() override {}
    void handleSDKDefaultButtonOneDoubleClick() override;
    void handleSDKDefaultButtonOneTripleClick() override { handleSDKDefaultButtonOneDoubleClick(); }
    void handleSDKDefaultButtonOneQuadClick() override { handleSDKDefaultButtonOneDoubleClick(); }
    std::shared_ptr<VoruzaDevicePenSettingButton> penSettingButton() const override { return penSettingButton_.lock(); }
    void setPenSettingButton(std::weak_ptr<VoruzaDevicePenSettingButton> button) override
    {
        penSettingButton_ = std::move(button);
    }
    void invalidatePenSettingButtonIcon() override;
    void dismissPenSettingsPopover(bool animated) override;
    std::optional<ui::PopoverBackgroundViewClass> nibbetMenuPopoverBackgroundViewClass() override;
    // The pen manager's two cards over the overlay window; the manager hears of their buttons and fade-out.
    void presentTroubleshootPopup() override;
    void presentCouldNotConnectPopup() override;

    // The ruler stays the host's until the ruler kit makes it, and the clipboard browser until the
    // clipboard's screens make it; the pen pasteboard is made here, and tests may set their own.
    void setStraven(std::shared_ptr<VoruzaDeviceStraven> straven) { straven_ = std::move(straven); }
    void setPasteboard(std::shared_ptr<VoruzaDevicePenPasteboard> pasteboard) { pasteboard_ = std::move(pasteboard); }
    // The browser set here, else the pen menu's clipboard content (the menu is made on first read).
    std::shared_ptr<VoruzaDeviceClipboardViewController> clipboardViewController();
    void setClipboardViewController(std::shared_ptr<VoruzaDeviceClipboardViewController> clipboard)
    {
        clipboard_ = std::move(clipboard);
    }
    std::shared_ptr<ui::Window> window() const { return startWindow(); }

    // Stored opaque; the light variant has 0.75 of its saturation.
    void setAccentColor(const cg::Color& color);
    void setNibbetMenuNodeAccentColor(std::optional<cg::Color> color);
    void setNibbetMenuNodeBackgroundColor(std::optional<cg::Color> color);
    // Pushes the colours to the kit's views.
    void updateAccentColor();

    // Forgets the menu and the wizard, and has the clipboard services made again for the cloud.
    void setCloud(std::shared_ptr<VoruzaCloud> cloud);

    // The pen menu, in a new contextual popover for each presentation. The controller is made on first read.
    std::shared_ptr<VoruzaDevicePenMenuViewController> nibbetMenuController();
    void setNibbetMenuController(std::shared_ptr<VoruzaDevicePenMenuViewController> controller);
    bool isNibbetMenuVisible() const { return contextualMenu_ && contextualMenu_->isPopoverVisible(); }
    const std::shared_ptr<VoruzaDeviceContextualMenuController>& contextualMenuController() const
    {
        return contextualMenu_;
    }
    // The contextual popover's questions: the nodes grow as it appears, and it closes through the menu.
    void contextualMenuControllerWillPresentContextualMenu(VoruzaDeviceContextualMenuController& menu,
                                                           bool animated) override;
    bool contextualMenuControllerShouldDismissContextualMenu(VoruzaDeviceContextualMenuController& menu,
                                                             bool animated) override;
    void presentNibbetMenuAnimated(bool animated);
    void dismissNibbetMenuAnimated(bool animated) override;
    void presentNibbetMenu();
    void dismissNibbetMenu();
    std::shared_ptr<ui::ViewController> presentingViewController() const { return presentingViewController_; }

    // The setup wizard, in the overlay window; refused with ("VoruzaDeviceErrorDomain", 2) unless the cloud
    // offers the clipboard and the pen supports the cloud.
    void presentNibbetSetupAnimated(bool animated, SetupCompletion completion, SetupError error = nullptr);
    void presentNibbetSetupAnimated(bool animated) override { presentNibbetSetupAnimated(animated, nullptr); }
    void dismissNibbetSetupAnimated(bool animated, SetupCompletion completion);
    // The wizard has closed.
    void dismissed() override;
    std::shared_ptr<ui::ViewController> setupController() const { return setupController_; }
    void setSetupController(std::shared_ptr<ui::ViewController> controller)
    {
        setupController_ = std::move(controller);
    }

    // Flash the connection panel over the start window's first subview; nothing without one.
    void presentNibbetSetup() override { presentNibbetSetupAnimated(true, nullptr); }
    void presentNibbetConnectedPopup() override;
    void presentNibbetDisconnectedPopup() override;

    // The overlay window at the normal level, made on first need: shown, with its root controller.
    std::shared_ptr<ui::ViewController> getTopWindowViewController();
    std::shared_ptr<ui::Window> topWindow() const { return topWindow_; }
    void showPopup(const std::shared_ptr<VoruzaDevicePopupBaseView>& card);

    std::shared_ptr<ui::PopoverController> penSettingsPopover() const { return penSettingsPopover_.lock(); }
    void setPenSettingsPopover(std::weak_ptr<ui::PopoverController> popover) override
    {
        penSettingsPopover_ = std::move(popover);
    }

private:
    template <class> friend struct ns::testing::SharedInstance;
    // Test support drops the facade through its slot, so the next sharedInstance() is a fresh kit. It is made
    // under a lock of its own, which the plug-ins take again on the same thread while it starts.
    struct Slot {
        // Puts `next` in and hands back the old facade; a new one starts with no start window.
        std::shared_ptr<VoruzaDevice> exchange(std::shared_ptr<VoruzaDevice> next);
    };
    static Slot& sharedSlot();
    // Once out of the slot: whoever still holds it, the kit's parts no longer reach it.
    void stopShared();

    void init();
    void logout();
    void defaultCloudUpdated();
    void reregisterPasteboardGestures();

    std::shared_ptr<VoruzaDevicePenManager> penManager_;
    std::shared_ptr<VoruzaDeviceStraven> straven_;
    std::shared_ptr<VoruzaDevicePenPasteboard> pasteboard_;
    std::shared_ptr<VoruzaDeviceClipboardViewController> clipboard_;
    cg::Color accentColor_;
    cg::Color lightAccentColor_;
    std::optional<cg::Color> nodeAccentColor_;
    std::optional<cg::Color> nodeBackgroundColor_;
    std::shared_ptr<VoruzaCloud> cloud_;
    std::shared_ptr<ui::ViewController> presentingViewController_;
    std::shared_ptr<VoruzaDevicePenMenuViewController> menuController_;
    std::shared_ptr<VoruzaDeviceContextualMenuController> contextualMenu_;
    std::shared_ptr<ui::ViewController> setupController_;
    SetupCompletion setupCompletion_;
    std::shared_ptr<ui::Window> topWindow_;
    std::weak_ptr<ui::PopoverController> penSettingsPopover_;
    std::weak_ptr<VoruzaDevicePenSettingButton> penSettingButton_;
    // The delegate of the cards on screen; the cards hold it weakly.
    std::shared_ptr<VoruzaDevicePopupSimpleViewControllerDelegate> popupRelay_;
};
