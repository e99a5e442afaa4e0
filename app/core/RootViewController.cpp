/*
 * Builds the application's root view and the screens stacked in it, and carries requests from
 * commands to whichever screen handles them. Loading the view makes the home screen and the
 * heads-up display; the drawing screen and its tools are made on first ask, by accessors that load
 * the root view first. Account observers keep the settings panel in step with the signed-in user.
 * Settings and modal views are taken down in animation completions, so their fields stay set until
 * the closing animation ends.
 */
#include "app/core/RootViewController.h"

#include "app/core/AnalyticsCommands.h"
#include "app/core/CrashReporter.h"
#include "app/core/ProgressIndicator.h"
#include "app/drawing/views/PageArtworkView.h"
#include "app/drawing/views/PellocCanvasView.h"
#include "app/drawing/PellocContainerView.h"
#include "app/drawing/PellocUtils.h"
#include "app/model/AppConfiguration.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/base/CoachingCommands.h"
#include "app/pagecommands/PageCommands.h"
#include "app/organizer/OrganizerView.h"
#include "app/organizer/SettingsDelegate.h"
#include "app/organizer/sharing/ShareMenuDelegate.h"
#include "app/tools/HUDView.h"
#include "app/tools/HistorySliderView.h"
#include "app/tools/PellocToolsView.h"
#include "kit/Localization.h"
#include "kit/account/TWKAccountCommands.h"
#include "kit/account/TWKAccountModel.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/urls/URL.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/system/LinkAlert.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "sharedui/settings/OGQSettingsViewController.h"

#include <cstdio>

namespace {

// Observed on the class TWKAccountModel, hence the leading "instance". The authentication state is
// told apart by its text in installObservers, so that entry and the comparison there must change
// together.
const char* const kAccountKeyPaths[] = {
    "instance.authenticationState", "instance.folivoUser",   "instance.folivoUserImage", "instance.profileEmail",
    "instance.isEnterpriseUser",    "instance.storageQuota", "instance.storageUsed",
};
constexpr char kContextKeyPath[] = "instance.assetContext.minimumNetworkStateForSynchronizing";

const unsigned long kFill = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;

// A missing account model counts as signed out.
bool signedIn()
{
    auto account = TWKAccountModel::instance();
    return account && account->authenticationState() == TWKAuthenticationState::SignedIn;
}

// As the platform describes an object in a log line.
std::string describe(const ui::ViewController* controller)
{
    // Null is allowed, so that presentViewController can log a missing controller as well.
    if (!controller)
        return "(null)";
    // Room for a 64-bit pointer: "0x", sixteen digits and the terminator take 19 bytes.
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(controller));
    return std::string("<") + controller->className() + ": " + address + ">";
}

// Each call needs a matching takeTouches, or the whole application goes on ignoring touches. The
// settings animations make that call in their completions.
void ignoreTouches()
{
    ui::Application::sharedApplication()->beginIgnoringInteractionEvents();
}

void takeTouches()
{
    ui::Application::sharedApplication()->endIgnoringInteractionEvents();
}

} // namespace

RootViewController::RootViewController()
{
    installObservers();
}

RootViewController::~RootViewController()
{
    removeObservers();
}

std::shared_ptr<RootViewController> RootViewController::instance_;

std::shared_ptr<RootViewController> RootViewController::instance()
{
    // Made on first ask and kept in instance_, which also gives the two host registrations below
    // the object they need.
    if (!instance_) {
        instance_ = make<RootViewController>();
        DrawingScreenHost::setCurrent(instance_);
        RootViewHost::setCurrent(instance_);
        // The drawing commands reach the canvas through the page container.
        PellocUtils::setCanvasViewAccessor([]() -> std::shared_ptr<PellocCanvasView> {
            // Looks the controller up at each call instead of capturing it. Asking for the
            // container makes the drawing screen if there is none yet, so the first request for
            // the canvas can be what builds it.
            auto root = instance_;
            auto container = root ? root->pellocContainerView() : nullptr;
            return container ? container->canvasView() : nullptr;
        });
    }
    return instance_;
}

void RootViewController::installObservers()
{
    auto account = ns::ClassObject::named("TWKAccountModel");
    for (const char* keyPath : kAccountKeyPaths) {
        // Worked out once per key path and captured: a change of authentication state may close
        // the settings, while the other paths only refresh what the panel shows.
        const bool state = std::string_view(keyPath) == "instance.authenticationState";
        // The block holds a bare this, so the observers must not outlive the controller; the
        // destructor drops them through removeObservers.
        observers_.push_back(account->addObserver(keyPath, [this, state](const std::string&, ns::Object&) {
            if (state)
                authenticationStateChanged();
            else
                settingsDataChanged();
        }));
    }
    observers_.push_back(ns::ClassObject::named("Model")->addObserver(
        kContextKeyPath, [this](const std::string&, ns::Object&) { settingsDataChanged(); }));
}

void RootViewController::removeObservers()
{
    observers_.clear();
}

void RootViewController::authenticationStateChanged()
{
    // Signing out takes the panel down at once, without animation, since it shows the account's
    // data. Signing in changes nothing here.
    if (!signedIn() && isSettingsOpen_)
        closeSettingsAnimated(false);
}

void RootViewController::settingsDataChanged()
{
    // Account data can change with no panel open or while signing out; both are passed over.
    if (settingsViewController_ && signedIn())
        settingsViewController_->reloadAccountData();
}

void RootViewController::loadView()
{
    auto root = ui::View::create(ViewConstants::appFrame());
    // Set before the screens are made, because the two create methods add their views through
    // view().
    setView(root);
    const ui::Rect whole{0, 0, root->bounds().width(), root->bounds().height()};
    // The order sets the stacking: the home screen goes in first, and the heads-up display lies
    // over it.
    createOrganizerView(whole);
    createHUDView(whole);
    // The screens fill the window at whatever size it is.
    for (const auto& view : {root, std::shared_ptr<ui::View>(organizerView_), std::shared_ptr<ui::View>(hudView_)})
        view->setAutoresizingMask(kFill);
}

void RootViewController::createOrganizerView(const ui::Rect& frame)
{
    organizerView_ = OrganizerView::initWithFrame(frame);
    // The page commands sit above the home screen, so they are given to it. The drawing screen is made
    // before the page opens, so that it follows the page from its first step.
    std::weak_ptr<RootViewController> weak = std::static_pointer_cast<RootViewController>(shared_from_this());
    // The home screen keeps this block and the controller keeps the home screen, so a strong
    // pointer here would form a cycle and neither would be freed.
    organizerView_->setPageOpener([weak](const std::string& pageGuid) {
        if (auto self = weak.lock())
            (void)self->pellocContainerView(); // made here for the open; the page reaches it through the model
        PageCommands::openPageWithGuid(pageGuid, true);
    });
    organizerView_->setPageCloser([] { PageCommands::closePage(true); });
    view()->addSubview(organizerView_);
}

void RootViewController::createPellocContainerView()
{
    // Its GL canvas and the page's layers it renders are the largest part of the program's memory, so they
    // wait for the first page. It is laid out as at launch, at the design's size, then sized as the window has been
    // since, so that its page keeps the place it would have had.
    auto root = view();
    // The one bridge from the open page to the engine's view comes first, for the canvas to show, and then lives
    // as long as the model. The model's set-up has registered the drawing media with the GPU targets by now.
    if (auto model = Model::instance(); model && !model->pageArtworkView())
        model->setPageArtworkView(PageArtworkView::create());
    const ui::Rect launch{0, 0, ViewConstants::appFrame().width(), ViewConstants::appFrame().height()};
    pellocContainerView_ = PellocContainerView::initWithFrame(launch);
    // Stays hidden after it is made; enterDrawingScreen reveals it. That lets the page opener
    // build it ahead of time without anything changing on screen.
    pellocContainerView_->setHidden(true);
    pellocContainerView_->setAutoresizingMask(kFill);
    // Over the home screen, under the heads-up display and whatever has come over it.
    root->insertSubviewAbove(pellocContainerView_, organizerView_.get());
    pellocContainerView_->setFrame({0, 0, root->bounds().width(), root->bounds().height()});
}

void RootViewController::createHUDView(const ui::Rect& frame)
{
    hudView_ = HUDView::initWithFrame(frame);
    view()->addSubview(hudView_);
}

std::shared_ptr<OrganizerViewDelegate> RootViewController::organizerViewDelegate() const
{
    // A delegate set in organizerDelegate_ takes precedence, and the root view is then not loaded.
    // Otherwise loading the view makes the home screen, which is itself the delegate.
    if (organizerDelegate_)
        return organizerDelegate_;
    const_cast<RootViewController*>(this)->view();
    return organizerView_;
}

// The views are made with the root view; asking for one loads it. The drawing screen is made on first ask.
std::shared_ptr<PellocContainerView> RootViewController::pellocContainerView() const
{
    auto* self = const_cast<RootViewController*>(this);
    self->view();
    if (!pellocContainerView_)
        self->createPellocContainerView();
    return pellocContainerView_;
}

std::shared_ptr<HUDView> RootViewController::hudView() const
{
    const_cast<RootViewController*>(this)->view();
    return hudView_;
}

// Makes the tools on first ask and again after releasePellocToolsView. They start hidden, fill the
// root view, and are handed to the heads-up display, which has to learn of each new instance.
std::shared_ptr<PellocToolsView> RootViewController::pellocToolsView()
{
    if (!pellocToolsView_) {
        // Made once and kept when the tools are released, so a later tools view gets the same
        // delegate.
        if (!shareMenuDelegate_)
            shareMenuDelegate_ = ShareMenuDelegate::init();
        auto root = view();
        pellocToolsView_ =
            PellocToolsView::initWithFrame({0, 0, root->bounds().width(), root->bounds().height()}, shareMenuDelegate_);
        pellocToolsView_->setHidden(true);
        pellocToolsView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
        // Added last, so the tools lie above everything the root view holds at that moment, the
        // drawing screen included when it is made later, since that goes in just above the home
        // screen.
        root->addSubview(pellocToolsView_);
        if (hudView_)
            hudView_->setPellocToolsView(pellocToolsView_);
    }
    return pellocToolsView_;
}

std::shared_ptr<ui::View> RootViewController::rootView() const
{
    return const_cast<RootViewController*>(this)->view();
}

void RootViewController::enterDrawingScreen()
{
    // Both the tools and the drawing screen are made here if need be and unhidden before the tools
    // enter their drawing mode, so the mode starts with both views in place.
    auto tools = pellocToolsView();
    tools->setHidden(false);
    pellocContainerView()->setHidden(false);
    tools->enterPellocMode();
}

std::shared_ptr<ui::ViewController> RootViewController::presentingViewController()
{
    return std::static_pointer_cast<ui::ViewController>(shared_from_this());
}

void RootViewController::showHistorySlider(bool show, bool animate)
{
    // Reads the field and not pellocToolsView(), which would build the tools just to hide or show
    // a slider. Without tools or a slider the call does nothing.
    if (pellocToolsView_)
        if (auto slider = pellocToolsView_->historySliderView())
            slider->show(show, animate ? HistorySliderView::Animation::Animated : HistorySliderView::Animation::None);
}

void RootViewController::showSaveToQJFinishedHUD()
{
    // This and the HUD calls below also read the field, so a notice arriving before the root view
    // is loaded is dropped and does not load it.
    if (hudView_)
        hudView_->showSaveToQJFinishedHUD();
}

void RootViewController::showSendToDesktopFinishedHUD()
{
    if (hudView_)
        hudView_->showSendToDesktopFinishedHUD();
}

void RootViewController::showPanHUDCenteredAt(cg::Point point)
{
    if (hudView_)
        hudView_->showPanHUDCenteredAt(point);
}

void RootViewController::showUndoHUD()
{
    if (hudView_)
        hudView_->showUndoHUD();
}

void RootViewController::showRedoHUD()
{
    if (hudView_)
        hudView_->showRedoHUD();
}

void RootViewController::beginMoveEyedropperToPosition(cg::Point point)
{
    // The four eyedropper calls look the loupe up afresh each time, so a drag that outlasts the
    // tools view ends quietly: once the tools are released, the remaining steps do nothing.
    if (auto loupe = pellocToolsView_ ? pellocToolsView_->eyedropperView() : nullptr)
        loupe->beginMoveEyedropperToPosition(point);
}

void RootViewController::continueMoveEyedropperToPosition(cg::Point point)
{
    if (auto loupe = pellocToolsView_ ? pellocToolsView_->eyedropperView() : nullptr)
        loupe->continueMoveEyedropperToPosition(point);
}

void RootViewController::endMoveEyedropperToPosition(cg::Point point)
{
    if (auto loupe = pellocToolsView_ ? pellocToolsView_->eyedropperView() : nullptr)
        loupe->endMoveEyedropperToPosition(point);
}

void RootViewController::cancelMoveEyedropper()
{
    if (auto loupe = pellocToolsView_ ? pellocToolsView_->eyedropperView() : nullptr)
        loupe->cancelMoveEyedropper();
}

void RootViewController::releasePellocToolsView()
{
    if (!pellocToolsView_)
        return;
    // Taken off the root view first: the superview holds its own reference, and clearing the field
    // alone would leave the tools on screen.
    pellocToolsView_->removeFromSuperview();
    pellocToolsView_ = nullptr;
}

void RootViewController::openSettingsAnimated(bool animated)
{
    auto model = Model::instance();
    // The settings open only over the home screen; in another mode, or without a model, the
    // request is dropped.
    if (!model || model->appMode() != AppMode::Organizer)
        return;
    // The data and the delegate are made once and outlive the panel, so each later opening gets
    // the same two objects.
    if (!settingsData_)
        settingsData_ = SettingsData::init();
    if (!settingsDelegate_)
        settingsDelegate_ = SettingsDelegate::init();
    // Also true while a closing animation runs, because the field is cleared only at its end. A
    // request made in that time is ignored.
    if (settingsViewController_)
        return;
    auto panel = OGQSettingsViewController::initWithSettingsDelegate(settingsDelegate_, settingsData_);
    // The usual order for a child controller: add the child, add its view, then tell it the move
    // is done. Closing mirrors it with willMove, view removal and removeFromParent.
    addChildViewController(panel);
    view()->addSubview(panel->view());
    panel->didMoveToParentViewController(this);
    settingsViewController_ = panel;
    isSettingsOpen_ = true;
    TWKAccountCommands::updateAllAccountData();
    // Touches are held off until the panel has finished opening, so a tap cannot reach either
    // screen halfway through.
    ignoreTouches();
    panel->showOpenModeAnimated(animated, [] { takeTouches(); });
}

// Does nothing without a panel. Otherwise it animates the panel out and does the actual teardown
// in the completion, where isSettingsOpen_ also turns false.
void RootViewController::closeSettingsAnimated(bool animated)
{
    auto panel = settingsViewController_;
    if (!panel)
        return;
    ignoreTouches();
    std::weak_ptr<RootViewController> weak = std::static_pointer_cast<RootViewController>(shared_from_this());
    // The block holds the panel strongly and the controller weakly: the panel can still be taken
    // apart when the controller has gone.
    panel->showCloseModeAnimated(animated, [weak, panel] {
        auto self = weak.lock();
        panel->willMoveToParentViewController(nullptr);
        panel->view()->removeFromSuperview();
        panel->removeFromParentViewController();
        // Comes before the check on self, so touches return even if the controller no longer
        // exists.
        takeTouches();
        if (!self)
            return;
        // Cleared only if it still names the panel this block closed.
        if (self->settingsViewController_ == panel)
            self->settingsViewController_ = nullptr;
        self->isSettingsOpen_ = false;
        // A reset asked for in the settings waits until the panel has gone. The flag is lowered
        // before the call, so one request gives one reset.
        if (self->shouldResetTooltips_) {
            self->shouldResetTooltips_ = false;
            CoachingCommands::resetAllTooltips();
        }
    });
}

void RootViewController::resetTooltips()
{
    // Only notes the request and shows the notice; the tooltips themselves are reset when the
    // settings next finish closing.
    shouldResetTooltips_ = true;
    if (auto hud = hudView())
        hud->showToolTipsResetHUD();
}

void RootViewController::presentViewController(const std::shared_ptr<ui::ViewController>& controller, bool animated,
                                               std::function<void()> completion)
{
    // The checks record a conflict for the next crash report but do not stop it: the call goes on
    // to the base class in every case. Both entries can be written for one call, the first when
    // this controller is already presenting, the second when the new one is already presented.
    if (auto presented = presentedViewController())
        CrashReporter::logAdditionalCrashInfo(describe(this) + " already presenting " + describe(presented.get()) +
                                              ". Can't present " + describe(controller.get()));
    if (controller && controller->presentingViewController())
        CrashReporter::logAdditionalCrashInfo(describe(controller.get()) + " already presented by " +
                                              describe(controller->presentingViewController()) +
                                              ". Can't be presented by " + describe(this));
    ui::ViewController::presentViewController(controller, animated, std::move(completion));
}

void RootViewController::showProgressIndicator()
{
    // Made once, at the root view's size at that time, and reused. Each show puts it back on top
    // of the root view, which hide had taken it from.
    if (!progressIndicatorView_)
        progressIndicatorView_ = ProgressIndicator::initWithFrame(view()->frame());
    progressIndicatorView_->show(view());
}

void RootViewController::hideProgressIndicator()
{
    if (progressIndicatorView_)
        progressIndicatorView_->hide();
}

void RootViewController::setAnalyticsOptIn(bool optIn)
{
    AnalyticsCommands::setOptIn(optIn);
}

void RootViewController::sendEmail()
{
    const std::string recipient =
        twk::LocalizeZString("$$$/Settings/FeedbackMenuCollection/MailRecipient=" +
                             AppConfiguration::stringForKey(AppConfiguration::kFeedbackMailRecipient));
    const std::string subject =
        twk::LocalizeZString("$$$/Settings/FeedbackMenuCollection/MailSubject=Feedback on Pelloc");
    // In the link the subject is encoded down to unreserved characters, so a space, "&" or "?" in
    // a translation cannot break the query: "Feedback on Pelloc" becomes "Feedback%20on%20Pelloc".
    if (!ui::MailComposeViewController::canSendMail()) {
        // The desktop's mail program takes the message; where none starts, the address is offered to copy.
        (void)ui::openURLOrOfferToCopy("mailto:" + ns::percentEncode(recipient, ns::URLAllowed::Path) +
                                       "?subject=" + ns::percentEncode(subject, ns::URLAllowed::Unreserved));
        return;
    }
    auto composer = ui::MailComposeViewController::create();
    composer->setToRecipients({recipient});
    composer->setSubject(subject);
    // Set before presenting, as this delegate is what dismisses the composer when the user is
    // done.
    composer->setMailComposeDelegate(std::static_pointer_cast<RootViewController>(shared_from_this()));
    composer->setBarTintColor(ViewConstants::accentColor());
    presentViewController(composer, true);
    mailComposer_ = composer;
}

void RootViewController::mailComposeControllerDidFinishWithResult(ui::MailComposeViewController& composer,
                                                                  ui::MailComposeResult)
{
    // Sent, saved, cancelled and failed are all treated alike. The field is cleared after the
    // dismissal, since it may be the last thing keeping the composer alive.
    composer.dismissViewControllerAnimated(true);
    mailComposer_ = nullptr;
}

// Makes the black backdrop that modal views share. closeModalView takes it off the screen but
// leaves it in the field, so showModalView calls this only the first time.
void RootViewController::createOverlayBlackoutView(bool animated)
{
    auto root = view();
    overlayBlackoutView_ = ui::View::create({0, 0, root->bounds().width(), root->bounds().height()});
    overlayBlackoutView_->setBackgroundColor(ui::Color{0, 0, 0, 1});
    auto tap = ui::TapGestureRecognizer::create();
    // Weak, because the controller owns the backdrop, which owns the recognizer and its block.
    std::weak_ptr<RootViewController> weak = std::static_pointer_cast<RootViewController>(shared_from_this());
    tap->addTarget(this, "hideModalView", [weak, animated](ui::GestureRecognizer& recognizer) {
        // The action can be called for other states of the gesture; only a recognized tap closes
        // the modal view.
        if (recognizer.state() != ui::GestureRecognizerStateRecognized)
            return;
        if (auto self = weak.lock())
            self->hideModalViewAnimated(animated, nullptr);
    });
    overlayBlackoutView_->addGestureRecognizer(tap);
}

void RootViewController::showModalView(const std::shared_ptr<ui::View>& modal, bool animated,
                                       std::function<void()> onClose)
{
    if (!modal)
        return;
    if (!overlayBlackoutView_)
        createOverlayBlackoutView(animated);
    auto root = view();
    auto backdrop = overlayBlackoutView_;
    overlayView_ = modal;
    onCloseCompletion_ = std::move(onClose);
    // Centred before its frame is read, as that frame is where it comes to rest: over a 1024 by
    // 768 backdrop, a 400 by 300 view rests at (312, 234).
    modal->setCenter(backdrop->center());
    overlayTarget_ = modal->frame();

    if (!animated) {
        // Set each time because the backdrop is reused and an animated hide leaves it at 0. It
        // goes in before the modal view, so the modal view lies above it.
        backdrop->setAlpha(0.5);
        root->addSubview(backdrop);
        root->addSubview(modal);
        return;
    }
    backdrop->setAlpha(0);
    backdrop->setUserInteractionEnabled(true);
    root->addSubview(backdrop);
    // The modal view starts transparent and kOverlayDrop below its resting place, then rises as it
    // fades in. hideModalViewAnimated plays the same move backwards.
    ui::Rect start = overlayTarget_;
    start.origin.y += kOverlayDrop;
    modal->setFrame(start);
    modal->setAlpha(0);
    root->addSubview(modal);
    const ui::Rect target = overlayTarget_;
    ui::View::animateWithDuration(
        kOverlayDuration,
        [backdrop, modal, target] {
            backdrop->setAlpha(0.5);
            modal->setAlpha(1);
            modal->setFrame(target);
        },
        [backdrop](bool) { backdrop->setUserInteractionEnabled(true); });
}

void RootViewController::hideModalViewAnimated(bool animated, std::function<void()> completion)
{
    auto backdrop = overlayBlackoutView_;
    auto modal = overlayView_;
    // Also taken when there is nothing to animate, so the completion runs even if no modal view is
    // showing.
    if (!animated || !backdrop || !modal) {
        closeModalView(std::move(completion));
        return;
    }
    // Stops a second tap during the fade from starting another hide. The animation's completion
    // turns it back on, because the same backdrop serves the next modal view.
    backdrop->setUserInteractionEnabled(false);
    ui::Rect end = modal->frame();
    end.origin.y += kOverlayDrop;
    std::weak_ptr<RootViewController> weak = std::static_pointer_cast<RootViewController>(shared_from_this());
    ui::View::animateWithDuration(
        kOverlayDuration, 0, ui::ViewAnimationOptionCurveEaseOut,
        [backdrop, modal, end] {
            backdrop->setAlpha(0);
            modal->setAlpha(0);
            modal->setFrame(end);
        },
        [weak, backdrop, completion = std::move(completion)](bool) mutable {
            backdrop->setUserInteractionEnabled(true);
            // If the controller has gone by now, neither the teardown nor the caller's completion
            // runs.
            if (auto self = weak.lock())
                self->closeModalView(std::move(completion));
        });
}

// Ends both the animated and the immediate hide. The views leave the screen before any callback
// runs, and the hider's completion runs ahead of the block given to showModalView.
void RootViewController::closeModalView(std::function<void()> completion)
{
    if (overlayView_) {
        overlayView_->removeFromSuperview();
        overlayView_ = nullptr;
    }
    if (overlayBlackoutView_)
        overlayBlackoutView_->removeFromSuperview();
    if (completion)
        completion();
    // Cleared before it runs: a block that shows the next modal view gives it its own.
    if (auto onClose = std::move(onCloseCompletion_)) {
        onCloseCompletion_ = nullptr;
        onClose();
    }
}

std::shared_ptr<ZintelNavigationController>
ZintelNavigationController::createWithRootViewController(const std::shared_ptr<ui::ViewController>& root)
{
    auto nav = make<ZintelNavigationController>();
    // The stack starts with the root alone and without a transition.
    nav->setViewControllers({root}, false);
    return nav;
}

// The answer is fixed and does not ask the controller on top of the stack.
unsigned long ZintelNavigationController::supportedInterfaceOrientations() const
{
    return ui::InterfaceOrientationMaskLandscape;
}

void ZintelNavigationController::motionShakeEnded()
{
    if (ns::UserDefaults::standardUserDefaults()->boolForKey("prefCrashOnShake"))
        CrashReporter::logAdditionalCrashInfo("About to crash after shaking.");
}
