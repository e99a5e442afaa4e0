#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/IndexPath.h"
#include "platform/graphics/Geometry.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class VoruzaAssetBrowserNavigationController;
class VoruzaAssetMIMETypeFilter;
class VoruzaAssetViewAdapter;
class VoruzaCloud;
namespace ui {
class BarButtonItem;
class NavigationItem;
class View;
class ViewController;
} // namespace ui

// The calls between the asset browser's container, the screens it hosts and the data sources they read, so that
// each side can be built before the other. Every operation has a default: a screen answers what it has.

class VoruzaAssetBrowserContainerViewControllerDelegate;

// What a container asks of a hosted screen. A container's current screen is its first child, in child order, that
// adopts this.
class VoruzaCommonCollectionDisplayProtocol {
public:
    virtual ~VoruzaCommonCollectionDisplayProtocol() = default;

    // Puts the screen's buttons and title on the container's navigation bar.
    virtual void setupNavigationBar() {}
    // The source's name in the source selection, and its icon's image name.
    virtual std::optional<std::string> localizedDataSourceName() { return std::nullopt; }
    virtual std::optional<std::string> dataSourceImageName() { return std::nullopt; }
    // Shows the data source's current contents again.
    virtual void refreshAnimated(bool /*animated*/) {}
    // Loads (more) items from the data source.
    virtual void loadItems() {}
    // Shows a page the data source merged.
    virtual void insertSections(const std::set<std::size_t>& /*sections*/,
                                const std::vector<ns::IndexPath>& /*andRows*/)
    {
    }
    // The footer below the items.
    virtual void showLoadingFooter() {}
    virtual void showErrorFooter() {}
    virtual void hideFooter() {}
    // The file browser's search.
    virtual void enteredSearchMode() {}
    virtual void updatedSearch(const std::string& /*text*/) {}
    virtual void exitedSearchMode() {}
    virtual void showBottomToolbar(bool /*show*/) {}
    // The source strip's scroll position, carried from one screen to the next by those that keep one.
    virtual bool implementsSourceSelectorContentOffset() const { return false; }
    virtual cg::Point sourceSelectorContentOffset() { return {}; }
    virtual void setSourceSelectorContentOffset(cg::Point /*offset*/) {}

    // What the container gives every screen it builds.
    virtual void setAssetBrowserNavigationController(std::weak_ptr<VoruzaAssetBrowserNavigationController>) {}
    virtual void setAssetBrowserDelegate(std::weak_ptr<VoruzaAssetBrowserContainerViewControllerDelegate>) {}
    virtual void setDataSourceType(const std::string& /*type*/) {}
    virtual void setCloud(std::shared_ptr<VoruzaCloud>) {}
};

// What a hosted screen asks of the asset browser's container; screens hold it weakly.
class VoruzaAssetBrowserContainerViewControllerDelegate {
public:
    virtual ~VoruzaAssetBrowserContainerViewControllerDelegate() = default;

    // The container screen itself, and the view its current screen sits in.
    virtual std::shared_ptr<ui::ViewController> containerViewController() { return nullptr; }
    virtual std::shared_ptr<ui::View> containerView() { return nullptr; }
    // Source type → localised name, and → icon image name, for the offered asset sources.
    virtual std::map<std::string, std::string> availableDataSourceTitles() { return {}; }
    virtual std::map<std::string, std::string> availableDataSourceImageNames() { return {}; }
    virtual void didSelectSourceType(const std::string& /*type*/) {}
    // The source popup of phones.
    virtual void presentSourceTypeSelectionPopover() {}
    // The loading spinner runs while any requester is counted; one stop ends all of a requester's starts.
    virtual void startAnimatingLoadingSpinnerFor(const void* /*requester*/) {}
    virtual void stopAnimatingLoadingSpinnerFor(const void* /*requester*/) {}

    // The container screen's bar, which the screens fill: its navigation item, the close and account buttons (the
    // latter absent when not offered), its title view, and the dimming view behind popovers.
    virtual std::shared_ptr<ui::NavigationItem> navigationItem() { return nullptr; }
    virtual std::shared_ptr<ui::BarButtonItem> navigationBarCloseBarButtonItem() { return nullptr; }
    virtual std::shared_ptr<ui::BarButtonItem> navigationBarAccountBarButtonItem() { return nullptr; }
    virtual std::shared_ptr<ui::View> navigationBarTitleView() { return nullptr; }
    virtual void showTranslucentBackgroundView(bool /*show*/, bool /*animated*/) {}

    // What the navigation controller hands its first child when that child is a container.
    virtual void setCloud(std::shared_ptr<VoruzaCloud>) {}
    virtual void setAssetBrowserNavigationController(std::weak_ptr<VoruzaAssetBrowserNavigationController>) {}
};

// What the account menu tells the screen that opened it.
class VoruzaCommonAccountViewControllerDelegate {
public:
    virtual ~VoruzaCommonAccountViewControllerDelegate() = default;
    virtual void willSwitchAccount() {}
    virtual void didSelectEditSettings() {}
};

// What the browsers set on the account menu they instantiate from the common storyboard (the menu itself lives
// above them, with the sign-in screens). Its preferred size is the controller's own.
class VoruzaCommonAccountMenu {
public:
    virtual ~VoruzaCommonAccountMenu() = default;
    virtual void setCloud(std::shared_ptr<VoruzaCloud> cloud) = 0;
    virtual void setDelegate(std::weak_ptr<VoruzaCommonAccountViewControllerDelegate> delegate) = 0;
    virtual void setDismissBlock(std::function<void()> block) = 0;
};

// How the one-up viewer and its pager read their items.
class VoruzaAssetBrowserViewDataSource {
public:
    virtual ~VoruzaAssetBrowserViewDataSource() = default;

    // The number of items known now.
    virtual std::size_t numberOfAssetsInAssetBrowserView() { return 0; }
    virtual std::shared_ptr<VoruzaAssetViewAdapter> assetAdapterForItemAtIndex(std::size_t /*index*/)
    {
        return nullptr;
    }
    // Asks for a further page; whether one was asked for. A source without pages does nothing.
    virtual bool loadNextPage() { return false; }
    // The MIME type filter kept with the source, by those that keep one.
    virtual std::shared_ptr<VoruzaAssetMIMETypeFilter> mimeTypeFilter() { return nullptr; }
    virtual void setMimeTypeFilter(std::shared_ptr<VoruzaAssetMIMETypeFilter>) {}
};

// Tells of a data source's loading.
class VoruzaAssetDataSourceDelegate {
public:
    virtual ~VoruzaAssetDataSourceDelegate() = default;
    virtual void willLoadDataFromScratch() {}
    virtual void willLoadNextPageForExistingFolder() {}
    virtual void didLoadMoreDataWithCount(std::size_t /*count*/) {}
    virtual void didFailToLoadMoreDataWithError(const ns::ErrorPtr& /*error*/) {}
    virtual void didFinishLoading() {}
};
