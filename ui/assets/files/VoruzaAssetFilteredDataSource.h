#pragma once

#include "model/assets/VoruzaAssetFilters.h"
#include "platform/foundation/objects/IndexPath.h"
#include "ui/assets/VoruzaAssetBrowserPages.h"
#include "ui/assets/files/VoruzaFileBrowserCollations.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// How a file browser's list is sorted: 0 by modification date (sort state 1, newest first), 1 by name (state 0).
class VoruzaFileBrowserSortProtocol {
public:
    virtual ~VoruzaFileBrowserSortProtocol() = default;
    virtual void sortFolderByType(long sortType, long sortState) = 0;
    virtual std::shared_ptr<VoruzaFileBrowserSortIndexCollation> sortIndexCollator() const = 0;
    virtual void setSortIndexCollator(std::shared_ptr<VoruzaFileBrowserSortIndexCollation> collation) = 0;
};

// A file browser's search by name.
class VoruzaAssetBrowserSearchProtocol {
public:
    virtual ~VoruzaAssetBrowserSearchProtocol() = default;
    virtual void filterWithSearchString(const std::optional<std::string>& text) = 0;
    virtual void executeSearch(const std::string& /*text*/) {}
};

// What the filtered source tells its folder screen; every call is optional.
class VoruzaAssetFilteredDataSourceDelegate : public VoruzaAssetDataSourceDelegate {
public:
    using Sections = std::optional<std::set<std::size_t>>;
    using Rows = std::optional<std::vector<ns::IndexPath>>;
    using VoruzaAssetDataSourceDelegate::didLoadMoreDataWithCount;

    virtual void willLoadNextPageForNonExistingFolder() {}
    // A page merged: its item count and the new sections and rows of the collation (none when it was built anew).
    virtual void didLoadMoreDataWithCount(std::size_t /*count*/, const Sections& /*withSections*/,
                                          const Rows& /*andRows*/)
    {
    }
    virtual void didSortByType(long /*sortType*/, long /*andStage*/) {}
    virtual void didStartLoadingMorePagesToFilter() {}
    virtual void didStopLoadingMorePagesToFilter() {}
    virtual void didFilterResults() {}
    virtual void didClearFilterString() {}
};

// One cloud folder for the file browser's grid and list: loaded page by page in the current sort, split into
// sections by a collation, searched by name (pulling every remaining page while a search is on), and limited by
// the browser's MIME types for the one-up viewer. Each page request carries the generation of the load it belongs
// to, so a page of a load a sort change superseded is dropped whenever it arrives. Main thread only.
class VoruzaAssetFilteredDataSource : public VoruzaAssetDataSource,
                                      public VoruzaFileBrowserSortProtocol,
                                      public VoruzaAssetBrowserSearchProtocol {
public:
    // Sort type and collation from the learned file sort.
    VoruzaAssetFilteredDataSource();
    static std::shared_ptr<VoruzaAssetFilteredDataSource> create()
    {
        return std::make_shared<VoruzaAssetFilteredDataSource>();
    }

    std::shared_ptr<VoruzaAssetFilteredDataSourceDelegate> filteredDelegate() const
    {
        return std::dynamic_pointer_cast<VoruzaAssetFilteredDataSourceDelegate>(delegate());
    }

    // False while a page of the current load is on its way; true when the folder has nothing more.
    bool loadItemsFromScratch(bool fromScratch) override;
    // Whether a page was asked for: not while any page (also one of the search) is on its way.
    bool loadNextPage() override;

    void sortFolderByType(long sortType, long sortState) override;
    std::shared_ptr<VoruzaFileBrowserSortIndexCollation> sortIndexCollator() const override { return collation_; }
    void setSortIndexCollator(std::shared_ptr<VoruzaFileBrowserSortIndexCollation> collation) override
    {
        collation_ = std::move(collation);
    }
    // Sorts again when the learned file sort differs from this source's.
    void resetSortIndexCollator();
    long sortType() const { return sortType_; }

    // Matches names case- and diacritic-insensitively; none or empty shows every item again.
    void filterWithSearchString(const std::optional<std::string>& text) override;
    void resetFilterString() { filterString_.reset(); }
    const std::optional<std::string>& filterString() const { return filterString_; }
    // Asks for the folder's next page for the search, one at a time, until the folder is complete.
    void fetchAndFilterAllAdditionalPages();

    std::size_t count() const override { return displayAssets_.size(); }
    const Items& assetsToDisplay() const override { return displayAssets_; }
    const Items& items() const { return items_; }
    // The files among the shown items that pass the MIME types, in the collation's order, for the one-up viewer.
    const Items& purifiedAssetsToDisplay();
    std::size_t numberOfAssetsInAssetBrowserView() override { return purifiedAssetsToDisplay().size(); }
    std::shared_ptr<VoruzaAssetViewAdapter> assetAdapterForItemAtIndex(std::size_t index) override;

    // The MIME types the one-up list keeps (inclusive) or leaves out (exclusive), held weakly: the configuration
    // owns them, and a list gone drops nothing.
    void setFilter(std::weak_ptr<VoruzaAssetMIMETypeFilter> filter) { filter_ = std::move(filter); }
    std::shared_ptr<VoruzaAssetMIMETypeFilter> mimeTypeFilter() override { return mimeTypeFilter_; }
    void setMimeTypeFilter(std::shared_ptr<VoruzaAssetMIMETypeFilter> filter) override
    {
        mimeTypeFilter_ = std::move(filter);
    }

    bool loadingItemsWhileFiltering() const { return searchPageGeneration_.has_value(); }
    bool pageLoading() const { return pageGeneration_.has_value(); }
    bool fromScratch() const { return fromScratch_; }

protected:
    std::shared_ptr<VoruzaAssetDataSource> newSource() const override
    {
        return std::make_shared<VoruzaAssetFilteredDataSource>();
    }

private:
    // A new collation of a sort type: time (state 1) for 0, alphabetical (state 0) for 1, plain otherwise.
    static std::shared_ptr<VoruzaFileBrowserSortIndexCollation> collationForSort(long sortType);
    void requestPage(bool forSearch);
    void pageArrived(std::uint64_t generation, const Items& page);
    void pageFailed(std::uint64_t generation, const ns::ErrorPtr& error);
    void searchPageArrived(std::uint64_t generation, const Items& page);
    void searchPageFailed(std::uint64_t generation);
    void noteFolded(const Items& page);
    // Once the folder is complete, in multi-select mode: selected files of this folder no longer listed go.
    void trimSelection();
    void postEndRefresh();

    long sortType_ = 0;
    std::shared_ptr<VoruzaFileBrowserSortIndexCollation> collation_;
    std::weak_ptr<VoruzaAssetMIMETypeFilter> filter_;
    std::shared_ptr<VoruzaAssetMIMETypeFilter> mimeTypeFilter_;
    Items items_;
    Items displayAssets_;
    Items filteredDisplayAssets_;
    bool recreateFilteredAssets_ = true;
    std::optional<std::string> filterString_;
    // The folded search text whose matches displayAssets holds; none while it holds every item.
    std::optional<std::string> appliedSearch_;
    std::unordered_map<const VoruzaAsset*, std::string> foldedNames_;
    // The load the next merged page belongs to; a sort change starts another.
    std::uint64_t generation_ = 0;
    std::optional<std::uint64_t> pageGeneration_;
    std::optional<std::uint64_t> searchPageGeneration_;
    bool fromScratch_ = false;
};
