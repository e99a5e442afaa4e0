/*
 * Pulls a table down with a scripted finger, or starts the refresh from code, and watches the
 * control through the table's offset and inset. While refreshing, a top inset of 60 keeps the
 * control in view at offset -60; ending takes the inset away at once and scrolls the offset back
 * over a moment, so tests advance the clock before reading it. A counter on value-changed shows
 * that a pull reports itself and code does not.
 */
#include "platform/ui/lists/RefreshControl.h"

#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

class Rows : public TableViewDataSource {
public:
    long tableViewNumberOfRowsInSection(TableView&, long) override { return 30; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const ns::IndexPath&) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        return cell ? cell : TableViewCell::create(TableViewCellStyle::Default, "Row");
    }
};

// A window with a table and its refresh control. It is built anew for each case, so no offset or
// count carries over.
struct Pull {
    ui::testing::ApplicationScope scope;
    std::shared_ptr<Window> window = Window::create({0, 0, 320, 480});
    std::shared_ptr<TableView> table = TableView::create({0, 0, 320, 480});
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<RefreshControl> refresh = RefreshControl::create();
    ui::testing::TouchDriver touches{window};
    int changed = 0;

    Pull()
    {
        table->setDataSource(rows);
        window->addSubview(table);
        window->makeKeyAndVisible();
        table->addSubview(refresh);
        // The callback holds this, so a Pull must not be moved or copied while its control can
        // still send.
        refresh->addTarget(ns::Selector(&changed, "refresh", [this] { ++changed; }), ControlEventValueChanged);
        window->layoutIfNeeded();
    }
    // Down by `distance` points in slow steps, held still, released.
    void pullBy(double distance)
    {
        const int finger = touches.down({160, 100});
        // Ten moves 0.05 s apart: for 300 points the finger goes from y 100 to 400 in steps of 30,
        // inside the 480-point window.
        for (int step = 1; step <= 10; ++step) {
            touches.advance(0.05);
            touches.move(finger, {160, 100 + distance * step / 10});
        }
        // The pause lets the finger come to rest, so the release is not a flick.
        touches.advance(0.3);
        touches.up(finger);
    }
};

} // namespace

TEST(RefreshControlTest, APullPastItsHeightRefreshesOnceAndEndingScrollsBack)
{
    struct Case {
        const char* name;
        double pull;
        int changes;
        double rest;
    };
    // The short pull is 80 points of finger travel, more than the control's height of 60, and
    // still must not refresh.
    for (const Case& c : {Case{"a short pull does nothing", 80, 0, 0}, Case{"past its height", 300, 1, -60}}) {
        SCOPED_TRACE(c.name);
        Pull p;
        EXPECT_EQ(p.refresh->frame(), Rect(0, -60, 320, 60)) << "above the rows";
        p.pullBy(c.pull);
        EXPECT_EQ(p.changed, c.changes) << "value-changed once, however far the pull goes";
        EXPECT_EQ(p.refresh->isRefreshing(), c.changes > 0);
        p.touches.advance(1);
        EXPECT_EQ(p.table->contentOffset().y, c.rest) << "resting with the control showing, or back at the top";
        if (!c.changes) {
            continue;
        }
        EXPECT_TRUE(p.refresh->indicator()->isAnimating());
        p.refresh->endRefreshing();
        EXPECT_FALSE(p.refresh->isRefreshing());
        // Flag and inset are back before the clock moves; the offset takes until the next advance.
        EXPECT_EQ(p.table->contentInset().top, 0);
        p.touches.advance(0.31);
        EXPECT_EQ(p.table->contentOffset().y, 0) << "endRefreshing returns the offset";
        EXPECT_EQ(p.changed, 1);
    }
}

TEST(RefreshControlTest, EndingAndBeginningAgainRestoresTheOffsetAndSendsNothing)
{
    Pull p;
    p.refresh->beginRefreshing();
    EXPECT_EQ(p.changed, 0) << "beginRefreshing sends nothing";
    EXPECT_TRUE(p.refresh->isRefreshing());
    // Offset and inset are in place on return from beginRefreshing, with no animation to wait for.
    EXPECT_EQ(p.table->contentOffset().y, -60);
    EXPECT_EQ(p.table->contentInset().top, 60);
    // The list reloads its first page: the control ends and begins again in one turn.
    p.refresh->endRefreshing();
    p.refresh->beginRefreshing();
    // Gives the scroll back to 0 started by endRefreshing time to do harm: it must not override
    // the second begin, and the inset must be 60, not 120.
    p.touches.advance(1);
    EXPECT_EQ(p.table->contentOffset().y, -60);
    EXPECT_EQ(p.table->contentInset().top, 60);
    EXPECT_EQ(p.changed, 0);
    p.refresh->setTintColor(Color{1, 0, 0, 1});
    EXPECT_EQ(p.refresh->refreshTintColor(), (Color{1, 0, 0, 1}));
    p.refresh->endRefreshing();
    p.touches.advance(0.31);
    EXPECT_EQ(p.table->contentOffset().y, 0);
}

TEST(RefreshControlTest, AControlOutlivingItsListLetsGoOfIt)
{
    ui::testing::ApplicationScope scope;
    auto refresh = RefreshControl::create();
    {
        // This is the test's one reference to the table, so it is let go at the end of the block,
        // in the middle of a refresh.
        auto table = TableView::create({0, 0, 320, 480});
        table->addSubview(refresh);
        refresh->beginRefreshing();
    }
    EXPECT_FALSE(refresh->superview());
    // The refresh began in a list that no longer exists, so ending it has to work with no
    // superview.
    refresh->endRefreshing();
    refresh.reset(); // no call reaches the list that is gone
}
