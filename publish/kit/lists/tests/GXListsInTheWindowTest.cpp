// The paged lists in the program's real window on a private X server, used with the mouse through xdotool
// against the loopback portfolio server with 60 projects of long and non-Latin titles: a drag down from the top
// refreshes, the wheel scrolls and pages 2 to 5 reach the server as the list grows, a failing server shows
// the error hint whose "Reload" fills the list once the server is back, and an indexed list of 250 countries
// jumps to "M" from its index and marks a clicked row. The server's screenshots show each step.
#include "PagedListFixtures.h"
#include "PickerFixture.h"

#include "platform/graphics/Text.h"
#include "platform/host/testing/HostOnXvfb.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/TableSectionIndex.h"
#include "platform/ui/lists/TextView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/kit/base/GXLocalization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace lists_testing;

namespace {

std::string at(ui::Point point)
{
    return "mousemove " + std::to_string(int(point.x)) + " " + std::to_string(int(point.y));
}

ui::Point middle(const ui::View& view)
{
    const ui::Rect r = view.convertRectToView(view.bounds(), nullptr);
    return {std::floor(r.minX() + r.width() / 2), std::floor(r.minY() + r.height() / 2)};
}

std::string title(long id)
{
    switch (id % 4) {
    case 0:
        return "\u6c34\u5f69\u30b9\u30b1\u30c3\u30c1 " + std::to_string(id);
    case 1:
        return "A very long project title about sketching harbours at dawn in three colours, number " +
               std::to_string(id);
    case 2:
        return "\u0391\u03c1\u03b9\u03b8\u03bc\u03cc\u03c2 " + std::to_string(id);
    default:
        return "\u0645\u0634\u0631\u0648\u0639 " + std::to_string(id);
    }
}

std::set<std::string> pagesIn(const std::vector<std::string>& pages)
{
    return {pages.begin(), pages.end()};
}

} // namespace

TEST(GXListsInTheWindowTest, APersonScrollsReloadsAndPicksFromTheIndex)
{
    ui::testing::ApplicationScope scope;
    desktop::testing::HostOnXvfb desk(scope);
    if (!desk.available())
        GTEST_SKIP() << "no Xvfb here";
    ASSERT_TRUE(desk.host()) << desk.failure();
    PortfolioFixture portfolio;
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    GXKitBundle::setIsFolivoApp(true);
    portfolio.serveProjects(60, title);

    auto list = ProjectSearchList::create();
    list->rowHeight = 64;
    list->setInfiniteScrollEnabled(true);
    list->setTitle("Projects");
    auto navigation = GXNavigationController::createWithRootViewController(list);
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    ASSERT_TRUE(desk.pumpUntil([&] { return list->items().size() == 12 && !list->isLoading(); }));
    desk.pump(0.5);
    desk.screenshot().save("kit_lists_window_first_page.png");

    auto table = list->tableView();
    // A mouse drag down from the top, below the navigation bar, pulls the list past its top: the refresh asks
    // for page 1 again and the list settles back with its twelve rows.
    {
        const auto firstPages = [&] {
            const auto pages = portfolio.searchedPages();
            return std::count(pages.begin(), pages.end(), std::string("1"));
        };
        ASSERT_EQ(firstPages(), 1);
        const ui::Rect r = table->convertRectToView(table->bounds(), nullptr);
        const ui::Point from{std::floor(r.minX() + r.width() / 2), std::floor(r.minY() + 120)};
        desk.xdotool(at(from) + " mousedown 1");
        desk.pump(0.1);
        double deepest = 0;
        for (int dy = 10; dy <= 240; dy += 10) {
            desk.xdotool(at({from.x, from.y + dy}));
            desk.pump(0.03);
            deepest = std::min(deepest, table->contentOffset().y);
        }
        desk.pump(0.2);
        desk.xdotool("mouseup 1");
        EXPECT_LT(deepest, -44 - 40) << "the list follows the mouse past its top";
        ASSERT_TRUE(desk.pumpUntil([&] { return firstPages() == 2 && !list->isLoading(); }));
        EXPECT_EQ(list->items().size(), 12u);
        desk.pump(0.5);
        desk.screenshot().save("kit_lists_window_refreshed.png");
    }
    // The wheel over the list: each page asked as the person nears the end.
    const ui::Point over = middle(*table);
    for (int i = 0; i < 200 && !list->hitLastPage(); ++i) {
        desk.xdotool(at(over) + " click 5 click 5 click 5 click 5");
        desk.pump(0.2);
    }
    ASSERT_TRUE(desk.pumpUntil([&] { return list->hitLastPage() && !list->isLoading(); }));
    EXPECT_EQ(list->items().size(), 60u);
    const auto asked = pagesIn(portfolio.searchedPages());
    for (const char* page : {"1", "2", "3", "4", "5"}) {
        EXPECT_TRUE(asked.count(page)) << "page " << page;
    }
    desk.pump(0.5);
    desk.screenshot().save("kit_lists_window_scrolled.png");

    // A second list opens while the server fails: the error hint; once it is back, "Reload" fills the list.
    portfolio.server.failNextSearches({500, R"({"valid":false,"code":0})"});
    auto failing = ProjectSearchList::create();
    failing->rowHeight = 64;
    failing->setTitle("More projects");
    navigation->pushViewController(failing, false);
    ASSERT_TRUE(desk.pumpUntil([&] { return failing->isViewLoaded() && !failing->isLoading(); }));
    desk.pump(0.5);
    ASSERT_TRUE(failing->items().empty());
    desk.screenshot().save("kit_lists_window_error.png");
    auto text = failing->errorView()->textView();
    const auto& shown = text->attributedText();
    const std::size_t reload = shown.string().find("Reload");
    ASSERT_NE(reload, std::string::npos);
    const ui::Rect link =
        shown.selectionRectsForRange({reload, 6}, text->bounds().width() - 2 * ui::TextView::kLinePadding).back();
    const ui::Point linkPoint =
        text->convertPointToView({link.minX() + ui::TextView::kLinePadding + link.width() / 2,
                                  link.minY() + text->textContainerInset().top + link.height() / 2},
                                 nullptr);
    desk.xdotool(at(linkPoint) + " click 1");
    ASSERT_TRUE(desk.pumpUntil([&] { return failing->items().size() == 12 && !failing->isLoading(); }));
    desk.pump(0.5);
    desk.screenshot().save("kit_lists_window_reloaded.png");
    GXKitBundle::setIsFolivoApp(false);

    // The country picker: "M" in the index, then a click on a row marks it.
    auto picker = Picker::create();
    picker->groups = grouped(countryNames());
    picker->setTitle("Country");
    navigation->pushViewController(picker, false);
    desk.pump(1);
    auto countries = picker->tableView();
    auto index = countries->sectionIndex();
    ASSERT_TRUE(index);
    desk.screenshot().save("kit_lists_window_countries.png");
    const auto& titles = index->titles();
    const long m = long(std::find(titles.begin(), titles.end(), "M") - titles.begin());
    const ui::Rect entry = index->convertRectToView(index->rectForIndex(m), nullptr);
    desk.xdotool(at({std::floor(entry.minX() + entry.width() / 2), std::floor(entry.minY() + entry.height() / 2)}) +
                 " click 1");
    ASSERT_TRUE(desk.pumpUntil([&] { return countries->contentOffset().y > 0; }));
    desk.pump(0.5);
    // The first row below the bar, where the section's header now sits.
    const auto below =
        countries->indexPathForRowAtPoint({10, countries->contentOffset().y + countries->contentInset().top + 40});
    ASSERT_TRUE(below);
    const ns::IndexPath first = *below;
    EXPECT_EQ(countries->dataSource()->tableViewTitleForHeaderInSection(*countries, first.section).value_or(""), "M");
    desk.screenshot().save("kit_lists_window_countries_m.png");

    auto cell = countries->cellForRowAtIndexPath({first.section, 1});
    ASSERT_TRUE(cell);
    desk.xdotool(at(middle(*cell)) + " click 1");
    ASSERT_TRUE(desk.pumpUntil([&] { return cell->accessoryType() == ui::TableViewCellAccessoryType::Checkmark; }));
    desk.pump(0.5);
    desk.screenshot().save("kit_lists_window_country_marked.png");
    window.reset();
}
