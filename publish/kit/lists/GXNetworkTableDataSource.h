#pragma once

#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "platform/foundation/objects/IndexPath.h"
#include "platform/foundation/objects/Value.h"
#include "publish/kit/GXTableViewController.h"

#include <memory>
#include <optional>
#include <vector>

namespace ui {
class View;
}

// The identifier of the reusable view that carries a collection list's loading footer.
inline constexpr const char VoruzaPublishInfiniteScrollFooterIdentifier[] =
    "VoruzaPublishInfiniteScrollFooterIdentifier";

// What a network data source tells the list it feeds; every member is optional.
class GXNetworkTableDataSourceProtocol {
public:
    virtual ~GXNetworkTableDataSourceProtocol() = default;
    virtual void didAddItemsAtIndexPaths(const std::vector<ns::IndexPath>&) {}
    virtual void didRemoveItemsAtIndexPaths(const std::vector<ns::IndexPath>&) {}
    virtual void didChangeItemsAtIndexPaths(const std::vector<ns::IndexPath>&) {}
    virtual void didUpdateItems() {}
    // The loading footer of a collection list (a view that is a GXLoader); none without one.
    virtual std::shared_ptr<ui::View> infiniteScrollFooter() { return nullptr; }
    // For concrete sources that head their collection sections; the base never asks.
    virtual std::shared_ptr<ui::View> collectionViewHeaderForSection(long) { return nullptr; }
};

enum class GXPaginationMode { Page, Ordinal };

// The rows of a paged network list and its paging position, a page number or the server's cursor ("ordinal").
// A concrete source issues the request for one page with `params` and hands the reply to
// completeFetchWithResponse; the base merges it, decides whether the last page came and tells its delegate. It
// counts rows for the table or collection view; cells are the subclass's. Main thread.
class GXNetworkTableDataSource : public GXListDataSource {
public:
    GXNetworkTableDataSource();

    std::shared_ptr<GXNetworkTableDataSourceProtocol> dataSourceDelegate() const { return delegate_.lock(); }
    void setDataSourceDelegate(std::weak_ptr<GXNetworkTableDataSourceProtocol> delegate)
    {
        delegate_ = std::move(delegate);
    }
    // The next fetch's request parameters; the paging position is written into them.
    const ns::DictionaryPtr& params() const { return params_; }
    void setParams(ns::DictionaryPtr params) { params_ = params ? std::move(params) : ns::Dictionary::create(); }
    unsigned long page() const { return page_; }
    // Also "page" in the parameters, in page mode.
    void setPage(unsigned long page);
    unsigned long ordinal() const { return ordinal_; }
    // Also "ordinal" in the parameters, in cursor mode.
    void setOrdinal(unsigned long ordinal);
    bool useOrdinalPagination() const { return mode_ == GXPaginationMode::Ordinal; }
    void setUseOrdinalPagination(bool ordinal) { mode_ = ordinal ? GXPaginationMode::Ordinal : GXPaginationMode::Page; }
    // Cursor mode: the flag the replies set. Page mode: the latest fetch brought other than a page's worth.
    [[nodiscard]] bool hitLastPage();
    void setHitLastPage(bool hit) { hitLastPage_ = hit; }
    [[nodiscard]] bool isFetching() const { return fetching_; }
    bool shouldReloadViewOnFetchCompletion() const { return reloadOnCompletion_; }
    void setShouldReloadViewOnFetchCompletion(bool reload) { reloadOnCompletion_ = reload; }
    // A flat list of rows, or one GXTableSection per section (sectioned when the first entry is one).
    const std::vector<GXRowObject>& items() const { return items_; }
    void setItems(std::vector<GXRowObject> items) { items_ = std::move(items); }
    [[nodiscard]] bool isSectioned() const;
    unsigned long numberOfItemsInLatestFetch() const { return latestFetchCount_; }

    // The base marks the fetch as under way; a subclass calls it, then sends its request.
    virtual void fetchData();
    // Again from the current position.
    virtual void refetchData();
    // Merges a reply: an error changes no rows and tells the list; otherwise the first page replaces the rows and
    // a later one appends them. In cursor mode the reply's "ordinal" is the next position. The fetch ends.
    void completeFetchWithResponse(const std::shared_ptr<VoruzaPublishNetworkResponse>& response,
                                   const std::optional<std::vector<GXRowObject>>& rows);
    void completeFetchWithItems(const std::optional<std::vector<GXRowObject>>& rows);
    // Ends a fetch without merging anything.
    void completeFetchHack() { fetching_ = false; }
    // Announces rows just merged: their paths, the highest first, then the update.
    void addItems(const std::optional<std::vector<GXRowObject>>& rows);
    // Each path names a row as it was before the call.
    void removeItemsAtIndexPaths(const std::vector<ns::IndexPath>& paths);
    [[nodiscard]] bool isLastLoadForFirstPage() const;
    // The page size; a source used in page mode answers it, the base raises.
    [[nodiscard]] virtual unsigned long itemsPerPage();
    void updateOrdinalPaginationFromResponse(const std::shared_ptr<VoruzaPublishNetworkResponse>& response);

    // Counting, for either view.
    long numberOfSectionsInTableView(ui::TableView&) override { return sectionCount(); }
    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override { return rowCount(section); }
    // Cells are the subclass's: the base raises.
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override;
    long numberOfSectionsInCollectionView(ui::CollectionView&) override { return sectionCount(); }
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override { return rowCount(section); }
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&) override;
    // The reusable footer view, carrying the delegate's loading footer in the last section.
    std::shared_ptr<ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView& view, const std::string& kind,
                                                    const ns::IndexPath& path) override;

private:
    long sectionCount() const;
    long rowCount(long section) const;

    std::weak_ptr<GXNetworkTableDataSourceProtocol> delegate_;
    ns::DictionaryPtr params_ = ns::Dictionary::create();
    unsigned long page_ = 1;
    unsigned long ordinal_ = 0;
    GXPaginationMode mode_ = GXPaginationMode::Page;
    bool hitLastPage_ = false;
    bool fetching_ = false;
    bool reloadOnCompletion_ = true;
    std::vector<GXRowObject> items_;
    unsigned long latestFetchCount_ = 0;
};
