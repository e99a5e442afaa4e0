#pragma once

#include "platform/foundation/objects/IndexPath.h"
#include "platform/ui/lists/ListUpdates.h"
#include "platform/ui/lists/ReusePool.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableViewCell.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

class GestureRecognizer;
class Nib;
class TableSectionIndex;
class TableView;

enum class TableViewStyle { Plain = 0, Grouped = 1 };
enum class TableViewCellSeparatorStyle { None = 0, SingleLine = 1 };
enum class TableViewRowAnimation {
    Fade = 0,
    Right = 1,
    Left = 2,
    Top = 3,
    Bottom = 4,
    None = 5,
    Middle = 6,
    Automatic = 100
};
enum class TableViewScrollPosition { None = 0, Top = 1, Middle = 2, Bottom = 3 };

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(TableView&) { return 1; }
    virtual long tableViewNumberOfRowsInSection(TableView&, long section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, const ns::IndexPath&) = 0;
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, long /*section*/)
    {
        return std::nullopt;
    }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(TableView&, long /*section*/)
    {
        return std::nullopt;
    }
    // The entries of the index down the table's right edge; none shows no index.
    virtual std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(TableView&) { return std::nullopt; }
    // The section an index entry jumps to; by default the section at the entry's position.
    virtual long tableViewSectionForSectionIndexTitle(TableView&, const std::string& /*title*/, long index)
    {
        return index;
    }
    virtual bool tableViewCanEditRowAtIndexPath(TableView&, const ns::IndexPath&) { return true; }
    virtual void tableViewCommitEditingStyle(TableView&, TableViewCellEditingStyle, const ns::IndexPath&) {}
    // As on the platform, rows swipe to delete only for a data source that commits edits itself.
    virtual bool implementsCommitEditingStyle() const { return false; }
    // Rows that may move show the reorder control while the table edits; a drag on it that ends on another
    // row of the same section moves the row there and tells the data source, which moves its own entry.
    virtual bool tableViewCanMoveRowAtIndexPath(TableView&, const ns::IndexPath&) { return false; }
    virtual void tableViewMoveRowAtIndexPathToIndexPath(TableView&, const ns::IndexPath& /*from*/,
                                                        const ns::IndexPath& /*to*/)
    {
    }
};

// Optional answers return nothing where the delegate does not implement them.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const ns::IndexPath&)
    {
        return std::nullopt;
    }
    virtual std::optional<double> tableViewHeightForHeaderInSection(TableView&, long) { return std::nullopt; }
    virtual std::optional<double> tableViewHeightForFooterInSection(TableView&, long) { return std::nullopt; }
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, long) { return nullptr; }
    virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView&, long) { return nullptr; }
    virtual bool tableViewShouldHighlightRowAtIndexPath(TableView&, const ns::IndexPath&) { return true; }
    // The row to select instead, or none to select nothing; by default the row itself.
    virtual std::optional<ns::IndexPath> tableViewWillSelectRowAtIndexPath(TableView&, const ns::IndexPath& path)
    {
        return path;
    }
    virtual std::optional<ns::IndexPath> tableViewWillDeselectRowAtIndexPath(TableView&, const ns::IndexPath& path)
    {
        return path;
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView&, const ns::IndexPath&) {}
    virtual void tableViewDidDeselectRowAtIndexPath(TableView&, const ns::IndexPath&) {}
    virtual void tableViewWillDisplayCell(TableView&, TableViewCell&, const ns::IndexPath&) {}
    virtual void tableViewDidEndDisplayingCell(TableView&, TableViewCell&, const ns::IndexPath&) {}
    virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&, const ns::IndexPath&)
    {
        return TableViewCellEditingStyle::Delete;
    }
};

// One column of rows in sections, on the lists' reuse engine. Plain style: section headers and footers
// float at the edges while their section is in view. Only the rows in view exist as cells.
class TableView : public ScrollView {
public:
    static std::shared_ptr<TableView> create(const Rect& frame, TableViewStyle style = TableViewStyle::Plain);
    const char* className() const override { return "TableView"; }
    TableViewStyle style() const { return style_; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> source);
    std::shared_ptr<TableViewDelegate> tableDelegate() const { return delegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    double sectionHeaderHeight() const { return headerHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return footerHeight_; }
    void setSectionFooterHeight(double height);
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(Color color);
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(EdgeInsets inset);
    // Shown below the last section at the table's width and its own height; an empty one ends the rows.
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    // Shown above the first section at the table's width and its own height, the rows below it.
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);

    // The index the data source's titles make, pinned to the right edge of the visible area; null without
    // titles. A tap or a drag on an entry scrolls the section the data source names to the top.
    std::shared_ptr<TableSectionIndex> sectionIndex() const { return sectionIndex_; }
    std::optional<Color> sectionIndexColor() const { return sectionIndexColor_; }
    void setSectionIndexColor(std::optional<Color> color);
    // What a tap on the index entry does: asks the data source for its section and scrolls it to the top.
    void jumpToSectionIndex(long index);

    // Reuse. Without an index path an unknown identifier gives null; with one it raises
    // ns::InternalInconsistencyException.
    using CellMaker = std::function<std::shared_ptr<TableViewCell>()>;
    void registerClass(CellMaker maker, const std::string& identifier);
    void registerNib(const std::shared_ptr<Nib>& nib, const std::string& identifier);
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                     const ns::IndexPath& path);

    void reloadData();
    long numberOfSections() const { return long(counts_.size()); }
    long numberOfRowsInSection(long section) const;
    Rect rectForRowAtIndexPath(const ns::IndexPath& path) const;
    Rect rectForHeaderInSection(long section) const;
    Rect rectForSection(long section) const;
    std::optional<ns::IndexPath> indexPathForRowAtPoint(Point point) const;
    std::optional<ns::IndexPath> indexPathForCell(const TableViewCell& cell) const;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const ns::IndexPath& path) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<ns::IndexPath> indexPathsForVisibleRows() const;
    std::shared_ptr<View> headerViewForSection(long section) const;
    void scrollToRowAtIndexPath(const ns::IndexPath& path, TableViewScrollPosition position, bool animated);

    // Selection: taps ask the delegate; these calls do not.
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
    std::optional<ns::IndexPath> indexPathForSelectedRow() const;
    std::vector<ns::IndexPath> indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }
    void selectRowAtIndexPath(const std::optional<ns::IndexPath>& path, bool animated,
                              TableViewScrollPosition position);
    void deselectRowAtIndexPath(const ns::IndexPath& path, bool animated);

    // Editing: rows show the delete control (its confirmation button commits the delete) and, where they may
    // move, the reorder control.
    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated);
    // Swipe to delete, outside editing, for a data source that commits edits: a drag to the left of
    // `kSwipeToDeleteDistance` on a row it may edit and the delegate gives the delete style shows the row's delete
    // button; a tap on it commits the
    // delete; a tap elsewhere in the table, a drag or another swipe hides it.
    static constexpr double kSwipeToDeleteDistance = 30;
    std::optional<ns::IndexPath> indexPathForRowShowingDeleteConfirmation() const { return swiped_; }
    void hideDeleteConfirmation();

    // Updates: between beginUpdates and endUpdates (or alone) the changes and the data source's counts are
    // final at once; the rows animate over 0.3 s. Counts that do not add up raise
    // ns::InternalInconsistencyException and change nothing.
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<ns::IndexPath>& paths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<ns::IndexPath>& paths, TableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<ns::IndexPath>& paths, TableViewRowAnimation animation);
    void moveRowAtIndexPath(const ns::IndexPath& from, const ns::IndexPath& toIndexPath);
    void insertSections(const std::vector<long>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::vector<long>& sections, TableViewRowAnimation animation);
    void reloadSections(const std::vector<long>& sections, TableViewRowAnimation animation);

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;

protected:
    friend class View;
    TableView() = default;
    // What create does to a new table; a subclass's maker calls it once made.
    void setUpTable(const Rect& frame, TableViewStyle style);
    void contentOffsetDidChange() override;

private:
    struct Section {
        double top = 0, header = 0, footer = 0;
        std::vector<double> rowTops; // from the section's top of rows; one more than the rows: the end
        double height() const { return header + rowTops.back() + footer; }
    };
    struct Shown {
        std::shared_ptr<View> view;
        bool isCell = true;
    };
    void readModel();
    void ensureModel() const;
    void updateVisibleViews();
    std::shared_ptr<TableViewCell> makeCell(const ns::IndexPath& path);
    void hideCell(const ns::IndexPath& path, const std::shared_ptr<TableViewCell>& cell);
    std::shared_ptr<View> makeHeaderOrFooter(long section, bool header);
    Rect floatingFrame(long section, bool header) const;
    void record(const std::function<void(ListUpdates&)>& change, TableViewRowAnimation animation);
    void runUpdates(const ListUpdates& updates, TableViewRowAnimation animation);
    void deleteTapped(TableViewCell& cell);
    void reorderStep(TableViewCell& cell, GestureRecognizer& grab);
    class SwipeGate;
    [[nodiscard]] bool maySwipeToDelete(const GestureRecognizer& swipe) const;
    void handleSwipeToDelete(GestureRecognizer& swipe);
    void readSectionIndex();
    void placeSectionIndex();

    TableViewStyle style_ = TableViewStyle::Plain;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = 44;
    double headerHeight_ = 22;
    double footerHeight_ = 22;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_{0.78, 0.78, 0.8, 1};
    EdgeInsets separatorInset_{0, 15, 0, 0};
    ReusePool pool_;
    std::vector<long> counts_;
    std::vector<Section> sections_;
    bool modelRead_ = false;
    std::map<ns::IndexPath, std::shared_ptr<TableViewCell>> cells_;
    std::map<long, std::shared_ptr<View>> headers_, footers_;
    std::shared_ptr<View> tableFooterView_;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<TableSectionIndex> sectionIndex_;
    std::optional<Color> sectionIndexColor_;
    std::set<ns::IndexPath> selected_;
    std::optional<ns::IndexPath> highlighted_;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    bool editing_ = false;
    // The row lifted by its grabber: where it was, its frame then and where the finger started.
    struct Lifted {
        ns::IndexPath from;
        std::weak_ptr<TableViewCell> cell;
        Rect frame;
        Point start;
    };
    std::optional<Lifted> lifted_;
    // Swipe to delete: the drag, its gate, the row whose delete button shows, and the tap that hid it, which
    // selects nothing.
    std::shared_ptr<GestureRecognizer> swipeToDelete_;
    std::shared_ptr<GestureRecognizerDelegate> swipeGate_;
    std::optional<ns::IndexPath> swiped_;
    bool tapHidConfirmation_ = false;
    int updateDepth_ = 0;
    std::optional<ListUpdates> batch_;
    TableViewRowAnimation batchAnimation_ = TableViewRowAnimation::Automatic;
    bool laying_ = false;
};

} // namespace ui
