/*
 * Keeps the browsing choice as a sort number, a category index path, a search term and a search
 * flag, and declares how the views around the asset grid change it. A choice comes in as a row of
 * the side table or, from the popup list, as a dictionary given to listItemSelected().
 * reloadFromScratch() takes term and sort from the members but the categories as arguments, so the
 * members have to be current before the call. The grid reports its loads through willLoadData()
 * and didLoadDataWithCount(), and reads the search back through didPerformSearch() and
 * searchTerm().
 */
#pragma once

#include "platform/foundation/objects/Cache.h"
#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/objects/IndexPath.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/ExpandableTableView.h"
#include "ui/assets/VoruzaAssetBrowserContracts.h"
#include "ui/market/browser/VoruzaMarketAssetCollectionViewController.h"
#include "ui/market/browser/VoruzaMarketAssetListViewController.h"
#include "ui/market/browser/VoruzaMarketCategory.h"
#include "ui/market/browser/VoruzaMarketDownloadContainerViewController.h"
#include "ui/market/browser/VoruzaMarketUnsupportedOverlayViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// These classes are named here just through shared and weak pointers, so a declaration is enough.
// A source file that calls into them has to include their headers.
class VoruzaCloud;
class VoruzaMarketAssetMainViewController;
class VoruzaMarketDataSource;
namespace ui {
class ActivityIndicatorView;
class BarButtonItem;
class GestureRecognizer;
class ImageView;
class Label;
class PopoverView;
class ScrollView;
class TapGestureRecognizer;
} // namespace ui

// The market's main screen: the grid of assets for the chosen sort, category, sub-category and search term. On a
// tablet the sort orders and categories stand in an expandable side table beside the grid; on a phone a bar of
// drop-down buttons above it opens list popups. The search field takes the bar's title place. Every change of
// the choice reloads the grid from scratch; the screen shows its loading, empty, excluded, offline and
// private-cloud states.
class VoruzaMarketAssetContainerViewController : public VoruzaMarketDownloadContainerViewController,
                                                 public VoruzaMarketAssetContainerChildViewController,
                                                 public VoruzaMarketUnsupportedOverlayViewControllerDelegate,
                                                 public VoruzaCommonAccountViewControllerDelegate,
                                                 public VoruzaMarketAssetListViewPickerDelegate,
                                                 public ui::ExpandableTableViewDataSource,
                                                 public ui::ExpandableTableViewDelegate,
                                                 public ui::TextFieldDelegate {
public:
    // The same text as className() returns, but a separate literal, so a rename has to touch both.
    static constexpr const char* kSceneIdentifier = "VoruzaMarketAssetContainerViewController";
    static constexpr double kTableViewWidth = 196.0;
    static constexpr std::int64_t kImageCacheCostLimit = 1048576;
    static constexpr double kBannerFade = 0.3;
    static constexpr double kSearchDimmingFade = 0.25;
    static constexpr double kListDismissDelay = 0.25;
    // The constructor is protected, so outside code gets its instance here, already owned by a
    // shared_ptr.
    static std::shared_ptr<VoruzaMarketAssetContainerViewController> create();
    const char* className() const override { return "VoruzaMarketAssetContainerViewController"; }

    // Null when no main screen was set or when it has been destroyed, so callers test the result.
    // While they hold it, the main screen stays alive.
    std::shared_ptr<VoruzaMarketAssetMainViewController> mainViewController() const { return main_.lock(); }
    void setMainViewController(const std::shared_ptr<VoruzaMarketAssetMainViewController>& main) { main_ = main; }
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) override;
    const std::optional<std::string>& initialCategory() const { return initialCategory_; }
    // Just stores the value. It neither moves selectedCategoryIndexPath_ nor starts a load, so it
    // has to be set before the code that reads it runs.
    void setInitialCategory(std::optional<std::string> category) { initialCategory_ = std::move(category); }
    // Like the other pointer getters here, this returns a reference to the member itself. The
    // pointer is empty until the member is assigned, and a caller that needs the object beyond a
    // later change copies the shared_ptr.
    const std::shared_ptr<VoruzaMarketDataSource>& dataSource() const { return dataSource_; }
    const std::shared_ptr<VoruzaMarketAssetCollectionViewController>& grid() const { return grid_; }

    // The browsing state.
    long selectedSortType() const { return selectedSortType_; }
    // Section 1, row 0 is all categories. From section 2 on, section - 2 is the index into
    // categories(), row 1 is the whole category, and for higher rows row - 2 is the index of the
    // sub-category. Section 4, row 3 is thus categories()[2] with its second sub-category.
    const ns::IndexPath& selectedCategoryIndexPath() const { return selectedCategoryIndexPath_; }
    const std::optional<std::string>& searchQueryString() const { return searchQueryString_; }
    const VoruzaMarketCategory::Categories& categories() const { return categories_; }
    // A category request is on its way.
    bool isLoadingCategories() const { return loadingCategories_; }
    // None below section 2; else the chosen category's id.
    std::optional<std::string> selectedCategoryID() const;
    // The chosen sub-category's id alone, for a row above 1 of a category's section.
    std::optional<std::vector<std::string>> selectedSubCategoryID() const;
    // A specific category is chosen.
    bool hasSubCategories() const { return selectedCategoryIndexPath_.row() > 0; }

    // Views and items.
    const std::shared_ptr<ui::ExpandableTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::View>& collectionContainerView() const { return collectionContainerView_; }
    const std::shared_ptr<ui::View>& emptyStateView() const { return emptyStateView_; }
    const std::shared_ptr<ui::ImageView>& emptyStateImage() const { return emptyStateImage_; }
    const std::shared_ptr<ui::Label>& emptyStateTitleLabel() const { return emptyStateTitleLabel_; }
    // The three values that place the empty-state panel: its left edge, and the title's inner margins.
    double emptyStateLeftConstraint() const { return emptyStateLeft_; }
    double emptyStateInnerLeftConstraint() const { return emptyStateInnerLeft_; }
    double emptyStateInnerRightConstraint() const { return emptyStateInnerRight_; }
    // The name of the image the empty-state panel shows.
    const std::string& emptyStateImageName() const { return emptyStateImageName_; }
    const std::shared_ptr<ui::View>& offlineBanner() const { return offlineBanner_; }
    const std::shared_ptr<ui::Label>& offlineBannerLabel() const { return offlineBannerLabel_; }
    const std::shared_ptr<ui::ScrollView>& buttonBarScrollView() const { return buttonBarScrollView_; }
    const std::shared_ptr<ui::View>& buttonBarView() const { return buttonBarView_; }
    const std::shared_ptr<ui::View>& categoryButtonView() const { return categoryButtonView_; }
    const std::shared_ptr<ui::View>& subCategoryButtonView() const { return subCategoryButtonView_; }
    const std::shared_ptr<ui::View>& sortButtonView() const { return sortButtonView_; }
    const std::shared_ptr<ui::TapGestureRecognizer>& categoryButtonTapRecognizer() const { return categoryTap_; }
    const std::shared_ptr<ui::TapGestureRecognizer>& subCategoryButtonTapRecognizer() const { return subCategoryTap_; }
    const std::shared_ptr<ui::TapGestureRecognizer>& sortButtonTapRecognizer() const { return sortTap_; }
    const std::shared_ptr<VoruzaMarketAssetListViewController>& marketAssetListViewController() const
    {
        return listViewController_;
    }
    const std::shared_ptr<ui::PopoverView>& listPopoverView() const { return listPopoverView_; }
    const std::shared_ptr<ui::View>& translucentSearchView() const { return translucentSearchView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& spinner() const { return spinner_; }
    const std::shared_ptr<ui::View>& horizontalSeparator() const { return horizontalSeparator_; }
    const std::shared_ptr<ui::BarButtonItem>& closeButton() const { return close_; }
    const std::shared_ptr<ui::BarButtonItem>& accountButton() const { return account_; }
    const std::shared_ptr<ui::BarButtonItem>& searchButton() const { return search_; }
    const std::shared_ptr<ui::View>& navigationBarTitleView() const { return titleView_; }
    const std::shared_ptr<ui::TextField>& navigationBarSearchField() const { return searchField_; }
    const std::shared_ptr<ui::ViewController>& myAccountMenu() const { return myAccountMenu_; }

    // Cached images of Market.bundle; none for no name or a missing image.
    std::optional<cg::Image> marketImageNamed(const std::optional<std::string>& name);
    const std::shared_ptr<ns::Cache>& imageCache() const { return imageCache_; }

    // Close: the browser ends without a choice.
    void closeButtonTapped();
    // Takes the same path as a tap on the close button, so a dismissal from code also ends without
    // a choice.
    void dismissMarketBrowser() { closeButtonTapped(); }
    void loadAllCategories();
    void showExcludedCategoriesState();
    void wentOffline();
    void wentOnline();
    // The account view: in a popover from the account button on a tablet, pushed on a phone.
    void accountToolbarButtonHandler();
    void dismissAccountPopover();
    void enableNavigationItems(bool enabled);
    // This and didSelectEditSettings() both just forward to dismissAccountPopover(), so a change
    // there affects both events. On a phone the account view is pushed, so that method has to cope
    // with there being no popover.
    void willSwitchAccount() override { dismissAccountPopover(); }
    void didSelectEditSettings() override { dismissAccountPopover(); }
    // Two kinds of popover report to this screen. This callback takes a ui::PopoverController, the
    // type of toolbarPopoverController_, while the next two take a ui::PopoverView, the type of
    // listPopoverView_.
    void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;
    void popoverViewWillDismiss(ui::PopoverView& popover) override;
    void popoverViewDidDismiss(ui::PopoverView& popover) override;
    void unsupportedOverlayViewDidTapCloseButton() override;

    // The phone's filter bar.
    void reloadFilterButtons();
    std::shared_ptr<ui::View> createButtonViewWithTitle(const std::string& title,
                                                        const std::shared_ptr<ui::ImageView>& imageView);
    std::string categoryString() const;
    std::string subCategoryString() const;
    std::string sortString() const;
    std::optional<cg::Image> categoryImage();
    std::optional<cg::Image> sortImage();
    void showListViewPopup(ui::GestureRecognizer& recognizer);
    // The item's "type" says which other key it carries: Sort comes with "selectedSortType", the
    // row tapped, while Categories and SubCategories come with "indexPath", an array of section
    // and row that marketIndexPathOf() turns back. That function gives none for anything but a
    // two-element array, so its result has to be tested before use.
    void listItemSelected(const ns::DictionaryPtr& item) override;

    // Search.
    void searchToolbarButtonHandler();
    void cancelSearch();
    void updateTranslucentSearchViewToShow(bool show, bool force);
    void translucentSearchViewGestureRecognized();
    void dismissiPhoneKeyboardHandler();
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    bool textFieldShouldClear(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;

    // The side table.
    long numberOfSectionsInTableView(ui::TableView&) override;
    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                      const ns::IndexPath& path) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView&, long section) override;
    bool tableViewCanExpandSection(ui::ExpandableTableView&, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewExpandingCellForSection(ui::ExpandableTableView&,
                                                                        long section) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, long section) override;
    std::optional<ns::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView&, const ns::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ns::IndexPath& path) override;
    void tableViewWillExpandSection(ui::ExpandableTableView&, long section, bool animated) override;
    void tableViewDidCollapseSection(ui::ExpandableTableView&, long section, bool animated) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void viewDidLayoutSubviews() override;

    // What the grid tells.
    void willLoadData() override;
    void didLoadDataWithCount(std::uint64_t count) override;
    // Answers from the flag alone, not from whether a term is set. Code that begins or ends a
    // search has to keep the flag and searchQueryString_ in step.
    bool didPerformSearch() override { return didPerformSearch_; }
    // No term and an empty term look alike to the grid, as both give an empty string.
    // searchQueryString() still tells them apart.
    std::string searchTerm() override { return searchQueryString_.value_or(""); }

protected:
    // Gives ui::ViewController access to the protected constructor, which outside code can't call.
    friend class ui::ViewController;
    VoruzaMarketAssetContainerViewController() = default;

private:
    // An owning pointer to this screen. A copy kept in a stored callback prolongs the screen's
    // life for as long as the callback exists.
    std::shared_ptr<VoruzaMarketAssetContainerViewController> self();
    bool isPrivate() const;
    // Two in portrait, three in landscape, one on a private cloud.
    long columnsForSize(const ui::Size& size) const;
    ui::Rect contentFrame();
    void buildViews();
    void buildNavigationBar();
    void layoutContent();
    void layoutEmptyState();
    void showOfflineState();
    void setEmptyState(const std::string& image, const std::string& title);
    void setConstraints(double left, double innerLeft, double innerRight);
    void observeReachability(bool observe);
    // Loads from scratch with the state's term and sort, no creator, and that category and sub-categories.
    void reloadFromScratch(const std::optional<std::string>& category,
                           const std::optional<std::vector<std::string>>& subCategories);
    void applyConfigurationFilter();
    // The side table's sort rows again, or the phone's buttons.
    void showSortOptions();
    void endActiveSearch();
    void markSortRow(long row, bool marked);
    void markCategoryRow(const ns::IndexPath& path, bool marked);
    void selectInTable(const ns::IndexPath& path);
    void collapseChosenSection();
    void chooseAllCategories();
    std::vector<std::shared_ptr<ui::BarButtonItem>> browsingRightItems() const;

    // Weak because a strong pointer back would close a cycle, and then neither screen would be
    // freed when its other owners let go.
    std::weak_ptr<VoruzaMarketAssetMainViewController> main_; // it holds this screen in its stack
    std::optional<std::string> initialCategory_;
    std::shared_ptr<VoruzaMarketDataSource> dataSource_;
    std::shared_ptr<VoruzaMarketAssetCollectionViewController> grid_;

    // 0 is Featured and 1 is Recent. 2 depends on the search: the popup list shows Downloaded in
    // that row without one and Most relevant with one, where Downloaded moves to 3. The number
    // therefore has to be read together with didPerformSearch_, and looked at again when a search
    // begins or ends.
    long selectedSortType_ = 0;
    // Starts at section 1, row 0, which is all categories, the same path the popup list sends for
    // its first row.
    ns::IndexPath selectedCategoryIndexPath_{1, 0};
    std::optional<std::string> searchQueryString_;
    bool didPerformSearch_ = false;
    // The index path refers to these by position, not by id. A new list in another order or of
    // another length can give a kept path another meaning, or leave it pointing past the end.
    VoruzaMarketCategory::Categories categories_;
    // The last category load failed: the table still offers the sort orders and all categories.
    bool categoriesFailed_ = false;
    bool loadingCategories_ = false;
    std::shared_ptr<ns::Cache> imageCache_;

    // Below the navigation bar, as the last layout found it.
    ui::Rect content_;
    std::shared_ptr<ui::ExpandableTableView> tableView_;
    std::shared_ptr<ui::View> collectionContainerView_;
    std::shared_ptr<ui::View> emptyStateView_;
    std::shared_ptr<ui::ImageView> emptyStateImage_;
    std::shared_ptr<ui::Label> emptyStateTitleLabel_;
    std::string emptyStateImageName_;
    // Starting values, in the order setConstraints() takes them. With these, the title's margins
    // take 10 + 95 = 105 from the width of the panel.
    double emptyStateLeft_ = 247, emptyStateInnerLeft_ = 10, emptyStateInnerRight_ = 95;
    std::shared_ptr<ui::View> offlineBanner_;
    std::shared_ptr<ui::Label> offlineBannerLabel_;
    std::shared_ptr<ui::ScrollView> buttonBarScrollView_;
    std::shared_ptr<ui::View> buttonBarView_;
    std::shared_ptr<ui::View> categoryButtonView_, subCategoryButtonView_, sortButtonView_;
    // One recognizer for each button, so a handler that is given a recognizer can tell by
    // comparing pointers which button was tapped.
    std::shared_ptr<ui::TapGestureRecognizer> categoryTap_, subCategoryTap_, sortTap_;
    // The list keeps its own sort number, search flag, categories and index path, and reloads from
    // them when it is about to appear. They have to be handed over before it is shown, or its rows
    // and checkmarks show the former choice.
    std::shared_ptr<VoruzaMarketAssetListViewController> listViewController_;
    std::shared_ptr<ui::PopoverView> listPopoverView_;
    std::shared_ptr<ui::View> translucentSearchView_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    std::shared_ptr<ui::View> horizontalSeparator_;

    std::shared_ptr<ui::BarButtonItem> close_;
    std::shared_ptr<ui::BarButtonItem> account_;
    std::shared_ptr<ui::BarButtonItem> search_;
    std::shared_ptr<ui::View> titleView_;
    std::shared_ptr<ui::TextField> searchField_;
    std::shared_ptr<ui::ViewController> myAccountMenu_;
    std::shared_ptr<ui::PopoverController> toolbarPopoverController_;
    std::vector<ns::Connection> reachabilityNotices_;
    bool showingUnsupportedFullOverlayForPrivateClouds_ = false;
};
