#pragma once

#include "model/assets/VoruzaAppLibraryDataSource.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/kernel/ViewController.h"
#include "ui/assets/VoruzaAssetBrowserContracts.h"
#include "ui/assets/VoruzaCommonPopoverController.h"

#include <memory>
#include <vector>

namespace ui {
class ActivityIndicatorView;
class BarButtonItem;
class Button;
class ImageView;
class Label;
class LayoutConstraint;
} // namespace ui
class VoruzaCloud;
class VoruzaAppLibraryDisplayProtocol;
class VoruzaAppLibraryMainViewController;

// The catalogue's root screen: Close, the account button and the logo title in the bar, the offline banner over
// the embedded list (the grid on a tablet, the table on a phone), the spinner while the first load runs and the
// failed state's picture and text.
class VoruzaAppLibraryContainerViewController : public ui::ViewController,
                                                public VoruzaAppLibraryDataSourceDelegate,
                                                public VoruzaCommonAccountViewControllerDelegate,
                                                public VoruzaCommonPopoverControllerDelegate {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaAppLibraryContainerViewController";
    static constexpr double kOfflineBannerHeight = 30;
    static constexpr double kOfflineAnimationDuration = 0.3;

    static std::shared_ptr<VoruzaAppLibraryContainerViewController> create();
    const char* className() const override { return "VoruzaAppLibraryContainerViewController"; }

    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    void setCloud(std::shared_ptr<VoruzaCloud> cloud);
    std::shared_ptr<VoruzaAppLibraryMainViewController> mainViewController() const { return main_.lock(); }
    void setMainViewController(std::weak_ptr<VoruzaAppLibraryMainViewController> main) { main_ = std::move(main); }
    const std::shared_ptr<VoruzaAppLibraryDataSource>& dataSource() const { return dataSource_; }
    bool showingMyAccountView() const { return showingMyAccountView_; }

    // Outlets of the scene.
    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::LayoutConstraint> containerViewToSuperviewContraint;
    std::shared_ptr<ui::ActivityIndicatorView> spinner;
    std::shared_ptr<ui::View> emptyStateView;
    std::shared_ptr<ui::ImageView> emptyStateImage;
    std::shared_ptr<ui::Label> emptyStateTitleLabel;
    std::shared_ptr<ui::Label> offlineBannerLabel;
    std::shared_ptr<ui::View> offlineBannerBar;
    // Made in code: installed while the banner shows.
    std::shared_ptr<ui::LayoutConstraint> containerViewToOfflineBanner;
    std::shared_ptr<ui::BarButtonItem> closeBarButtonItem, navBarSettingsBarButtonItem;
    std::shared_ptr<ui::Button> userInfoButton;

    void dismissAppLibrary();
    void presentAccountPopover();
    void dismissAccountPopover();
    void enableNavigationItems(bool enabled);
    // The next account tap makes a new account view (after a new sign-in).
    void resetAccountDropdown();
    // The last child controller that is a catalogue list.
    std::shared_ptr<VoruzaAppLibraryDisplayProtocol> currentEmbeddedViewController() const;
    // The account view, once made.
    const std::shared_ptr<ui::ViewController>& myAccountMenu() const { return myAccountMenu_; }
    const std::shared_ptr<VoruzaCommonPopoverController>& toolbarPopoverController() const { return popover_; }

    void wentOffline();
    void wentOnline();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;

    void didLoadAppLibraryItemsFromScratch() override;
    void didFailToLoadAppLibraryItemsWithError(const ns::ErrorPtr& error) override;
    void willSwitchAccount() override;
    void didSelectEditSettings() override;
    bool popoverControllerShouldDismissPopover(VoruzaCommonPopoverController& popover) override;

private:
    void makeBarItems();
    void embedList();

    std::shared_ptr<VoruzaCloud> cloud_;
    std::weak_ptr<VoruzaAppLibraryMainViewController> main_;
    std::shared_ptr<VoruzaAppLibraryDataSource> dataSource_;
    std::shared_ptr<ui::ViewController> myAccountMenu_;
    std::shared_ptr<VoruzaCommonPopoverController> popover_;
    bool showingMyAccountView_ = false;
    std::vector<ns::Connection> notices_;
};
