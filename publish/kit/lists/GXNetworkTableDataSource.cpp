/*
 * Keeps the rows and the paging position of a network list, merges each fetched page into the rows
 * and tells a weakly held delegate what changed. A fetch starts in fetchData, which raises the
 * fetching flag, and ends in completeFetchWithResponse, which merges, announces, moves the cursor
 * in ordinal mode and lowers the flag. The paging mode decides which position goes into the
 * request parameters and how the last page is recognised. The counting methods read the same rows,
 * so these must already be changed when the delegate is told.
 */
#include "publish/kit/lists/GXNetworkTableDataSource.h"

#include "platform/foundation/objects/Exception.h"
#include "platform/ui/lists/CollectionView.h"
#include "publish/kit/lists/GXNetworkTableController.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// Null for a plain row; that null is how a flat list is told from a sectioned one.
GXTableSection* sectionOf(const GXRowObject& entry)
{
    return dynamic_cast<GXTableSection*>(entry.get());
}

// A cursor given as a number or as the text of one; anything else is none.
std::optional<unsigned long> cursorOf(const ns::Value& value)
{
    // A boolean is turned away here, so a `true` in the reply is not taken for cursor 1.
    if (value.isNumber() && !value.isBool()) {
        return static_cast<unsigned long>(value.unsignedValue());
    }
    if (const std::string* text = value.string()) {
        // As the platform reads a number from text: leading blanks, then the digits there are.
        std::size_t i = 0;
        // The cast matters: isspace and isdigit are undefined for a negative char, which a
        // non-ASCII byte can be.
        while (i < text->size() && std::isspace(static_cast<unsigned char>((*text)[i]))) {
            ++i;
        }
        unsigned long n = 0;
        // Stops at the first character that is no digit: " 42x" gives 4, then 4 * 10 + 2 = 42.
        for (; i < text->size() && std::isdigit(static_cast<unsigned char>((*text)[i])); ++i) {
            n = n * 10 + static_cast<unsigned long>((*text)[i] - '0');
        }
        return n;
    }
    return std::nullopt;
}

} // namespace

GXNetworkTableDataSource::GXNetworkTableDataSource() = default;

// The number is stored in either mode but reaches the parameters only in page mode, so choose the
// mode before setting the position.
void GXNetworkTableDataSource::setPage(unsigned long page)
{
    page_ = page;
    if (mode_ == GXPaginationMode::Page) {
        params_->setObject(ns::Value(page), "page");
    }
}

void GXNetworkTableDataSource::setOrdinal(unsigned long ordinal)
{
    ordinal_ = ordinal;
    if (mode_ == GXPaginationMode::Ordinal) {
        params_->setObject(ns::Value(ordinal), "ordinal");
    }
}

bool GXNetworkTableDataSource::hitLastPage()
{
    if (mode_ == GXPaginationMode::Ordinal) {
        return hitLastPage_;
    }
    // With a page size of 20, a fetch of 7 rows means the end and one of 20 does not. When the
    // total is an exact multiple, one more fetch, bringing 0 rows, is needed to find the end.
    return latestFetchCount_ != itemsPerPage();
}

// Only the first entry is tested, so a list must hold sections throughout or rows throughout;
// other methods use later entries as sections without checking. An empty list counts as flat.
bool GXNetworkTableDataSource::isSectioned() const
{
    return !items_.empty() && sectionOf(items_.front()) != nullptr;
}

void GXNetworkTableDataSource::fetchData()
{
    fetching_ = true;
}

// Goes through the virtual fetchData, so a subclass's override sends the request again with the
// position unchanged.
void GXNetworkTableDataSource::refetchData()
{
    fetchData();
}

// With no response there is no cursor either, so in ordinal mode this also marks the last page as
// reached.
void GXNetworkTableDataSource::completeFetchWithItems(const std::optional<std::vector<GXRowObject>>& rows)
{
    completeFetchWithResponse(nullptr, rows);
}

void GXNetworkTableDataSource::completeFetchWithResponse(const std::shared_ptr<VoruzaPublishNetworkResponse>& response,
                                                         const std::optional<std::vector<GXRowObject>>& rows)
{
    // This strong reference keeps the delegate, and with it the raw controller pointer, alive
    // until the method returns.
    auto delegate = dataSourceDelegate();
    // Failures and empty ordinal pages are told only to a delegate that is a
    // GXNetworkTableController; another kind of delegate hears just the protocol's calls.
    auto* controller = dynamic_cast<GXNetworkTableController*>(delegate.get());
    const bool failed = response && response->error;
    if (delegate) {
        if (failed) {
            if (controller) {
                controller->didFailToLoadWithResponse(response);
            }
        } else {
            if (rows) {
                // Must be asked before the cursor moves below: ordinal 0 means the first page, and
                // once the reply's cursor is stored the answer would change and the old rows would
                // be kept.
                if (isLastLoadForFirstPage()) {
                    items_ = *rows;
                } else {
                    items_.insert(items_.end(), rows->begin(), rows->end());
                }
            }
            addItems(rows);
        }
    }
    if (mode_ == GXPaginationMode::Ordinal) {
        updateOrdinalPaginationFromResponse(response);
        // A page without rows still ends the load; a failed one does not, or the empty hint would cover the
        // error and a failure would read as "nothing here".
        if (!failed && (!rows || rows->empty()) && controller) {
            controller->didLoad();
        }
    }
    fetching_ = false;
}

// Expects the rows to be merged already, since it counts back from the end of the list. With no
// rows the delegate is still told, with an empty list of paths.
void GXNetworkTableDataSource::addItems(const std::optional<std::vector<GXRowObject>>& rows)
{
    const std::size_t n = rows ? rows->size() : 0;
    latestFetchCount_ = n;
    std::vector<ns::IndexPath> paths;
    if (n > 0) {
        long section = 0;
        long count = long(items_.size());
        if (isSectioned()) {
            section = long(items_.size()) - 1;
            count = long(sectionOf(items_.back())->rows.size());
        }
        // For a flat list of 50 rows after 20 were appended, the paths run from row 49 down to row
        // 30.
        for (std::size_t i = 1; i <= n; ++i) {
            paths.push_back({section, count - long(i)});
        }
    }
    if (auto delegate = dataSourceDelegate()) {
        delegate->didAddItemsAtIndexPaths(paths);
    }
    // The delegate may have gone while it heard the first.
    if (auto delegate = dataSourceDelegate()) {
        delegate->didUpdateItems();
    }
}

void GXNetworkTableDataSource::removeItemsAtIndexPaths(const std::vector<ns::IndexPath>& paths)
{
    if (paths.empty()) {
        return;
    }
    // Highest first, so every path still names the row it named before the call; a path given twice names one row.
    std::vector<ns::IndexPath> order = paths;
    // With rows 2 and 5 given, 5 goes first and row 2 stays where it was; the other way round, the
    // old row 5 would have moved to 4. Sorting also puts equal paths side by side, which unique
    // needs.
    std::sort(order.begin(), order.end(), [](const ns::IndexPath& a, const ns::IndexPath& b) { return b < a; });
    order.erase(std::unique(order.begin(), order.end()), order.end());
    const bool sectioned = isSectioned();
    std::vector<ns::IndexPath> removed;
    for (const auto& path : order) {
        std::vector<GXRowObject>* list = &items_;
        if (sectioned) {
            if (path.section < 0 || path.section >= long(items_.size())) {
                continue;
            }
            list = &sectionOf(items_[std::size_t(path.section)])->rows;
        }
        // A path outside the list is passed over and not recorded, so it is not announced either.
        // A section that loses its last row stays in the list with no rows.
        if (path.row() >= 0 && path.row() < long(list->size())) {
            list->erase(list->begin() + path.row());
            removed.push_back(path);
        }
    }
    if (removed.empty()) {
        return;
    }
    // Announced as given, each once: a list told of a row it never had would lose count of its rows.
    std::vector<ns::IndexPath> announced;
    for (const auto& path : paths) {
        if (std::find(removed.begin(), removed.end(), path) != removed.end() &&
            std::find(announced.begin(), announced.end(), path) == announced.end()) {
            announced.push_back(path);
        }
    }
    if (auto delegate = dataSourceDelegate()) {
        delegate->didRemoveItemsAtIndexPaths(announced);
    }
    if (auto delegate = dataSourceDelegate()) {
        delegate->didUpdateItems();
    }
}

// Judges by the current position, so it describes the latest load only until that position is
// moved on.
bool GXNetworkTableDataSource::isLastLoadForFirstPage() const
{
    return mode_ == GXPaginationMode::Ordinal ? ordinal_ == 0 : page_ == 1;
}

// Reached through hitLastPage in page mode; an ordinal source can leave it as it is, because
// hitLastPage returns its flag first.
unsigned long GXNetworkTableDataSource::itemsPerPage()
{
    throw ns::InvalidArgumentException("-[GXNetworkTableDataSource itemsPerPage]: unrecognized selector");
}

void GXNetworkTableDataSource::updateOrdinalPaginationFromResponse(
    const std::shared_ptr<VoruzaPublishNetworkResponse>& response)
{
    if (mode_ != GXPaginationMode::Ordinal) {
        return;
    }
    std::optional<unsigned long> next;
    if (response) {
        if (auto reply = response->responseObject.dictionary()) {
            next = cursorOf(reply->objectForKey("ordinal"));
        }
    }
    if (next) {
        // A reply with "ordinal" 40 makes 40 the stored cursor and the "ordinal" parameter of the
        // next request.
        setOrdinal(*next);
    }
    // No cursor in the reply means there is no further page; the old cursor and parameter are then
    // left alone.
    hitLastPage_ = !next;
}

std::shared_ptr<ui::TableViewCell> GXNetworkTableDataSource::tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                                            const ns::IndexPath&)
{
    throw ns::InvalidArgumentException(
        "-[GXNetworkTableDataSource tableView:cellForRowAtIndexPath:]: unrecognized selector");
}

std::shared_ptr<ui::CollectionViewCell>
GXNetworkTableDataSource::collectionViewCellForItemAtIndexPath(ui::CollectionView&, const ns::IndexPath&)
{
    throw ns::InvalidArgumentException(
        "-[GXNetworkTableDataSource collectionView:cellForItemAtIndexPath:]: unrecognized selector");
}

std::shared_ptr<ui::CollectionReusableView> GXNetworkTableDataSource::collectionViewViewForSupplementaryElementOfKind(
    ui::CollectionView& view, const std::string& kind, const ns::IndexPath& path)
{
    auto reusable =
        view.dequeueReusableSupplementaryViewOfKind(kind, VoruzaPublishInfiniteScrollFooterIdentifier, path);
    // The delegate has one footer view to give, so it goes under the last section alone; the
    // others get the bare reusable view.
    if (reusable && path.section == view.numberOfSections() - 1) {
        if (auto delegate = dataSourceDelegate()) {
            if (auto footer = delegate->infiniteScrollFooter()) {
                reusable->addSubview(footer);
                footer->setFrame(reusable->bounds());
            }
        }
    }
    return reusable;
}

long GXNetworkTableDataSource::sectionCount() const
{
    // An empty list still reports one section, for which rowCount gives 0.
    return isSectioned() ? long(items_.size()) : 1;
}

long GXNetworkTableDataSource::rowCount(long section) const
{
    if (!isSectioned()) {
        return long(items_.size());
    }
    // An unknown section has no rows; a flat list has answered above without looking at the
    // section number.
    if (section < 0 || section >= long(items_.size())) {
        return 0;
    }
    return long(sectionOf(items_[std::size_t(section)])->rows.size());
}
