// The kit's list in its navigation controller in the program's real window on a private X server, used with the
// mouse through xdotool: the wheel scrolls it, a click on a row pushes a second kit screen whose hint link the
// screen answers, the back arrow returns with the row deselected, and the OK alert closes on a click. The
// server's screenshots show each step.
#include "KitListScreen.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/Text.h"
#include "platform/host/testing/HostOnXvfb.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/kit/GXNavigationBar.h"
#include "publish/kit/base/GXAlertUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using kit_testing::KitDetailScreen;
using kit_testing::KitListScreen;

namespace {

std::string click(ui::Point point)
{
    return "mousemove " + std::to_string(int(point.x)) + " " + std::to_string(int(point.y)) + " click 1";
}

ui::Point middle(const ui::View& view)
{
    const ui::Rect r = view.convertRectToView(view.bounds(), nullptr);
    return {std::floor(r.minX() + r.width() / 2), std::floor(r.minY() + r.height() / 2)};
}

} // namespace

TEST(GXKitInTheWindowTest, APersonScrollsOpensARowFollowsTheHintGoesBackAndClosesTheAlert)
{
    ui::testing::ApplicationScope scope;
    desktop::testing::HostOnXvfb desk(scope);
    if (!desk.available())
        GTEST_SKIP() << "no Xvfb here";
    ASSERT_TRUE(desk.host()) << desk.failure();
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    auto list = KitListScreen::create();
    list->setTitle("Collections");
    auto navigation = GXNavigationController::createWithRootViewController(list);
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    desk.pump(1);
    desk.screenshot().save("kit_window_list.png");

    // The wheel over the list scrolls it.
    auto table = list->tableView();
    const ui::Point over = middle(*table);
    desk.xdotool("mousemove " + std::to_string(int(over.x)) + " " + std::to_string(int(over.y)) +
                 " click 5 click 5 click 5");
    ASSERT_TRUE(desk.pumpUntil([&] { return table->contentOffset().y > 0; }));
    desk.pump(1);
    desk.screenshot().save("kit_window_list_scrolled.png");

    // A click on a row in sight pushes the second screen.
    std::shared_ptr<ui::TableViewCell> row;
    for (const auto& path : table->indexPathsForVisibleRows()) {
        auto cell = table->cellForRowAtIndexPath(path);
        const ui::Rect r = cell->convertRectToView(cell->bounds(), nullptr);
        if (r.minY() > navigation->navigationBar()->frame().maxY() + 30 && r.maxY() < window->bounds().height()) {
            row = cell;
            break;
        }
    }
    ASSERT_TRUE(row);
    desk.xdotool(click(middle(*row)));
    ASSERT_TRUE(desk.pumpUntil([&] { return bool(list->lastDetail.lock()); }));
    auto detail = list->lastDetail.lock();
    ASSERT_TRUE(
        desk.pumpUntil([&] { return navigation->topViewController() == detail && !navigation->isTransitioning(); }));
    desk.pump(0.5);
    desk.screenshot().save("kit_window_detail.png");

    // A click on the hint's link reaches the screen's own answer.
    auto text = detail->emptyView()->textView();
    const auto& shown = text->attributedText();
    const std::size_t at = shown.string().find("Discover projects");
    ASSERT_NE(at, std::string::npos);
    const ui::Rect link =
        shown.selectionRectsForRange({at, 17}, text->bounds().width() - 2 * ui::TextView::kLinePadding).back();
    desk.xdotool(click(text->convertPointToView({link.minX() + ui::TextView::kLinePadding + link.width() / 2,
                                                 link.minY() + text->textContainerInset().top + link.height() / 2},
                                                nullptr)));
    ASSERT_TRUE(desk.pumpUntil([&] { return !detail->answered.empty(); }));
    EXPECT_EQ(detail->answered.front(), "folivo://discover");

    // The back arrow returns, the row no longer selected.
    auto back = navigation->kitNavigationBar()->backButton();
    ASSERT_TRUE(back);
    desk.xdotool(click(middle(*back)));
    ASSERT_TRUE(
        desk.pumpUntil([&] { return navigation->topViewController() == list && !navigation->isTransitioning(); }));
    desk.pump(0.5);
    EXPECT_EQ(list->selected.size(), 1u);
    EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
    desk.screenshot().save("kit_window_back.png");

    // The OK alert closes on a click of its button.
    auto alert = GXAlertUtilities::okButtonAlertControllerWithTitle("Saved", "Your project is on the network.",
                                                                    ui::AlertControllerStyle::Alert);
    list->presentViewController(alert, true);
    ASSERT_TRUE(desk.pumpUntil([&] { return ui::AlertView::visibleAlerts().size() == 1; }));
    desk.pump(0.5);
    desk.screenshot().save("kit_window_alert.png");
    const ui::Rect ok = ui::AlertView::visibleAlerts().front()->buttonFrameAtIndex(0);
    desk.xdotool(click({std::floor(ok.minX() + ok.width() / 2), std::floor(ok.minY() + ok.height() / 2)}));
    ASSERT_TRUE(
        desk.pumpUntil([&] { return ui::AlertView::visibleAlerts().empty() && !list->presentedViewController(); }));
    desk.pump(0.5);
    desk.screenshot().save("kit_window_alert_closed.png");
    window.reset();
}
