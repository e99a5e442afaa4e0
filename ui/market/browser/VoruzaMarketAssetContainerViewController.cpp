/*
 * Runs the market's main screen: it builds the views and navigation bar, loads the category list
 * and asks the data source for the items that the embedded grid shows. The current choice lives in
 * selectedSortType_, selectedCategoryIndexPath_ and searchQueryString_, and reloadFromScratch
 * turns it into a request. willLoadData and didLoadDataWithCount then switch the spinner, the grid
 * and the empty state. For a private cloud viewDidLoad stops after the grid, and viewDidAppear
 * presents an overlay instead. Category lists arrive asynchronously and are requested again when
 * the network returns or when the screen reappears after a failure.
 */
#include "ui/market/browser/VoruzaMarketAssetContainerViewController.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/containers/PopoverView.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/market/browser/VoruzaMarketAssetContainerText.h"
#include "ui/market/browser/VoruzaMarketAssetMainViewController.h"
#include "ui/market/browser/VoruzaMarketDataSource.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"

#include <algorithm>
#include <cmath>

namespace {

using Container = VoruzaMarketAssetContainerViewController;
using namespace voruza::market::container;

constexpr double kBannerHeight = 30;
constexpr double kButtonBarHeight = 44;

} // namespace

std::shared_ptr<Container> VoruzaMarketAssetContainerViewController::create()
{
    return make<Container>();
}

std::shared_ptr<Container> VoruzaMarketAssetContainerViewController::self()
{
    return std::static_pointer_cast<Container>(shared_from_this());
}

bool VoruzaMarketAssetContainerViewController::isPrivate() const
{
    return cloud() && cloud()->isPrivateCloud();
}

void VoruzaMarketAssetContainerViewController::setCloud(std::shared_ptr<VoruzaCloud> cloud)
{
    // The base call comes first and the value is read back through this->cloud(), because the
    // parameter has been moved from. Before viewDidLoad both members are null, and viewDidLoad
    // passes the cloud on itself.
    VoruzaMarketDownloadContainerViewController::setCloud(std::move(cloud));
    if (dataSource_)
        dataSource_->setCloud(this->cloud());
    if (grid_)
        grid_->setCloud(this->cloud());
}

std::optional<std::string> VoruzaMarketAssetContainerViewController::selectedCategoryID() const
{
    // Sections 0 and 1 hold the sort orders and All categories, so section 4 is category 2 and
    // section 1 gives -1, meaning no category. A path left over from a longer list is also
    // answered with nothing.
    const long index = selectedCategoryIndexPath_.section - 2;
    if (index < 0 || index >= long(categories_.size()))
        return std::nullopt;
    return categories_[std::size_t(index)]->categoryID();
}

std::optional<std::vector<std::string>> VoruzaMarketAssetContainerViewController::selectedSubCategoryID() const
{
    const long index = selectedCategoryIndexPath_.section - 2;
    // Row 1 is the whole category and gives -1, hence no sub-category; row 3 gives element 1. The
    // ID is returned as a list of one, the form that reloadFromScratch takes.
    const long sub = selectedCategoryIndexPath_.row() - 2;
    if (index < 0 || index >= long(categories_.size()) || sub < 0)
        return std::nullopt;
    const auto& subs = categories_[std::size_t(index)]->subCategories();
    if (!subs || sub >= long(subs->size()))
        return std::nullopt;
    const auto& id = (*subs)[std::size_t(sub)]->categoryID();
    if (!id)
        return std::nullopt;
    return std::vector<std::string>{*id};
}

long VoruzaMarketAssetContainerViewController::columnsForSize(const ui::Size& size) const
{
    if (isPrivate())
        return 1;
    // Landscape, such as 1024 by 768, gives 3 columns; portrait and square sizes give 2.
    return size.width > size.height ? 3 : 2;
}

std::optional<cg::Image>
VoruzaMarketAssetContainerViewController::marketImageNamed(const std::optional<std::string>& name)
{
    if (!name)
        return std::nullopt;
    // Created on demand as well as in viewDidLoad, so a lookup also works before viewDidLoad and
    // for a private cloud.
    if (!imageCache_) {
        imageCache_ = ns::Cache::create();
        imageCache_->setTotalCostLimit(kImageCacheCostLimit);
    }
    auto cached = imageCache_->objectForKey(*name);
    // The pointer form of any_cast yields null for an empty entry, so a miss falls through to the
    // lookup below instead of throwing.
    if (auto image = std::any_cast<cg::Image>(&cached))
        return *image;
    auto image = VoruzaUXMarketAssetBrowserImpl::imageNamed(*name);
    if (!image)
        return std::nullopt;
    const ui::Size size = image->size();
    // The cost grows with the area: a 100 by 50 image counts as 160000 towards
    // kImageCacheCostLimit.
    imageCache_->setObject(*image, *name, std::int64_t(std::uint64_t(size.height * size.width * 32)));
    return image;
}

void VoruzaMarketAssetContainerViewController::viewDidLoad()
{
    VoruzaMarketDownloadContainerViewController::viewDidLoad();
    collectionContainerView_ = ui::View::create(view()->bounds());
    view()->addSubview(collectionContainerView_);
    // The grid is the scene's embedded child.
    grid_ = VoruzaMarketAssetCollectionViewController::create();
    grid_->setCloud(cloud());
    grid_->setColumnCount(columnsForSize(view()->bounds().size));
    setCollectionViewController(grid_);
    addChildViewController(grid_);
    grid_->view()->setFrame(collectionContainerView_->bounds());
    collectionContainerView_->addSubview(grid_->view());
    grid_->didMoveToParentViewController(this);
    // A private cloud has no market: the overlay covers the bare screen once it shows.
    if (isPrivate())
        return;

    // From here on the cloud is not private. With a private one the data source and the views from
    // buildViews stay null, which is why several later methods test those pointers or isPrivate()
    // before use.
    auto main = mainViewController();
    dataSource_ = VoruzaMarketDataSource::create();
    dataSource_->setCloud(cloud());
    if (main) {
        grid_->setCategoryFilter(main->filter());
        grid_->setFilterInclusive(main->filterIsInclusive());
    }
    grid_->setParent(std::static_pointer_cast<VoruzaMarketAssetContainerChildViewController>(self()));
    grid_->setDataSource(dataSource_);

    imageCache_ = ns::Cache::create();
    imageCache_->setTotalCostLimit(kImageCacheCostLimit);
    // Must precede the code below, which configures the table and labels made there, and
    // loadAllCategories, whose failure handler stops the spinner.
    buildViews();
    buildNavigationBar();
    selectedSortType_ = 0;
    // All categories is the starting choice. The path is kept on a phone too, where no table
    // exists, because selectedCategoryID reads it.
    selectedCategoryIndexPath_ = ns::IndexPath::indexPathForRow(0, 1);
    if (tableView_) {
        // The header is as tall as a section header, 44 points, and the top inset of -44 takes it
        // out of view, so the content starts at offset 44.
        auto header = ui::View::create({0, 0, tableView_->bounds().width(), tableView_->sectionHeaderHeight()});
        tableView_->setTableHeaderView(header);
        tableView_->setContentInset({-tableView_->sectionHeaderHeight(), 0, 0, 0});
        // The least offset the inset allows: the blank header starts above the top.
        tableView_->setContentOffset({0, tableView_->sectionHeaderHeight()});
        auto indicator = tableView_->scrollIndicatorInsets();
        indicator.right = -3;
        tableView_->setScrollIndicatorInsets(indicator);
    }
    emptyStateTitleLabel_->setFont(lightFont(25));
    emptyStateTitleLabel_->setText(marketText("MARKET_ASSET_EMPTY_STATE_TITLE_LABEL"));
    emptyStateTitleLabel_->setTextColor(kSlate);
    offlineBannerLabel_->setFont(lightFont(15));
    offlineBannerLabel_->setText(commonText("IDS_CAPTION_NO_INTERNET_CONNECTION"));
    // Offline no categories are requested; wentOnline, heard while the screen is showing, starts
    // the load once the connection returns.
    if (isOnline())
        loadAllCategories();
    else
        showOfflineState();
}

// Subviews are stacked in the order they are added: the empty state covers the table or button
// bar, the spinner and the offline banner lie above it, and the search layer is on top so that it
// receives the taps when shown. The frames here are provisional; layoutContent and
// layoutEmptyState set the final ones.
void VoruzaMarketAssetContainerViewController::buildViews()
{
    const bool pad = isPadIdiom();
    auto root = view();
    std::weak_ptr<Container> weak = self();
    // Exactly one of tableView_ and buttonBarScrollView_ is created; the loading and layout
    // methods test these pointers rather than the idiom.
    if (pad) {
        tableView_ = ui::ExpandableTableView::create({0, 0, kTableViewWidth, root->bounds().height()});
        tableView_->setBackgroundColor(kPanel);
        tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        // viewDidLoad reads this height back for the blank header, the inset and the offset, so it
        // has to be set here first.
        tableView_->setSectionHeaderHeight(44);
        tableView_->setExpandableDataSource(std::static_pointer_cast<ui::ExpandableTableViewDataSource>(self()));
        tableView_->setExpandableDelegate(std::static_pointer_cast<ui::ExpandableTableViewDelegate>(self()));
        root->addSubview(tableView_);
    } else {
        buttonBarScrollView_ = ui::ScrollView::create({0, 0, root->bounds().width(), kButtonBarHeight});
        buttonBarScrollView_->setBackgroundColor(cg::Color{1, 1, 1, 1});
        buttonBarScrollView_->setShowsHorizontalScrollIndicator(false);
        buttonBarScrollView_->setScrollsToTop(false);
        root->addSubview(buttonBarScrollView_);
    }

    emptyStateView_ = ui::View::create(root->bounds());
    emptyStateView_->setBackgroundColor(cg::Color{1, 1, 1, 1});
    emptyStateView_->setHidden(true);
    emptyStateImage_ = ui::ImageView::create();
    emptyStateTitleLabel_ = ui::Label::create();
    emptyStateTitleLabel_->setNumberOfLines(0);
    emptyStateTitleLabel_->setTextAlignment(cg::TextAlignment::Center);
    emptyStateView_->addSubview(emptyStateImage_);
    emptyStateView_->addSubview(emptyStateTitleLabel_);
    root->addSubview(emptyStateView_);

    spinner_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
    root->addSubview(spinner_);

    offlineBanner_ = ui::View::create({0, 0, root->bounds().width(), kBannerHeight});
    offlineBanner_->setBackgroundColor(cg::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 0.95});
    offlineBanner_->setHidden(true);
    offlineBannerLabel_ = ui::Label::create();
    offlineBannerLabel_->setTextColor(cg::Color{1, 1, 1, 1});
    offlineBannerLabel_->setTextAlignment(cg::TextAlignment::Center);
    offlineBanner_->addSubview(offlineBannerLabel_);
    root->addSubview(offlineBanner_);

    translucentSearchView_ = ui::View::create(root->bounds());
    translucentSearchView_->setHidden(true);
    auto tap = ui::TapGestureRecognizer::create();
    tap->addTarget(this, "translucentSearchViewGestureRecognized", [weak](ui::GestureRecognizer&) {
        if (auto me = weak.lock())
            me->translucentSearchViewGestureRecognized();
    });
    translucentSearchView_->addGestureRecognizer(tap);
    root->addSubview(translucentSearchView_);
}

void VoruzaMarketAssetContainerViewController::buildNavigationBar()
{
    auto me = self();
    std::weak_ptr<Container> weak = me;
    auto item = navigationItem();
    // The setting can leave a tablet without this button. On a phone the item made here is
    // replaced further down by one that calls dismissMarketBrowser.
    if (!VoruzaCommonLearnedSettings::shouldHideAllNavigationBarButtonsInAssetBrowser()) {
        close_ =
            ui::BarButtonItem::createWithTitle(browserText("IDS_CAPTION_CLOSE", "Close"), ui::BarButtonItemStyle::Plain,
                                               ns::Selector(this, "closeToolbarButtonHandler", [weak] {
                                                   if (auto strong = weak.lock())
                                                       strong->closeButtonTapped();
                                               }));
        item->setLeftBarButtonItem(close_);
    }
    // account_ stays null unless an auth manager exists and reports a switchability of 0;
    // browsingRightItems then leaves the button out of the bar.
    auto makeAccount = [&] {
        auto auth = VoruzaUXAuthManager::sharedManager();
        if (!auth || auth->accountSwitchability() != 0)
            return;
        account_ = ui::BarButtonItem::createWithImage(commonImage("navbar-account"), ui::BarButtonItemStyle::Plain,
                                                      ns::Selector(this, "accountToolbarButtonHandler:", [weak] {
                                                          if (auto strong = weak.lock())
                                                              strong->accountToolbarButtonHandler();
                                                      }));
        account_->setAccessibilityLabel(browserText("IDS_CAPTION_NAVIGATION_BAR_ACCOUNT_BUTTON_ACCESSIBILITY_LABEL"));
    };
    auto makeSearch = [&] {
        search_ = ui::BarButtonItem::createWithImage(commonImage("navbar-search"), ui::BarButtonItemStyle::Plain,
                                                     ns::Selector(this, "searchToolbarButtonHandler", [weak] {
                                                         if (auto strong = weak.lock())
                                                             strong->searchToolbarButtonHandler();
                                                     }));
        search_->setAccessibilityLabel(browserText("IDS_CAPTION_NAVIGATION_BAR_SEARCH_BUTTON_ACCESSIBILITY_LABEL"));
    };
    if (isPadIdiom()) {
        cg::TextStyle style;
        style.font = lightFont(23);
        const std::string title = marketText("MARKET_ASSETS_TITLE");
        auto logo = ui::ImageView::create(commonImage("navbar-qjlogo-dark"));
        const ui::Size logoSize = logo->image().size();
        const ui::Size measured = cg::measureText(title, style);
        auto label = ui::Label::create();
        label->setFont(style.font);
        label->setTextColor(kSlate);
        label->setText(title);
        // Sizes are rounded up so that the text is not cut: a 40-point logo and a 100.3-point
        // title put the label at 46 with a width of 101, and the whole view is 147 wide.
        label->setFrame({logoSize.width + 6, 0, std::ceil(measured.width), std::ceil(measured.height)});
        titleView_ = ui::View::create(
            {0, 0, logoSize.width + 6 + label->frame().width(), std::max(label->frame().height(), logoSize.height)});
        logo->setFrame(
            {0, std::round((titleView_->frame().height() - logoSize.height) / 2), logoSize.width, logoSize.height});
        titleView_->addSubview(logo);
        titleView_->addSubview(label);
        item->setTitleView(titleView_);
        makeAccount();
        makeSearch();
    } else {
        titleView_ = ui::ImageView::create(commonImage("navbar-qjlogo-gray"));
        item->setTitleView(titleView_);
        item->setTitle("");
        // The phone always shows Close.
        close_ =
            ui::BarButtonItem::createWithTitle(browserText("IDS_CAPTION_CLOSE", "Close"), ui::BarButtonItemStyle::Plain,
                                               ns::Selector(this, "dismissMarketBrowser", [weak] {
                                                   if (auto strong = weak.lock())
                                                       strong->dismissMarketBrowser();
                                               }));
        item->setLeftBarButtonItem(close_);
        makeSearch();
        makeAccount();
    }
    // Read after makeAccount and makeSearch have run, since items that are still null are left
    // out. The order on the bar comes from browsingRightItems, not from the order of creation.
    item->setRightBarButtonItems(browsingRightItems());
    // The back item of this screen is what a screen pushed on top of it shows, so the empty title
    // leaves just the arrow there.
    item->setBackBarButtonItem(ui::BarButtonItem::createWithTitle("", ui::BarButtonItemStyle::Plain, {}));
}

std::vector<std::shared_ptr<ui::BarButtonItem>> VoruzaMarketAssetContainerViewController::browsingRightItems() const
{
    // The first item stands at the right edge: on a tablet the account, on a phone the search.
    std::vector<std::shared_ptr<ui::BarButtonItem>> items;
    const auto& first = isPadIdiom() ? account_ : search_;
    const auto& second = isPadIdiom() ? search_ : account_;
    if (first)
        items.push_back(first);
    if (second)
        items.push_back(second);
    return items;
}

// Puts the host's filter back after the Downloaded order removed it. Without a main controller the
// data source keeps the filter it has.
void VoruzaMarketAssetContainerViewController::applyConfigurationFilter()
{
    if (!dataSource_)
        return;
    if (auto main = mainViewController()) {
        dataSource_->setCategoryFilter(main->filter());
        dataSource_->setCategoryFilterInclusive(main->filterIsInclusive());
    }
}

// The sort order and search text come from members and must be set before the call. The category
// is passed in because tableViewDidSelectRowAtIndexPath loads before it stores the new path.
void VoruzaMarketAssetContainerViewController::reloadFromScratch(
    const std::optional<std::string>& category, const std::optional<std::vector<std::string>>& subCategories)
{
    if (!dataSource_)
        return;
    // The data source answers on the main queue; a refused load leaves the grid as it is.
    (void)dataSource_->loadItemsFromScratch(true, searchQueryString_,
                                            static_cast<VoruzaMarketAssetSortType>(selectedSortType_), std::nullopt,
                                            category, subCategories);
}

void VoruzaMarketAssetContainerViewController::loadAllCategories()
{
    // The answer can come after the screen has closed; a weak pointer lets both handlers give up
    // then instead of prolonging the controller's life.
    std::weak_ptr<Container> weak = self();
    loadingCategories_ = true;
    VoruzaMarketCategory::categoriesForCloud(
        cloud(), 0, nullptr,
        [weak](const VoruzaMarketCategory::Categories& delivered) {
            auto me = weak.lock();
            if (!me)
                return;
            me->categoriesFailed_ = false;
            me->loadingCategories_ = false;
            auto kept = delivered;
            std::vector<std::string> filter;
            bool inclusive = true;
            if (auto main = me->mainViewController()) {
                filter = main->filter();
                inclusive = main->filterIsInclusive();
            }
            // An empty filter keeps everything, even in inclusive mode. The loop runs backwards,
            // so that an erase shifts only entries already checked.
            if (!filter.empty())
                for (auto i = kept.size(); i-- > 0;) {
                    const auto& id = kept[i]->categoryID();
                    const bool listed = id && std::find(filter.begin(), filter.end(), *id) != filter.end();
                    // Dropped when membership and mode disagree: with a filter of A, inclusive
                    // mode drops B (false, true) and exclusive mode drops A (true, false). A
                    // category without an ID counts as not listed, so it survives only in
                    // exclusive mode.
                    if (listed != inclusive)
                        kept.erase(kept.begin() + long(i));
                }
            // Stored before the reload, because the table's section and row counts are computed
            // from it. Sections that were open belong to the old list, hence the collapsed form of
            // the reload.
            me->categories_ = std::move(kept);
            if (me->tableView_)
                me->tableView_->reloadDataCollapsed();
            std::optional<long> initial;
            // Without this test a category that has no ID would equal an unset initial category
            // and be chosen.
            if (me->initialCategory_)
                for (std::size_t i = 0; i < me->categories_.size() && !initial; ++i)
                    if (me->categories_[i]->categoryID() == me->initialCategory_)
                        initial = long(i);
            if (initial) {
                const long section = *initial + 2;
                if (me->tableView_ && me->tableView_->numberOfSections() > section &&
                    me->tableViewCanExpandSection(*me->tableView_, section)) {
                    // Choosing and loading are left to tableViewWillExpandSection, which stores
                    // the path and reloads; a load here as well would ask twice.
                    me->tableView_->expandSection(section, false);
                } else {
                    // No table, or a category that has no sub-categories to open: choose it as it stands.
                    if (me->tableView_)
                        me->markCategoryRow(me->selectedCategoryIndexPath_, false);
                    // Row 0 is the category's own row in the table, row 1 the whole category on a
                    // phone; neither names a sub-category, so both load the full category.
                    me->selectedCategoryIndexPath_ = ns::IndexPath::indexPathForRow(me->tableView_ ? 0 : 1, section);
                    if (me->tableView_)
                        me->selectInTable(me->selectedCategoryIndexPath_);
                    me->reloadFromScratch(me->selectedCategoryID(), std::nullopt);
                    me->reloadFilterButtons();
                }
                // Returns so that the general load below does not replace the initial category's
                // items.
                return;
            }
            if (me->categories_.empty()) {
                me->showExcludedCategoriesState();
                return;
            }
            me->selectInTable(me->selectedCategoryIndexPath_);
            me->applyConfigurationFilter();
            (void)me->dataSource_->loadItems(); // the answer arrives through the grid
            if (!me->initialCategory_)
                me->reloadFilterButtons();
        },
        nullptr,
        [weak](const ns::ErrorPtr& error) {
            auto me = weak.lock();
            if (!me)
                return;
            ns::log(ns::LogLevel::Warning,
                    "market: the categories did not load: " + (error ? error->localizedDescription() : ""));
            me->loadingCategories_ = false;
            me->spinner_->stopAnimating();
            // The grid needs no category list: the first page comes under the host's filter, and the table
            // offers the sort orders and all categories until the categories load on the next chance.
            me->categoriesFailed_ = true;
            // The flag above and the emptied list together make numberOfSectionsInTableView return
            // 2 instead of 0, so both are set before the reload.
            me->categories_.clear();
            if (me->tableView_)
                me->tableView_->reloadDataCollapsed();
            me->selectInTable(me->selectedCategoryIndexPath_);
            me->reloadFilterButtons();
            // A repeated attempt can fail while the grid already shows items or is fetching them;
            // those are left alone.
            if (me->dataSource_ && !me->dataSource_->firstPageLoaded() && !me->dataSource_->loadingItems()) {
                me->applyConfigurationFilter();
                (void)me->dataSource_->loadItems(); // the answer arrives through the grid
            }
        });
}

void VoruzaMarketAssetContainerViewController::setConstraints(double left, double innerLeft, double innerRight)
{
    // The first value is where the panel starts, the other two are the title's side margins. They
    // are kept because later layout passes use them again.
    emptyStateLeft_ = left;
    emptyStateInnerLeft_ = innerLeft;
    emptyStateInnerRight_ = innerRight;
    layoutEmptyState();
}

void VoruzaMarketAssetContainerViewController::setEmptyState(const std::string& image, const std::string& title)
{
    emptyStateImageName_ = image;
    emptyStateImage_->setImage(marketImageNamed(image).value_or(cg::Image()));
    emptyStateTitleLabel_->setText(title);
    layoutEmptyState();
}

void VoruzaMarketAssetContainerViewController::showOfflineState()
{
    setEmptyState("empty-collection-no-internet", commonText("IDS_CAPTION_NO_INTERNET_CONNECTION"));
    // The left edge of 0 lets the panel cover the side table, which has no sections before the
    // categories load.
    setConstraints(0, 85, 75);
    emptyStateView_->setHidden(false);
    collectionContainerView_->setHidden(true);
    spinner_->stopAnimating();
}

void VoruzaMarketAssetContainerViewController::showExcludedCategoriesState()
{
    setEmptyState("empty-collection-excluded-categories",
                  marketText("MARKET_ASSET_EMPTY_EXCLUDED_CATEGORIES_TITLE_LABEL"));
    setConstraints(0, 85, 75);
    emptyStateView_->setHidden(false);
    collectionContainerView_->setHidden(true);
}

// Blocks taps on the table until didLoadDataWithCount, so that no second choice is made there
// during a load. The two calls have to come in pairs, or the table stays disabled.
void VoruzaMarketAssetContainerViewController::willLoadData()
{
    if (tableView_)
        tableView_->setUserInteractionEnabled(false);
    if (spinner_)
        spinner_->startAnimating();
}

void VoruzaMarketAssetContainerViewController::didLoadDataWithCount(std::uint64_t count)
{
    if (tableView_)
        tableView_->setUserInteractionEnabled(true);
    // Null when buildViews has not run; the spinner, used without a test at the end, is made by
    // that same method.
    if (!emptyStateView_)
        return;
    if (count > 0) {
        // Moves the panel's left edge beside the table for later empty results, so that another
        // row can still be picked there.
        setConstraints(247, 10, 95);
        emptyStateView_->setHidden(true);
        collectionContainerView_->setHidden(false);
    } else if (!dataSource_ || dataSource_->count() == 0) {
        // Reached only when the source holds nothing at all; a load that brings 0 items to a
        // filled grid leaves the grid showing.
        if (selectedSortType_ == 3)
            setEmptyState("empty-collection-downloaded", marketText("MARKET_ASSET_EMPTY_DOWNLOAD_STATE_TITLE_LABEL"));
        else
            setEmptyState("empty-collection-no-assets", marketText("MARKET_ASSET_EMPTY_STATE_TITLE_LABEL"));
        emptyStateView_->setHidden(false);
        collectionContainerView_->setHidden(true);
    }
    spinner_->stopAnimating();
}

void VoruzaMarketAssetContainerViewController::wentOffline()
{
    // Made transparent before it is unhidden, so that the fade starts from nothing. Only the
    // banner changes; items already loaded stay on screen.
    offlineBanner_->setAlpha(0);
    offlineBanner_->setHidden(false);
    auto banner = offlineBanner_;
    ui::View::animateWithDuration(kBannerFade, [banner] { banner->setAlpha(1); });
}

void VoruzaMarketAssetContainerViewController::wentOnline()
{
    auto banner = offlineBanner_;
    // The fade, in the banner's layer, holds its end: a strong banner there would never be freed if the browser
    // closed meanwhile.
    std::weak_ptr<ui::View> faded = banner;
    ui::View::animateWithDuration(
        kBannerFade, [banner] { banner->setAlpha(0); },
        [faded](bool) {
            if (auto view = faded.lock())
                view->setHidden(true);
        });
    // Runs even if a list was loaded before. It also leads out of showOfflineState, whose panel is
    // hidden once items arrive.
    loadAllCategories();
}

void VoruzaMarketAssetContainerViewController::observeReachability(bool observe)
{
    // Dropping the old tokens first ends their observation, so repeated calls do not register a
    // handler twice, and a call with false needs nothing more.
    reachabilityNotices_.clear();
    if (!observe)
        return;
    std::weak_ptr<Container> weak = self();
    auto& centre = ns::NotificationCenter::defaultCenter();
    reachabilityNotices_.push_back(
        centre.addObserver(VoruzaNetworkReachabilityOfflineNotification, nullptr, [weak](const ns::Notification&) {
            if (auto me = weak.lock())
                me->wentOffline();
        }));
    reachabilityNotices_.push_back(
        centre.addObserver(VoruzaNetworkReachabilityOnlineNotification, nullptr, [weak](const ns::Notification&) {
            if (auto me = weak.lock())
                me->wentOnline();
        }));
}

void VoruzaMarketAssetContainerViewController::viewWillAppear(bool animated)
{
    VoruzaMarketDownloadContainerViewController::viewWillAppear(animated);
    // No observers are registered for a private cloud, so wentOffline and wentOnline can use the
    // banner without a null test.
    if (isPrivate())
        return;
    // Primes the keyboard, so that the search field's first showing does not wait for it.
    if (auto window = ui::Application::sharedApplication()->keyWindow()) {
        // The empty frame keeps the field invisible; it is put into the window because a field
        // outside one cannot become first responder.
        auto primer = ui::TextField::create({0, 0, 0, 0});
        window->addSubview(primer);
        (void)primer->becomeFirstResponder(); // either way it goes again at once
        (void)primer->resignFirstResponder();
        primer->removeFromSuperview();
    }
    observeReachability(true);
    // A failed category load is tried again at the next appearance.
    if (categoriesFailed_ && isOnline())
        loadAllCategories();
}

void VoruzaMarketAssetContainerViewController::viewDidAppear(bool animated)
{
    VoruzaMarketDownloadContainerViewController::viewDidAppear(animated);
    if (!isPrivate()) {
        // The screen can appear many times, so the line is created once. On a tablet there is no
        // button bar and hence no line.
        if (!horizontalSeparator_ && buttonBarScrollView_) {
            const double hairline = 1 / ui::Screen::mainScreen()->scale();
            const ui::Rect bar = buttonBarScrollView_->bounds();
            horizontalSeparator_ = ui::View::create({0, bar.height() - hairline, bar.width(), hairline});
            horizontalSeparator_->setBackgroundColor(cg::Color{239 / 255.0, 242 / 255.0, 243 / 255.0, 1});
            buttonBarScrollView_->addSubview(horizontalSeparator_);
        }
        return;
    }
    if (showingUnsupportedFullOverlayForPrivateClouds_)
        return;
    // Set before presenting, because dismissing the overlay can make this screen appear again,
    // which would otherwise open a second one.
    showingUnsupportedFullOverlayForPrivateClouds_ = true;
    auto overlay = std::dynamic_pointer_cast<VoruzaMarketUnsupportedOverlayViewController>(
        VoruzaUXMarketAssetBrowserImpl::instantiateViewControllerWithIdentifier(
            VoruzaMarketUnsupportedOverlayViewController::kSceneIdentifier));
    if (!overlay)
        return;
    overlay->setDelegate(std::static_pointer_cast<VoruzaMarketUnsupportedOverlayViewControllerDelegate>(self()));
    presentViewController(overlay, false);
}

void VoruzaMarketAssetContainerViewController::viewWillDisappear(bool animated)
{
    VoruzaMarketDownloadContainerViewController::viewWillDisappear(animated);
    if (!isPrivate())
        observeReachability(false);
}

void VoruzaMarketAssetContainerViewController::unsupportedOverlayViewDidTapCloseButton()
{
    std::weak_ptr<Container> weak = self();
    // The browser closes from the completion handler, after the overlay has gone, so that two
    // dismissals do not overlap.
    dismissViewControllerAnimated(false, [weak] {
        if (auto me = weak.lock())
            me->closeButtonTapped();
    });
}

void VoruzaMarketAssetContainerViewController::accountToolbarButtonHandler()
{
    std::shared_ptr<ui::ViewController> menu;
    try {
        menu = VoruzaUXCommon::instantiateViewControllerWithIdentifier("VoruzaCommonAccountViewController");
    } catch (const std::exception& error) {
        // No account screen in this program: the button does nothing.
        ns::log(ns::LogLevel::Warning, std::string("market: no account view: ") + error.what());
        return;
    }
    auto face = std::dynamic_pointer_cast<VoruzaCommonAccountMenu>(menu);
    if (!isPadIdiom()) {
        if (face)
            face->setCloud(cloud());
        if (auto navigation = navigationController())
            navigation->pushViewController(menu, true);
        return;
    }
    if (!account_)
        return;
    myAccountMenu_ = menu;
    if (face) {
        face->setDelegate(std::static_pointer_cast<VoruzaCommonAccountViewControllerDelegate>(self()));
        face->setCloud(cloud());
    }
    toolbarPopoverController_ = ui::PopoverController::create(menu);
    toolbarPopoverController_->setBackgroundColor(cg::Color{1, 1, 1, 1});
    toolbarPopoverController_->setDelegate(std::static_pointer_cast<ui::PopoverControllerDelegate>(self()));
    toolbarPopoverController_->setPopoverContentSize(menu->preferredContentSize());
    // The bar stays disabled while the popover is open; dismissAccountPopover and
    // popoverControllerDidDismissPopover enable it again, so a new way of closing must do the
    // same.
    enableNavigationItems(false);
    toolbarPopoverController_->presentPopoverFromBarButtonItem(*account_, ui::PopoverArrowDirectionUp, true);
}

void VoruzaMarketAssetContainerViewController::dismissAccountPopover()
{
    // The account view's own choice closes its popover on this platform; the bar comes back.
    enableNavigationItems(true);
}

void VoruzaMarketAssetContainerViewController::popoverControllerDidDismissPopover(ui::PopoverController& popover)
{
    VoruzaMarketDownloadContainerViewController::popoverControllerDidDismissPopover(popover);
    // The identity test keeps the closing of a different popover from clearing the account menu
    // and enabling the bar.
    if (toolbarPopoverController_.get() == &popover) {
        toolbarPopoverController_.reset();
        myAccountMenu_.reset();
        enableNavigationItems(true);
    }
}

void VoruzaMarketAssetContainerViewController::popoverViewWillDismiss(ui::PopoverView& popover)
{
    VoruzaMarketDownloadContainerViewController::popoverViewWillDismiss(popover);
}

void VoruzaMarketAssetContainerViewController::popoverViewDidDismiss(ui::PopoverView& popover)
{
    VoruzaMarketDownloadContainerViewController::popoverViewDidDismiss(popover);
    myAccountMenu_.reset();
    listPopoverView_.reset();
    listViewController_.reset();
}

void VoruzaMarketAssetContainerViewController::enableNavigationItems(bool enabled)
{
    auto item = navigationItem();
    for (const auto& bar : item->leftBarButtonItems())
        bar->setEnabled(enabled);
    for (const auto& bar : item->rightBarButtonItems())
        bar->setEnabled(enabled);
}

void VoruzaMarketAssetContainerViewController::viewWillLayoutSubviews()
{
    VoruzaMarketDownloadContainerViewController::viewWillLayoutSubviews();
    if (!grid_ || isPrivate())
        return;
    // Done before the subviews are laid out, so a rotation from 1024 by 768 to 768 by 1024 lays
    // the grid out with 2 columns instead of 3. An unchanged count is not set again.
    const long columns = columnsForSize(view()->bounds().size);
    if (columns != grid_->columnCount())
        grid_->setColumnCount(columns);
}

void VoruzaMarketAssetContainerViewController::viewDidLayoutSubviews()
{
    VoruzaMarketDownloadContainerViewController::viewDidLayoutSubviews();
    layoutContent();
    if (!grid_)
        return;
    // Repeated after layout for bounds that changed in between. Unlike the earlier step it also
    // covers a private cloud, whose count is 1.
    const long columns = columnsForSize(view()->bounds().size);
    if (columns != grid_->columnCount())
        grid_->setColumnCount(columns);
}

ui::Rect VoruzaMarketAssetContainerViewController::contentFrame()
{
    // The screen reaches under the navigation bar; the content starts below it.
    ui::Rect frame = view()->bounds();
    if (auto navigation = navigationController(); navigation && !navigation->isNavigationBarHidden()) {
        // Taking the smaller value keeps the height from going negative. With 1024 points and a
        // bar ending at 64 the content starts at 64 and is 960 high.
        const double top = std::min(frame.size.height, navigation->navigationBar()->frame().maxY());
        frame.origin.y += top;
        frame.size.height -= top;
    }
    return frame;
}

void VoruzaMarketAssetContainerViewController::layoutContent()
{
    ui::Rect content = contentFrame();
    // Kept for layoutEmptyState, which setConstraints and setEmptyState also call outside a layout
    // pass.
    content_ = content;
    ui::Rect grid = content;
    if (tableView_) {
        tableView_->setFrame({content.minX(), content.minY(), kTableViewWidth, content.height()});
        grid.origin.x += kTableViewWidth;
        grid.size.width -= kTableViewWidth;
    }
    if (buttonBarScrollView_) {
        const ui::Rect old = buttonBarScrollView_->frame();
        buttonBarScrollView_->setFrame({content.minX(), content.minY(), content.width(), kButtonBarHeight});
        // With content that starts at 64 and is 500 high, the bar takes 64 to 108 and the grid
        // gets the remaining 456.
        grid.origin.y += kButtonBarHeight;
        grid.size.height -= kButtonBarHeight;
        if (old.width() != content.width())
            reloadFilterButtons();
    }
    collectionContainerView_->setFrame(grid);
    if (grid_)
        grid_->view()->setFrame(collectionContainerView_->bounds());
    if (!emptyStateView_)
        return;
    layoutEmptyState();
    spinner_->setCenter({grid.minX() + grid.width() / 2, grid.minY() + grid.height() / 2});
    offlineBanner_->setFrame({content.minX(), content.minY(), content.width(), kBannerHeight});
    offlineBannerLabel_->setFrame(offlineBanner_->bounds());
    translucentSearchView_->setFrame(content);
}

void VoruzaMarketAssetContainerViewController::layoutEmptyState()
{
    if (!emptyStateView_)
        return;
    // The panel starts beside the side table while the grid has been shown, over it in the states that leave the
    // table empty; the title keeps the inner margins.
    const ui::Rect content = content_;
    // The requested edge is capped at the table's width, so no uncovered strip is left between
    // table and panel; on a phone it is 0 whatever was asked.
    const double left = tableView_ ? std::min(emptyStateLeft_, kTableViewWidth) : 0;
    emptyStateView_->setFrame({content.minX() + left, content.minY(), content.width() - left, content.height()});
    const ui::Rect panel = emptyStateView_->bounds();
    const ui::Size image = emptyStateImage_->image().size();
    // The image starts at 30 percent of the height, so 960 points put it at 288, and the title
    // follows 24 points below the image.
    const double top = std::round(panel.height() * 0.3);
    emptyStateImage_->setFrame({std::round((panel.width() - image.width) / 2), top, image.width, image.height});
    // Margins of 85 and 75 leave 608 of 768 points; a panel narrower than its margins gives 0
    // instead of a negative width.
    const double width = std::max(0.0, panel.width() - emptyStateInnerLeft_ - emptyStateInnerRight_);
    const ui::Size text = emptyStateTitleLabel_->sizeThatFits({width, 0});
    emptyStateTitleLabel_->setFrame({emptyStateInnerLeft_, top + image.height + 24, width, std::ceil(text.height)});
}

void VoruzaMarketAssetContainerViewController::closeButtonTapped()
{
    // Serves both the tablet's Close button and the private-cloud overlay; without a main
    // controller nothing happens.
    if (auto main = mainViewController())
        main->dismissBrowserAnimated(true);
}
