/*
 * Drives a table view through a data source and delegate built on plain strings, and checks cells,
 * frames, delegate calls and rendered pixels. Most tests use one fixture that puts the table in a
 * 320 by 480 window, with touches sent to that window and a clock the test moves by hand. Rows are
 * 44 high and section headers 22, and the expected positions come from those numbers. The string
 * lists have to be changed along with the table's own insert and delete calls, because the table
 * compares its row counts with them.
 */
#include "platform/ui/lists/TableView.h"

#include "platform/foundation/objects/Exception.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/TableViewController.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include "platform/ui/testing/ImageTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace table_view_test {

using namespace ui;

namespace {

// Rows as strings per section; logs the delegate's calls.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    // Starts with one empty section, which the fixture's constructor fills through index 0.
    std::vector<std::vector<std::string>> sections{{}};
    std::vector<std::string> titles;
    std::vector<std::string> log;
    // The function members below are optional hooks. When one is not set, the method that uses it
    // falls back to a fixed answer.
    std::function<std::optional<ns::IndexPath>(const ns::IndexPath&)> willSelect;
    std::function<void(TableViewCell&, const ns::IndexPath&)> decorate;
    std::function<bool(const ns::IndexPath&)> canMove;
    std::function<bool(const ns::IndexPath&)> canEdit;
    std::function<TableViewCellEditingStyle(const ns::IndexPath&)> editingStyle;
    bool commits = true;

    long numberOfSectionsInTableView(TableView&) override { return long(sections.size()); }
    long tableViewNumberOfRowsInSection(TableView&, long s) override { return long(sections[s].size()); }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const ns::IndexPath& p) override
    {
        // Tries to reuse a cell and makes one only when the table has none to give. This form
        // returns null for lack of a cell, so the check is needed.
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell) {
            cell = TableViewCell::create(TableViewCellStyle::Default, "Row");
        }
        cell->textLabel()->setText(sections[p.section][p.row()]);
        // A reused cell may still carry the accessory of its former row, so it is cleared before
        // the decorate hook sets anything.
        cell->setAccessoryType(TableViewCellAccessoryType::None);
        if (decorate) {
            decorate(*cell, p);
        }
        return cell;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, long s) override
    {
        // There may be fewer titles than sections; a section beyond the list has no title, and a
        // test that sets none gets none.
        return s < long(titles.size()) ? std::optional(titles[s]) : std::nullopt;
    }
    void tableViewCommitEditingStyle(TableView& table, TableViewCellEditingStyle style, const ns::IndexPath& p) override
    {
        log.push_back("commit " + std::to_string(int(style)) + " " + p.description());
        // The string is removed before the table is told. The table checks its new row count
        // against the data source, and in the opposite order the counts would not match.
        sections[p.section].erase(sections[p.section].begin() + p.row());
        table.deleteRowsAtIndexPaths({p}, TableViewRowAnimation::Fade);
    }
    // The two defaults are opposite: with no hook set, no row may move and every row may be
    // edited.
    bool tableViewCanMoveRowAtIndexPath(TableView&, const ns::IndexPath& p) override { return canMove && canMove(p); }
    bool tableViewCanEditRowAtIndexPath(TableView&, const ns::IndexPath& p) override { return !canEdit || canEdit(p); }
    // Lets a test act as a data source that does not support committing edits, which takes away
    // the swipe-to-delete button.
    bool implementsCommitEditingStyle() const override { return commits; }
    TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&, const ns::IndexPath& p) override
    {
        return editingStyle ? editingStyle(p) : TableViewCellEditingStyle::Delete;
    }
    void tableViewMoveRowAtIndexPathToIndexPath(TableView&, const ns::IndexPath& from, const ns::IndexPath& to) override
    {
        log.push_back("move " + from.description() + " " + to.description());
        auto& rows = sections[from.section];
        // The text is copied out before the erase, and the target index counts positions after the
        // removal. Moving row 1 to 3 in 0, 1, 2, 3 leaves 0, 2, 3 and then gives 0, 2, 3, 1.
        const std::string row = rows[from.row()];
        rows.erase(rows.begin() + from.row());
        rows.insert(rows.begin() + to.row(), row);
    }
    std::optional<ns::IndexPath> tableViewWillSelectRowAtIndexPath(TableView&, const ns::IndexPath& p) override
    {
        log.push_back("will " + p.description());
        // Without a hook the same path is returned, which lets the selection go ahead as tapped.
        return willSelect ? willSelect(p) : std::optional(p);
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const ns::IndexPath& p) override
    {
        log.push_back("select " + p.description());
    }
    void tableViewDidDeselectRowAtIndexPath(TableView&, const ns::IndexPath& p) override
    {
        log.push_back("deselect " + p.description());
    }
};

// Fixture for one table in one window. Members are built in the order written and destroyed in
// reverse, so the application scope comes first and goes last, and the window exists before the
// touch driver that takes it.
struct Table {
    ui::testing::ApplicationScope scope;
    std::shared_ptr<Window> window = Window::create({0, 0, 320, 480});
    std::shared_ptr<TableView> table = TableView::create({0, 0, 320, 480});
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    ui::testing::TouchDriver touches{window};

    // Fills the rows before the table is given its data source, and lays out at the end so that
    // cells exist when the constructor returns.
    explicit Table(int count)
    {
        for (int i = 0; i < count; ++i) {
            rows->sections[0].push_back("Row " + std::to_string(i));
        }
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
    // Taps the middle of a row, found from the table's geometry and converted to window
    // coordinates. It does not scroll, so the row has to be in view already.
    void tapRow(const ns::IndexPath& p)
    {
        const Rect r = table->convertRectToView(table->rectForRowAtIndexPath(p), nullptr);
        touches.tap({r.minX() + r.width() / 2, r.minY() + r.height() / 2});
    }
    // Reads the texts from the cells themselves, not from the strings, so it shows what the table
    // has on screen.
    std::vector<std::string> shown() const
    {
        std::vector<std::string> texts;
        for (const auto& p : table->indexPathsForVisibleRows()) {
            texts.push_back(table->cellForRowAtIndexPath(p)->textLabel()->text());
        }
        return texts;
    }
};

} // namespace

// A tap asks willSelect first and selects whatever path it returns. The test covers the same path,
// another path and none.
TEST(TableViewTest, SelectionGoesThroughWillSelectWhichMayRedirectOrVeto)
{
    Table t(20);
    t.tapRow({0, 3});
    EXPECT_EQ(t.rows->log, (std::vector<std::string>{"will {0, 3}", "select {0, 3}"}));
    EXPECT_TRUE(t.table->cellForRowAtIndexPath({0, 3})->isSelected());

    t.rows->log.clear();
    // Sends each tap one row further down: row 5 is asked about and row 6 is selected. The old row
    // 3 is deselected in between, after the question and before the new selection.
    t.rows->willSelect = [](const ns::IndexPath& p) { return std::optional(ns::IndexPath{p.section, p.row() + 1}); };
    t.tapRow({0, 5});
    EXPECT_EQ(t.rows->log, (std::vector<std::string>{"will {0, 5}", "deselect {0, 3}", "select {0, 6}"}));
    EXPECT_EQ(t.table->indexPathForSelectedRow(), (ns::IndexPath{0, 6}));
    EXPECT_TRUE(t.table->cellForRowAtIndexPath({0, 6})->isSelected());
    EXPECT_FALSE(t.table->cellForRowAtIndexPath({0, 5})->isSelected());

    t.rows->log.clear();
    // An empty answer stops the tap before anything is deselected, so row 6 stays selected.
    t.rows->willSelect = [](const ns::IndexPath&) { return std::nullopt; };
    t.tapRow({0, 1});
    EXPECT_EQ(t.rows->log, (std::vector<std::string>{"will {0, 1}"})) << "vetoed";
    EXPECT_EQ(t.table->indexPathForSelectedRow(), (ns::IndexPath{0, 6}));

    t.rows->log.clear();
    t.table->deselectRowAtIndexPath({0, 6}, true);
    EXPECT_FALSE(t.table->indexPathForSelectedRow());
    EXPECT_FALSE(t.table->cellForRowAtIndexPath({0, 6})->isSelected());
    EXPECT_TRUE(t.rows->log.empty()) << "code deselection sends nothing";

    // The form with only an identifier returns null when there is nothing to reuse, whereas the
    // form with an index path raises for an identifier that was not registered.
    EXPECT_EQ(t.table->dequeueReusableCellWithIdentifier("Unknown"), nullptr);
    EXPECT_THROW(t.table->dequeueReusableCellWithIdentifier("Unknown", {0, 0}), ns::InternalInconsistencyException);
}

// Uses two sections of 30 rows, much taller than the window, to check that cells are made for
// visible rows only and that a section's header stays at the top while its rows scroll.
TEST(TableViewTest, OnlyTheRowsInViewHaveCellsAndHeadersFloat)
{
    Table t(0);
    t.rows->sections = {std::vector<std::string>(30, "a"), std::vector<std::string>(30, "b")};
    t.rows->titles = {"First", "Second"};
    t.table->reloadData();
    // Each section is 22 + 30 * 44 = 1342 high, which makes 2684 for both.
    EXPECT_EQ(t.table->contentSize().height, 2 * (22 + 30 * 44));
    // Rows partly in view count too. 480 - 22 leaves 458 points, a little over 10 rows; adding 43
    // before the integer division rounds this up to 11.
    EXPECT_EQ(t.table->indexPathsForVisibleRows().size(), std::size_t((480 - 22 + 43) / 44));
    t.table->setContentOffset({0, 500});
    auto header = t.table->headerViewForSection(0);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame().minY(), 500) << "held at the top";
    // Row 0 lies between 22 and 66, well above the offset of 500, so it has no cell.
    EXPECT_FALSE(t.table->cellForRowAtIndexPath({0, 0})) << "scrolled away";
    // Near the second section's top the first header is pushed off by it.
    const double second = t.table->rectForHeaderInSection(1).minY();
    // The second section starts at 1342, so the offset is 1332. Held there, the first header would
    // reach to 1354 and overlap the next one, so it is pushed up to end at exactly 1342.
    t.table->setContentOffset({0, second - 10});
    EXPECT_EQ(t.table->headerViewForSection(0)->frame().maxY(), second);
    EXPECT_EQ(t.table->headerViewForSection(1)->frame().minY(), second);
    // Now 100 points into the second section: its header is held at the top and the first section
    // has none.
    t.table->setContentOffset({0, second + 100});
    EXPECT_EQ(t.table->headerViewForSection(1)->frame().minY(), second + 100);
    EXPECT_FALSE(t.table->headerViewForSection(0));
}

// Deletes a row in two taps while editing: the round control at the left brings up the
// confirmation button, and that button commits through the data source.
TEST(TableViewTest, EditingShowsTheDeleteControlAndItsButtonCommits)
{
    Table t(5);
    t.table->setEditing(true, false);
    auto cell = t.table->cellForRowAtIndexPath({0, 2});
    ASSERT_FALSE(cell->editingControl()->isHidden());
    EXPECT_TRUE(cell->deleteConfirmationButton()->isHidden());
    // Converted to window coordinates because the touch driver works in them; the same is done for
    // the button below.
    const Rect control = cell->editingControl()->convertRectToView(cell->editingControl()->bounds(), nullptr);
    t.touches.tap({control.minX() + 11, control.minY() + 11});
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    EXPECT_EQ(cell->deleteConfirmationButton()->currentTitle(), std::optional<std::string>("Delete"));
    const Rect button =
        cell->deleteConfirmationButton()->convertRectToView(cell->deleteConfirmationButton()->bounds(), nullptr);
    EXPECT_EQ(button.maxX(), 320);
    t.touches.tap({button.minX() + 20, button.minY() + 20});
    // The 1 is the integer value of the delete style. The data source has removed the string and
    // told the table by the time the tap returns, so the visible texts are already final.
    EXPECT_EQ(t.rows->log, (std::vector<std::string>{"commit 1 {0, 2}"}));
    EXPECT_EQ(t.shown(), (std::vector<std::string>{"Row 0", "Row 1", "Row 3", "Row 4"}));
    // The removed cell stays in the table while it fades, so the clock has to be moved before its
    // superview is checked.
    t.touches.advance(0.31);
    EXPECT_FALSE(cell->superview()) << "the deleted row's cell left after its fade";
}

// Outside editing a drag to the left shows a row's delete button, only on a row the data source may edit with
// the delete style and only past the swipe distance; a tap elsewhere hides it and selects nothing; its tap
// commits the delete.
TEST(TableViewTest, ASwipeToTheLeftShowsTheDeleteButtonOfADeletableRowAndATapElsewhereHidesIt)
{
    Table t(6);
    // Two separate reasons for refusing: row 1 may not be edited at all, and row 2 may be edited
    // but has no delete style.
    t.rows->canEdit = [](const ns::IndexPath& p) { return p.row() != 1; };
    t.rows->editingStyle = [](const ns::IndexPath& p) {
        return p.row() == 2 ? TableViewCellEditingStyle::None : TableViewCellEditingStyle::Delete;
    };
    // Drags from x 200 in the middle of the row's height. With dx -80 it ends at 120 and with 80
    // at 280, both inside the window; the 2 points downward keep it nearly level.
    const auto swipe = [&](long row, double dx) {
        const Rect r = t.table->convertRectToView(t.table->rectForRowAtIndexPath({0, row}), nullptr);
        const Point from{r.minX() + 200, r.minY() + r.height() / 2};
        t.touches.drag(from, {from.x + dx, from.y + 2}, 8, 0.3);
        t.touches.advance(0.05);
    };
    struct Case {
        const char* name;
        long row;
        double dx;
        bool shown;
    };
    const Case cases[] = {
        {"a deletable row, far enough", 0, -80, true},
        {"a row the data source may not edit", 1, -80, false},
        {"a row without the delete style", 2, -80, false},
        {"too short a drag", 3, -20, false},
        {"a drag to the right", 4, 80, false},
        {"a data source that commits no edits", 0, -80, false},
    };
    // The cases run on the same table, so each one hides the button at its end and leaves the next
    // with none showing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case is picked out by its name, so this string has to stay the same as the one in
        // the table above.
        t.rows->commits = std::string(c.name) != "a data source that commits no edits";
        swipe(c.row, c.dx);
        const auto cell = t.table->cellForRowAtIndexPath({0, c.row});
        ASSERT_TRUE(cell);
        // The cell and the table each keep an answer to whether a button is showing, and the two
        // have to agree.
        EXPECT_EQ(cell->showingDeleteConfirmation(), c.shown);
        EXPECT_EQ(t.table->indexPathForRowShowingDeleteConfirmation().has_value(), c.shown);
        EXPECT_FALSE(cell->isEditing()) << "a swipe shows the button, not the editing controls";
        if (c.shown)
            EXPECT_FALSE(cell->isSelected()) << "the swipe took the row's touch";
        t.table->hideDeleteConfirmation();
    }
    // Drags that showed no button may have left selection calls in the log, so it is cleared
    // before the part that compares it.
    t.rows->log.clear();
    t.rows->commits = true;

    swipe(3, -80);
    ASSERT_TRUE(t.table->cellForRowAtIndexPath({0, 3})->showingDeleteConfirmation());
    // The button is on row 3 and the tap lands on row 5. That touch is used up by hiding the
    // button, so not even a "will" line appears.
    t.tapRow({0, 5});
    EXPECT_FALSE(t.table->cellForRowAtIndexPath({0, 3})->showingDeleteConfirmation());
    EXPECT_EQ(t.rows->log, std::vector<std::string>{}) << "the tap that hid the button selected nothing";

    swipe(3, -80);
    // The cell is fetched again after the second swipe and its button is tapped this time, which
    // goes through the same commit as in editing mode.
    auto cell = t.table->cellForRowAtIndexPath({0, 3});
    const Rect button =
        cell->deleteConfirmationButton()->convertRectToView(cell->deleteConfirmationButton()->bounds(), nullptr);
    EXPECT_EQ(button.maxX(), 320);
    t.touches.tap({button.minX() + 20, button.minY() + 20});
    EXPECT_EQ(t.rows->log, (std::vector<std::string>{"commit 1 {0, 3}"}));
    EXPECT_EQ(t.shown(), (std::vector<std::string>{"Row 0", "Row 1", "Row 2", "Row 4", "Row 5"}));
    EXPECT_FALSE(t.table->indexPathForRowShowingDeleteConfirmation());
}

// The grabber of a row that may move shows beside the delete control while editing; dragging it moves the row
// and tells the data source, where a drag elsewhere on the rows scrolls the table.
TEST(TableViewTest, ADragOnTheGrabberMovesTheRowAndTellsTheDataSource)
{
    Table t(30);
    // Every row may move except row 4, which gives one row to compare against.
    t.rows->canMove = [](const ns::IndexPath& p) { return p.row() != 4; };
    // Looks up the row's cell at each call, because the cell at a given row changes after a move.
    auto grabberOf = [&](long row) { return t.table->cellForRowAtIndexPath({0, row})->reorderControl(); };
    EXPECT_TRUE(grabberOf(1)->isHidden()) << "only while editing";
    t.table->setEditing(true, false);
    t.window->layoutIfNeeded();
    ASSERT_FALSE(grabberOf(1)->isHidden());
    EXPECT_TRUE(grabberOf(4)->isHidden()) << "a row that may not move";
    auto cell = t.table->cellForRowAtIndexPath({0, 1});
    EXPECT_FALSE(cell->editingControl()->isHidden()) << "both controls at once";
    const Rect grab = grabberOf(1)->convertRectToView(grabberOf(1)->bounds(), nullptr);
    EXPECT_EQ(grab.maxX(), 320);
    // The content view's frame is in the cell's coordinates and the grabber's rectangle in the
    // window's, so the cell's left edge is subtracted before the two are compared.
    EXPECT_LE(cell->contentView()->frame().maxX(), grab.minX() - cell->frame().minX());

    // Row 1 (44 to 88) dropped with its middle on row 3 (132 to 176).
    const Point from{grab.minX() + grab.width() / 2, grab.minY() + grab.height() / 2};
    // The drag starts at the middle of row 1, y 66, and goes down 98 to y 164, which lies inside
    // row 3.
    t.touches.drag(from, {from.x, from.y + 2 * 44 + 10}, 8, 0.4);
    EXPECT_EQ(t.rows->log, (std::vector<std::string>{"move {0, 1} {0, 3}"}));
    const std::vector<std::string> shown = t.shown();
    // At least four rows are needed for the iterator range on the next line.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 4),
              (std::vector<std::string>{"Row 0", "Row 2", "Row 3", "Row 1"}));
    EXPECT_EQ(t.table->contentOffset().y, 0) << "the grabber's drag is not a scroll";

    // Back where it came from: nothing is told.
    t.rows->log.clear();
    const Rect again = grabberOf(0)->convertRectToView(grabberOf(0)->bounds(), nullptr);
    // The touch starts at y 22 on row 0 and ends at 37, still between 0 and 44, so the row is
    // dropped where it was and no move is reported.
    const Point start{again.minX() + 19, again.minY() + 22};
    t.touches.drag(start, {start.x, start.y + 15}, 4, 0.2);
    EXPECT_TRUE(t.rows->log.empty());
    EXPECT_EQ(t.table->cellForRowAtIndexPath({0, 0})->frame().minY(), 0) << "it settles back in its place";

    // A drag on a row's text scrolls, and moves nothing.
    t.touches.drag({100, 300}, {100, 150}, 8, 0.2);
    // The finger went up by 150 points away from any grabber, so the content offset grows. The two
    // seconds let the scroll come to rest before it is read.
    t.touches.advance(2);
    EXPECT_TRUE(t.rows->log.empty());
    EXPECT_GT(t.table->contentOffset().y, 0);
}

namespace {
// A cell that logs the state masks it is told about.
class StateCell : public TableViewCell {
public:
    static std::shared_ptr<StateCell> create()
    {
        // Built and set up in two steps, since the constructor takes neither style nor identifier.
        auto cell = make<StateCell>();
        cell->setUpCell(TableViewCellStyle::Default, "state");
        return cell;
    }
    void willTransitionToState(unsigned long state) override { log.push_back("will " + std::to_string(state)); }
    void didTransitionToState(unsigned long state) override { log.push_back("did " + std::to_string(state)); }
    std::vector<std::string> log;

protected:
    // The constructor is protected; the friendship lets code in View call it.
    friend class View;
    StateCell() = default;
};
} // namespace

// The mask adds 1 for editing and 2 for the delete confirmation. Setting editing twice logs one
// pair of lines, because the second call changes nothing. Ending editing clears both bits in one
// step, from 3 to 0, with no stop at 2.
TEST(TableViewTest, CellsAreToldOfEachStateMaskChange)
{
    auto cell = StateCell::create();
    cell->setEditing(true, false);
    cell->setEditing(true, false);
    cell->setDeleteConfirmationShown(true);
    EXPECT_EQ(cell->stateMask(), 3u);
    cell->setEditing(false, false);
    EXPECT_EQ(cell->log, (std::vector<std::string>{"will 1", "did 1", "will 3", "did 3", "will 0", "did 0"}));
    EXPECT_FALSE(cell->showingDeleteConfirmation());
}

// Makes a delete and an insert in one batch and checks that positions are final as soon as the
// batch ends, while only the opacity takes time.
TEST(TableViewTest, UpdatesAreFinalAtOnceAndRowsFade)
{
    Table t(6);
    // Keeps a hold on Row 1's cell, which can no longer be found by index path once its row is
    // deleted.
    auto leaving = t.table->cellForRowAtIndexPath({0, 1});
    // The strings are brought to their final state first: without Row 1 they are 0, 2, 3, 4, 5,
    // and "New" goes in at index 3. In the batch, the deleted path counts rows as they were before
    // it and the inserted path as they are after it.
    t.rows->sections[0].erase(t.rows->sections[0].begin() + 1);
    t.rows->sections[0].insert(t.rows->sections[0].begin() + 3, "New");
    t.table->beginUpdates();
    t.table->deleteRowsAtIndexPaths({{0, 1}}, TableViewRowAnimation::Fade);
    t.table->insertRowsAtIndexPaths({{0, 3}}, TableViewRowAnimation::Fade);
    EXPECT_EQ(t.table->numberOfRowsInSection(0), 6) << "nothing until endUpdates";
    t.table->endUpdates();
    EXPECT_EQ(t.shown(), (std::vector<std::string>{"Row 0", "Row 2", "Row 3", "New", "Row 4", "Row 5"}));
    for (const auto& p : t.table->indexPathsForVisibleRows()) {
        // The cells are already at the places the table gives their rows; they do not slide there
        // over time.
        EXPECT_EQ(t.table->cellForRowAtIndexPath(p)->frame(), t.table->rectForRowAtIndexPath(p));
    }
    // The alpha has its end value at once, yet the cell stays in the table until the fade is over.
    EXPECT_EQ(leaving->alpha(), 0) << "fading out";
    EXPECT_TRUE(leaving->superview());
    auto fresh = t.table->cellForRowAtIndexPath({0, 3});
    EXPECT_EQ(fresh->alpha(), 1);
    // The new cell is the other way round: its alpha is already 1, and the animation on its layer
    // makes it appear gradually.
    ASSERT_TRUE(fresh->layer()->animationForKey("opacity"));
    t.touches.advance(0.31);
    EXPECT_FALSE(leaving->superview());

    // Counts that do not add up raise, and leave the rows as they were.
    t.rows->sections[0].push_back("Extra");
    // The data source now has 7 rows. Deleting one of the table's 6 calls for 5, so the counts
    // disagree and the call raises; the table still reports 6 afterwards.
    EXPECT_THROW(t.table->deleteRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::Top),
                 ns::InternalInconsistencyException);
    EXPECT_EQ(t.table->numberOfRowsInSection(0), 6);
}

// Runs once with clearing switched on and once with it off, and checks that a selection made
// before the view appears survives only in the second.
TEST(TableViewTest, TheControllersTableIsItsViewAndClearsTheSelectionAsItAppears)
{
    class Settings : public TableViewController {
    public:
        static std::shared_ptr<Settings> create() { return make<Settings>(); }
        Settings() : TableViewController(TableViewStyle::Plain) {}
        long tableViewNumberOfRowsInSection(TableView&, long) override { return 5; }
        std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, const ns::IndexPath&) override
        {
            return TableViewCell::create(TableViewCellStyle::Default, "Row");
        }
    };
    for (bool clears : {true, false}) {
        SCOPED_TRACE(clears);
        ui::testing::ApplicationScope scope;
        auto controller = Settings::create();
        controller->setClearsSelectionOnViewWillAppear(clears);
        auto table = controller->tableView();
        EXPECT_EQ(controller->view(), table);
        // The controller is cast to the interface type first, so that both sides are compared as
        // the same kind of pointer.
        EXPECT_EQ(table->dataSource().get(), static_cast<TableViewDataSource*>(controller.get()));
        auto window = Window::create({0, 0, 320, 480});
        // Selected before the controller is in a window, so that the appearance which follows is
        // what clears it.
        table->selectRowAtIndexPath(ns::IndexPath{0, 2}, false, TableViewScrollPosition::None);
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        EXPECT_EQ(table->indexPathForSelectedRow().has_value(), !clears);
    }
}

// A table lent to a passing controller, to take its refresh control the platform's way, still answers to its
// own data source and delegate, holds the control, and has no controller once the lender has gone.
TEST(TableViewTest, ALentTableKeepsItsDataSourceAndDelegateAndTakesTheRefreshControl)
{
    ui::testing::ApplicationScope scope;
    auto rows = std::make_shared<Rows>();
    auto table = TableView::create({0, 0, 320, 480}, TableViewStyle::Plain);
    table->setDataSource(rows);
    table->setDelegate(rows);
    auto control = RefreshControl::create();
    {
        // The lender lives only in this inner block. Its release at the closing brace is what the
        // checks after it depend on.
        auto lender = TableViewController::create();
        lender->setTableView(table);
        lender->setRefreshControl(control);
        EXPECT_EQ(lender->view(), table);
    }
    // Lending must not make the controller the table's data source or delegate, in contrast to the
    // table that a controller creates for itself below.
    EXPECT_EQ(table->dataSource().get(), static_cast<TableViewDataSource*>(rows.get()));
    EXPECT_EQ(table->tableDelegate().get(), static_cast<TableViewDelegate*>(rows.get()));
    // The refresh control now belongs to the table's view tree, so it stays after the lender has
    // gone.
    EXPECT_EQ(control->superview(), table.get());
    EXPECT_EQ(table->viewDelegate(), nullptr) << "a lender that went is no controller of the table";

    // The table a controller makes for itself answers to it.
    auto own = TableViewController::create();
    EXPECT_EQ(own->tableView()->dataSource().get(), static_cast<TableViewDataSource*>(own.get()));
    EXPECT_EQ(own->tableView()->tableDelegate().get(), static_cast<TableViewDelegate*>(own.get()));
}

namespace {

// The reference: white rows, the selected row's grey, header plates and one-pixel separators inset 15, drawn
// by cairo straight from the frames.
cg::Image referenceTable(const TableView& table, double scale, const ns::IndexPath& selected)
{
    // The frames are in points and the image is in pixels, so the size is multiplied by the scale.
    const int w = int(table.bounds().width() * scale), h = int(table.bounds().height() * scale);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    // The scale is applied before the shift, so the offset and all later rectangles are given in
    // points, in the table's own coordinates.
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, 0, -table.contentOffset().y);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (const auto& p : table.indexPathsForVisibleRows()) {
        const Rect r = table.rectForRowAtIndexPath(p);
        if (p == selected) {
            cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
            cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 0.78, 0.78, 0.8);
        // The line is 1 / scale points high, which is one pixel, and sits at the very bottom of
        // the row. It is drawn after the grey fill so that it also shows on the selected row.
        cairo_rectangle(cr, 15, r.maxY() - 1 / scale, r.width() - 15, 1 / scale);
        cairo_fill(cr);
    }
    // Headers are drawn after the rows because a floating header covers the rows that pass beneath
    // it.
    for (long s = 0; s < table.numberOfSections(); ++s) {
        if (auto header = table.headerViewForSection(s)) {
            const Rect f = header->frame();
            cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
            cairo_rectangle(cr, f.minX(), f.minY(), f.width(), f.height());
            cairo_fill(cr);
        }
    }
    cairo_destroy(cr);
    // Cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(surface);
    // The bytes are copied out while the surface still owns them, since destroying it releases
    // that memory.
    std::vector<std::uint8_t> bytes(cairo_image_surface_get_data(surface),
                                    cairo_image_surface_get_data(surface) +
                                        std::size_t(cairo_image_surface_get_stride(surface)) * h);
    cairo_surface_destroy(surface);
    return cg::Image::create(w, h, cg::PixelFormat::BGRA8Premultiplied, std::move(bytes));
}

} // namespace

// Renders the table and compares it with the cairo reference outside the areas of text and
// accessories. Eight rows and two headers take 396 points, so everything fits in the window
// without scrolling.
TEST(TableViewTest, HeadersSeparatorsAccessoriesAndASelectedRowMatchTheirFrames)
{
    Table t(0);
    t.rows->sections = {{"Brushes", "Pencil", "Marker"}, {"Layers", "Paper", "Colour", "Export", "About"}};
    t.rows->titles = {"Tools", "Document"};
    auto badge = View::create({0, 0, 24, 24});
    badge->setBackgroundColor(Color{0.2, 0.6, 0.3, 1});
    t.rows->decorate = [&](TableViewCell& cell, const ns::IndexPath& p) {
        static const TableViewCellAccessoryType types[] = {
            TableViewCellAccessoryType::DisclosureIndicator, TableViewCellAccessoryType::Checkmark,
            TableViewCellAccessoryType::DetailButton, TableViewCellAccessoryType::None};
        // Spreads the four types over the rows: the first section gets types 0, 1, 2 and the
        // second 3, 0, 1, 2, 3. The last row therefore has no standard accessory and takes the
        // badge view.
        cell.setAccessoryType(types[(p.section * 3 + p.row()) % 4]);
        // Null is set on all other rows so that a reused cell does not keep the badge.
        cell.setAccessoryView(p == ns::IndexPath{1, 4} ? badge : nullptr);
    };
    t.table->reloadData();
    t.table->selectRowAtIndexPath(ns::IndexPath{1, 1}, false, TableViewScrollPosition::None);
    t.window->layoutIfNeeded();
    const double scale = 2;
    const cg::Image picture = ui::testing::render(*t.table, scale);
    ui::testing::writeTestPng(picture, "table_view@2x");
    const cg::Image reference = referenceTable(*t.table, scale, {1, 1});
    ui::testing::writeTestPng(reference, "table_view_reference@2x");

    // Everything but the texts and the accessories' drawings is the reference's, pixel for pixel.
    std::vector<Rect> ink;
    // Collects the rectangles to leave out of the comparison. Separator, selected background and
    // content view are not collected, because they are to be compared or, like the content view,
    // would hide much of the row. Hidden views are passed over too.
    for (const auto& cell : t.table->visibleCells()) {
        for (const auto& v : cell->subviews()) {
            if (v != cell->separatorView() && v != cell->selectedBackgroundView() && v != cell->contentView() &&
                !v->isHidden()) {
                ink.push_back(v->convertRectToView(v->bounds(), t.table.get()));
            }
        }
        // The label is added separately, because the loop above skips the content view and does
        // not look inside it.
        ink.push_back(cell->textLabel()->convertRectToView(cell->textLabel()->bounds(), t.table.get()));
    }
    for (long s = 0; s < 2; ++s) {
        for (const auto& v : t.table->headerViewForSection(s)->subviews()) {
            ink.push_back(v->convertRectToView(v->bounds(), t.table.get()));
        }
    }
    int differing = 0, compared = 0;
    // Both pictures are brought to the same channel order so that they can be compared byte by
    // byte.
    const cg::Image ours = picture.converted(cg::PixelFormat::RGBA8Premultiplied);
    const cg::Image theirs = reference.converted(cg::PixelFormat::RGBA8Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Turns a pixel back into a point of the table, including the scroll offset, to match
            // the collected rectangles.
            const Point p{x / scale, y / scale + t.table->contentOffset().y};
            bool inInk = false;
            for (const auto& r : ink) {
                // Each rectangle is widened by one point on every side to take in soft edges that
                // spill over.
                inInk = inInk || rectContainsPoint(Rect(r.minX() - 1, r.minY() - 1, r.width() + 2, r.height() + 2), p);
            }
            if (inInk) {
                continue;
            }
            ++compared;
            const std::uint8_t* a = ours.row(y) + 4 * x;
            const std::uint8_t* b = theirs.row(y) + 4 * x;
            for (int c = 0; c < 4; ++c) {
                // A difference of 1 per channel is accepted as rounding. The break counts a pixel
                // once, however many channels differ.
                if (std::abs(int(a[c]) - int(b[c])) > 1) {
                    ++differing;
                    break;
                }
            }
        }
    }
    // Guards against a comparison that passes because nearly everything was left out: more than a
    // quarter of the pixels must have been compared.
    EXPECT_GT(compared, picture.width() * picture.height() / 4);
    EXPECT_EQ(differing, 0);
    // The separator is one device pixel: the row above it is white, it is grey, the next row white again.
    const Rect row = t.table->rectForRowAtIndexPath({1, 2});
    // The row ends at 22 + 132 + 22 + 132 = 308 points, which is 616 pixels, so its last pixel
    // line is 615.
    const int sy = int(row.maxY() * scale) - 1;
    // The separator's colour of 0.78, 0.78, 0.8 becomes 199, 199, 204 in bytes.
    EXPECT_EQ(ui::testing::pixel(picture, 100, sy), (std::array<int, 4>{199, 199, 204, 255}));
    EXPECT_EQ(ui::testing::pixel(picture, 100, sy - 1), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(ui::testing::pixel(picture, 100, sy + 1), (std::array<int, 4>{255, 255, 255, 255}));
    // Pixel 28 is point 14, just left of where the separator starts.
    EXPECT_EQ(ui::testing::pixel(picture, 2 * 14, sy), (std::array<int, 4>{255, 255, 255, 255})) << "inset 15";
}

// Checks the frame of a footer view and its share of the content height, and separator insets set
// on the table and on a single cell.
TEST(TableViewTest, AFooterViewEndsTheRowsAndACellsOwnSeparatorInsetWins)
{
    Table t(3);
    t.table->setSeparatorInset({0, 15, 0, 0});
    t.rows->decorate = [](TableViewCell& cell, const ns::IndexPath& p) {
        // A right inset of 304 in a width of 320 leaves a separator 16 wide starting at 0. The
        // other rows use the table's left inset of 15, which leaves 305.
        if (p.row() == 2)
            cell.setSeparatorInset({0, 0, 0, 304});
    };
    // The width of 10 is replaced by the table's width, while the height of 30 is kept and added
    // to the rows: 132 + 30 = 162.
    auto footer = View::create({0, 0, 10, 30});
    t.table->setTableFooterView(footer);
    t.table->reloadData();
    t.window->layoutIfNeeded();
    EXPECT_EQ(footer->superview(), t.table.get());
    EXPECT_EQ(footer->frame(), Rect(0, 132, 320, 30)) << "below three rows of 44, at the table's width";
    EXPECT_EQ(t.table->contentSize().height, 162);
    const auto first = t.table->cellForRowAtIndexPath({0, 0});
    const auto last = t.table->cellForRowAtIndexPath({0, 2});
    EXPECT_EQ(first->separatorView()->frame().minX(), 15);
    EXPECT_EQ(first->separatorView()->frame().width(), 305);
    EXPECT_EQ(last->separatorView()->frame().minX(), 0);
    EXPECT_EQ(last->separatorView()->frame().width(), 16);

    // An empty footer (height 0) adds nothing, and taking it away leaves the table as it was.
    t.table->setTableFooterView(View::create({0, 0, 0, 0}));
    // Setting another footer takes the former one out of the table.
    EXPECT_EQ(footer->superview(), nullptr);
    EXPECT_EQ(t.table->contentSize().height, 132);
    t.table->setTableFooterView(nullptr);
    EXPECT_EQ(t.table->contentSize().height, 132);
}

// The header view keeps its height, takes the table's width and pushes every row down by that
// height.
TEST(TableViewTest, AHeaderViewStandsAboveTheRowsWhichStartBelowIt)
{
    Table t(3);
    auto header = View::create({0, 0, 10, 50});
    t.table->setTableHeaderView(header);
    t.table->reloadData();
    t.window->layoutIfNeeded();
    EXPECT_EQ(header->superview(), t.table.get());
    EXPECT_EQ(header->frame(), Rect(0, 0, 320, 50)) << "at the top, at the table's width";
    EXPECT_EQ(t.table->rectForRowAtIndexPath({0, 0}).minY(), 50);
    // Row 2 starts after the header and two rows, at 138, and the content height is 182 in all.
    EXPECT_EQ(t.table->cellForRowAtIndexPath({0, 2})->frame().minY(), 50 + 2 * 44);
    EXPECT_EQ(t.table->contentSize().height, 50 + 132);

    // Replaced, the old header leaves and the rows follow the new height; taken away, they start at the top.
    auto taller = View::create({0, 0, 10, 80});
    // No reload follows here, so the setter itself has to remove the old header and move the rows.
    t.table->setTableHeaderView(taller);
    EXPECT_EQ(header->superview(), nullptr);
    EXPECT_EQ(t.table->rectForRowAtIndexPath({0, 0}).minY(), 80);
    t.table->setTableHeaderView(nullptr);
    EXPECT_EQ(taller->superview(), nullptr);
    EXPECT_EQ(t.table->rectForRowAtIndexPath({0, 0}).minY(), 0);
    EXPECT_EQ(t.table->contentSize().height, 132);
}

// The table's own recognisers come first in a touch's list; one of them ending used to hand the held touch to
// the row and drop the touch's recognisers before a later one on the table heard the end.
TEST(TableViewTest, ATapRecognizerOnTheTableHearsATapOnARowAndTheRowIsStillSelected)
{
    Table t(20);
    std::vector<Point> taps;
    auto tap = TapGestureRecognizer::create();
    // Leaves the touch with the row as well, so that the tap can be recognised and still select.
    tap->setCancelsTouchesInView(false);
    // The location is taken in the table's coordinates, which indexPathForRowAtPoint is given
    // below.
    tap->addTarget(&taps, "tap", [&](GestureRecognizer& g) { taps.push_back(g.locationInView(t.table.get())); });
    t.table->addGestureRecognizer(tap);
    t.tapRow({0, 3});
    // Exactly one tap must have been heard, and taps[0] is read right after.
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(t.table->indexPathForRowAtPoint(taps[0]), (ns::IndexPath{0, 3}));
    EXPECT_EQ(t.table->indexPathForSelectedRow(), (ns::IndexPath{0, 3}));
}

} // namespace table_view_test
