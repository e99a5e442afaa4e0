#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/containers/PopoverView.h"
#include "platform/ui/kernel/ViewController.h"
#include "ui/assets/VoruzaAssetBrowserContracts.h"
#include "ui/assets/grid/VoruzaAssetBrowserSourceSelection.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class Label;
} // namespace ui

// A grid opening a one-up view asks the container to take its banner away.
inline constexpr const char VoruzaAssetBrowserHideOfflinePopupNotification[] = "HideOfflinePopupNotification";
// The one-up viewer's view on the key window; while it is there it shows its own offline banner.
inline constexpr long kVoruzaAssetBrowserOneUpViewTag = 1877243;

// A popover view shown at once, its delegate set after showing.
class VoruzaAssetBrowserContextMenu : public ui::PopoverView {
public:
    static std::shared_ptr<VoruzaAssetBrowserContextMenu>
    showPopoverAtPoint(cg::Point point, const std::shared_ptr<ui::View>& inView,
                       const std::shared_ptr<ui::View>& withContentView,
                       std::weak_ptr<ui::PopoverViewDelegate> delegate);
    const char* className() const override { return "VoruzaAssetBrowserContextMenu"; }

protected:
    friend class ui::View;
    VoruzaAssetBrowserContextMenu() = default;
};

// The asset browser's first screen: one component per offered source (the cloud files' folder screen, the photo
// collections when their scene is registered, the design libraries), exactly one shown in the main area under a
// two-button toolbar (my assets / design libraries) with a sliding underline, an offline banner, the bar's close
// and account items and title view, the dimming behind popovers, and the count of screens that want the spinner.
// Main thread only.
class VoruzaAssetBrowserContainerViewController : public ui::ViewController,
                                                  public VoruzaAssetBrowserContainerViewControllerDelegate,
                                                  public VoruzaCommonAccountViewControllerDelegate,
                                                  public ui::PopoverControllerDelegate,
                                                  public ui::PopoverViewDelegate {
public:
    static constexpr const char* kScene = "VoruzaAssetBrowserContainerViewController";
    static constexpr const char* kPhotoStoryboardPad = "PhotoBrowser_iPad";
    static constexpr const char* kPhotoStoryboardPhone = "PhotoBrowser_iPhone";
    static constexpr const char* kPhotoCollectionsScene = "VoruzaPhotoCollectionsViewController";
    static constexpr double kSwitchDuration = 0.25;

    static std::shared_ptr<VoruzaAssetBrowserContainerViewController> create();
    // This screen in the asset browser's storyboards and the folder screen in the file browser's.
    static void registerScenes();
    const char* className() const override { return "VoruzaAssetBrowserContainerViewController"; }

    // What a component is given, and the two dictionaries of components by source type.
    using Components = std::map<std::string, std::shared_ptr<ui::ViewController>>;
    const Components& assetBrowserComponents() const { return assetComponents_; }
    const Components& libraryBrowserComponents() const { return libraryComponents_; }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    std::shared_ptr<VoruzaAssetBrowserNavigationController> assetBrowserNavigationController() const
    {
        return navigation_.lock();
    }
    const std::shared_ptr<ui::View>& mainViewContainer() const { return mainViewContainer_; }
    const std::shared_ptr<ui::View>& topToolbarView() const { return topToolbar_; }
    const std::shared_ptr<ui::Button>& myAssetsToolbarButton() const { return assetsButton_; }
    const std::shared_ptr<ui::Button>& myLibrariesToolbarButton() const { return librariesButton_; }
    const std::shared_ptr<ui::View>& topToolbarSelectionUnderlineView() const { return underline_; }
    const std::shared_ptr<ui::View>& offlineBanner() const { return offlineBanner_; }
    const std::shared_ptr<ui::View>& translucentBackgroundView() const { return translucentBackgroundView_; }
    // The pointer texts of the requesters counted now.
    const std::vector<std::string>& viewControllerSpinnerAnimationStartCount() const { return spinnerRequesters_; }
    // The first child that is a component; none before one is shown.
    std::shared_ptr<VoruzaCommonCollectionDisplayProtocol> currentEmbeddedViewController() const;
    std::shared_ptr<ui::ViewController> currentComponent() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void showComponent(const std::string& type, bool animated = false);
    void resetNavigationBar();
    void sourceTypeChanged(const std::optional<std::string>& type);
    void handleMyLibrariesBarButton();
    void handleMyAssetsBarButton();
    void showOfflineBannerAnimated(bool animated);
    void hideOfflineBannerAnimated(bool animated);
    void enableNavigationItems(bool enable);
    // Asks the navigation controller to close the browser, then tells the caller nothing was picked.
    void dismissAssetBrowser();
    // A tablet shows the account menu in a popover from the account item, the bar's items disabled meanwhile; a
    // phone pushes it.
    void accountToolbarButtonHandler();
    void willSwitchAccount() override { dismissAccountPopover(); }
    void didSelectEditSettings() override { dismissAccountPopover(); }
    void popoverControllerDidDismissPopover(ui::PopoverController&) override { enableNavigationItems(true); }

    // What the components ask.
    std::shared_ptr<ui::ViewController> containerViewController() override;
    std::shared_ptr<ui::View> containerView() override { return mainViewContainer_; }
    std::map<std::string, std::string> availableDataSourceTitles() override { return titles_; }
    std::map<std::string, std::string> availableDataSourceImageNames() override { return imageNames_; }
    void didSelectSourceType(const std::string& type) override;
    // The phones' source popup, 230 points wide, at the centre of the navigation controller's view raised by half its
    // height, over the dimming.
    void presentSourceTypeSelectionPopover() override { showSourceTypeSelectorPopover(true); }
    void showSourceTypeSelectorPopover(bool show);
    const std::shared_ptr<ui::PopoverView>& sourcePopover() const { return sourcePopover_; }
    const std::shared_ptr<VoruzaAssetBrowserSourceSelectionPopupViewController>& sourceTypeSelectionMenu() const
    {
        return sourceTypeSelectionMenu_;
    }
    void popoverViewWillDismiss(ui::PopoverView&) override { showTranslucentBackgroundView(false, true); }
    void startAnimatingLoadingSpinnerFor(const void* requester) override;
    void stopAnimatingLoadingSpinnerFor(const void* requester) override;
    std::shared_ptr<ui::NavigationItem> navigationItem() override { return ui::ViewController::navigationItem(); }
    std::shared_ptr<ui::BarButtonItem> navigationBarCloseBarButtonItem() override { return closeItem_; }
    std::shared_ptr<ui::BarButtonItem> navigationBarAccountBarButtonItem() override { return accountItem_; }
    std::shared_ptr<ui::View> navigationBarTitleView() override { return titleView_; }
    void showTranslucentBackgroundView(bool show, bool animated) override;
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) override { cloud_ = std::move(cloud); }
    void setAssetBrowserNavigationController(std::weak_ptr<VoruzaAssetBrowserNavigationController> navigation) override
    {
        navigation_ = std::move(navigation);
    }

protected:
    friend class ui::ViewController;
    VoruzaAssetBrowserContainerViewController() = default;

private:
    std::shared_ptr<VoruzaAssetBrowserContainerViewController> self();
    void initBrowserComponents();
    void addComponent(const std::string& type, const std::shared_ptr<ui::ViewController>& component);
    void makeTitleView();
    void placeUnderline();
    cg::Rect underlineFrameUnder(const std::shared_ptr<ui::Button>& button) const;
    void switchTo(bool libraries);
    void layoutMain();
    void dismissAccountPopover();

    std::weak_ptr<VoruzaAssetBrowserNavigationController> navigation_;
    std::shared_ptr<VoruzaCloud> cloud_;
    std::shared_ptr<ui::BarButtonItem> closeItem_;
    std::shared_ptr<ui::BarButtonItem> accountItem_;
    std::shared_ptr<ui::View> titleView_;
    Components assetComponents_;
    Components libraryComponents_;
    std::map<std::string, std::string> titles_;
    std::map<std::string, std::string> imageNames_;
    std::shared_ptr<ui::View> mainViewContainer_;
    std::shared_ptr<ui::View> topToolbar_;
    std::shared_ptr<ui::View> topToolbarButtons_;
    std::shared_ptr<ui::Button> assetsButton_;
    std::shared_ptr<ui::Button> librariesButton_;
    std::shared_ptr<ui::View> separator_;
    double separatorHeight_ = 1;
    double mainTop_ = 0;
    double mainBottom_ = 0;
    std::shared_ptr<ui::View> offlineBanner_;
    std::shared_ptr<ui::Label> offlineBannerLabel_;
    double offlineBannerTop_ = 0;
    std::shared_ptr<ui::View> underline_;
    std::shared_ptr<ui::View> translucentBackgroundView_;
    std::shared_ptr<ui::PopoverView> sourcePopover_;
    std::shared_ptr<VoruzaAssetBrowserSourceSelectionPopupViewController> sourceTypeSelectionMenu_;
    std::shared_ptr<ui::ViewController> accountMenu_;
    std::shared_ptr<ui::PopoverController> accountPopover_;
    std::vector<std::string> spinnerRequesters_;
    std::vector<ns::Connection> observers_;
    bool changingTopLevelDataSource_ = false;
    bool appeared_ = false; // between this screen's appearance and its leaving
};
