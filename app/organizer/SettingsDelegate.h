#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/kernel/View.h"
#include "sharedui/settings/OGQSettingsViewController.h"
#include "sharedui/tutorials/OGQTutorialViewController.h"

#include <vector>
#include <functional>
#include <memory>

namespace ui {
class Button;
class Label;
} // namespace ui
class MYRActivityIndicatorView;

// The settings panel's actions, kept by the root view controller after the panel closes.
class SettingsDelegate : public OGQSettingsDelegate,
                         public OGQTutorialDelegate,
                         public ui::ViewControllerTransitioningDelegate,
                         public std::enable_shared_from_this<SettingsDelegate> {
public:
    static std::shared_ptr<SettingsDelegate> init() { return std::make_shared<SettingsDelegate>(); }

    void setAnalyticsOptIn(bool optIn) override;
    void provideFeedback() override;
    // One catalogue at a time: taps while it comes up do nothing.
    void downloadApps() override;
    void showTutorials() override;
    void resetTooltips() override;
    void updateSyncAssets() override;
    void setMinimumNetworkStateForSynchronizingIsWifi(bool wifiOnly) override;
    bool implementsShowBackingUpViewWithCancelAction() const override { return true; }
    void showBackingUpViewWithCancelAction(std::function<void()> cancel) override;
    void signOut() override;
    // The settings close, then the sign-in starts in the desktop's browser.
    void signIn() override;
    void closeSettings() override;
    void profileEditDidCompleteWithFolivoUser(const std::shared_ptr<OGQFolivoUser>& user) override;
    void setDefaultCloud(const VoruzaCloudPtr& cloud) override;

    // The tutorial viewer's, and its zoom in and out.
    void didDismissTutorialViewController(OGQTutorialViewController& viewer) override;
    std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
    animationControllerForPresentedController(ui::ViewController& presented, ui::ViewController& presenting,
                                              ui::ViewController& source) override;
    std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
    animationControllerForDismissedController(ui::ViewController& dismissed) override;

    bool isPresentingAppLibrary() const { return isPresentingAppLibrary_; }

private:
    bool isPresentingAppLibrary_ = false;
};

// What the settings panel shows: the application's texts and links, the account, storage and sync options.
class SettingsData : public OGQSettingsData {
public:
    static std::shared_ptr<SettingsData> init() { return std::make_shared<SettingsData>(); }

    double xOffset() const override;
    double buttonHeight() const override;
    ui::Color accentColor() const override;
    std::string appDescriptionHeader() const override;
    // "Version" and the main bundle's short version.
    std::string appDescriptionTitle() const override;
    std::string appUsageLearnMoreText() const override;
    ns::ArrayPtr appDescription() const override;
    std::string aboutMenuTitle() const override;
    std::string twitterGoURL() const override;
    std::string facebookGoURL() const override;
    std::string folivoGoURL() const override;
    bool analyticsOptIn() const override;
    // The model's asset context, else contexts of a former user or cloud still uploading.
    bool hasPendingUploads() const override;
    bool minimumNetworkStateForSynchronizingIsMobile() const override;
    std::shared_ptr<OGQFolivoUser> folivoUser() const override;
    cg::Image folivoUserImage() const override;
    double storageUsed() const override;
    double storageQuota() const override;
    VoruzaCloudPtr defaultCloud() const override;
    std::vector<VoruzaCloudPtr> clouds() const override;
    std::string profileEmail() const override;
    bool isEnterpriseUser() const override;
    // Asked of the network once per process.
    bool cellularAvailable() const override;
    std::string appName() const override { return "Pelloc"; }
    bool isSignedIn() const override;
    std::string appStoreId() const override;
};

// The box over the screen while a switch of users waits for the last uploads: a spinner, what is happening
// and a cancel button. It goes once the account has signed out, or on cancel.
class SettingsBackingUpView : public ui::View {
public:
    static std::shared_ptr<SettingsBackingUpView> createWithParentView(ui::View& parent);
    static std::shared_ptr<SettingsBackingUpView> initWithFrame(const ui::Rect& frame);
    ~SettingsBackingUpView() override;
    const char* className() const override { return "SettingsBackingUpView"; }

    const ui::Color& accentColor() const { return accentColor_; }
    void setAccentColor(const ui::Color& color);
    void setCancelAction(std::function<void()> action) { cancelAction_ = std::move(action); }
    // Runs the cancel action, then dismiss.
    void cancelAction();
    void dismiss();
    void updateLabel();

    const std::shared_ptr<ui::View>& alertView() const { return alertView_; }
    const std::shared_ptr<MYRActivityIndicatorView>& activityIndicatorView() const { return activityIndicatorView_; }
    const std::shared_ptr<ui::Label>& alertLabel() const { return alertLabel_; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }

protected:
    friend class ui::View;
    SettingsBackingUpView() = default;

private:
    void createBackgroundView(const ui::Rect& rect);
    void createAlertView(const ui::Rect& rect);
    void addObservers();
    void removeObservers();

    std::shared_ptr<ui::View> alertView_;
    std::shared_ptr<MYRActivityIndicatorView> activityIndicatorView_;
    std::shared_ptr<ui::Label> alertLabel_;
    std::shared_ptr<ui::Button> cancelButton_;
    ui::Color accentColor_{0, 0, 0, 1};
    std::function<void()> cancelAction_;
    std::vector<ns::Connection> observers_; // the account's network and sign-in state
};
