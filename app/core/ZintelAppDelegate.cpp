/*
 * Takes the app from launch to a usable organizer, then keeps the screens in step with the
 * account's sign-in state. Launch builds the window with touches off, starts the storage set-up
 * and recovers page backups; success and failure both end in endLaunch, which turns touches on.
 * After a success an observer feeds sign-in changes to updateViewControllerVisibility, which
 * pushes or pops the tour and asks for a cloud where there are several. The organizer hears
 * projectsLoaded from whichever step uncovers it: the end of set-up, an animated pop, a dismissal
 * or the closing of a HUD. The shared members are mostly the tour, the last known sign-in state
 * and one-shot flags that carry a decision into a later callback.
 */
#include "app/core/ZintelAppDelegate.h"

#include "app/tools/ProjectLibraryBrushes.h"

#include "app/core/AnalyticsCommands.h"
#include "app/core/ApplicationCommands.h"
#include "app/core/CrashReporter.h"
#include "app/core/MediaConfiguration.h"
#include "app/core/base/MemoryCommands.h"
#include "app/core/RootViewController.h"
#include "app/drawing/StylusDelegate.h"
#include "app/model/AppDataConstants.h"
#include "app/model/AppSettings.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/files/TemporaryFiles.h"
#include "app/organizer/base/OrganizerViewDelegate.h"
#include "app/organizer/tour/TourDelegate.h"
#include "app/pagecommands/PageCommands.h"
#include "app/sync/TransitionSignIn.h"
#include "device/STYStylusStateVendorHUD.h"
#include "device/kit/VoruzaDevice.h"
#include "imagepanel/MYRActivityCancelView.h"
#include "imagepanel/MYRActivityIndicatorView.h"
#include "kit/Localization.h"
#include "kit/Paths.h"
#include "kit/TWKCommandResponder.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/account/TWKAccountCommands.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/utils/TWKTouchVisualizer.h"
#include "model/network/VoruzaCloudManager.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "sharedui/OGQHUDView.h"
#include "sharedui/tour/OGQTourViewController.h"

#include <utility>

namespace {

// With no account model the answer is SignedOut, so callers need no null check of their own.
TWKAuthenticationState authenticationState()
{
    auto account = TWKAccountModel::instance();
    return account ? account->authenticationState() : TWKAuthenticationState::SignedOut;
}

} // namespace

// The delegate has to be owned by a shared pointer: launch, the observers and the HUD call
// shared_from_this, which throws on an object that no shared pointer owns.
std::shared_ptr<ZintelAppDelegate> ZintelAppDelegate::create(std::vector<std::string> arguments)
{
    return std::make_shared<ZintelAppDelegate>(std::move(arguments));
}

ZintelAppDelegate::~ZintelAppDelegate()
{
    removeObservers();
}

// Order matters here: the window must exist before the set-up starts, because a set-up that ends
// during the call reaches endLaunch, which uses the window. Always returns true; a failed set-up
// is reported through its responder, not through this result.
bool ZintelAppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application&, ns::DictionaryPtr)
{
    // Before the launch task prepares the media: library brushes travel with their projects.
    ProjectLibraryBrushes::install();
    // Whatever an earlier run left in the temporary folder when it crashed goes now.
    auto files = ns::FileManager::defaultManager();
    ns::temporaries::sweepTemporaryDirectory(files->temporaryDirectory());
    // And what a writer killed before its rename left beside a file that has not been saved again since.
    for (const std::string& root : {files->documentsDirectory(), files->libraryDirectory(), files->cachesDirectory()})
        ns::temporaries::removeStaleBelow(root);
    // A prefix match, so "-XCTestSomething" counts and "XCTest" without the dash does not. A test
    // run gets the window and the stylus display but no navigation controller, account screens or
    // storage set-up.
    isTesting_ = false;
    for (const auto& argument : arguments_)
        if (argument.starts_with("-XCTest"))
            isTesting_ = true;

    const ui::Color accent = ViewConstants::accentColor();
    window_ = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    // Touches stay off until endLaunch, so nothing can be tapped while projects are still being
    // set up or recovered.
    window_->setUserInteractionEnabled(false);
    window_->setTintColor(accent);

    if (!isTesting_) {
        prefetchFirstScreenImages();
        const bool deploy = AppDataConstants::buildIsForDeploy();
        if (deploy)
            CrashReporter::startCrashReporter(AppDataConstants::deployCrashReportID(), false, std::nullopt);
        // Set ahead of the set-up below, so that an error from its commands already has a
        // presenter.
        TWKErrorPresenter::setInstance(TWKErrorPresenter::alertPresenter());
        std::string storagePath = ns::path::appendingComponent(twk::NSPrivateDocumentsDirectory(), "ModelStorage");
        // The two outcomes of the set-up. Success goes on to backup recovery before the launch
        // ends; failure ends it at once.
        auto responder =
            TWKCommandResponder::withTarget(shared_from_this(), &ZintelAppDelegate::initializeApplicationFinished,
                                            &ZintelAppDelegate::initializeApplicationFailed);
        ApplicationCommands::initializeWithStoragePath(storagePath, responder, true);
        // Signed out, the tour comes over the root: its pictures are read while the root is built.
        if (authenticationState() == TWKAuthenticationState::SignedOut && !TourDelegate::hasContinuedWithoutSigningIn())
            TourDelegate::prefetchTourImages();
        // Unlike the deploy build, this one passes the account's profile email to the reporter, or
        // nothing when there is no account.
        if (!deploy) {
            auto account = TWKAccountModel::instance();
            CrashReporter::startCrashReporter(AppDataConstants::nonDeployCrashReportID(), true,
                                              account ? account->profileEmail() : std::nullopt);
        }
        StylusDelegate::setConnectionReporter(
            [](const std::optional<std::string>& modelName) { AnalyticsCommands::trackStylusConnected(modelName); });
        // The device kit works in this window (its pasteboard flashes over it), which has not appeared yet, so
        // the kit's own look-up among the shown windows would find none.
        VoruzaDevice::startWithWindow(window_);
        StylusDelegate::instance()->initiate();
        VoruzaDevice::sharedInstance()->setAccentColor(accent);
        // The root view controller is the bottom of the stack and stays there; the tour is pushed
        // over it and popped off it.
        navigationController_ =
            ZintelNavigationController::createWithRootViewController(RootViewController::instance());
        navigationController_->setNavigationBarHidden(true);
        navigationController_->setDelegate(
            std::static_pointer_cast<ui::NavigationControllerDelegate>(shared_from_this()));
        window_->setRootViewController(navigationController_);
        updateTouchVisualization();
        // Run before the window becomes visible, so a signed-out user meets the tour at once
        // rather than a glimpse of the organizer. The push is not animated for the same reason.
        updateViewControllerVisibility();
        // A set-up that has already failed has ended the launch; a busy view now would never go away.
        if (authenticationState() == TWKAuthenticationState::SignedIn && !initializationEnded_)
            createActivityView(2.0);
    }

    window_->makeKeyAndVisible();
    stylusStateDisplay_ = STYStylusStateVendorHUD::createWithDelegate(StylusDelegate::instance());
    return true;
}

void ZintelAppDelegate::prefetchFirstScreenImages()
{
    ui::prefetchImagesNamed({"organizer_background.png", AppDataConstants::backgroundImageName()},
                            ns::Bundle::mainBundle());
    // The organizer's gallery rows each hold a spinner.
    MYRActivityIndicatorView::prefetchAnimationImages();
}

// Puts the busy view over the navigation stack, or straight on the window when the set-up finishes
// before the stack has been made. Launch asks with a delay of 2.0, backup recovery with 0.1 if no
// busy view exists by then.
void ZintelAppDelegate::createActivityView(double delay)
{
    activityView_ =
        MYRActivityCancelView::createWithParentView(navigationController_ ? navigationController_->view() : window_);
    activityView_->setAccentColor(ViewConstants::accentColor());
    activityView_->setDelay(delay);
    auto model = Model::instance();
    // The wording is chosen once, here; initializeApplicationFinished replaces it when recovery
    // begins. Without a model it reads as plain initializing.
    activityView_->setLabel(model && model->storageRequiresConversion()
                                ? twk::LocalizeZString("$$$/ZintelAppDelegate/Converting=Converting Projects...")
                                : twk::LocalizeZString("$$$/ZintelAppDelegate/Initializing=Initializing..."));
}

bool ZintelAppDelegate::applicationOpenURL(ui::Application&, const std::string&, ns::DictionaryPtr)
{
    return true;
}

// Landscape for every window, whichever one is asked about.
unsigned long ZintelAppDelegate::applicationSupportedInterfaceOrientationsForWindow(ui::Application&, ui::Window*)
{
    return ui::InterfaceOrientationMaskLandscape;
}

// Paired with applicationDidBecomeActive, which resumes the stylus suspended here. Background and
// foreground form a separate pair that suspends and resumes the application commands.
void ZintelAppDelegate::applicationWillResignActive(ui::Application&)
{
    ApplicationCommands::applicationWillResignActive();
    StylusDelegate::instance()->suspend();
}

void ZintelAppDelegate::applicationDidEnterBackground(ui::Application&)
{
    ApplicationCommands::suspendApplication();
}

void ZintelAppDelegate::applicationWillEnterForeground(ui::Application&)
{
    ApplicationCommands::resumeApplication();
    // Read again on each return, so a setting changed while the app was in the background takes
    // effect without a relaunch.
    updateTouchVisualization();
}

void ZintelAppDelegate::applicationDidBecomeActive(ui::Application&)
{
    ApplicationCommands::applicationDidBecomeActive();
    StylusDelegate::instance()->resume();
}

void ZintelAppDelegate::applicationDidReceiveMemoryWarning(ui::Application&)
{
    MemoryCommands::respondToMemoryWarning();
}

void ZintelAppDelegate::applicationWillTerminate(ui::Application&)
{
    removeObservers();
}

// Does nothing when the root has no organizer delegate. Several paths end here, so each must make
// sure that it is the one to call it for its own transition.
void ZintelAppDelegate::projectsLoaded()
{
    if (auto organizer = RootViewController::instance()->organizerViewDelegate())
        organizer->projectsLoaded();
}

// The set-up succeeded, but the launch is not over: touches stay off until the recovery started
// here reports back.
void ZintelAppDelegate::initializeApplicationFinished(const std::any&)
{
    // Without the tour over it (signed in, or signed out by the user's earlier choice) the organizer shows now;
    // under the tour it shows once the tour goes.
    if (authenticationState() == TWKAuthenticationState::SignedIn || !tourIsOnTop())
        projectsLoaded();
    if (!activityView_)
        createActivityView(0.1);
    activityView_->setLabel(twk::LocalizeZString("$$$/BackupRecovery/Loading=Recovering Pelloc..."));
    // Recovery may outlive the delegate, so its callbacks hold a weak pointer and do nothing once
    // the delegate has gone.
    std::weak_ptr<ZintelAppDelegate> weak = shared_from_this();
    PageCommands::recoverBackups(TWKCommandResponder::withResult(
        [weak](const std::any& result) {
            if (auto self = weak.lock())
                self->backupRecoveryFinished(result);
        },
        [weak](const ns::ErrorPtr& error) {
            if (auto self = weak.lock())
                self->initializeApplicationFailed(error);
        }));
}

void ZintelAppDelegate::backupRecoveryFinished(const std::any&)
{
    endLaunch(true);
}

// The cause has already been shown where a command presented it.
void ZintelAppDelegate::initializeApplicationFailed(const ns::ErrorPtr&)
{
    endLaunch(false);
}

// The single end of the launch, for success and failure alike. Only a success passes true: after a
// failure sign-in changes are not observed, though the window still takes touches.
void ZintelAppDelegate::endLaunch(bool observe)
{
    // Read by the launch method, which may still be running if the set-up failed immediately; it
    // then skips making a busy view.
    initializationEnded_ = true;
    if (activityView_) {
        activityView_->dismiss();
        activityView_ = nullptr;
    }
    ApplicationCommands::finishInitialization();
    window_->setUserInteractionEnabled(true);
    if (observe)
        addObservers();
    // Scripts that drive the program wait for this line.
    ns::logDebug(observe ? "Launch finished" : "Launch finished after a failure");
    // The GPU targets start after the next frame, so that the first screen is not kept waiting for them; the
    // media's slots (their brush textures) wait for the first drawing surface to come on screen: a page read or the
    // tour's drawing page.
    startPellocLibraryAfterNextFrame();
}

void ZintelAppDelegate::updateTouchVisualization()
{
    if (AppSettings::create()->visualizeTouches())
        TWKTouchVisualizer::show();
    else
        TWKTouchVisualizer::hide();
}

// Safe to call again: a live connection is kept, so a change is never handled twice.
void ZintelAppDelegate::addObservers()
{
    if (authenticationStateObserver_.isConnected())
        return;
    std::weak_ptr<ZintelAppDelegate> weak = shared_from_this();
    // Seeds the comparison below. Without it the first change would be measured against a stale
    // state and could be taken for a sign-out or for the end of a sign-in.
    lastAuthenticationState_ = authenticationState();
    authenticationStateObserver_ =
        ns::ClassObject::named("TWKAccountModel")
            ->addObserver("instance.authenticationState", [weak](const std::string&, ns::Object&) {
                auto self = weak.lock();
                if (!self)
                    return;
                // A sign-out forgets that the user chose to go on without one: the tour comes back.
                const TWKAuthenticationState now = authenticationState();
                // Must come before the visibility update, which asks whether the user went on
                // without signing in and would otherwise leave the organizer showing.
                if (self->lastAuthenticationState_ == TWKAuthenticationState::SignedIn &&
                    now == TWKAuthenticationState::SignedOut)
                    TourDelegate::forgetContinuedWithoutSigningIn();
                // A sign-in the user started from the organizer (the settings' "Sign In") has ended.
                const bool fromOrganizer =
                    self->lastAuthenticationState_ == TWKAuthenticationState::SigningIn && !self->tourIsOnTop();
                // Both flags are rewritten on every change, so an old one cannot linger. SigningIn
                // to SignedIn without the tour on top sets this one and clears the other;
                // SigningIn to SignedOut does the reverse; with the tour on top both are false.
                self->signInFromOrganizerEnded_ = fromOrganizer && now == TWKAuthenticationState::SignedIn;
                self->signInFromOrganizerGaveUp_ = fromOrganizer && now == TWKAuthenticationState::SignedOut;
                self->lastAuthenticationState_ = now;
                self->updateViewControllerVisibility();
                // Told after the update, which may have dropped the tour; in that case there is
                // nobody left to tell.
                if (auto tour = self->tourViewController_)
                    tour->authenticationStateChanged();
            });
}

void ZintelAppDelegate::removeObservers()
{
    authenticationStateObserver_.disconnect();
}

// Looks one level deep: the controller presented by the key window's root, not one presented on
// top of that. Null when there is no key window, no root or nothing presented.
std::shared_ptr<ui::ViewController> ZintelAppDelegate::presentedController() const
{
    auto key = ui::Application::sharedApplication()->keyWindow();
    auto root = key ? key->rootViewController() : nullptr;
    return root ? root->presentedViewController() : nullptr;
}

// Holding a tour is not enough, since it has to be the top of the stack. This tells a sign-in
// begun in the tour from one begun in the organizer.
bool ZintelAppDelegate::tourIsOnTop() const
{
    return tourViewController_ && navigationController_ &&
           navigationController_->topViewController() == tourViewController_;
}

// The tour must be on top, as the pop removes whatever is there. It goes without animation while
// the presented screen still covers it, so the dismissal reveals the organizer.
// navigationControllerDidShowViewController ignores that pop, which leaves the follow-up work to
// the completion.
void ZintelAppDelegate::popTourAndDismiss(const std::shared_ptr<ui::ViewController>& presented,
                                          std::function<void()> completion)
{
    navigationController_->popViewControllerAnimated(false);
    presented->dismissViewControllerAnimated(true, std::move(completion));
}

// Decides from the current state what should be on screen, and changes nothing while a sign-in is
// in progress. Signed out, the tour goes over the root unless the user declined it; signed in, the
// count of clouds decides: 1 goes straight on, 2 or more open the picker, 0 shows the alert.
void ZintelAppDelegate::updateViewControllerVisibility()
{
    if (!navigationController_ || !TWKAccountModel::instance())
        return;
    auto presented = presentedController();
    std::weak_ptr<ZintelAppDelegate> weak = shared_from_this();
    TWKAuthenticationState state = authenticationState();
    if (state == TWKAuthenticationState::SignedOut) {
        if (navigationController_->topViewController() == RootViewController::instance()) {
            // The user went on without signing in before: the organizer stays, and a sign-in screen shown over it
            // goes with its sign-in (the account model leaves its screens to this delegate).
            if (TourDelegate::hasContinuedWithoutSigningIn()) {
                // The exchange clears the flag as it reads it, so one abandoned sign-in dismisses
                // at most one screen, and an unrelated presented screen is left alone.
                if (presented && std::exchange(signInFromOrganizerGaveUp_, false))
                    presented->dismissViewControllerAnimated(true);
                return;
            }
            if (!tourViewController_) {
                tourDelegate_ = TourDelegate::create();
                tourViewController_ = OGQTourViewController::createWithDelegate(tourDelegate_);
            }
            navigationController_->pushViewController(tourViewController_, false);
        } else if (presented) {
            // The tour is already on top, so only a screen presented over it has to go.
            presented->dismissViewControllerAnimated(true);
        }
    } else if (state == TWKAuthenticationState::SignedIn && tourIsOnTop()) {
        auto clouds = VoruzaCloudManager::sharedManager()->clouds().size();
        if (clouds == 1) {
            if (presented) {
                popTourAndDismiss(presented, [weak] {
                    if (auto self = weak.lock())
                        self->projectsLoaded();
                });
            } else {
                // An animated pop needs no completion: navigationControllerDidShowViewController
                // calls projectsLoaded once the root shows.
                navigationController_->popViewControllerAnimated(true);
            }
            // Dropped so that a later sign-out builds a new tour instead of pushing the used one.
            tourViewController_ = nullptr;
            tourDelegate_ = nullptr;
        } else if (clouds > 1) {
            showCloudPicker();
        } else {
            showNoCloudAlert();
        }
    } else if (state == TWKAuthenticationState::SignedIn && std::exchange(signInFromOrganizerEnded_, false)) {
        // Its sign-in screen goes as the tour's would, the cloud chosen first when there are several.
        auto clouds = VoruzaCloudManager::sharedManager()->clouds().size();
        if (clouds == 1) {
            if (presented)
                presented->dismissViewControllerAnimated(true);
        } else if (clouds > 1) {
            showCloudPicker();
        } else {
            showNoCloudAlert();
        }
    }
}

// Only an animated arrival at the root counts, meaning a tour that was popped with nothing
// presented over it. Pushing the tour and the pop in popTourAndDismiss are not animated and are
// ignored, which keeps projectsLoaded from running twice.
void ZintelAppDelegate::navigationControllerDidShowViewController(ui::NavigationController&,
                                                                  ui::ViewController& controller, bool animated)
{
    if (!animated || &controller != RootViewController::instance().get())
        return;
    // After a cloud was picked the HUD comes first and calls projectsLoaded when it closes, so it
    // is not called here as well.
    if (cloudSelected_) {
        showSyncLocationSelectedHUD();
        cloudSelected_ = false;
    } else {
        projectsLoaded();
    }
}

// The same transition serves push and pop, whichever controllers are involved.
std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
ZintelAppDelegate::navigationControllerAnimationControllerForOperation(ui::NavigationController&,
                                                                       ui::NavigationControllerOperation,
                                                                       ui::ViewController&, ui::ViewController&)
{
    return TransitionSignIn::create();
}

void ZintelAppDelegate::showCloudPicker()
{
    cloudPicker_ = OGQCloudPickerViewController::createWithDelegate(
        std::static_pointer_cast<OGQCloudPickerDelegate>(shared_from_this()), false);
    cloudPicker_->setAccentColor(ViewConstants::accentColor());
    // The picker goes over the sign-in screen when one is up, and otherwise over the navigation
    // stack.
    std::shared_ptr<ui::ViewController> from = presentedController();
    if (!from)
        from = navigationController_;
    from->presentViewController(cloudPicker_, true);
}

// The default cloud is set before the organizer is told to load. With the tour on top, the HUD
// waits until the tour has gone, by one of two routes depending on whether a screen is presented.
void ZintelAppDelegate::didSelectCloud(OGQCloudPickerViewController&, const std::shared_ptr<VoruzaCloud>& cloud)
{
    cloudPicker_ = nullptr;
    TWKAccountCommands::setDefaultCloud(cloud);
    if (!tourIsOnTop()) {
        showSyncLocationSelectedHUD();
        return;
    }
    if (auto presented = presentedController()) {
        std::weak_ptr<ZintelAppDelegate> weak = shared_from_this();
        popTourAndDismiss(presented, [weak] {
            if (auto self = weak.lock())
                self->showSyncLocationSelectedHUD();
        });
    } else {
        // Set before the pop, because the callback that reads it may only learn from this flag
        // that a HUD is due.
        cloudSelected_ = true;
        navigationController_->popViewControllerAnimated(true);
    }
    tourViewController_ = nullptr;
    tourDelegate_ = nullptr;
}

// Backing out of the choice signs the account out. While the observer is connected, that change
// returns through updateViewControllerVisibility, which restores the signed-out screens.
void ZintelAppDelegate::didCancelCloudPicker(OGQCloudPickerViewController&)
{
    cloudPicker_ = nullptr;
    TWKAccountCommands::signOut();
}

// Confirms the choice, then loads the projects when the HUD closes. Callers must not call
// projectsLoaded themselves.
void ZintelAppDelegate::showSyncLocationSelectedHUD()
{
    auto hud = OGQHUDView::createWithFrame(ViewConstants::appFrame());
    hud->setAccentColor(ViewConstants::accentColor());
    hud->setAlertText(twk::LocalizeZString("$$$/CloudPicker/CloudSelected/HUDText=Sync Location Selected"));
    if (navigationController_)
        navigationController_->view()->addSubview(hud);
    // Weak pointers on both sides: the HUD would otherwise own a block that owns the HUD, and
    // neither would be freed.
    std::weak_ptr<ZintelAppDelegate> weak = shared_from_this();
    std::weak_ptr<OGQHUDView> weakHud = hud;
    hud->showWithCompletionBlock([weak, weakHud] {
        if (auto h = weakHud.lock())
            h->removeFromSuperview();
        if (auto self = weak.lock())
            self->projectsLoaded();
    });
}

// The alert is kept in a member while it shows and let go on dismissal. This object is its
// delegate, so the sign-out happens there and not here.
void ZintelAppDelegate::showNoCloudAlert()
{
    noCloudAlert_ = ui::AlertView::create(
        twk::LocalizeZString("$$$/CloudPicker/NoCloudAlert/Title=Access Required"),
        twk::LocalizeZString("$$$/CloudPicker/NoCloudAlert/Message=This account does not have required access to a "
                             "sync storage location. Please sign in with a different account."),
        std::static_pointer_cast<ui::AlertViewDelegate>(shared_from_this()),
        twk::LocalizeZString("$$$/CloudPicker/NoCloudAlert/Dismiss=OK"), {});
    noCloudAlert_->show();
}

void ZintelAppDelegate::alertViewDidDismissWithButtonIndex(ui::AlertView&, long buttonIndex)
{
    noCloudAlert_ = nullptr;
    // OK is the alert's one button, at index 0. An account without a cloud cannot go on, so
    // acknowledging the alert signs it out and lets the user try another.
    if (buttonIndex == 0)
        TWKAccountCommands::signOut();
}
