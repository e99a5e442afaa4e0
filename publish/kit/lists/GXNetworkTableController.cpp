/*
 * Runs a paged list over a table or a collection view, from asking for pages to showing the
 * loading, empty, error and footer states. Pages come from a network data source, which then holds
 * the page number and the rows, or from fetchWithCompletion, with that state held here. load,
 * reload and loadMore record the page they ask for before fetching, and didLoad and
 * didFailToLoadWithResponse use the record to tell a first page from a later one. loading_ is set
 * at the start of each load and has to be cleared at its end, since scrolling asks for no further
 * page while it is set.
 */
#include "publish/kit/lists/GXNetworkTableController.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/URLError.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/TableViewController.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/lists/RefreshControl.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/lists/GXInfiniteScrollFooterView.h"

namespace {

bool wasCancelled(const std::shared_ptr<VoruzaPublishNetworkResponse>& response)
{
    // A response that is null or has no operation counts as not cancelled.
    return response && response->operation && response->operation->isCancelled();
}

cg::Image kitImage(const char* name)
{
    auto bundle = GXKitBundle::bundle();
    auto path = bundle ? bundle->pathForResource(name, "png") : std::nullopt;
    // A missing bundle or file gives an empty image, so callers need no check of their own.
    return path ? ui::imageWithContentsOfFile(*path) : cg::Image{};
}

} // namespace

std::shared_ptr<GXNetworkTableController> GXNetworkTableController::create(GXListMode mode)
{
    return make<GXNetworkTableController>(mode);
}

void GXNetworkTableController::fetchWithCompletion(VoruzaPublishCompletion)
{
    // Reached when a load starts without a network data source and no subclass supplies the fetch;
    // the class name in the message tells which list lacks it.
    throw ns::InvalidArgumentException("-[" + std::string(className()) +
                                       " fetchWithCompletion:]: unrecognized selector");
}

unsigned long GXNetworkTableController::page() const
{
    auto source = networkDataSource();
    // Once a source is attached its page is the one that counts, and page_ goes stale except for
    // the reset in setFirstPage.
    return source ? source->page() : page_;
}

void GXNetworkTableController::setPage(unsigned long page)
{
    if (auto source = networkDataSource()) {
        source->setPage(page);
    } else {
        page_ = page;
    }
}

bool GXNetworkTableController::hitLastPage() const
{
    auto source = networkDataSource();
    return source ? source->hitLastPage() : hitLastPage_;
}

GXLoader* GXNetworkTableController::infiniteScrollLoader() const
{
    // Null before viewDidLoad has made the footer, and for a footer that is not a GXLoader.
    return dynamic_cast<GXLoader*>(footer_.get());
}

std::shared_ptr<GXNetworkTableDataSource> GXNetworkTableController::networkDataSource() const
{
    // A custom data source of another kind gives null, and the controller then falls back on its
    // own page, items and fetch.
    return std::dynamic_pointer_cast<GXNetworkTableDataSource>(customDataSource());
}

void GXNetworkTableController::setNetworkDataSource(const std::shared_ptr<GXNetworkTableDataSource>& source)
{
    if (source) {
        // Attaching a source replaces its parameters with an empty dictionary, so parameters have
        // to be set after this call.
        source->setParams(ns::Dictionary::create());
    }
    setCustomDataSource(source);
}

std::vector<GXRowObject> GXNetworkTableController::currentItems() const
{
    if (auto source = networkDataSource()) {
        return source->items();
    }
    // The cast is needed because items() is not const. The caller gets a copy of the vector, so
    // adding or erasing there does not alter the list.
    return const_cast<GXNetworkTableController*>(this)->items();
}

bool GXNetworkTableController::isEmpty() const
{
    if (auto source = networkDataSource()) {
        return source->items().empty();
    }
    return GXTableViewController::isEmpty();
}

ui::ScrollView* GXNetworkTableController::listView() const
{
    // Either view may still be null, which is why callers test the result.
    return useCollectionView() ? static_cast<ui::ScrollView*>(collectionView().get())
                               : static_cast<ui::ScrollView*>(tableView().get());
}

void GXNetworkTableController::viewDidLoad()
{
    // The base loads at once when autoloading, before the footer and the refresh control exist.
    GXTableViewController::viewDidLoad();
    auto footer = GXInfiniteScrollFooterView::create({0, 0, view()->bounds().width(), kFooterHeight});
    footer->setUserInteractionEnabled(false);
    footer->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    footer_ = footer;
    if (useCollectionView()) {
        collectionView()->registerClassForSupplementaryViewOfKind([] { return ui::CollectionReusableView::create(); },
                                                                  ui::CollectionElementKindSectionFooter,
                                                                  VoruzaPublishInfiniteScrollFooterIdentifier);
        // In a collection view the spinner sits in the middle of the footer, not at the third of
        // its height that create chose.
        footer->setLoaderCenter({footer->bounds().width() / 2, footer->bounds().height() / 2});
    }
    if (!useCollectionView() && tableView()) {
        // A passing table controller, lent the table, installs a refresh control made earlier the platform's way;
        // the table keeps its data source and delegate, and has no controller once the lender has gone.
        auto lender = ui::TableViewController::create();
        // The lender is local and goes at the end of this block; it is only needed for the two
        // calls.
        lender->setTableView(tableView());
        lender->setRefreshControl(refreshControl_);
    }
    // Makes the refresh control if none exists yet and attaches it to the list.
    setPullToRefreshEnabled(true);
    // Only a list that was not presented modally trades its ordinary table footer for the spinner:
    // load hides the ordinary one and didLoad puts it back after the last page.
    replaceFooter_ = presentingViewController() == nullptr;
    if (auto* list = listView()) {
        list->setScrollsToTop(true);
    }
}

void GXNetworkTableController::setFooterState(GXLoaderState state)
{
    // With infinite scroll off the loader is left alone, whatever state is asked for.
    if (!infiniteScrollEnabled_) {
        return;
    }
    if (auto* loader = infiniteScrollLoader()) {
        loader->setLoaderState(state);
    }
}

void GXNetworkTableController::load()
{
    // The order matters: the page and offset are reset first and then recorded, so
    // isLastLoadForFirstPage answers true when this load ends.
    setFirstPage();
    updateLastPageLoaded();
    if (replaceFooter_ && tableView() && tableView()->tableFooterView()) {
        tableView()->tableFooterView()->setHidden(true);
    }
    showLoading(true);
    willStartLoad();
    if (auto source = networkDataSource()) {
        source->fetchData();
        return;
    }
    std::weak_ptr<GXNetworkTableController> weak =
        std::static_pointer_cast<GXNetworkTableController>(shared_from_this());
    fetchWithCompletion([weak](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
        auto self = weak.lock();
        if (!self || !response) {
            return;
        }
        // Old rows go only once a result is in hand, so a failed or cancelled load leaves them.
        // loading_ is not cleared here; that falls to didLoad or didFailToLoadWithResponse.
        if (response->result && !wasCancelled(response)) {
            self->items().clear();
            // Only a list that has sections gets an empty set of them; a plain list stays plain.
            if (self->sections()) {
                self->setSections(std::vector<ns::Value>{});
            }
        }
    });
}

void GXNetworkTableController::reload()
{
    setFirstPage();
    updateLastPageLoaded();
    // This is what a pull runs. The refresh control already shows progress, so no loading overlay
    // is raised, and the list is held still until endRefreshingAfterFirstPage.
    setScrollingEnabled(false);
    willStartLoad();
    if (auto source = networkDataSource()) {
        source->refetchData();
        return;
    }
    std::weak_ptr<GXNetworkTableController> weak =
        std::static_pointer_cast<GXNetworkTableController>(shared_from_this());
    fetchWithCompletion([weak](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // The overlay is taken down and loading_ cleared whatever the outcome, even for a null
        // response; the rows are cleared only for a usable result.
        self->showLoading(false);
        if (response && response->result && !wasCancelled(response)) {
            self->showError(false, nullptr);
            self->items().clear();
            if (self->sections()) {
                self->setSections(std::vector<ns::Value>{});
            }
        }
        self->loading_ = false;
    });
}

void GXNetworkTableController::loadMore()
{
    // From page 1 this moves to 2 and records 2, so didLoad treats the answer as a later page and
    // does not scroll to the top. A failure steps the page back.
    setPage(page() + 1);
    updateLastPageLoaded();
    setFooterState(GXLoaderState::Loading);
    willStartLoad();
    if (auto source = networkDataSource()) {
        // A fetch already under way is left to finish rather than joined by a second one.
        if (!source->isFetching()) {
            source->fetchData();
        }
        return;
    }
    std::weak_ptr<GXNetworkTableController> weak =
        std::static_pointer_cast<GXNetworkTableController>(shared_from_this());
    fetchWithCompletion([weak](const std::shared_ptr<VoruzaPublishNetworkResponse>&) {
        if (auto self = weak.lock()) {
            self->setFooterState(GXLoaderState::Idle);
        }
    });
}

void GXNetworkTableController::reloadListView()
{
    if (useCollectionView()) {
        if (collectionView()) {
            collectionView()->reloadData();
        }
    } else if (tableView()) {
        tableView()->reloadData();
    }
}

void GXNetworkTableController::didLoad()
{
    loading_ = false;
    // Read once at the start, because the whole method has to judge the same load.
    const bool firstPage = isLastLoadForFirstPage();
    auto source = networkDataSource();
    // A source can decline the reload. A collection view reloads for the first page only, since
    // didAddItemsAtIndexPaths has inserted the later ones and a reload would repeat that work.
    if (!(source && !source->shouldReloadViewOnFetchCompletion()) && (!useCollectionView() || firstPage)) {
        reloadListView();
    }
    if (firstPage) {
        if (auto* list = listView()) {
            list->scrollRectToVisible({0, 0, 1, 1}, false);
        }
    }
    if (isEmpty()) {
        showEmpty(true);
    } else {
        showEmpty(false);
        showLoading(false);
        showError(false, nullptr);
    }
    setFooterState(GXLoaderState::Idle);
    if (footer_) {
        // The spinner footer is installed after the first page if more are to come. After later
        // pages it is hidden, and willStartLoad shows it again when the next load begins.
        if (firstPage && !hitLastPage() && infiniteScrollEnabled_) {
            if (!useCollectionView() && tableView()) {
                tableView()->setTableFooterView(footer_);
            }
            footer_->setHidden(false);
        } else {
            footer_->setHidden(true);
        }
    }
    // No more pages: the table gets its ordinary footer back in place of the spinner.
    if (replaceFooter_ && infiniteScrollEnabled_ && hitLastPage() && !useCollectionView() && tableView()) {
        auto ordinary = footerView();
        tableView()->setTableFooterView(ordinary);
        // A list may have no ordinary footer.
        if (ordinary) {
            ordinary->setHidden(false);
        }
    }
    if (firstPage) {
        endRefreshingAfterFirstPage();
    }
}

void GXNetworkTableController::endRefreshingAfterFirstPage()
{
    if (pullToRefreshEnabled_ && refreshControl_) {
        refreshControl_->endRefreshing();
        // Runs after the overlays have been updated, so a list covered by the empty or error view
        // stays unscrollable.
        setScrollingEnabled(!isAnyOverlayViewVisible());
    }
}

void GXNetworkTableController::didFailToLoadWithResponse(const std::shared_ptr<VoruzaPublishNetworkResponse>& response)
{
    const bool firstPage = isLastLoadForFirstPage();
    // A cancelled request leaves the loading flag, page and overlays as they are, because another
    // load may have taken its place. The refresh control is still released below.
    if (!wasCancelled(response)) {
        loading_ = false;
        // A failed next page leaves no spinner turning under the rows, and is the page the next loadMore asks
        // for again: its rows would be lost if the list went on from the one after it.
        setFooterState(GXLoaderState::Idle);
        auto source = networkDataSource();
        // If page 3 fails the number returns to 2, and the next loadMore asks for 3 again. Page 1
        // is never lowered to 0, and a source that pages by ordinal keeps its number.
        if (!firstPage && page() > 1 && !(source && source->useOrdinalPagination())) {
            setPage(page() - 1);
        }
        showLoading(false);
        // The error view appears only when there are no rows; otherwise the rows already loaded
        // stay readable.
        if (isEmpty()) {
            showError(true, response ? response->error : nullptr);
        }
    }
    if (firstPage) {
        endRefreshingAfterFirstPage();
    }
    // Zero stands for no HTTP answer at all, as when the connection failed.
    long status = 0;
    if (response && response->operation) {
        if (auto answer = response->operation->response()) {
            status = answer->statusCode();
        }
    }
    const auto& error = response ? response->error : nullptr;
    // 401 can arrive as the HTTP status or as the code of the client's own error, so both are
    // tested. A 401 code from another error domain does not count.
    if (status == 401 || (error && error->domain() == VoruzaPublishErrorDomain && error->code() == 401)) {
        sessionExpired();
    }
}

void GXNetworkTableController::sessionExpired()
{
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaPublishSessionExpiredNotification, nullptr,
                                                                 ns::Dictionary::create());
}

void GXNetworkTableController::willStartLoad()
{
    // Set before the fetch starts, so scroll events that arrive meanwhile cannot ask for the same
    // page again.
    loading_ = true;
    if (infiniteScrollEnabled_ && footer_) {
        footer_->setHidden(false);
    }
}

void GXNetworkTableController::setFirstPage()
{
    // Both copies of the position are reset, the controller's and the source's, so nothing from
    // the earlier run reaches the first request.
    page_ = 1;
    offset_ = ns::Value();
    hitLastPage_ = false;
    if (auto source = networkDataSource()) {
        source->setPage(1);
        source->setOrdinal(0);
    }
}

void GXNetworkTableController::updateLastPageLoaded()
{
    // Call this after the page is changed: it is a snapshot of what is being asked for, and page()
    // may move again before the answer comes.
    lastPageLoaded_ = page();
    lastOffsetLoaded_ = offset_;
}

bool GXNetworkTableController::isLastLoadForFirstPage() const
{
    if (auto source = networkDataSource()) {
        return source->isLastLoadForFirstPage();
    }
    // Both tests are needed, as a list that pages by offset may leave the page at 1 while its
    // offset moves on.
    return lastPageLoaded_ == 1 && lastOffsetLoaded_.isNull();
}

bool GXNetworkTableController::shouldInfiniteScrollLoadNextPage(const ui::ScrollView& scrollView)
{
    const double h = scrollView.bounds().height();
    const double H = scrollView.contentSize().height;
    const double y = scrollView.contentOffset().y;
    // Less than four screens left: with h 600 and H 5000, y 2700 leaves 2300, under 2400, so the
    // next page is due.
    if (H - y < 4 * h) {
        return true;
    }
    const double range = H - h;
    if (range == 0) {
        // y ÷ 0: past the end when y is above 0, nothing otherwise.
        return y > 0;
    }
    const double r = std::min(y / range, 1.0);
    // In a long list the 80 per cent mark comes first: with h 600 and H 20000 the range is 19400,
    // so any y above 15520 qualifies although more than four screens remain.
    return r >= 0 && r > 0.8;
}

void GXNetworkTableController::setPullToRefreshEnabled(bool enabled)
{
    pullToRefreshEnabled_ = enabled;
    // Made once, even when pulling is being turned off, so switching it on and off never adds the
    // reload action twice.
    if (!refreshControl_) {
        refreshControl_ = ui::RefreshControl::create();
        refreshControl_->addAction(ui::ControlEventValueChanged,
                                   std::static_pointer_cast<GXNetworkTableController>(shared_from_this()),
                                   &GXNetworkTableController::reload);
    }
    if (!enabled) {
        refreshControl_->removeFromSuperview();
    } else if (useCollectionView()) {
        if (collectionView()) {
            collectionView()->addSubview(refreshControl_);
            // Lets a collection too short to scroll still be pulled down.
            collectionView()->setAlwaysBounceVertical(true);
        }
    } else if (tableView()) {
        tableView()->addSubview(refreshControl_);
    }
}

void GXNetworkTableController::keepStillWhileRefreshing()
{
    // Runs after each overlay change, so that none of them leaves the list scrollable while the
    // refresh control is still turning.
    if (pullToRefreshEnabled_ && refreshControl_ && refreshControl_->isRefreshing()) {
        setScrollingEnabled(false);
    }
}

void GXNetworkTableController::showLoading(bool show)
{
    GXTableViewController::showLoading(show);
    keepStillWhileRefreshing();
}

void GXNetworkTableController::showEmpty(bool show)
{
    GXTableViewController::showEmpty(show);
    keepStillWhileRefreshing();
}

void GXNetworkTableController::showError(bool show, const ns::ErrorPtr& error)
{
    GXTableViewController::showError(show, error);
    keepStillWhileRefreshing();
}

std::shared_ptr<GXContentHintViewConfiguration>
GXNetworkTableController::hintConfigurationForError(const ns::ErrorPtr& error)
{
    auto configuration = std::make_shared<GXContentHintViewConfiguration>();
    // A null error gives code 0, which picks the alert icon.
    const long code = error ? error->code() : 0;
    configuration->image = kitImage(code == -1009 || code == -1001 ? "icon_wifi" : "empty_icon_alert");
    // The client reports offline and time-outs in its own domain with the URL codes: they read as what they are,
    // not as an error of the service.
    ns::ErrorPtr described = error;
    if (error && error->domain() == VoruzaPublishErrorDomain && (code == -1009 || code == -1001)) {
        described = ns::Error::create(ns::kURLErrorDomain, code);
    }
    configuration->title = VoruzaPublishDescriptionForError(described);
    if (GXKitBundle::isFolivoApp()) {
        configuration->linkText = GXLocalizedStringFromBundle("IDS_FOLIVOSDK_BASE_TABLE_ERROR_SUBTITLE_RELOAD",
                                                              "Reload", GXKitBundle::bundle());
        // textViewShouldInteractWithURL recognises this address and loads again; the two have to
        // use the same constant.
        configuration->linkURL = kReloadURL;
    }
    return configuration;
}

bool GXNetworkTableController::textViewShouldInteractWithURL(ui::TextView&, const std::string& url, cg::TextRange)
{
    if (url == kReloadURL) {
        load();
        // False keeps the text view from opening the address itself, as it is only a signal to
        // reload.
        return false;
    }
    return true;
}

void GXNetworkTableController::didAddItemsAtIndexPaths(const std::vector<ns::IndexPath>& paths)
{
    if (useCollectionView() && !isLastLoadForFirstPage() && !paths.empty() && collectionView()) {
        // Inserted before didLoad, which does not reload a collection view for later pages. Tables
        // and first pages need no insertion because didLoad reloads them.
        collectionView()->insertItemsAtIndexPaths(paths);
    }
    didLoad();
}

void GXNetworkTableController::didRemoveItemsAtIndexPaths(const std::vector<ns::IndexPath>& paths)
{
    if (useCollectionView()) {
        if (collectionView()) {
            // The rows must already be gone from the data, since the view checks its new count
            // against the data source; deleteLastIndexPathChosen erases first for that reason.
            collectionView()->deleteItemsAtIndexPaths(paths);
        }
    } else if (tableView()) {
        tableView()->deleteRowsAtIndexPaths(paths, removeAnimation_);
    }
}

void GXNetworkTableController::didChangeItemsAtIndexPaths(const std::vector<ns::IndexPath>& paths)
{
    if (useCollectionView()) {
        if (collectionView()) {
            collectionView()->reloadItemsAtIndexPaths(paths);
        }
    } else if (tableView()) {
        tableView()->reloadRowsAtIndexPaths(paths, changeAnimation_);
    }
}

void GXNetworkTableController::scrollViewWillBeginDragging(ui::ScrollView& scrollView)
{
    // Marks where the drag began; scrollViewDidScroll loads more only below this point, so
    // dragging back up near the end asks for nothing.
    scrollStart_ = scrollView.contentOffset();
}

void GXNetworkTableController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    GXTableViewController::scrollViewDidScroll(scrollView);
    // Checked before any geometry, as this runs on every scroll step.
    if (!infiniteScrollEnabled_ || loading_ || hitLastPage()) {
        return;
    }
    auto source = networkDataSource();
    if (source && source->isFetching()) {
        return;
    }
    if (scrollView.contentOffset().y > scrollStart_.y && shouldInfiniteScrollLoadNextPage(scrollView)) {
        loadMore();
    }
}

std::optional<ui::Size>
GXNetworkTableController::collectionViewLayoutReferenceSizeForFooterInSection(ui::CollectionView& view,
                                                                              ui::CollectionViewLayout&, long section)
{
    // Only the last section makes room for the spinner, and only while more pages are expected;
    // the others get a footer of no size.
    if (section == view.numberOfSections() - 1 && infiniteScrollEnabled_ && !hitLastPage() && footer_) {
        return ui::Size{view.bounds().width(), footer_->frame().height()};
    }
    return ui::Size{0, 0};
}

std::shared_ptr<ui::CollectionReusableView> GXNetworkTableController::collectionViewViewForSupplementaryElementOfKind(
    ui::CollectionView& view, const std::string& kind, const ns::IndexPath& path)
{
    auto reusable =
        view.dequeueReusableSupplementaryViewOfKind(kind, VoruzaPublishInfiniteScrollFooterIdentifier, path);
    if (reusable && footer_ && path.section == view.numberOfSections() - 1) {
        // There is a single footer_, and adding it here moves it out of any reusable view that
        // held it before.
        reusable->addSubview(footer_);
        footer_->setFrame(reusable->bounds());
    }
    return reusable;
}

void GXNetworkTableController::deleteLastIndexPathChosen()
{
    if (!lastIndexPathChosen_) {
        return;
    }
    // Copied and then cleared before anything is removed, so a second call cannot delete whichever
    // row has moved into that place.
    const ns::IndexPath path = *lastIndexPathChosen_;
    lastIndexPathChosen_.reset();
    if (auto source = networkDataSource()) {
        // The rows are the data source's: it removes the row and announces it, which takes it off the view.
        source->removeItemsAtIndexPaths({path});
    } else {
        auto& rows = items();
        // In a sectioned list each entry of items() is a section holding its own rows; otherwise
        // the entries are the rows themselves. A path outside the data erases nothing.
        if (sections() && !sections()->empty()) {
            if (path.section >= 0 && path.section < long(rows.size())) {
                if (auto* section = dynamic_cast<GXTableSection*>(rows[std::size_t(path.section)].get())) {
                    if (path.row() >= 0 && path.row() < long(section->rows.size())) {
                        section->rows.erase(section->rows.begin() + path.row());
                    }
                }
            }
        } else if (path.row() >= 0 && path.row() < long(rows.size())) {
            rows.erase(rows.begin() + path.row());
        }
        didRemoveItemsAtIndexPaths({path});
    }
    if (isEmpty()) {
        // With pages still unread an empty list does not mean there is nothing left, so it starts
        // again from the first page.
        if (hitLastPage()) {
            showEmpty(true);
        } else {
            load();
        }
    }
}

void GXNetworkTableController::removeLastSelectedRowOnPreviousController(ui::ViewController& detail)
{
    auto* navigation = detail.navigationController();
    if (!navigation) {
        return;
    }
    const auto& stack = navigation->viewControllers();
    if (stack.size() > 1) {
        // The entry below the top is taken, so the detail screen has to be on top still: in a
        // stack of list and detail, size 2, index 0 is the list. Another kind of controller there
        // is left alone.
        if (auto* below = dynamic_cast<GXNetworkTableController*>(stack[stack.size() - 2].get())) {
            below->deleteLastIndexPathChosen();
        }
    }
}
