// The whole content browser over the recording host in the program's real window on a private X server, its
// community fed by the loopback portfolio network, used with the mouse through xdotool: the tooltip appears and a
// click away dismisses it, a drag to the community cell then a click on add project brings the strip back before
// one add request, the layout switch and a click on a card zoom back to that project, and settings is heard. The
// server's screenshots show it.
#include "sharedui/content/browsers/OGQContentViewController.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/graphics/Text.h"
#include "platform/host/testing/HostOnXvfb.h"
#include "platform/net/testing/URLConnections.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/testing/PortfolioServer.h"
#include "sharedui/base/OGQNetwork.h"
#include "sharedui/content/feed/OGQCommunityModel.h"
#include "sharedui/content/OGQImageCache.h"
#include "sharedui/content/browsers/OGQContentGridViewController.h"
#include "sharedui/content/browsers/OGQContentHorizontalViewController.h"
#include "sharedui/content/browsers/OGQContentNavigationController.h"
#include "sharedui/content/browsers/OGQContentProjectGridCollectionView.h"
#include "sharedui/content/browsers/OGQPopupMenu.h"
#include "sharedui/content/pages/OGQContentProjectGridCollectionCell.h"
#include "sharedui/content/testing/RecordingCommunityDelegate.h"
#include "sharedui/content/testing/RecordingProjectPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

std::string clickOn(const ui::View& view)
{
    const ui::Rect f = view.convertRectToView(view.bounds(), nullptr);
    return "mousemove " + std::to_string(int(std::floor(f.minX() + f.width() / 2))) + " " +
           std::to_string(int(std::floor(f.minY() + f.height() / 2))) + " click 1";
}

long count(const std::vector<std::string>& calls, const std::string& call)
{
    return long(std::count(calls.begin(), calls.end(), call));
}

TEST(ContentBrowserInTheWindowTest, ATooltipAnAddFromTheCommunityAZoomBackAndSettingsReachTheHost)
{
    ui::testing::ApplicationScope scope;
    desktop::testing::HostOnXvfb desk(scope);
    if (!desk.available())
        GTEST_SKIP() << "no Xvfb here";
    ASSERT_TRUE(desk.host()) << desk.failure();
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    publish_testing::PortfolioServer server;
    server.setProjectsPage(1, 1, 12);
    for (int id = 1; id <= 12; ++id)
        server.setUser("owner" + std::to_string(id), "Artist " + std::to_string(id));
    ns::testing::ConfigurationFile::use(server.writeSettings());
    (void)VoruzaPublishAPIClient::installShared(); // the feed reaches the installed client through sharedClient()
    OGQCommunityModel::instance()->setCommunityCollectionData(nullptr);
    OGQNetwork::instance()->setNetworkState(OGQNetwork::WiFi);

    std::string pattern = (std::filesystem::temp_directory_path() / "content-window-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const std::string folder = pattern;
    content_testing::writePagePngs(folder);
    auto list = content_testing::recordedProjects(folder, 3, 0, 3);
    auto host = std::make_shared<content_testing::RecordingCommunityDelegate>();
    host->heading = "Community Drawings";
    host->insets = {60, 40, 40, 40};
    auto browser = OGQContentViewController::initWithContentViewDelegate(host, host, host, list);
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(browser);
    window->makeKeyAndVisible();
    auto navigation = browser->contentNavigationController();
    auto& strip = *navigation->horizontalViewController()->collectionView();
    const auto tools = browser->contentToolsView();

    // The tooltip, and a click away from it.
    ASSERT_TRUE(desk.pumpUntil([] {
        auto menu = OGQContentToolsView::addProjectToolTipMenu();
        return menu && menu->menuShowing();
    }));
    desk.pump(0.5);
    desk.screenshot().save("content_desktop_tooltip.png");
    host->tooltipWanted = false; // as a host remembers it
    desk.xdotool("mousemove 700 650 click 1");
    ASSERT_TRUE(desk.pumpUntil([&] { return count(host->calls, "tooltip dismissed") == 1; }));
    desk.pump(0.5);
    EXPECT_FALSE(OGQContentToolsView::addProjectToolTipMenu());

    // Three drags to the left: the community cell. Each goes past half a cell, so it turns one page by its distance
    // alone: on a loaded machine the release can come long after the last move, when the strip reads no velocity.
    const auto resting = [&] { return !strip.isDragging() && !strip.isDecelerating(); };
    for (int drag = 0; drag < 3; ++drag) {
        desk.xdotool("mousemove 700 720 mousedown 1");
        desk.pump(0.05);
        for (int move = 0; move < 8; ++move) {
            desk.xdotool("mousemove_relative -- -50 0");
            desk.pump(0.02);
        }
        desk.xdotool("mouseup 1");
        ASSERT_TRUE(desk.pumpUntil(resting));
        desk.pump(0.4);
    }
    ASSERT_EQ(strip.contentOffset().x, 738 * 3 + 3) << "on the community cell";
    EXPECT_EQ(host->calls.back(), "clear");
    ASSERT_TRUE(desk.pumpUntil([] { return OGQCommunityModel::instance()->communityCollectionData() != nullptr; }));
    desk.pump(1);
    desk.screenshot().save("content_desktop_community.png");

    // Add project: the strip comes back first, then one request.
    desk.xdotool(clickOn(*tools->addProjectButton()));
    ASSERT_TRUE(desk.pumpUntil([&] { return count(host->calls, "add 0") == 1; }));
    EXPECT_EQ(strip.contentOffset().x, 0);
    desk.pump(1);
    EXPECT_EQ(count(host->calls, "add 0"), 1);

    // The layout switch, then a click on the third card.
    desk.xdotool(clickOn(*tools->projectsLayoutButton()));
    ASSERT_TRUE(desk.pumpUntil([&] { return navigation->topViewController() == navigation->gridViewController(); }));
    desk.pump(0.5);
    desk.screenshot().save("content_desktop_grid.png");
    auto grid = navigation->gridViewController()->projectsCell()->projectGrid();
    auto card = grid->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(2, 0));
    ASSERT_TRUE(card);
    desk.xdotool(clickOn(*card));
    ASSERT_TRUE(desk.pumpUntil([&] {
        return navigation->topViewController() == navigation->horizontalViewController() &&
               strip.contentOffset().x == 738 * 2;
    }));
    EXPECT_EQ(host->calls.back(), "select 2");
    desk.pump(0.5);
    desk.screenshot().save("content_desktop_zoomed.png");

    desk.xdotool(clickOn(*tools->settingsButton()));
    ASSERT_TRUE(desk.pumpUntil([&] { return count(host->calls, "settings") == 1; }));

    // The cache's loads end in this test's loop before it goes.
    auto images = OGQImageCache::instance();
    images->flushAllPendingRequests();
    EXPECT_TRUE(ns::testing::runMainUntilDrained(
        {images->operationQueueForThumbs().get(), images->operationQueueForPreviews().get()}));
    window.reset();
    browser.reset();
    ns::testing::settleURLConnections();
    ns::testing::ConfigurationFile::use("");
    OGQCommunityModel::instance()->setCommunityCollectionData(nullptr);
    OGQNetwork::instance()->setNetworkState(OGQNetwork::None);
    std::error_code ignored; // a folder left behind in the temp dir harms nothing
    std::filesystem::remove_all(folder, ignored);
    ns::Bundle::setMainBundlePath("");
}

} // namespace
