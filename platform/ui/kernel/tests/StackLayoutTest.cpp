#include "platform/ui/kernel/StackLayout.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

namespace {

using ui::Rect;
using ui::StackAxis;
using ui::StackLayout;

// Spacing comes between neighbours only, skips add to it, and a child's own breadth sits at its offset from the
// inset edge; a column is the same turned.
TEST(StackLayoutTest, ChildrenFollowOneAnotherInsideTheInsets)
{
    StackLayout row(StackAxis::Row, {100, 50, 300, 40}, {4, 10, 6, 10}, 8);
    EXPECT_EQ(row.end(), 110);
    EXPECT_EQ(row.next(30), Rect(110, 54, 30, 30));
    EXPECT_EQ(row.next(1), Rect(148, 54, 1, 30));
    row.skip(19);
    EXPECT_EQ(row.next(20, 12, 5), Rect(176, 59, 20, 12));
    EXPECT_EQ(row.end(), 196);

    ui::testing::ApplicationScope app;
    StackLayout column(StackAxis::Column, {0, 0, 200, 500}, {20, 16, 0, 16}, 10);
    auto view = ui::View::create();
    EXPECT_EQ(column.place(*view, 44), Rect(16, 20, 168, 44));
    EXPECT_EQ(view->frame(), Rect(16, 20, 168, 44));
    EXPECT_EQ(column.place(*view, 30, 100, 34), Rect(50, 74, 100, 30));
    EXPECT_EQ(view->frame(), Rect(50, 74, 100, 30));
    EXPECT_EQ(column.end(), 104);

    // A row given only its height starts at its left inset all the same.
    StackLayout strip(StackAxis::Row, {0, 0, 0, 44}, {0, 10, 0, 0});
    EXPECT_EQ(strip.next(48), Rect(10, 0, 48, 44));
}

} // namespace
