/*
 * Checks how a table opens and closes sections, by taps on their headings and by calls from code.
 * One object serves as data source and delegate and logs each will and did call with the row count
 * the table reports at that moment, so the log shows the order of the calls and also when the rows
 * change. Animated changes finish on the test clock, so a test advances it past the animation
 * before it expects the did call.
 */
#include "platform/ui/lists/ExpandableTableView.h"

#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

// Stands in for a heading that can show its state: it stores the style the table hands it, whether
// or not the change is animated, and a test reads it back.
class HeadingCell : public TableViewCell, public ExpandingTableViewCell {
public:
    static std::shared_ptr<HeadingCell> create()
    {
        auto cell = make<HeadingCell>();
        cell->setUpCell(TableViewCellStyle::Default, "Heading");
        return cell;
    }
    void setExpansionStyle(TableViewExpansionStyle value, bool) override { style = value; }
    TableViewExpansionStyle style = TableViewExpansionStyle::Collapsed;

protected:
    // The constructor is protected, so cells are made through create(); the friendship lets code
    // in View reach it.
    friend class View;
    HeadingCell() = default;
};

// Section 0 never expands (2 rows); sections 1 and 2 head 3 and 4 rows. Logs the four calls and selections.
class ExpandingSections : public ExpandableTableViewDataSource, public ExpandableTableViewDelegate {
public:
    std::vector<std::string> log;

    long numberOfSectionsInTableView(TableView&) override { return 3; }
    // The count includes the heading as row 0. Section 1 has 3 rows: closed it shows 1, open it
    // shows the heading and 2 more.
    long tableViewNumberOfRowsInSection(TableView&, long section) override { return section + 2; }
    bool tableViewCanExpandSection(ExpandableTableView&, long section) override { return section > 0; }
    std::shared_ptr<TableViewCell> tableViewExpandingCellForSection(ExpandableTableView&, long section) override
    {
        auto cell = HeadingCell::create();
        cell->textLabel()->setText("heading " + std::to_string(section));
        return cell;
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const ns::IndexPath& p) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell)
            cell = TableViewCell::create(TableViewCellStyle::Default, "Row");
        // Set on reused cells as well as new ones, since a dequeued cell may still carry the text
        // of another row.
        cell->textLabel()->setText(std::to_string(p.section) + "." + std::to_string(p.row()));
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const ns::IndexPath& p) override
    {
        // Heading taps must leave no such entry; the tests compare the whole log to show it.
        log.push_back("select " + std::to_string(p.section) + "." + std::to_string(p.row()));
    }
    void tableViewWillExpandSection(ExpandableTableView& t, long s, bool) override { note(t, "will expand", s); }
    void tableViewDidExpandSection(ExpandableTableView& t, long s, bool) override { note(t, "did expand", s); }
    void tableViewWillCollapseSection(ExpandableTableView& t, long s, bool) override { note(t, "will collapse", s); }
    void tableViewDidCollapseSection(ExpandableTableView& t, long s, bool) override { note(t, "did collapse", s); }

private:
    // With the rows the table shows in that section at the time.
    void note(ExpandableTableView& table, const char* what, long section)
    {
        // Asks the table and not this data source, whose count is the same whether the section is
        // open or closed.
        log.push_back(std::string(what) + " " + std::to_string(section) + " rows " +
                      std::to_string(table.numberOfRowsInSection(section)));
    }
};

struct ExpandableTable {
    ui::testing::ApplicationScope app;
    std::shared_ptr<Window> window = Window::create({0, 0, 320, 600});
    std::shared_ptr<ExpandableTableView> table = ExpandableTableView::create({0, 0, 320, 600});
    std::shared_ptr<ExpandingSections> sections = std::make_shared<ExpandingSections>();
    // Built from the window, so it has to stay declared after it.
    ui::testing::TouchDriver touches{window};

    ExpandableTable()
    {
        table->setExpandableDataSource(sections);
        table->setExpandableDelegate(sections);
        window->addSubview(table);
        window->makeKeyAndVisible();
        // Lays the table out once its data source and delegate are set, so that a test can tap
        // rows straight away.
        window->layoutIfNeeded();
    }
    // Takes the row first and the section second, the reverse of an index path: tapRow(2, 1) taps
    // the row logged as 1.2.
    void tapRow(long row, long section)
    {
        // The rectangle is read at the time of the tap, so it follows rows moved by sections
        // opened above, and is converted out of the table's coordinates for the touch.
        const Rect r = table->convertRectToView(table->rectForRowAtIndexPath({section, row}), nullptr);
        touches.tap({r.minX() + 100, r.minY() + r.height() / 2});
    }
    std::vector<long> rows() const
    {
        return {table->numberOfRowsInSection(0), table->numberOfRowsInSection(1), table->numberOfRowsInSection(2)};
    }
    TableViewExpansionStyle headingStyle(long section) const
    {
        auto cell = std::dynamic_pointer_cast<HeadingCell>(table->cellForRowAtIndexPath({section, 0}));
        // Falls back to Collapsed when no heading cell is found there, so Expanded is the answer
        // that proves a cell was told.
        return cell ? cell->style : TableViewExpansionStyle::Collapsed;
    }
};

TEST(ExpandableTableViewTest, ATapOnAHeadingOpensAndClosesItsSectionTellingWillThenDidAndSelectsNothing)
{
    ExpandableTable t;
    EXPECT_EQ(t.rows(), (std::vector<long>{2, 1, 1})) << "closed sections show their heading only";

    t.tapRow(0, 1);
    EXPECT_EQ(t.sections->log, (std::vector<std::string>{"will expand 1 rows 1"}));
    // The table already counts the 3 rows while the did call is still to come: the count changes
    // at the start of the animation, the call follows at its end.
    EXPECT_EQ(t.rows(), (std::vector<long>{2, 3, 1}));
    EXPECT_EQ(t.headingStyle(1), TableViewExpansionStyle::Expanded);
    t.app.advance(ExpandableTableView::kAnimationSeconds + 0.05);
    EXPECT_EQ(t.sections->log, (std::vector<std::string>{"will expand 1 rows 1", "did expand 1 rows 3"}))
        << "did comes once the rows are in, at the end of the animation";

    // A second section opens beside the first; a row below a heading is an ordinary selection.
    t.sections->log.clear();
    t.tapRow(0, 2);
    t.app.advance(ExpandableTableView::kAnimationSeconds + 0.05);
    EXPECT_EQ(t.rows(), (std::vector<long>{2, 3, 4}));
    // Row 2 of section 1 lies below an open heading, and row 1 of section 0 is in a section that
    // cannot expand. Both are plain selections, and neither closes anything.
    t.tapRow(2, 1);
    t.tapRow(1, 0);
    EXPECT_EQ(t.sections->log,
              (std::vector<std::string>{"will expand 2 rows 1", "did expand 2 rows 4", "select 1.2", "select 0.1"}));

    t.sections->log.clear();
    t.tapRow(0, 1);
    t.app.advance(ExpandableTableView::kAnimationSeconds + 0.05);
    // Closing mirrors opening: will still sees the 3 rows, did sees the heading alone.
    EXPECT_EQ(t.sections->log, (std::vector<std::string>{"will collapse 1 rows 3", "did collapse 1 rows 1"}));
    EXPECT_EQ(t.rows(), (std::vector<long>{2, 1, 4}));
    EXPECT_EQ(t.headingStyle(1), TableViewExpansionStyle::Collapsed);
    // Accepts the last ordinary selection or none, so the test does not fix whether closing a
    // section clears it. A heading's path in the list would fail.
    EXPECT_TRUE(t.table->indexPathsForSelectedRows() == std::vector<ns::IndexPath>({{0, 1}}) ||
                t.table->indexPathsForSelectedRows().empty())
        << "no heading tap selected anything";
}

TEST(ExpandableTableViewTest, CodeOpensAndClosesWithOrWithoutAnimation)
{
    ExpandableTable t;
    t.table->expandSection(2, false);
    // The clock is not advanced here, so both calls must come from within expandSection, with the
    // rows changed from 1 to 4 between them.
    EXPECT_EQ(t.sections->log, (std::vector<std::string>{"will expand 2 rows 1", "did expand 2 rows 4"}))
        << "without animation both come at once";
    EXPECT_EQ(t.rows(), (std::vector<long>{2, 1, 4}));
    // Runs layout before the heading cell is looked up, as the rows have just changed.
    t.window->layoutIfNeeded();
    EXPECT_EQ(t.headingStyle(2), TableViewExpansionStyle::Expanded);

    t.sections->log.clear();
    t.table->expandSection(2, true);
    t.table->expandSection(0, true);
    // Section 2 is already open and section 0 is refused by tableViewCanExpandSection. Not even a
    // will call may be logged.
    EXPECT_TRUE(t.sections->log.empty()) << "an open section, or one that cannot expand, does nothing";

    t.table->collapseSection(2, false);
    EXPECT_EQ(t.sections->log, (std::vector<std::string>{"will collapse 2 rows 4", "did collapse 2 rows 1"}));
    EXPECT_EQ(t.rows(), (std::vector<long>{2, 1, 1}));

    t.sections->log.clear();
    t.table->expandSection(1, true);
    EXPECT_EQ(t.sections->log, (std::vector<std::string>{"will expand 1 rows 1"}));
    EXPECT_EQ(t.rows(), (std::vector<long>{2, 3, 1}));
    t.app.advance(ExpandableTableView::kAnimationSeconds + 0.05);
    // Reads the last entry, which the clock's advance must have added after the will call.
    EXPECT_EQ(t.sections->log.back(), "did expand 1 rows 3");
}

} // namespace
