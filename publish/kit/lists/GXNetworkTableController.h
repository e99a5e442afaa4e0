#pragma once

#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "platform/foundation/objects/Value.h"
#include "publish/kit/GXTableViewController.h"
#include "publish/kit/lists/GXLoader.h"
#include "publish/kit/lists/GXNetworkTableDataSource.h"

#include <memory>
#include <optional>

namespace ui {
class RefreshControl;
}

// Posted on the default centre, without an object, when the network answers 401: the host may sign in again.
inline constexpr const char VoruzaPublishSessionExpiredNotification[] = "VoruzaPublishSessionExpiredNotification";

// The paged list screen of the portfolio network: the first load under the loading spinner, pull to refresh, the
// next page when the person scrolls near the end with a spinner footer, the empty and error hints, a reload link
// and the session-expired signal. A subclass fetches one page: in its reply it hands the response to the block,
// then appends the page's rows and calls didLoad, or calls didFailToLoadWithResponse. Or a network data source
// keeps rows and paging.
class GXNetworkTableController : public GXTableViewController, public GXNetworkTableDataSourceProtocol {
public:
    static constexpr double kFooterHeight = 134;
    static constexpr const char* kReloadURL = "folivo://load";
    static std::shared_ptr<GXNetworkTableController> create(GXListMode mode = GXListMode::Table);
    const char* className() const override { return "GXNetworkTableController"; }

    // Fetches `page` (and `offset`): the subclass's; the base raises.
    virtual void fetchWithCompletion(VoruzaPublishCompletion completion);

    unsigned long page() const;
    void setPage(unsigned long page);
    const ns::Value& offset() const { return offset_; }
    void setOffset(ns::Value offset) { offset_ = std::move(offset); }
    [[nodiscard]] bool hitLastPage() const;
    void setHitLastPage(bool hit) { hitLastPage_ = hit; }
    [[nodiscard]] bool isLoading() const { return loading_; }
    void setIsLoading(bool loading) { loading_ = loading; }
    unsigned long lastPageLoaded() const { return lastPageLoaded_; }
    const ns::Value& lastOffsetLoaded() const { return lastOffsetLoaded_; }
    bool infiniteScrollEnabled() const { return infiniteScrollEnabled_; }
    void setInfiniteScrollEnabled(bool enabled) { infiniteScrollEnabled_ = enabled; }
    // The spinner footer, made in viewDidLoad: a view that is a GXLoader.
    const std::shared_ptr<ui::View>& infiniteScrollFooterView() const { return footer_; }
    [[nodiscard]] GXLoader* infiniteScrollLoader() const;
    bool shouldReplaceFooterView() const { return replaceFooter_; }
    void setShouldReplaceFooterView(bool replace) { replaceFooter_ = replace; }
    bool pullToRefreshEnabled() const { return pullToRefreshEnabled_; }
    void setPullToRefreshEnabled(bool enabled);
    const std::shared_ptr<ui::RefreshControl>& pullToRefreshControl() const { return refreshControl_; }
    const std::optional<ns::IndexPath>& lastIndexPathChosen() const { return lastIndexPathChosen_; }
    void setLastIndexPathChosen(std::optional<ns::IndexPath> path) { lastIndexPathChosen_ = std::move(path); }
    ui::TableViewRowAnimation changeAnimation() const { return changeAnimation_; }
    void setChangeAnimation(ui::TableViewRowAnimation animation) { changeAnimation_ = animation; }
    ui::TableViewRowAnimation removeAnimation() const { return removeAnimation_; }
    void setRemoveAnimation(ui::TableViewRowAnimation animation) { removeAnimation_ = animation; }
    // A data source keeps the rows and the paging; it gets fresh, empty parameters. Whoever attaches it also
    // makes this controller its delegate.
    std::shared_ptr<GXNetworkTableDataSource> networkDataSource() const;
    void setNetworkDataSource(const std::shared_ptr<GXNetworkTableDataSource>& source);
    // The rows: the data source's, copied, when one is set.
    [[nodiscard]] std::vector<GXRowObject> currentItems() const;
    [[nodiscard]] bool isEmpty() const override;

    void viewDidLoad() override;
    // A fresh first page under the loading spinner.
    void load() override;
    // The same, from pull to refresh, without the spinner.
    void reload() override;
    void loadMore();
    // After rows arrived; an extension calls the base first.
    virtual void didLoad();
    virtual void didFailToLoadWithResponse(const std::shared_ptr<VoruzaPublishNetworkResponse>& response);
    void sessionExpired();
    void willStartLoad();
    void setFirstPage();
    void updateLastPageLoaded();
    [[nodiscard]] bool isLastLoadForFirstPage() const;
    // Near the end: under four screens of content below the visible top, or past 80 % of the scrollable range.
    [[nodiscard]] static bool shouldInfiniteScrollLoadNextPage(const ui::ScrollView& scrollView);
    // Takes the row that led to the screen above out of this list.
    void deleteLastIndexPathChosen();
    // From a detail screen that deleted what it showed: the list under it in its navigation controller drops
    // its chosen row.
    static void removeLastSelectedRowOnPreviousController(ui::ViewController& detail);

    void showLoading(bool show) override;
    void showEmpty(bool show) override;
    void showError(bool show, const ns::ErrorPtr& error) override;
    std::shared_ptr<GXContentHintViewConfiguration> hintConfigurationForError(const ns::ErrorPtr& error) override;
    // "folivo://load" runs load and stays here; any other link is the system's to open.
    bool textViewShouldInteractWithURL(ui::TextView&, const std::string& url, cg::TextRange range) override;

    // The data source's announcements.
    void didAddItemsAtIndexPaths(const std::vector<ns::IndexPath>& paths) override;
    void didRemoveItemsAtIndexPaths(const std::vector<ns::IndexPath>& paths) override;
    void didChangeItemsAtIndexPaths(const std::vector<ns::IndexPath>& paths) override;
    std::shared_ptr<ui::View> infiniteScrollFooter() override { return footer_; }

    bool tableViewCanEditRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override { return true; }
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    std::optional<ui::Size> collectionViewLayoutReferenceSizeForFooterInSection(ui::CollectionView& view,
                                                                                ui::CollectionViewLayout&,
                                                                                long section) override;
    std::shared_ptr<ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView& view, const std::string& kind,
                                                    const ns::IndexPath& path) override;

protected:
    friend class ui::ViewController;
    GXNetworkTableController() = default;
    explicit GXNetworkTableController(GXListMode mode) : GXTableViewController(mode) {}

private:
    void setFooterState(GXLoaderState state);
    void endRefreshingAfterFirstPage();
    void keepStillWhileRefreshing();
    void reloadListView();
    [[nodiscard]] ui::ScrollView* listView() const;

    unsigned long page_ = 0;
    ns::Value offset_;
    bool hitLastPage_ = false;
    bool loading_ = false;
    unsigned long lastPageLoaded_ = 0;
    ns::Value lastOffsetLoaded_;
    bool infiniteScrollEnabled_ = false;
    std::shared_ptr<ui::View> footer_;
    bool replaceFooter_ = false;
    bool pullToRefreshEnabled_ = false;
    std::shared_ptr<ui::RefreshControl> refreshControl_;
    std::optional<ns::IndexPath> lastIndexPathChosen_;
    ui::TableViewRowAnimation changeAnimation_ = ui::TableViewRowAnimation::None;
    ui::TableViewRowAnimation removeAnimation_ = ui::TableViewRowAnimation::Automatic;
    ui::Point scrollStart_;
};
