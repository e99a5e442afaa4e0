#pragma once

#include "platform/foundation/objects/Connection.h"
#include "kit/account/TWKAccountModel.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/containers/NavigationController.h"
#include "sharedui/cloudpicker/OGQCloudPickerViewController.h"

#include <any>
#include <memory>
#include <string>
#include <vector>

class MYRActivityCancelView;
class OGQTourViewController;
class STYStylusStateVendorHUD;
class TourDelegate;
class ZintelNavigationController;

namespace ui {
class Window;
}

// The application delegate: builds the window and the view hierarchy, starts crash reporting and the
// model, recovers an autosaved page, and forwards the lifecycle events. Main thread.
class ZintelAppDelegate : public ui::ApplicationDelegate,
                          public ui::NavigationControllerDelegate,
                          public OGQCloudPickerDelegate,
                          public ui::AlertViewDelegate,
                          public std::enable_shared_from_this<ZintelAppDelegate> {
public:
    // The process arguments decide whether the test harness started the application.
    static std::shared_ptr<ZintelAppDelegate> create(std::vector<std::string> arguments);
    explicit ZintelAppDelegate(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}
    // Starts reading the first screen's largest pictures (the root's background, the pages' paper) and its spinner's
    // frames on workers, for the screen's scale: the program's entry calls it once the window has started, before the
    // launch, so that the reads overlap the rest of its start. The launch calls it too; a picture read or being read is
    // not read again.
    static void prefetchFirstScreenImages();
    ~ZintelAppDelegate() override;

    bool applicationDidFinishLaunchingWithOptions(ui::Application&, ns::DictionaryPtr options) override;
    bool applicationOpenURL(ui::Application&, const std::string& url, ns::DictionaryPtr options) override;
    unsigned long applicationSupportedInterfaceOrientationsForWindow(ui::Application&, ui::Window*) override;
    void applicationWillResignActive(ui::Application&) override;
    void applicationDidEnterBackground(ui::Application&) override;
    void applicationWillEnterForeground(ui::Application&) override;
    void applicationDidBecomeActive(ui::Application&) override;
    void applicationDidReceiveMemoryWarning(ui::Application&) override;
    void applicationWillTerminate(ui::Application&) override;

    void initializeApplicationFinished(const std::any& result);
    void initializeApplicationFailed(const ns::ErrorPtr& error);
    void backupRecoveryFinished(const std::any& result);

    void updateTouchVisualization();
    void updateViewControllerVisibility();
    void addObservers();
    void removeObservers();

    void navigationControllerDidShowViewController(ui::NavigationController&, ui::ViewController& controller,
                                                   bool animated) override;
    std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
    navigationControllerAnimationControllerForOperation(ui::NavigationController&, ui::NavigationControllerOperation,
                                                        ui::ViewController&, ui::ViewController&) override;

    void showCloudPicker();
    void didSelectCloud(OGQCloudPickerViewController& picker, const std::shared_ptr<VoruzaCloud>& cloud) override;
    void didCancelCloudPicker(OGQCloudPickerViewController& picker) override;
    void showSyncLocationSelectedHUD();
    void showNoCloudAlert();
    void alertViewDidDismissWithButtonIndex(ui::AlertView&, long buttonIndex) override;

    const std::shared_ptr<ui::Window>& window() const { return window_; }
    const std::shared_ptr<ZintelNavigationController>& navigationController() const { return navigationController_; }
    const std::shared_ptr<MYRActivityCancelView>& activityView() const { return activityView_; }
    const std::shared_ptr<OGQTourViewController>& tourViewController() const { return tourViewController_; }
    const std::shared_ptr<OGQCloudPickerViewController>& cloudPicker() const { return cloudPicker_; }
    const std::shared_ptr<STYStylusStateVendorHUD>& stylusStateDisplay() const { return stylusStateDisplay_; }
    bool isTesting() const { return isTesting_; }
    bool addedObservers() const { return authenticationStateObserver_.isConnected(); }

private:
    void endLaunch(bool observe);
    void createActivityView(double delay);
    void projectsLoaded();
    void popTourAndDismiss(const std::shared_ptr<ui::ViewController>& presented, std::function<void()> completion);
    std::shared_ptr<ui::ViewController> presentedController() const;
    bool tourIsOnTop() const;

    std::vector<std::string> arguments_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ZintelNavigationController> navigationController_;
    std::shared_ptr<MYRActivityCancelView> activityView_;
    std::shared_ptr<TourDelegate> tourDelegate_;
    std::shared_ptr<OGQTourViewController> tourViewController_;
    std::shared_ptr<OGQCloudPickerViewController> cloudPicker_;
    std::shared_ptr<STYStylusStateVendorHUD> stylusStateDisplay_;
    std::shared_ptr<ui::AlertView> noCloudAlert_;
    ns::Connection authenticationStateObserver_;
    bool cloudSelected_ = false;
    TWKAuthenticationState lastAuthenticationState_ = TWKAuthenticationState::SignedOut;
    bool signInFromOrganizerEnded_ = false;
    // Likewise, a sign-in from the organizer that ended without signing in (closed, or failed).
    bool signInFromOrganizerGaveUp_ = false;
    bool isTesting_ = false;
    bool initializationEnded_ = false;
};
