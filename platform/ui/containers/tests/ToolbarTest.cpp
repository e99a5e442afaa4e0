/*
 * Lays out a toolbar and a navigation bar holding fixed and flexible spaces, and compares the
 * resulting frames with positions worked out by hand. Two small helpers build the spaces and the
 * blocks of known width, so that the Done button is the only toolbar item whose width has to be
 * measured. Layout is forced before any frame is read, and a simulated tap then shows that the
 * button still fires among the spaces.
 */
#include "platform/ui/containers/Toolbar.h"

#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// The width matters for fixed spaces; flexible ones leave it at 0 and get theirs from the layout.
std::shared_ptr<BarButtonItem> space(BarButtonSystemItem kind, double width = 0)
{
    auto item = BarButtonItem::createWithBarButtonSystemItem(kind, {});
    item->setWidth(width);
    return item;
}

// The height of 20 is what the centring check below relies on: 12 above it and 12 below fill a bar
// of 44.
std::shared_ptr<BarButtonItem> block(double width)
{
    auto item = BarButtonItem::createWithCustomView(View::create({0, 0, width, 20}));
    return item;
}

// Fixed spaces keep their width, flexible ones share the rest equally, margins of 8 between and at the ends.
TEST(ToolbarTest, FixedSpacesKeepTheirWidthAndFlexibleOnesShareTheRest)
{
    ui::testing::ApplicationScope app;
    auto window = Window::create({0, 0, 400, 100});
    window->makeKeyAndVisible();
    auto bar = Toolbar::create({0, 56, 400, Toolbar::kHeight});
    window->addSubview(bar);
    int taps = 0;
    auto done = BarButtonItem::createWithBarButtonSystemItem(BarButtonSystemItem::Done,
                                                             ns::Selector(&taps, "done", [&taps] { ++taps; }));
    const std::vector<BarButtonItemPtr> items = {space(BarButtonSystemItem::FixedSpace, 5),
                                                 block(40),
                                                 space(BarButtonSystemItem::FlexibleSpace),
                                                 block(60),
                                                 space(BarButtonSystemItem::FlexibleSpace),
                                                 space(BarButtonSystemItem::FixedSpace, 30),
                                                 done};
    bar->setItems(items);
    bar->layoutIfNeeded();
    // Measured after layout, because the button sizes itself; the shares depend on it. If it were
    // 51 wide, each share would be (201 - 51) / 2 = 75.
    const double doneWidth = done->view()->frame().width();
    // 400 less seven items' margins (8 * 8), the fixed widths (5, 40, 60, 30) and Done's, in two shares.
    const double share = (400 - 64 - 135 - doneWidth) / 2;
    // Pairs of left edge and width. Each edge is the previous edge plus its width plus 8: 8 + 5 +
    // 8 = 21, then 21 + 40 + 8 = 69. Done is left out, as its right edge is checked on its own.
    const std::vector<std::pair<double, double>> expected = {
        {8, 5}, {21, 40}, {69, share}, {77 + share, 60}, {145 + share, share}, {153 + 2 * share, 30}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Rect f = items[i]->view()->frame();
        EXPECT_NEAR(f.minX(), expected[i].first, 0.5) << i;
        EXPECT_DOUBLE_EQ(f.width(), expected[i].second) << i;
    }
    EXPECT_NEAR(done->view()->frame().maxX(), 400 - 8, 0.5) << "the last item at the right margin";
    EXPECT_DOUBLE_EQ(items[1]->view()->frame().minY(), 12) << "centred on the bar's height";
    EXPECT_FALSE(items[0]->isEnabled()) << "a space takes no taps";

    ui::testing::TouchDriver touches(window);
    // The bar sits 56 down in the window, so the button's bounds are converted to window
    // coordinates before its centre is tapped.
    const Rect f = done->view()->convertRectToView(done->view()->bounds(), window.get());
    touches.tap({f.minX() + f.width() / 2, f.minY() + f.height() / 2});
    EXPECT_EQ(taps, 1);

    // In a navigation bar a fixed space holds its width between the items, a flexible one takes none.
    auto navigation = NavigationBar::create({0, 0, 400, 44});
    window->addSubview(navigation);
    auto item = NavigationItem::create("Title");
    auto right = block(30);
    item->setRightBarButtonItems(
        {right, space(BarButtonSystemItem::FixedSpace, 50), space(BarButtonSystemItem::FlexibleSpace), block(20)});
    navigation->pushNavigationItem(item, false);
    navigation->layoutIfNeeded();
    // Right-hand items run from the right edge inwards: the first in the list is rightmost, so the
    // gap goes from the fourth item's right edge to the first one's left edge.
    const double gap = right->view()->frame().minX() - item->rightBarButtonItems()[3]->view()->frame().maxX();
    EXPECT_GT(gap, 50) << "the fixed space and the margins";
    EXPECT_DOUBLE_EQ(item->rightBarButtonItems()[1]->view()->frame().width(), 50);
    EXPECT_DOUBLE_EQ(item->rightBarButtonItems()[2]->view()->frame().width(), 0);
}

} // namespace
