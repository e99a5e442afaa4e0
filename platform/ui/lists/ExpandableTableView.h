#pragma once

#include "platform/foundation/runloop/Timer.h"
#include "platform/ui/lists/TableView.h"

#include <memory>
#include <set>

namespace ui {

class ExpandableTableView;

enum class TableViewExpansionStyle { Collapsed, Expanded };

// A cell that heads a section that can expand: the table sets its look as the section opens and closes.
class ExpandingTableViewCell {
public:
    virtual ~ExpandingTableViewCell() = default;
    virtual void setExpansionStyle(TableViewExpansionStyle style, bool animated) = 0;
};

// The rows of a section count its heading row 0 too; while a section that can expand is closed only that row
// shows, and it comes from expandingCellForSection.
class ExpandableTableViewDataSource : public TableViewDataSource {
public:
    virtual bool tableViewCanExpandSection(ExpandableTableView&, long section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewExpandingCellForSection(ExpandableTableView&, long section) = 0;
};

// Will comes before the rows change; did once they have (at the end of the animation when animated).
class ExpandableTableViewDelegate : public TableViewDelegate {
public:
    virtual void tableViewWillExpandSection(ExpandableTableView&, long /*section*/, bool /*animated*/) {}
    virtual void tableViewDidExpandSection(ExpandableTableView&, long /*section*/, bool /*animated*/) {}
    virtual void tableViewWillCollapseSection(ExpandableTableView&, long /*section*/, bool /*animated*/) {}
    virtual void tableViewDidCollapseSection(ExpandableTableView&, long /*section*/, bool /*animated*/) {}
};

// A table whose sections can open and close: a tap on the heading row of a section that can expand opens it
// (all its rows) or closes it again; that tap selects nothing. Code opens and closes sections too. Any number of
// sections may be open at once.
class ExpandableTableView : public TableView {
public:
    static constexpr double kAnimationSeconds = 0.3;
    static std::shared_ptr<ExpandableTableView> create(const Rect& frame, TableViewStyle style = TableViewStyle::Plain);
    const char* className() const override { return "ExpandableTableView"; }

    std::shared_ptr<ExpandableTableViewDataSource> expandableDataSource() const { return source_.lock(); }
    void setExpandableDataSource(std::weak_ptr<ExpandableTableViewDataSource> source);
    std::shared_ptr<ExpandableTableViewDelegate> expandableDelegate() const { return delegate_.lock(); }
    void setExpandableDelegate(std::weak_ptr<ExpandableTableViewDelegate> delegate);

    bool isSectionExpanded(long section) const { return expanded_.count(section) != 0; }
    // Nothing for a section that cannot expand or is already so.
    void expandSection(long section, bool animated);
    void collapseSection(long section, bool animated);
    // Forgets which sections are open and reads the data source again.
    void reloadDataCollapsed();

protected:
    friend class View;
    ExpandableTableView() = default;

private:
    class Relay;
    bool canExpand(long section);
    void toggle(long section);
    void styleHeading(long section, bool animated);
    void finish(long section, bool expanded, bool animated);

    std::weak_ptr<ExpandableTableViewDataSource> source_;
    std::weak_ptr<ExpandableTableViewDelegate> delegate_;
    std::shared_ptr<Relay> relay_;
    std::set<long> expanded_;
    // The did-calls of animations still running.
    std::vector<std::shared_ptr<ns::Timer>> pending_;
};

} // namespace ui
