/*
 * Shows each expandable section either closed or open by standing in as the table's own data
 * source and delegate. The base table asks the relay, which looks up the owner's objects afresh on
 * each call and trims the row count of a closed section according to `expanded_`. Opening and
 * closing follow one path: tell the delegate, change `expanded_`, insert or delete rows, restyle
 * the heading, report the end. `expanded_` has to change before the rows do, because the relay's
 * counts are read from it.
 */
#include "platform/ui/lists/ExpandableTableView.h"

#include <algorithm>

namespace ui {

// Stands between the table and its owner's data source and delegate: closed sections show their heading row only,
// and a tap on a heading row opens or closes instead of selecting.
class ExpandableTableView::Relay : public TableViewDataSource, public TableViewDelegate {
public:
    explicit Relay(ExpandableTableView& table) : table_(table) {}

    // The owner's source is held weakly, so it can vanish between calls; the table then has no
    // sections at all.
    long numberOfSectionsInTableView(TableView& view) override
    {
        auto source = table_.expandableDataSource();
        return source ? source->numberOfSectionsInTableView(view) : 0;
    }
    long tableViewNumberOfRowsInSection(TableView& view, long section) override
    {
        auto source = table_.expandableDataSource();
        if (!source)
            return 0;
        // The owner's count includes the heading and does not depend on whether the section is
        // open. With 5 rows a closed section answers 1 and an open one 5; `min` keeps an empty
        // section at 0 instead of inventing a heading for it.
        const long rows = source->tableViewNumberOfRowsInSection(view, section);
        if (source->tableViewCanExpandSection(table_, section) && !table_.isSectionExpanded(section))
            return std::min(rows, 1L);
        return rows;
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& view, const ns::IndexPath& path) override
    {
        auto source = table_.expandableDataSource();
        if (!source)
            return nullptr;
        // Row numbers need no translation, because the heading is row 0 in the owner's count too.
        // In an expandable section row 0 comes from the expanding-cell call and never from the
        // ordinary cell call.
        if (path.row() == 0 && source->tableViewCanExpandSection(table_, path.section)) {
            auto cell = source->tableViewExpandingCellForSection(table_, path.section);
            // The style is set without animation because the cell is only being supplied here, not
            // changing state. A heading cell that does not implement `ExpandingTableViewCell` is
            // handed on unstyled.
            if (auto heading = std::dynamic_pointer_cast<ExpandingTableViewCell>(cell))
                heading->setExpansionStyle(table_.isSectionExpanded(path.section) ? TableViewExpansionStyle::Expanded
                                                                                  : TableViewExpansionStyle::Collapsed,
                                           false);
            return cell;
        }
        return source->tableViewCellForRowAtIndexPath(view, path);
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView& view, long section) override
    {
        auto source = table_.expandableDataSource();
        return source ? source->tableViewTitleForHeaderInSection(view, section) : std::nullopt;
    }
    std::optional<std::string> tableViewTitleForFooterInSection(TableView& view, long section) override
    {
        auto source = table_.expandableDataSource();
        return source ? source->tableViewTitleForFooterInSection(view, section) : std::nullopt;
    }

    // This answer and the header and footer heights below are an empty optional without a
    // delegate, which is not the same as a height of zero.
    std::optional<double> tableViewHeightForRowAtIndexPath(TableView& view, const ns::IndexPath& path) override
    {
        auto d = table_.expandableDelegate();
        return d ? d->tableViewHeightForRowAtIndexPath(view, path) : std::nullopt;
    }
    std::optional<double> tableViewHeightForHeaderInSection(TableView& view, long section) override
    {
        auto d = table_.expandableDelegate();
        return d ? d->tableViewHeightForHeaderInSection(view, section) : std::nullopt;
    }
    std::optional<double> tableViewHeightForFooterInSection(TableView& view, long section) override
    {
        auto d = table_.expandableDelegate();
        return d ? d->tableViewHeightForFooterInSection(view, section) : std::nullopt;
    }
    std::shared_ptr<View> tableViewViewForHeaderInSection(TableView& view, long section) override
    {
        auto d = table_.expandableDelegate();
        return d ? d->tableViewViewForHeaderInSection(view, section) : nullptr;
    }
    std::shared_ptr<View> tableViewViewForFooterInSection(TableView& view, long section) override
    {
        auto d = table_.expandableDelegate();
        return d ? d->tableViewViewForFooterInSection(view, section) : nullptr;
    }
    // Without a delegate every row may highlight.
    bool tableViewShouldHighlightRowAtIndexPath(TableView& view, const ns::IndexPath& path) override
    {
        auto d = table_.expandableDelegate();
        return d ? d->tableViewShouldHighlightRowAtIndexPath(view, path) : true;
    }
    std::optional<ns::IndexPath> tableViewWillSelectRowAtIndexPath(TableView& view, const ns::IndexPath& path) override
    {
        // A heading tap is used up here: the empty answer refuses the selection, and the owner's
        // delegate is not asked about it. It hears of the tap through the will and did calls for
        // expanding or collapsing.
        if (path.row() == 0 && table_.canExpand(path.section)) {
            table_.toggle(path.section);
            return std::nullopt;
        }
        auto d = table_.expandableDelegate();
        // With no delegate the path goes back unchanged, which lets the selection proceed.
        return d ? d->tableViewWillSelectRowAtIndexPath(view, path) : std::optional(path);
    }
    std::optional<ns::IndexPath> tableViewWillDeselectRowAtIndexPath(TableView& view,
                                                                     const ns::IndexPath& path) override
    {
        auto d = table_.expandableDelegate();
        return d ? d->tableViewWillDeselectRowAtIndexPath(view, path) : std::optional(path);
    }
    void tableViewDidSelectRowAtIndexPath(TableView& view, const ns::IndexPath& path) override
    {
        if (auto d = table_.expandableDelegate())
            d->tableViewDidSelectRowAtIndexPath(view, path);
    }
    void tableViewDidDeselectRowAtIndexPath(TableView& view, const ns::IndexPath& path) override
    {
        if (auto d = table_.expandableDelegate())
            d->tableViewDidDeselectRowAtIndexPath(view, path);
    }
    void tableViewWillDisplayCell(TableView& view, TableViewCell& cell, const ns::IndexPath& path) override
    {
        if (auto d = table_.expandableDelegate())
            d->tableViewWillDisplayCell(view, cell, path);
    }
    void tableViewDidEndDisplayingCell(TableView& view, TableViewCell& cell, const ns::IndexPath& path) override
    {
        if (auto d = table_.expandableDelegate())
            d->tableViewDidEndDisplayingCell(view, cell, path);
    }
    // The relay occupies the table's delegate slot, so scroll events reach the owner only if they
    // are passed on here. A new delegate method needs its own forwarder in this class.
    void scrollViewDidScroll(ScrollView& view) override
    {
        if (auto d = table_.expandableDelegate())
            d->scrollViewDidScroll(view);
    }
    void scrollViewWillBeginDragging(ScrollView& view) override
    {
        if (auto d = table_.expandableDelegate())
            d->scrollViewWillBeginDragging(view);
    }
    void scrollViewDidEndDragging(ScrollView& view, bool decelerate) override
    {
        if (auto d = table_.expandableDelegate())
            d->scrollViewDidEndDragging(view, decelerate);
    }
    void scrollViewDidEndDecelerating(ScrollView& view) override
    {
        if (auto d = table_.expandableDelegate())
            d->scrollViewDidEndDecelerating(view);
    }

private:
    ExpandableTableView& table_; // the relay lives in the table
};

// The relay holds a plain reference to the table, so the table must exist first. The calls
// qualified with `TableView::` fill the base class's slots with the relay, while the owner's
// objects come in through `setExpandableDataSource` and `setExpandableDelegate`.
std::shared_ptr<ExpandableTableView> ExpandableTableView::create(const Rect& frame, TableViewStyle style)
{
    auto table = make<ExpandableTableView>();
    table->setUpTable(frame, style);
    table->relay_ = std::make_shared<Relay>(*table);
    table->TableView::setDataSource(table->relay_);
    table->TableView::setDelegate(table->relay_);
    return table;
}

void ExpandableTableView::setExpandableDataSource(std::weak_ptr<ExpandableTableViewDataSource> source)
{
    source_ = std::move(source);
    // Section numbers of the former source mean nothing in the new one. The set is emptied before
    // the reload because the relay consults it for the row counts.
    expanded_.clear();
    reloadData();
}

void ExpandableTableView::setExpandableDelegate(std::weak_ptr<ExpandableTableViewDelegate> delegate)
{
    delegate_ = std::move(delegate);
    // Open sections stay open here; the reload is needed because heights and header and footer
    // views come from the delegate.
    reloadData();
}

// The sections close without any will or did call to the delegate.
void ExpandableTableView::reloadDataCollapsed()
{
    expanded_.clear();
    reloadData();
}

bool ExpandableTableView::canExpand(long section)
{
    auto source = expandableDataSource();
    // The range test comes first, so the owner's source is never asked about a section number the
    // table does not have.
    return source && section >= 0 && section < numberOfSections() && source->tableViewCanExpandSection(*this, section);
}

// Serves taps on a heading, hence always animated.
void ExpandableTableView::toggle(long section)
{
    if (isSectionExpanded(section))
        collapseSection(section, true);
    else
        expandSection(section, true);
}

namespace {

// Builds the paths of rows 1 to `rows - 1`, leaving the heading out: 4 rows give 1, 2 and 3, while
// 0 or 1 rows give an empty list.
std::vector<ns::IndexPath> rowsBelowHeading(long section, long rows)
{
    std::vector<ns::IndexPath> paths;
    for (long row = 1; row < rows; ++row)
        paths.push_back(ns::IndexPath::indexPathForRow(row, section));
    return paths;
}

} // namespace

void ExpandableTableView::expandSection(long section, bool animated)
{
    if (isSectionExpanded(section) || !canExpand(section))
        return;
    // The delegate calls below may release the owner's last reference to the table; this one keeps
    // it alive until the method returns.
    auto me = std::static_pointer_cast<ExpandableTableView>(shared_from_this());
    if (auto d = expandableDelegate())
        d->tableViewWillExpandSection(*this, section, animated);
    if (isSectionExpanded(section) || !canExpand(section))
        return; // the delegate changed the table meanwhile
    auto source = expandableDataSource();
    // The count is taken from the owner's source, because the table itself still shows only the
    // heading at this point.
    const long rows = source ? source->tableViewNumberOfRowsInSection(*this, section) : 0;
    // Marked open before the rows go in, so that the relay's count agrees with the insertion: with
    // 4 rows, 1 shown plus 3 inserted makes the 4 it now reports.
    expanded_.insert(section);
    if (animated)
        insertRowsAtIndexPaths(rowsBelowHeading(section, rows), TableViewRowAnimation::Top);
    else
        reloadData();
    styleHeading(section, animated);
    finish(section, true, animated);
}

// Does not ask `canExpand`, so an open section can still be closed after the source stops calling
// it expandable. As in `expandSection`, the state is tested again once the delegate has been told,
// since the delegate may have closed the section itself.
void ExpandableTableView::collapseSection(long section, bool animated)
{
    if (!isSectionExpanded(section))
        return;
    auto me = std::static_pointer_cast<ExpandableTableView>(shared_from_this());
    if (auto d = expandableDelegate())
        d->tableViewWillCollapseSection(*this, section, animated);
    if (!isSectionExpanded(section))
        return;
    // Read before the erase, because afterwards the relay reports at most the heading for an
    // expandable section and the rows to delete could no longer be counted.
    const long rows = numberOfRowsInSection(section);
    expanded_.erase(section);
    // A section number past the end has no rows left to delete, so the table is reloaded instead.
    if (animated && section < numberOfSections())
        deleteRowsAtIndexPaths(rowsBelowHeading(section, rows), TableViewRowAnimation::Top);
    else
        reloadData();
    styleHeading(section, animated);
    finish(section, false, animated);
}

// Updates the heading only if the table returns a cell for it; otherwise
// `tableViewCellForRowAtIndexPath` in the relay sets the style when the cell is next requested.
void ExpandableTableView::styleHeading(long section, bool animated)
{
    if (auto heading = std::dynamic_pointer_cast<ExpandingTableViewCell>(
            cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(0, section))))
        heading->setExpansionStyle(isSectionExpanded(section) ? TableViewExpansionStyle::Expanded
                                                              : TableViewExpansionStyle::Collapsed,
                                   animated);
}

// Reports the change at once when there is no animation, otherwise from a one-shot timer after
// `kAnimationSeconds`.
void ExpandableTableView::finish(long section, bool expanded, bool animated)
{
    // The direction is captured by value, so the delegate hears of the change that was made even
    // if the section has been toggled again before the timer fires.
    auto tell = [section, expanded, animated](ExpandableTableView& table) {
        auto d = table.expandableDelegate();
        if (!d)
            return;
        if (expanded)
            d->tableViewDidExpandSection(table, section, animated);
        else
            d->tableViewDidCollapseSection(table, section, animated);
    };
    if (!animated) {
        tell(*this);
        return;
    }
    // The weak reference keeps a waiting timer from prolonging the table's life; if the table is
    // gone, the did-call is dropped.
    std::weak_ptr<ExpandableTableView> weak = std::static_pointer_cast<ExpandableTableView>(shared_from_this());
    pending_.push_back(ns::Timer::scheduledTimer(
        std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(kAnimationSeconds)), false,
        [weak, tell](ns::Timer& fired) {
            auto table = weak.lock();
            if (!table)
                return;
            // Several timers can wait at once, so the fired one is found by its address. It leaves
            // the list before the delegate is told, since the delegate may start another change
            // that adds a timer to the same list.
            auto& pending = table->pending_;
            pending.erase(std::remove_if(pending.begin(), pending.end(),
                                         [&fired](const auto& timer) { return timer.get() == &fired; }),
                          pending.end());
            tell(*table);
        }));
}

} // namespace ui
