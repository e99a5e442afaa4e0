#pragma once

#include "platform/foundation/objects/Error.h"
#include "ui/market/service/VoruzaMarketLinks.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaCloud;
class VoruzaMarketAsset;
class VoruzaMarketDataSource;

inline constexpr const char VoruzaMarketDataSourceDidLoadNewPageNotification[] =
    "VoruzaMarketDataSourceDidLoadNewPageNotification";

// What the grid hears of a data source's loads, on the main thread. Every operation is optional.
class VoruzaMarketDataSourceDelegate {
public:
    virtual ~VoruzaMarketDataSourceDelegate() = default;
    virtual void willLoadDataFromScratch() {}
    virtual void willLoadNextPageForExistingCollection() {}
    virtual void willLoadNextPageForNonExistingCollection() {}
    virtual void didLoadMoreDataWithCount(std::uint64_t) {}
    virtual void didFailToLoadMoreDataWithError(const ns::ErrorPtr&) {}
    // Declared for searches; the data source never sends it.
    virtual void willExecuteSearchWithString(const std::string&) {}
};

// The market assets one grid shows, loaded twenty to a page for a query (search text, sort, creator, category,
// sub-categories) under the host's category filter, and appended page by page. A load from scratch replaces the
// query at once, also while a page is outstanding: every page request carries the generation of the query it
// was asked for, and an answer or failure of an older one changes nothing and tells nobody. Main thread only.
class VoruzaMarketDataSource : public std::enable_shared_from_this<VoruzaMarketDataSource> {
public:
    using Ptr = std::shared_ptr<VoruzaMarketDataSource>;
    using Assets = std::vector<std::shared_ptr<VoruzaMarketAsset>>;
    using Text = std::optional<std::string>;
    using Ids = std::vector<std::string>;
    using PageBlock = std::function<void(const Assets& assets, std::uint64_t count)>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr& error)>;

    static Ptr create() { return std::make_shared<VoruzaMarketDataSource>(); }

    std::shared_ptr<VoruzaMarketDataSourceDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaMarketDataSourceDelegate> delegate) { delegate_ = std::move(delegate); }
    // None asks the default cloud's market.
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) { cloud_ = std::move(cloud); }

    // The assets loaded so far, in page order; none until the first page arrived.
    const std::optional<Assets>& marketAssets() const { return marketAssets_; }
    const std::optional<Assets>& assetsToDisplay() const { return marketAssets_; }
    std::size_t count() const { return marketAssets_ ? marketAssets_->size() : 0; }

    const Text& searchQueryString() const { return searchQueryString_; }
    void setSearchQueryString(Text text) { searchQueryString_ = std::move(text); }
    VoruzaMarketAssetSortType sortType() const { return sortType_; }
    void setSortType(VoruzaMarketAssetSortType sortType) { sortType_ = sortType; }
    const Text& creator() const { return creator_; }
    void setCreator(Text creator) { creator_ = std::move(creator); }
    const Text& category() const { return category_; }
    void setCategory(Text category) { category_ = std::move(category); }
    const std::optional<Ids>& subCategories() const { return subCategories_; }
    void setSubCategories(std::optional<Ids> subCategories) { subCategories_ = std::move(subCategories); }
    // The host's filter: the only categories shown (inclusive, the initial state) or those left out.
    const std::optional<Ids>& categoryFilter() const { return categoryFilter_; }
    void setCategoryFilter(std::optional<Ids> filter) { categoryFilter_ = std::move(filter); }
    bool isCategoryFilterInclusive() const { return categoryFilterInclusive_; }
    void setCategoryFilterInclusive(bool inclusive) { categoryFilterInclusive_ = inclusive; }

    const Text& hrefNext() const { return hrefNext_; }
    bool firstPageLoaded() const { return firstPageLoaded_; }
    bool loadingItems() const { return loadingItems_; }
    // An outstanding page was left behind by a later load, which may start its own at once.
    bool abortLoadingMorePages() const { return abortLoadingMorePages_; }

    // From scratch: takes the query, empties the list and resets paging; otherwise loads on with the query
    // there is. True when a page was asked for, or when nothing is left to load.
    bool loadItemsFromScratch(bool fromScratch, const Text& withQueryString, VoruzaMarketAssetSortType withSortType,
                              const Text& withCreator, const Text& withCategory,
                              const std::optional<Ids>& withSubCategories);
    bool loadItems();
    // True when a page request was started.
    bool loadNextPage();
    // Before the first page, or while the service names a next one.
    bool hasNextPage() const { return !firstPageLoaded_ || hrefNext_.has_value(); }
    void resetPaging();
    // One page query of the current generation; the blocks run on the main queue, and not at all once a later
    // load has replaced the query.
    void nextPage(PageBlock onPage, ErrorBlock onError);
    // The categories a page asks for: the chosen one, the inclusive filter, or the market's six less the
    // excluded ones.
    Ids categoriesForQuery() const;

private:
    void nextPageOfGeneration(std::uint64_t generation, PageBlock onPage, ErrorBlock onError);
    void pageArrived(std::uint64_t generation, const Assets& assets);
    void pageFailed(std::uint64_t generation, const ns::ErrorPtr& error);

    std::weak_ptr<VoruzaMarketDataSourceDelegate> delegate_;
    std::shared_ptr<VoruzaCloud> cloud_;
    std::optional<Assets> marketAssets_;
    Text searchQueryString_;
    VoruzaMarketAssetSortType sortType_ = VoruzaMarketAssetSortType::Featured;
    Text creator_, category_;
    std::optional<Ids> subCategories_;
    std::optional<Ids> categoryFilter_;
    bool categoryFilterInclusive_ = true;
    Text hrefNext_;
    bool firstPageLoaded_ = false;
    bool loadingItems_ = false;
    bool abortLoadingMorePages_ = false;
    // Counts the queries; a page answer of an older one is dropped.
    std::uint64_t generation_ = 0;
};
