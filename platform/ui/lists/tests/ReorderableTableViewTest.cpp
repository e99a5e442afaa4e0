/*
 * Lifts, drags and drops table rows with a scripted finger and checks both the calls to the
 * delegate and the order of names left behind. Lifting hands the row's name to the table and
 * leaves "" in its place; moves shift that empty place through the list; the drop writes the name
 * back. The list therefore keeps its length during a drag, and the log of lift, move and drop
 * tells the whole story. Timing runs on the test clock, with half a second as the limit for a
 * hold.
 */
#include "platform/ui/lists/ReorderableTableView.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

// Rows of names; the lifted row's place holds "" until the drop. Logs the three roles.
class ReorderRows : public TableViewDataSource, public TableViewDelegate, public ReorderableTableViewDelegate {
public:
    std::vector<std::string> names;
    std::vector<std::string> log;

    long tableViewNumberOfRowsInSection(TableView&, long) override { return long(names.size()); }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const ns::IndexPath& p) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell)
            cell = TableViewCell::create(TableViewCellStyle::Default, "Row");
        cell->textLabel()->setText(names[std::size_t(p.row())]);
        return cell;
    }
    std::any tableViewLiftRowAtIndexPath(ReorderableTableView&, const ns::IndexPath& p) override
    {
        log.push_back("lift " + std::to_string(p.row()));
        // Spelled out as std::string because the drop casts the std::any back to exactly that
        // type; another type would make the cast throw.
        std::string name = names[std::size_t(p.row())];
        names[std::size_t(p.row())] = "";
        return name;
    }
    void tableViewMoveRowAtIndexPath(ReorderableTableView&, const ns::IndexPath& from, const ns::IndexPath& to) override
    {
        log.push_back("move " + std::to_string(from.row()) + " " + std::to_string(to.row()));
        auto name = names[std::size_t(from.row())];
        // Removing before inserting makes `to` an index in the finished order. With "", "Row 1",
        // "Row 2", a move from 0 to 1 gives "Row 1", "", "Row 2".
        names.erase(names.begin() + from.row());
        names.insert(names.begin() + to.row(), name);
    }
    void tableViewDropObjectAtIndexPath(ReorderableTableView&, std::any object, const ns::IndexPath& to) override
    {
        log.push_back("drop " + std::to_string(to.row()));
        names[std::size_t(to.row())] = std::any_cast<std::string>(object);
    }
};

// Twenty rows of 44 points in a 320 by 480 window.
struct ReorderTable {
    ui::testing::ApplicationScope scope;
    std::shared_ptr<Window> window = Window::create({0, 0, 320, 480});
    std::shared_ptr<ReorderableTableView> table = ReorderableTableView::create({0, 0, 320, 480});
    std::shared_ptr<ReorderRows> rows = std::make_shared<ReorderRows>();
    ui::testing::TouchDriver touches{window};

    ReorderTable()
    {
        for (int i = 0; i < 20; ++i)
            rows->names.push_back("Row " + std::to_string(i));
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
    // The middle of a row on the screen.
    Point middleOf(long row) const
    {
        // Window coordinates, so the result changes with the content offset. Unscrolled, row i has
        // its middle at 44 * i + 22, which is 22 for row 0 and 374 for row 8.
        const Rect r = table->convertRectToView(table->rectForRowAtIndexPath({0, row}), nullptr);
        return {r.minX() + 100, r.minY() + r.height() / 2};
    }
    std::string textAt(long row) const
    {
        auto cell = table->cellForRowAtIndexPath({0, row});
        // "(none)" marks a row without a cell, which keeps it apart from the "" of a placeholder.
        return cell ? cell->textLabel()->text() : "(none)";
    }
};

} // namespace

TEST(ReorderableTableViewTest, AHeldRowFollowsTheFingerPastItsNeighboursAndDropsWhereItIsReleased)
{
    ReorderTable t;
    // Off: a long press lifts nothing.
    int finger = t.touches.down(t.middleOf(0));
    t.touches.advance(0.6);
    t.touches.up(finger);
    EXPECT_TRUE(t.rows->log.empty());

    t.table->setCanReorder(true);
    // Moving before the half second is a scroll, not a lift.
    finger = t.touches.down(t.middleOf(1));
    t.touches.advance(0.1);
    t.touches.move(finger, {100, t.middleOf(1).y + 30});
    t.touches.advance(0.6);
    t.touches.up(finger);
    // Lets the scroll run out before the offset is reset, so that it cannot move the rows under
    // the next touch.
    t.touches.advance(1);
    EXPECT_TRUE(t.rows->log.empty());
    t.table->setContentOffset({0, 0});

    // Held from a point below the middle of row 0: the picture keeps that grip, so three rows down the picture's
    // centre has reached three middles.
    const Point start{100, t.middleOf(0).y + 10};
    finger = t.touches.down(start);
    t.touches.advance(0.4);
    EXPECT_TRUE(t.rows->log.empty()) << "not yet half a second";
    // Brings the hold to 0.55 s, just past the limit.
    t.touches.advance(0.15);
    ASSERT_EQ(t.rows->log, (std::vector<std::string>{"lift 0"}));
    ASSERT_TRUE(t.table->liftedRowView());
    EXPECT_EQ(t.table->liftedRowView()->superview(), t.table.get());
    EXPECT_EQ(t.textAt(0), "") << "a placeholder in the lifted row's place";
    for (int step = 1; step <= 6; ++step)
        t.touches.move(finger, {start.x + step, start.y + 44 * 3 * step / 6.0});
    // The finger goes down 22 points a step from y 32, with the picture's centre 10 above it: 44,
    // 66, 88, 110, 132, 154. The middles of rows 1, 2 and 3 are 66, 110 and 154, so the steps 2, 4
    // and 6 cause one move each.
    EXPECT_EQ(t.rows->log, (std::vector<std::string>{"lift 0", "move 0 1", "move 1 2", "move 2 3"}));
    EXPECT_EQ(t.table->placeholderIndexPath(), (ns::IndexPath{0, 3}));
    EXPECT_EQ(t.textAt(3), "");
    EXPECT_EQ(t.textAt(0), "Row 1");
    EXPECT_DOUBLE_EQ(t.table->liftedRowView()->center().y, start.y + 44 * 3 - 10);
    // The finger has drifted to x 106, yet the picture stays at the middle of the 320-point table.
    EXPECT_DOUBLE_EQ(t.table->liftedRowView()->center().x, 160) << "up and down only";

    t.touches.up(finger);
    // The drop comes with the release itself; the clock is advanced afterwards, before the cell is
    // read again.
    EXPECT_EQ(t.rows->log.back(), "drop 3");
    EXPECT_EQ(t.rows->names[0], "Row 1");
    EXPECT_EQ(t.rows->names[3], "Row 0");
    EXPECT_FALSE(t.table->liftedRowView());
    t.touches.advance(0.5);
    EXPECT_EQ(t.textAt(3), "Row 0");

    // A cancelled touch drops too, and so does switching reordering off mid-drag.
    t.rows->log.clear();
    finger = t.touches.down(t.middleOf(5));
    t.touches.advance(0.6);
    // One row up, from y 242 to 198, the middle of row 4, so a single move comes before the drop.
    t.touches.move(finger, {100, t.middleOf(5).y - 44});
    t.touches.cancelAll();
    EXPECT_EQ(t.rows->log, (std::vector<std::string>{"lift 5", "move 5 4", "drop 4"}));
    t.rows->log.clear();
    finger = t.touches.down(t.middleOf(2));
    t.touches.advance(0.6);
    // The finger is still down here. The drop happens inside this call, and as nothing was moved
    // the name returns to row 2.
    t.table->setCanReorder(false);
    EXPECT_EQ(t.rows->log, (std::vector<std::string>{"lift 2", "drop 2"}));
    t.touches.up(finger);
    EXPECT_EQ(t.rows->names.size(), 20u);

    // Cancelled by its owner: the picture goes, and neither the rest of the touch nor its end moves or drops.
    t.rows->log.clear();
    t.table->setCanReorder(true);
    finger = t.touches.down(t.middleOf(6));
    t.touches.advance(0.6);
    // Held here because the table gives up its own reference on cancelling, and the test still
    // wants to see that the picture left its superview.
    auto picture = t.table->liftedRowView();
    ASSERT_TRUE(picture);
    t.table->cancelReordering();
    EXPECT_FALSE(t.table->liftedRowView());
    EXPECT_FALSE(t.table->placeholderIndexPath());
    EXPECT_EQ(picture->superview(), nullptr);
    t.touches.move(finger, {100, t.middleOf(6).y + 88});
    t.touches.up(finger);
    // With no drop call the name is not handed back: row 6 of names stays "", and putting it right
    // is left to whoever cancels.
    EXPECT_EQ(t.rows->log, (std::vector<std::string>{"lift 6"}));
}

TEST(ReorderableTableViewTest, AFingerHeldNearAnEdgeScrollsOnTheDisplayClockAndCarriesThePlaceholder)
{
    ReorderTable t;
    t.table->setCanReorder(true);
    const int finger = t.touches.down(t.middleOf(8));
    t.touches.advance(0.6);
    // Ten points above the bottom of the window. The finger does not move again until the table
    // has scrolled to its end, so what changes till then comes from the clock.
    t.touches.move(finger, {100, 470});
    ASSERT_TRUE(t.table->isEdgeScrolling());
    const double before = t.table->contentOffset().y;
    t.touches.advance(0.5);
    const double after = t.table->contentOffset().y;
    // Half a second at 60 frames a second is 30 steps; two steps of slack cover the frames at
    // either end.
    EXPECT_NEAR(after - before, 30 * ReorderableTableView::kEdgeScrollStep, 2 * ReorderableTableView::kEdgeScrollStep)
        << "a step per frame at 60 Hz";
    // The picture stays under the finger, and the placeholder follows it into the rows scrolled in.
    EXPECT_NEAR(t.table->convertPointToView(t.table->liftedRowView()->center(), nullptr).y, 470 - 0, 23);
    // Unscrolled, y 470 falls in row 10, which spans 440 to 484, so a later row shows that the
    // placeholder moved with the scrolling.
    EXPECT_GT(t.table->placeholderIndexPath()->row(), 10);

    // Held there it stops at the end of the rows; away from the edge it stops at once.
    t.touches.advance(5);
    // Twenty rows are 880 points high, so the end is at offset 400, where the finger at 470 points
    // into the last row, 19.
    EXPECT_DOUBLE_EQ(t.table->contentOffset().y, t.table->maximumContentOffset().y);
    EXPECT_EQ(t.table->placeholderIndexPath()->row(), 19);
    t.touches.move(finger, {100, 240});
    EXPECT_FALSE(t.table->isEdgeScrolling());
    const double held = t.table->contentOffset().y;
    t.touches.advance(0.5);
    // Half a second more at mid-table must not add a step.
    EXPECT_DOUBLE_EQ(t.table->contentOffset().y, held);
    t.touches.move(finger, {100, 10});
    t.touches.advance(0.5);
    EXPECT_LT(t.table->contentOffset().y, held) << "the top edge scrolls back";
    t.touches.up(finger);
    EXPECT_FALSE(t.table->isEdgeScrolling());
    EXPECT_EQ(t.rows->names.size(), 20u);
    // Zero would mean the lifted name was lost in the scrolling, two that it was dropped twice.
    EXPECT_EQ(std::count(t.rows->names.begin(), t.rows->names.end(), "Row 8"), 1);
}
