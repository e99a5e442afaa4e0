// The collections picker in its popover in the program's real window on a private X server, against the loopback
// network, used with the mouse through xdotool: the wheel scrolls the person's sixty collections in page by page, a
// click unmarks c2 and another marks c7, and a click outside closes the popover, which sends both changes; the
// server's log and screenshots show each step.
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/Text.h"
#include "platform/host/testing/HostOnXvfb.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/project/VoruzaPublishProjectCollectionsController.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <set>
#include <string>

namespace collections_window_tests {

std::string clickAt(ui::Point point)
{
    return "mousemove " + std::to_string(int(point.x)) + " " + std::to_string(int(point.y)) + " click 1";
}

ui::Point middleOf(const ui::View& view)
{
    const ui::Rect r = view.convertRectToView(view.bounds(), nullptr);
    return {std::floor(r.minX() + r.width() / 2), std::floor(r.minY() + r.height() / 2)};
}

TEST(CollectionsInTheWindowTest, TheWheelPagesTheCollectionsInClicksChangeTwoMarksAndClosingSendsBoth)
{
    ui::testing::ApplicationScope scope;
    desktop::testing::HostOnXvfb desk(scope);
    if (!desk.available())
        GTEST_SKIP() << "no Xvfb here";
    ASSERT_TRUE(desk.host()) << desk.failure();
    char pattern[] = "/tmp/pelloc-collections-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    ns::testing::FileRoots::use(dir);
    ns::UserDefaults::resetStandardUserDefaults();
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    publish_testing::PortfolioServer server;
    ns::testing::ConfigurationFile::use(server.writeSettings());
    (void)VoruzaPublishAPIClient::installShared();
    auto auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
    auth->signIn();
    VoruzaUXAuthManager::setSharedManager(auth);
    const auto idiom = ns::Device::userInterfaceIdiom();
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);

    // As the project viewer shows it on a pad: in a popover of 320 x 480 from the tapped view.
    auto root = ui::ViewController::create();
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto project = std::make_shared<VoruzaPublishProject>();
    project->projectId = ns::Value(std::int64_t(42));
    auto screen = VoruzaPublishProjectCollectionsController::createWithProject(project, false);
    auto navigation = ui::NavigationController::create(screen);
    auto popover = ui::PopoverController::create(navigation);
    popover->setPopoverContentSize({320, 480});
    desk.pump(0.5);
    popover->presentPopoverFromRect({600, 40, 44, 44}, root->view(), ui::PopoverArrowDirectionAny, true);
    auto& table = *screen->tableView();
    ASSERT_TRUE(desk.pumpUntil([&] {
        return screen->items().size() == 12 && !screen->isLoading() && screen->projectCollectionIds().has_value();
    }));
    desk.pump(0.5);
    desk.screenshot().save("collections_window_first_page.png");

    // The wheel over the list brings the pages in, one after another, to the end of the sixty.
    const ui::Point over = middleOf(table);
    const std::string wheel = "mousemove " + std::to_string(int(over.x)) + " " + std::to_string(int(over.y));
    for (int i = 0; i < 120 && !(screen->hitLastPage() && !screen->isLoading()); ++i) {
        desk.xdotool(wheel + " click 5 click 5 click 5");
        desk.pump(0.3);
    }
    ASSERT_TRUE(desk.pumpUntil([&] { return !screen->isLoading(); }));
    EXPECT_EQ(screen->items().size(), 60u);
    std::set<std::string> pages;
    for (const auto& r : server.requests())
        if (r.path.rfind("/v2/users/", 0) == 0 && r.query.count("page"))
            pages.insert(r.query.at("page"));
    EXPECT_EQ(pages, (std::set<std::string>{"1", "2", "3", "4", "5", "6"}));
    desk.screenshot().save("collections_window_scrolled.png");

    // Back at the top: a click on c2's row unmarks it, one on c7's marks it.
    const double top = -table.contentInset().top;
    for (int i = 0; i < 200 && table.contentOffset().y > top + 0.5; ++i) {
        desk.xdotool(wheel + " click 4 click 4 click 4 click 4");
        desk.pump(0.2);
    }
    desk.pump(1);
    ASSERT_LE(table.contentOffset().y, top + 0.5);
    for (long row : {1L, 6L}) {
        auto cell = table.cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(cell) << row;
        desk.xdotool(clickAt(middleOf(*cell)));
        ASSERT_TRUE(desk.pumpUntil([&] { return screen->isMarkedAtIndexPath({0, row}) == (row == 6); })) << row;
        desk.pump(0.5);
    }
    EXPECT_EQ(screen->deselectedIds(), (std::set<std::string>{"c2"}));
    EXPECT_EQ(screen->selectedIds(), (std::set<std::string>{"c7"}));
    for (long row = 0; row < 8; ++row)
        EXPECT_EQ(table.cellForRowAtIndexPath({0, row})->isSelected(), row == 0 || row == 2 || row == 6) << row;
    desk.screenshot().save("collections_window_marked.png");

    // A click outside closes the popover; leaving sends both changes, which the server logs.
    desk.xdotool(clickAt({100, 600}));
    ASSERT_TRUE(desk.pumpUntil([&] { return !popover->isPopoverVisible(); }));
    ASSERT_TRUE(desk.pumpUntil([&] {
        return server.collectionsHolding(42).size() == 3 && screen->selectedIds().empty() &&
               screen->deselectedIds().empty();
    }));
    std::set<std::string> sent;
    for (const auto& r : server.requests())
        if (r.path.rfind("/v2/collections/", 0) == 0 && (r.method == "POST" || r.method == "DELETE"))
            sent.insert(r.method + " " + r.path + (r.body.empty() ? "" : " " + publish_testing::formByPython(r.body)));
    EXPECT_EQ(sent, (std::set<std::string>{"DELETE /v2/collections/c2/projects/42",
                                           "POST /v2/collections/c7/projects projects=42"}));
    EXPECT_EQ(server.collectionsHolding(42), (std::vector<std::string>{"c1", "c3", "c7"}));
    desk.pump(0.5);
    desk.screenshot().save("collections_window_closed.png");

    window.reset();
    VoruzaUXAuthManager::setSharedManager(nullptr);
    ns::Device::setUserInterfaceIdiom(idiom);
    ns::testing::ConfigurationFile::use("");
    ns::UserDefaults::resetStandardUserDefaults();
    (void)ns::testing::removeTree(dir); // a folder left behind only costs space
}

} // namespace collections_window_tests
