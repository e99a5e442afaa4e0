/*
 * Keeps the one facade of the device kit, which ties the pen manager, pasteboard, ruler, pen menu,
 * popups and setup wizard together. sharedInstance makes it, installs it and only then runs init,
 * which builds the parts around the start window. Changes of colour and cloud come in through the
 * setters or notifications and are passed on to the parts that exist or are made on demand. The
 * menu opens in a contextual popover, while popups and the wizard appear in a separate overlay
 * window. The facade and the start window live outside the object, each behind its own mutex.
 */
#include "device/kit/VoruzaDevice.h"

#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/VoruzaDeviceFont.h"
#include "device/kit/core/VoruzaDeviceNodeAppearance.h"
#include "device/setup/VoruzaDeviceModalNavigationController.h"
#include "device/setup/VoruzaDevicePenSetupViewController.h"
#include "device/setup/VoruzaDevicePopupSimpleViewController.h"
#include "device/ui/VoruzaDeviceConnectionHUD.h"
#include "device/ui/VoruzaDevicePenMenuViewController.h"
#include "device/clipboard/VoruzaDevicePenCloudPasteboard.h"
#include "device/ui/VoruzaDevicePenSettingButton.h"
#include "device/kit/core/VoruzaDevicePenPasteboard.h"
#include "device/ruler/VoruzaDeviceStraven.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/HSB.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"

#include <mutex>
#include <stdexcept>

namespace {
// Creation is once per process even when two threads ask first; the one making the kit holds the lock
// while the plug-ins start, and they may ask for the facade again on the same thread.
std::recursive_mutex& creationMutex()
{
    // Local to the function, like the other statics here, so that it exists on first use whatever
    // order other files' globals are set up in.
    static std::recursive_mutex mutex;
    return mutex;
}

std::shared_ptr<VoruzaDevice>& slot()
{
    static std::shared_ptr<VoruzaDevice> device;
    return device;
}

std::mutex& windowMutex()
{
    static std::mutex mutex; // guards startWindowSlot
    return mutex;
}

std::shared_ptr<ui::Window>& startWindowSlot()
{
    static std::shared_ptr<ui::Window> window;
    return window;
}

// The key under which cloudSupportsClipboard looks in a cloud's endpoints.
constexpr VoruzaCloudServiceType kClipboardServiceType = 7;
} // namespace

VoruzaDevice::VoruzaDevice()
    : accentColor_(VoruzaDeviceColor::defaultAccentColor()),
      lightAccentColor_(VoruzaDeviceColor::defaultLightAccentColor())
{
}

VoruzaDevice::~VoruzaDevice()
{
    uninstall(this);
    // The observers were added under this pointer, so they are removed under it before the address
    // can belong to another object.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    if (topWindow_)
        topWindow_->setHidden(true);
}

// Makes the facade on the first call. It is in the slot before init runs, so a plug-in that calls
// back on the same thread gets this object, with init still under way, and not a second one.
std::shared_ptr<VoruzaDevice> VoruzaDevice::sharedInstance()
{
    std::lock_guard lock(creationMutex());
    auto& device = slot();
    if (!device) {
        device = std::make_shared<VoruzaDevice>();
        // Installed before the pen manager starts its plug-ins, which may already report a pen.
        install(device.get());
        // Run here and not in the constructor, because weak_from_this gives an empty pointer until
        // a shared_ptr owns the object.
        device->init();
    }
    return device;
}

// Gives null when nothing has asked for the facade yet; it never makes one.
std::shared_ptr<VoruzaDevice> VoruzaDevice::sharedInstanceIfMade()
{
    std::lock_guard lock(creationMutex());
    return slot();
}

VoruzaDevice::Slot& VoruzaDevice::sharedSlot()
{
    static Slot slot;
    return slot;
}

// Puts another facade, or null, in the slot and returns the previous one, which the swap leaves in
// next. The caller thus releases the old one after both locks are free. The start window is
// forgotten too, so the next facade has to find its own.
std::shared_ptr<VoruzaDevice> VoruzaDevice::Slot::exchange(std::shared_ptr<VoruzaDevice> next)
{
    {
        std::lock_guard lock(creationMutex());
        slot().swap(next);
    }
    std::lock_guard lock(windowMutex());
    startWindowSlot() = nullptr;
    return next;
}

// Takes back the install done by sharedInstance. The slot keeps its pointer, so the facade is not
// released here.
void VoruzaDevice::stopShared()
{
    uninstall(this);
}

// The order counts: the window is looked for and the pen manager made first, because the
// pasteboard is given both. The window may still be null at that point.
void VoruzaDevice::init()
{
    // A window given earlier through startWithWindow is kept; only without one is the application
    // asked.
    if (!startWindow())
        start();
    penManager_ = VoruzaDevicePenManager::create();
    setEventTarget(penManager_.get());
    pasteboard_ = VoruzaDevicePenCloudPasteboard::initWithWindow(startWindow(), penManager_);
    straven_ = VoruzaDeviceStraven::create();
    VoruzaDeviceFont::loadVoruzaFonts();
    auto& center = ns::NotificationCenter::defaultCenter();
    // The observers hold the facade weakly, so they do not keep it alive, and a notification that
    // arrives after it has gone does nothing.
    std::weak_ptr<VoruzaDevice> weak = weak_from_this();
    center.addObserver(this, VoruzaCloudManagerDefaultCloudUpdatedNotification, nullptr, [weak](const auto&) {
        if (auto self = weak.lock())
            self->defaultCloudUpdated();
    });
    center.addObserver(this, VoruzaAuthManagerLoggedOutNotification, nullptr, [weak](const auto&) {
        if (auto self = weak.lock())
            self->logout();
    });
}

// Takes the application's first window. Without an application or a window it changes nothing, and
// startWindow stays null until startWithWindow is called.
void VoruzaDevice::start()
{
    auto app = ui::Application::sharedApplicationIfMade();
    if (!app)
        return;
    auto windows = app->windows();
    if (!windows.empty())
        startWithWindow(windows.front());
}

void VoruzaDevice::startWithWindow(const std::shared_ptr<ui::Window>& window)
{
    std::lock_guard lock(windowMutex());
    startWindowSlot() = window;
}

// Returns an owning copy made under the lock, so the window stays alive for the caller even if the
// slot is replaced meanwhile.
std::shared_ptr<ui::Window> VoruzaDevice::startWindow()
{
    std::lock_guard lock(windowMutex());
    return startWindowSlot();
}

// Sets the look of menu nodes for the normal, selected and highlighted states on the shared
// appearance: flat, without shadows, and with a one-point white border only when highlighted. The
// selected background goes back to the default accent, so a call after setAccentColor undoes that
// part until updateAccentColor runs again.
void VoruzaDevice::defaultAppearance()
{
    const auto& proxy = VoruzaDeviceNodeAppearance::appearance();
    const cg::Color clear{0, 0, 0, 0};
    proxy.setBackgroundColor(cg::Color{1, 1, 1, 1});
    proxy.setSelectedBackgroundColor(VoruzaDeviceColor::defaultAccentColor());
    proxy.setHighlightedBackgroundColor(cg::Color{150 / 255.0, 150 / 255.0, 150 / 255.0, 1});
    proxy.setInnerBorderColor(clear);
    proxy.setSelectedInnerBorderColor(clear);
    proxy.setHighlightedInnerBorderColor(cg::Color{1, 1, 1, 1});
    proxy.setInnerBorderSize(0.0);
    proxy.setSelectedInnerBorderSize(0.0);
    proxy.setHighlightedInnerBorderSize(1.0);
    proxy.setDropShadowOpacity(0.0);
    proxy.setSelectedShadowOpacity(0.0);
    proxy.setHighlightedShadowOpacity(0.0);
    proxy.setShadowColor(std::nullopt);
    proxy.setSelectedShadowColor(std::nullopt);
    proxy.setHighlightedShadowColor(std::nullopt);
    proxy.setDropShadowRadius(0.0);
    proxy.setSelectedShadowRadius(0.0);
    proxy.setHighlightedShadowRadius(0.0);
    proxy.setShadowThickness(0.0);
    proxy.setSelectedShadowThickness(0.0);
    proxy.setHighlightedShadowThickness(0.0);
}

// Colours.

void VoruzaDevice::setAccentColor(const cg::Color& color)
{
    // Transparency is dropped, and the light accent keeps hue and brightness with three quarters
    // of the saturation: 0.8 becomes 0.6. Both are stored before the views are told.
    cg::HSB hsb = cg::hsbFromColor(color);
    hsb.alpha = 1;
    accentColor_ = cg::colorFromHSB(hsb);
    hsb.saturation *= 0.75;
    lightAccentColor_ = cg::colorFromHSB(hsb);
    updateAccentColor();
}

void VoruzaDevice::setNibbetMenuNodeAccentColor(std::optional<cg::Color> color)
{
    // Stored first, since the update below passes no colour along.
    nodeAccentColor_ = color;
    updateAccentColor();
}

void VoruzaDevice::setNibbetMenuNodeBackgroundColor(std::optional<cg::Color> color)
{
    nodeBackgroundColor_ = color;
    updateAccentColor();
}

// Asking for the menu controller makes one if there is none, so even the first change of colour
// creates it.
void VoruzaDevice::updateAccentColor()
{
    // The ruler's views (its on-screen rings and tool bar button among them) take the colour; the pen menu and
    // the settings button take it when they are part of this kit. Nodes made afterwards select in the accent.
    nibbetMenuController()->updateAccentColor();
    if (auto button = penSettingButton())
        button->updateAccentColor();
    if (straven_)
        straven_->updateAccentColor();
    VoruzaDeviceNodeAppearance::appearance().setSelectedBackgroundColor(accentColor_);
}

// Cloud.

std::shared_ptr<VoruzaCloud> VoruzaDevice::cloud()
{
    // A cloud given to setCloud wins over the manager's default until logout, or a null, clears
    // it.
    if (cloud_)
        return cloud_;
    try {
        // Only std::logic_error is taken to mean that there is no cloud yet; other exceptions
        // reach the caller.
        return VoruzaCloudManager::sharedManager()->defaultCloud();
    } catch (const std::logic_error& e) {
        // Before the identity service is set up there is no cloud manager, and so no cloud.
        ns::log(ns::LogLevel::Debug, std::string("device kit: no default cloud yet: ") + e.what());
        return nullptr;
    }
}

// True when the cloud lists a "clipboard" URL under the clipboard service, and otherwise for any
// cloud that is not private. A private cloud without that URL gives false, a public one without it
// still true.
bool VoruzaDevice::cloudSupportsClipboard()
{
    auto c = cloud();
    // Without a cloud there is no clipboard service to reach.
    if (!c)
        return false;
    auto it = c->endpoints().find(kClipboardServiceType);
    if (it != c->endpoints().end() && it->second && it->second->serviceURLs().count("clipboard"))
        return true;
    return !c->isPrivateCloud();
}

// The new cloud is stored before anything is reset, so that whatever asks cloud() during the
// resets gets the new one. The menu and the wizard are closed without animation first. Passing
// null goes back to the manager's default.
void VoruzaDevice::setCloud(std::shared_ptr<VoruzaCloud> cloud)
{
    cloud_ = std::move(cloud);
    dismissNibbetMenuAnimated(false);
    dismissNibbetSetupAnimated(false, [] {});
    if (auto clipboard = clipboardViewController())
        clipboard->resetService();
    nibbetMenuController()->resetService();
    reregisterPasteboardGestures();
}

void VoruzaDevice::logout()
{
    // Only the cloud set by hand is dropped; cloud() then falls back to the manager's default.
    cloud_ = nullptr;
}

void VoruzaDevice::defaultCloudUpdated()
{
    reregisterPasteboardGestures();
}

// Unregisters first, so that repeated cloud changes do not leave the gestures registered twice.
// Before init has made the pasteboard there is nothing to do.
void VoruzaDevice::reregisterPasteboardGestures()
{
    if (!pasteboard_)
        return;
    pasteboard_->unregisterGestureRecognizers();
    pasteboard_->registerGestureRecognizers();
}

// The pen menu and button one.

std::shared_ptr<VoruzaDevicePenMenuViewController> VoruzaDevice::nibbetMenuController()
{
    // Made on first use. After setNibbetMenuController(nullptr) the next call makes a new one.
    if (!menuController_) {
        menuController_ = VoruzaDevicePenMenuViewController::create();
        menuController_->setModalPresentationStyle(ui::ModalPresentationStyle::CurrentContext);
    }
    return menuController_;
}

// A clipboard controller held here goes first, then the menu's own. The result is null when the
// menu's content is of another class, so callers check it.
std::shared_ptr<VoruzaDeviceClipboardViewController> VoruzaDevice::clipboardViewController()
{
    if (clipboard_)
        return clipboard_;
    return std::dynamic_pointer_cast<VoruzaDeviceClipboardViewController>(
        nibbetMenuController()->clipboardContentViewController());
}

void VoruzaDevice::setNibbetMenuController(std::shared_ptr<VoruzaDevicePenMenuViewController> controller)
{
    menuController_ = std::move(controller);
}

void VoruzaDevice::presentNibbetMenuAnimated(bool animated)
{
    // Reads the member and not nibbetMenuController(), so a menu is never made just to be shown.
    // Without a controller, a delegate or the delegate's consent, or with the wizard up, the
    // request is dropped.
    auto controller = menuController_;
    auto host = controller ? controller->penNibbetMenuDelegate() : nullptr;
    if (!host || !host->shouldPresentNibbetMenu() || setupController_)
        return;
    // Already on screen or on its way: a second contextual popover would leave the first one's dimming behind.
    if (contextualMenu_ && (contextualMenu_->isPopoverVisible() || contextualMenu_->isPopoverInProgress()))
        return;
    presentingViewController_ = host->willPresentInViewController();
    if (!presentingViewController_)
        throw VoruzaDeviceMenuPresentationError(
            "penNibbetMenuDelegate willPresentInView method is returning nil. a valid UIView instance is needed in "
            "order to present the Nibbet Menu");
    contextualMenu_ = VoruzaDeviceContextualMenuController::initWithContentViewController(controller);
    // This pointer shares the facade's ownership count but points at its delegate base, so no
    // second, independent count is created for the same object.
    contextualMenu_->setDelegate(std::shared_ptr<VoruzaDeviceContextualViewControllerDelegate>(
        shared_from_this(), static_cast<VoruzaDeviceContextualViewControllerDelegate*>(this)));
    contextualMenu_->presentPopoverInViewController(presentingViewController_, animated, nullptr);
}

void VoruzaDevice::contextualMenuControllerWillPresentContextualMenu(VoruzaDeviceContextualMenuController&,
                                                                     bool animated)
{
    if (!menuController_)
        return;
    // Laid out before showing, so that the menu starts its animation from settled frames.
    menuController_->view()->layoutIfNeeded();
    menuController_->showAnimated(animated, nullptr);
}

// Refuses the popover's own dismissal and starts the menu's hiding instead, whose completion then
// closes the popover. Returning true would let the popover go while the menu is still animating.
bool VoruzaDevice::contextualMenuControllerShouldDismissContextualMenu(VoruzaDeviceContextualMenuController&,
                                                                       bool animated)
{
    dismissNibbetMenuAnimated(animated);
    return false;
}

void VoruzaDevice::dismissNibbetMenuAnimated(bool animated)
{
    if (!menuController_)
        return;
    std::weak_ptr<VoruzaDevice> weak = weak_from_this();
    // Captured now, so the completion closes the popover this menu was in even if the member has
    // changed by then. The member itself is not cleared, which is why presenting asks it whether
    // it is visible or in progress.
    auto contextual = contextualMenu_;
    menuController_->hideAnimated(animated, [weak, contextual, animated](bool) {
        if (contextual)
            contextual->dismissPopoverAnimated(animated);
        if (auto self = weak.lock())
            self->presentingViewController_ = nullptr;
    });
}

namespace {

// Shows the panel in the window's first subview; type is 0 for connected and 1 for disconnected.
// With no window, or an empty one, nothing is shown.
void showConnectionPanel(const std::shared_ptr<ui::Window>& window, std::uint64_t type)
{
    if (!window || window->subviews().empty())
        return;
    VoruzaDeviceConnectionHUD::create()->showWithDuration(10, window->subviews().front(), type);
}

} // namespace

namespace {

// Tells the pen manager of a card's button and fade-out. A finished card leaves the overlay root before the window
// is hidden, so cards never pile up there.
class PopupRelay : public VoruzaDevicePopupSimpleViewControllerDelegate {
public:
    // Holds the manager weakly, so a card still on screen does not keep it alive, and calls after
    // it has gone are ignored.
    explicit PopupRelay(std::weak_ptr<VoruzaDevicePenManager> manager) : manager_(std::move(manager)) {}
    void popupClosed() override
    {
        if (auto m = manager_.lock())
            m->popupClosed();
    }
    void dismissPopup(VoruzaDevicePopupBaseViewController& popup) override
    {
        // Asked first, so that a view is not loaded merely to be removed.
        if (popup.isViewLoaded())
            popup.view()->removeFromSuperview();
        popup.removeFromParentViewController();
        if (auto m = manager_.lock())
            m->dismissPopup();
    }

private:
    std::weak_ptr<VoruzaDevicePenManager> manager_;
};

} // namespace

void VoruzaDevice::showPopup(const std::shared_ptr<VoruzaDevicePopupBaseView>& card)
{
    // The member keeps the relay alive after this call returns, until the next card replaces it.
    popupRelay_ = std::make_shared<PopupRelay>(penManager_);
    VoruzaDevicePopupSimpleViewController::simplePopoverWithView(card, getTopWindowViewController(), popupRelay_);
}

void VoruzaDevice::presentTroubleshootPopup()
{
    showPopup(VoruzaDevicePopupTroubleshootView::create());
}

void VoruzaDevice::presentCouldNotConnectPopup()
{
    showPopup(VoruzaDevicePopupCouldNotConnectView::create());
}

void VoruzaDevice::presentNibbetConnectedPopup()
{
    showConnectionPanel(startWindow(), 0);
}

void VoruzaDevice::presentNibbetDisconnectedPopup()
{
    showConnectionPanel(startWindow(), 1);
}

void VoruzaDevice::presentNibbetMenu()
{
    // The settings popover is closed without animation before the menu opens, so the two are not
    // up together, and its button's icon is refreshed to match.
    if (auto popover = penSettingsPopover(); popover && popover->isPopoverVisible()) {
        popover->dismissPopoverAnimated(false);
        invalidatePenSettingButtonIcon();
    }
    presentNibbetMenuAnimated(true);
}

void VoruzaDevice::dismissNibbetMenu()
{
    dismissNibbetMenuAnimated(true);
}

void VoruzaDevice::handleSDKDefaultButtonOneSingleClick()
{
    // A click while the menu comes or goes is dropped.
    if (contextualMenu_ && contextualMenu_->isPopoverInProgress())
        return;
    std::weak_ptr<VoruzaDevice> weak = weak_from_this();
    // After the event that brought the click has been handled.
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // Decided when the queued block runs, not at the click, so it goes by what is on screen at
        // that moment.
        if (self->isNibbetMenuVisible())
            self->dismissNibbetMenu();
        else
            self->presentNibbetMenu();
    });
}

void VoruzaDevice::handleSDKDefaultButtonOneDoubleClick()
{
    if (auto pen = penManager_ ? penManager_->connectedPen() : nullptr)
        pen->displayIdentityColor();
}

// The button closes its own menu when there is one; only without a button is the popover closed
// directly.
void VoruzaDevice::dismissPenSettingsPopover(bool animated)
{
    if (auto button = penSettingButton())
        button->dismissNibbetSettingsMenuAnimated(animated);
    else if (auto popover = penSettingsPopover())
        popover->dismissPopoverAnimated(animated);
}

void VoruzaDevice::invalidatePenSettingButtonIcon()
{
    if (auto button = penSettingButton())
        button->invalidateIcon();
}

std::optional<ui::PopoverBackgroundViewClass> VoruzaDevice::nibbetMenuPopoverBackgroundViewClass()
{
    return nibbetMenuController()->popoverBackgroundViewClass();
}

// The setup wizard.

void VoruzaDevice::presentNibbetSetupAnimated(bool, SetupCompletion completion, SetupError error)
{
    // The wizard needs a cloud with the clipboard service and a connected pen for which
    // isCirraneSupported holds. When any of these is missing, the caller gets error 2 and its
    // completion is not called.
    auto pen = penManager_ ? penManager_->connectedPen() : nullptr;
    if (!cloudSupportsClipboard() || !pen || !pen->isCirraneSupported()) {
        if (error)
            error(ns::Error::create(VoruzaDeviceErrorDomain, 2));
        return;
    }
    // One wizard at a time: a second request opens nothing and leaves the first its completion.
    if (setupController_) {
        ns::logWarning("The pen setup is already shown");
        return;
    }
    auto root = getTopWindowViewController();
    auto wizard = VoruzaDevicePenSetupViewController::initWithTopMostViewController(root);
    wizard->setDelegate(std::static_pointer_cast<VoruzaDevicePenSetupViewControllerDelegate>(shared_from_this()));
    auto navigation = VoruzaDeviceModalNavigationController::create(wizard);
    // Set before the presentation starts, so that a second request, or one for the pen menu, is
    // already turned away during the animation.
    setupController_ = navigation;
    setupCompletion_ = std::move(completion);
    root->presentViewController(navigation, true);
}

// With no wizard up this returns at once and does not call the completion. Otherwise dismissed()
// runs first, with the completion given when the wizard was presented, and then the one given
// here.
void VoruzaDevice::dismissNibbetSetupAnimated(bool animated, SetupCompletion completion)
{
    if (!setupController_)
        return;
    std::weak_ptr<VoruzaDevice> weak = weak_from_this();
    setupController_->dismissViewControllerAnimated(animated, [weak, completion] {
        if (auto self = weak.lock())
            self->dismissed();
        if (completion)
            completion();
    });
}

void VoruzaDevice::dismissed()
{
    // Cleared before the completion and the notification go out, so that whoever they reach finds
    // no wizard up.
    setupController_ = nullptr;
    hideTopViewController();
    // The copy keeps the callable alive while it runs, even if the member is replaced during the
    // call.
    auto completion = setupCompletion_;
    if (completion)
        completion();
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaDevicePenSetupMenuDismissed);
    setupCompletion_ = nullptr;
}

// The overlay window.

std::shared_ptr<ui::ViewController> VoruzaDevice::getTopWindowViewController()
{
    // Made once, on first need: a clear window over the whole main screen with an empty root
    // controller, which popups and the wizard are shown from.
    if (!topWindow_) {
        topWindow_ = ui::Window::create(ui::Screen::mainScreen()->bounds());
        topWindow_->setBackgroundColor(cg::Color{0, 0, 0, 0});
        topWindow_->setWindowLevel(ui::WindowLevelNormal);
        topWindow_->setRootViewController(ui::ViewController::create());
    }
    // Done on each call, because hideTopViewController only hides the window and keeps it for the
    // next use.
    topWindow_->makeKeyAndVisible();
    return topWindow_->rootViewController();
}

void VoruzaDevice::hideTopViewController()
{
    if (topWindow_)
        topWindow_->setHidden(true);
}
