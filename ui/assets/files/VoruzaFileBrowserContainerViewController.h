#pragma once

#include "platform/foundation/objects/Connection.h"
#include "ui/assets/VoruzaAssetBrowserContracts.h"
#include "ui/assets/common/VoruzaCommonDisconnectAlert.h"
#include "ui/assets/files/VoruzaAssetFilteredDataSource.h"
#include "ui/assets/files/VoruzaFileBrowserMoreMenu.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/containers/PopoverView.h"
#include "platform/ui/controls/TextField.h"

#include "platform/ui/kernel/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaAssetFolder;
class VoruzaCommonErrorViewController;
namespace ui {
class BarButtonItem;
class Button;
class Label;
class NavigationItem;
} // namespace ui

// Which of the two presentations a folder shows.
enum class VoruzaFileBrowserLayout { List = 1, Grid = 2 };

// One folder of the user's cloud storage inside the asset browser: its filtered data source, its grid or its
// list (the folder area stays empty while their scenes are not registered), the loading
// states, the full-screen error screen of a first page that fails, the offline banner of pushed folders, the
// disconnect alert and the multi-selection toolbar. The root instance is the browser container's files
// component. Main thread only.
class VoruzaFileBrowserContainerViewController : public ui::ViewController,
                                                 public VoruzaCommonCollectionDisplayProtocol,
                                                 public VoruzaAssetFilteredDataSourceDelegate,
                                                 public VoruzaFileBrowserSortProtocol,
                                                 public VoruzaCommonDisconnectAlertDelegate,
                                                 public VoruzaFileBrowserMoreToolbarButtonDelegate,
                                                 public VoruzaCommonAccountViewControllerDelegate,
                                                 public ui::TextFieldDelegate,
                                                 public ui::PopoverControllerDelegate,
                                                 public ui::PopoverViewDelegate {
public:
    static std::shared_ptr<VoruzaFileBrowserContainerViewController> create();
    const char* className() const override { return "VoruzaFileBrowserContainerViewController"; }

    const std::shared_ptr<VoruzaAssetFolder>& targetFolder() const { return targetFolder_; }
    void setTargetFolder(std::shared_ptr<VoruzaAssetFolder> folder) { targetFolder_ = std::move(folder); }
    const std::shared_ptr<ui::View>& navigationBarTitleView() const { return titleView_; }
    void setNavigationBarTitleView(std::shared_ptr<ui::View> view) { titleView_ = std::move(view); }
    const std::string& dataSourceType() const { return dataSourceType_; }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    std::shared_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> assetBrowserDelegate() const
    {
        return browserDelegate_.lock();
    }
    std::shared_ptr<VoruzaAssetBrowserNavigationController> assetBrowserNavigationController() const
    {
        return navigation_.lock();
    }
    const std::shared_ptr<VoruzaAssetFilteredDataSource>& dataSource() const { return dataSource_; }
    bool rootCollection() const { return rootCollection_; }
    bool dataLoaded() const { return dataLoaded_; }
    std::shared_ptr<VoruzaCommonErrorViewController> errorViewController() const { return errorView_.lock(); }
    const std::shared_ptr<ui::View>& mainViewContainer() const { return mainViewContainer_; }
    const std::shared_ptr<ui::View>& offlineBanner() const { return offlineBanner_; }
    const std::shared_ptr<ui::View>& bottomToolbarView() const { return bottomToolbar_; }
    const std::shared_ptr<ui::Button>& multiSelectOpenButton() const { return openButton_; }
    const std::shared_ptr<ui::Button>& multiSelectCancelButton() const { return clearButton_; }
    double bottomToolbarHeight() const { return bottomToolbarHeight_; }
    // The grid and the list, in that order, for those whose scenes are registered.
    const std::vector<std::shared_ptr<ui::ViewController>>& fileViews() const { return fileViews_; }
    // The first child that is a presentation; none before one is placed.
    std::shared_ptr<VoruzaCommonCollectionDisplayProtocol> currentEmbeddedViewController() const;

    // What the error screen says when a folder's first page fails: offline, cloud unreachable, or by HTTP status.
    std::string errorMessageForError(const ns::ErrorPtr& error) const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // The browser container's calls.
    void setupNavigationBar() override;
    std::optional<std::string> localizedDataSourceName() override;
    std::optional<std::string> dataSourceImageName() override { return "button-source-selection-files-image"; }
    void refreshAnimated(bool animated) override;
    void loadItems() override;
    void insertSections(const std::set<std::size_t>& sections, const std::vector<ns::IndexPath>& rows) override;
    void showLoadingFooter() override;
    void showErrorFooter() override;
    void hideFooter() override;
    void showBottomToolbar(bool show) override;
    bool implementsSourceSelectorContentOffset() const override { return true; }
    cg::Point sourceSelectorContentOffset() override;
    void setSourceSelectorContentOffset(cg::Point offset) override;
    void setAssetBrowserNavigationController(std::weak_ptr<VoruzaAssetBrowserNavigationController> navigation) override
    {
        navigation_ = std::move(navigation);
    }
    void setAssetBrowserDelegate(std::weak_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> delegate) override
    {
        browserDelegate_ = std::move(delegate);
    }
    void setDataSourceType(const std::string& type) override { dataSourceType_ = type; }
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) override { cloud_ = std::move(cloud); }

    // Sorting, forwarded to the data source.
    void sortFolderByType(long sortType, long sortState) override;
    std::shared_ptr<VoruzaFileBrowserSortIndexCollation> sortIndexCollator() const override { return collator_; }
    void setSortIndexCollator(std::shared_ptr<VoruzaFileBrowserSortIndexCollation> collation) override
    {
        collator_ = std::move(collation);
    }
    // The more menu's two items: the other layout (faded over 0.2 s) and the other sort, each remembered.
    bool supportsVisualStyleChanges() override { return true; }
    bool supportsSorting() override { return true; }
    void didSelectChangeVisualStyle() override;
    void didSelectChangeSortType() override;

    // The bar: in the root the browser container's navigation item, in a folder its own. Right items from the
    // outside in: account (tablets, when accounts may switch), search, more; only search while the learned setting
    // hides the bar's buttons.
    std::shared_ptr<ui::NavigationItem> navItem();
    void resetNavigationBar();
    const std::shared_ptr<ui::BarButtonItem>& navigationBarAccountBarButtonItem() const { return accountItem_; }
    const std::shared_ptr<ui::BarButtonItem>& navigationBarSearchBarButtonItem() const { return searchItem_; }
    const std::shared_ptr<ui::BarButtonItem>& navigationBarMoreBarButtonItem() const { return moreItem_; }
    const std::shared_ptr<ui::TextField>& navigationBarSearchField() const { return searchField_; }
    const std::shared_ptr<ui::View>& translucentSearchView() const { return translucentSearchView_; }
    const std::shared_ptr<ui::View>& translucentBackgroundView() const { return translucentBackgroundView_; }
    const std::shared_ptr<ui::PopoverView>& toolbarButtonPopover() const { return toolbarButtonPopover_; }
    const std::shared_ptr<ui::PopoverController>& toolbarPopoverController() const { return toolbarPopoverController_; }
    const std::shared_ptr<VoruzaFileBrowserMoreToolbarButtonViewController>& moreToolbarPopoverMenu() const
    {
        return moreMenu_;
    }
    const std::shared_ptr<ui::ViewController>& myAccountMenu() const { return accountMenu_; }
    bool searching() const { return searching_; }
    const std::optional<std::string>& searchText() const { return searchText_; }
    // Search: the bar becomes a field and Cancel; every change of the text filters the folder at once.
    void searchToolbarButtonHandler();
    void dismissKeyboardHandler();
    void handleTranslucentSearchViewGesture() { resetNavigationBar(); }
    void enteredSearchMode() override;
    void updatedSearch(const std::string& text) override { applySearch(text); }
    void exitedSearchMode() override;
    void updateTranslucentSearchViewToShow(bool show, bool force);
    void showTranslucentBackgroundView(bool show, bool animated);
    // The more menu: a platform popover from its item on a tablet, a popover view at the centre over the dimming on
    // a phone.
    void moreToolbarButtonHandler() { showMoreMenu(true); }
    // A turn closes a phone's more menu, which would otherwise stay where the old bounds put it; More opens it again.
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void showMoreMenu(bool show);
    void accountToolbarButtonHandler();
    void dismissAccountPopover();
    void didSelectMyAccount() override;
    void enableNavigationItems(bool enable);
    void willSwitchAccount() override { dismissAccountPopover(); }
    void didSelectEditSettings() override { dismissAccountPopover(); }
    void popoverControllerDidDismissPopover(ui::PopoverController&) override { enableNavigationItems(true); }
    void popoverViewWillDismiss(ui::PopoverView&) override { showTranslucentBackgroundView(false, true); }
    void popoverViewDidDismiss(ui::PopoverView&) override;
    // The search field's delegate.
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, cg::TextRange range,
                                                const std::string& replacement) override;
    bool textFieldShouldClear(ui::TextField& field) override;
    void showFilesDataSource();
    void showAssetsAsListAnimated(bool animated);
    void showAssetsAsGridAnimated(bool animated);

    // The data source's reports.
    void willLoadDataFromScratch() override;
    void willLoadNextPageForExistingFolder() override;
    void willLoadNextPageForNonExistingFolder() override;
    void didLoadMoreDataWithCount(std::size_t count, const Sections& sections, const Rows& rows) override;
    void didFailToLoadMoreDataWithError(const ns::ErrorPtr& error) override;
    void didSortByType(long sortType, long stage) override;
    void didStartLoadingMorePagesToFilter() override;
    void didStopLoadingMorePagesToFilter() override;
    void didClearFilterString() override;

    // The multi-selection toolbar: 56 points on a tablet, 49 on a phone; faded over 0.25 s when animated.
    void configureMultiSelectButtonsAnimated(bool animated);
    void handleMultiSelectOpenButton();
    void handleMultiSelectCancelButton();

    // Notification handlers.
    void containerViewRequestRefreshNotification();
    void handleVoruzaStorageServiceDisconnectedNotification();
    void wentOffline();
    void wentOnline();
    // The disconnect alert's retry: the files service reconnects and the folder loads from scratch.
    void alertViewClickedButtonAtIndex(ui::AlertView* alertView, long buttonIndex) override;

protected:
    friend class ui::ViewController;
    VoruzaFileBrowserContainerViewController() = default;

private:
    std::shared_ptr<VoruzaFileBrowserContainerViewController> self();
    void requestSpinner();
    void withdrawSpinner();
    void addViewToContainer(const std::shared_ptr<ui::ViewController>& controller);
    void removeViewFromContainer(const std::shared_ptr<ui::ViewController>& controller);
    void showPresentation(const std::shared_ptr<ui::ViewController>& controller, bool animated);
    void transition(const std::shared_ptr<ui::ViewController>& from, const std::shared_ptr<ui::ViewController>& to,
                    bool animated);
    void removeErrorScreen();
    void reconnectFiles(const std::shared_ptr<VoruzaCloud>& cloud);
    void layoutToolbar();
    void applySearch(const std::optional<std::string>& text);
    void layoutTranslucentBackgroundView();
    std::shared_ptr<ui::ViewController> makeAccountMenu();

    std::shared_ptr<VoruzaAssetFolder> targetFolder_;
    std::shared_ptr<VoruzaFileBrowserSortIndexCollation> collator_;
    std::shared_ptr<ui::View> titleView_;
    std::shared_ptr<ui::BarButtonItem> accountItem_;
    std::shared_ptr<ui::BarButtonItem> searchItem_;
    std::shared_ptr<ui::BarButtonItem> moreItem_;
    std::shared_ptr<ui::TextField> searchField_;
    std::shared_ptr<ui::View> translucentSearchView_;
    std::shared_ptr<ui::View> translucentBackgroundView_;
    std::shared_ptr<ui::PopoverView> toolbarButtonPopover_;
    std::shared_ptr<ui::PopoverController> toolbarPopoverController_;
    std::shared_ptr<VoruzaFileBrowserMoreToolbarButtonViewController> moreMenu_;
    std::shared_ptr<ui::ViewController> accountMenu_;
    // Closed menus whose popover still fades out, each with its controller.
    std::vector<std::pair<std::shared_ptr<ui::PopoverView>, std::shared_ptr<ui::ViewController>>> closing_;
    bool searching_ = false;
    std::optional<std::string> searchText_;
    std::string dataSourceType_;
    std::shared_ptr<VoruzaCloud> cloud_;
    std::weak_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> browserDelegate_;
    std::weak_ptr<VoruzaAssetBrowserNavigationController> navigation_;
    std::shared_ptr<ui::View> mainViewContainer_;
    std::shared_ptr<ui::View> offlineBanner_;
    std::shared_ptr<ui::Label> offlineBannerLabel_;
    double offlineBannerTop_ = 0;
    std::vector<std::shared_ptr<ui::ViewController>> fileViews_;
    std::shared_ptr<ui::ViewController> grid_;
    std::shared_ptr<ui::ViewController> list_;
    std::shared_ptr<VoruzaAssetFilteredDataSource> dataSource_;
    std::shared_ptr<ui::View> bottomToolbar_;
    std::shared_ptr<ui::Button> openButton_;
    std::shared_ptr<ui::Button> clearButton_;
    double bottomToolbarHeight_ = 0;
    double mainViewBottom_ = 0;
    std::weak_ptr<VoruzaCommonErrorViewController> errorView_;
    std::vector<ns::Connection> observers_;
    bool dataLoaded_ = false;
    bool suppressGlobalSpinner_ = false;
    bool suppressFooterSpinner_ = false;
    bool viewVisible_ = false;
    bool changingVisualDisplay_ = false;
    bool rootCollection_ = false;
    bool spinnerRequested_ = false;
};
