// The community screen in the program's real window on a private X server, against the loopback portfolio
// network, used with the mouse through xdotool: the wheel scrolls the grid past its trigger and the server is
// asked the next page; a click on a cover hands the host that project's id. The server's screenshots show it.
#include "sharedui/content/community/OGQCommunityViewController.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/graphics/Text.h"
#include "platform/host/testing/HostOnXvfb.h"
#include "platform/net/testing/URLConnections.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/testing/PortfolioServer.h"
#include "sharedui/base/OGQNetwork.h"
#include "sharedui/content/feed/OGQCommunityModel.h"
#include "sharedui/content/feed/OGQCommunityProjectAsset.h"
#include "sharedui/content/community/OGQCommunityProjectCollectionView.h"
#include "sharedui/content/community/OGQCommunityProjectCollectionViewCell.h"
#include "sharedui/content/community/OGQCommunityView.h"
#include "sharedui/content/OGQImageCache.h"
#include "sharedui/content/testing/RecordingCommunityDelegate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Builds one xdotool command line that moves the pointer and then presses button 1. int() drops
// the fraction, so {512.9, 300.2} gives "mousemove 512 300 click 1".
std::string click(ui::Point point)
{
    return "mousemove " + std::to_string(int(point.x)) + " " + std::to_string(int(point.y)) + " click 1";
}

TEST(CommunityInTheWindowTest, TheWheelPagesTheFeedAndAClickOnACoverOpensItsProject)
{
    // The desk is built on the scope, so the scope is declared first and, as locals go in reverse
    // order, outlives it.
    ui::testing::ApplicationScope scope;
    desktop::testing::HostOnXvfb desk(scope);
    if (!desk.available())
        GTEST_SKIP() << "no Xvfb here";
    ASSERT_TRUE(desk.host()) << desk.failure();
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    publish_testing::PortfolioServer server;
    // The two pages carry consecutive ids: page 1 starts at (1 - 1) * 30 + 1 = 1 and page 2 at (2
    // - 1) * 30 + 1 = 31, so the owners run from "owner1" to "owner60" without a gap or a repeat.
    for (int page = 1; page <= 2; ++page) {
        server.setProjectsPage(page, (page - 1) * 30 + 1, 30);
        for (int id = (page - 1) * 30 + 1; id <= page * 30; ++id)
            server.setUser("owner" + std::to_string(id), "Artist " + std::to_string(id));
    }
    ns::testing::ConfigurationFile::use(server.writeSettings());
    // The records reach the installed client through sharedClient().
    (void)VoruzaPublishAPIClient::installShared();
    // The model is shared by the whole process. Records left in it would be counted as if this
    // server had sent them, so it is emptied before the controller exists.
    OGQCommunityModel::instance()->setCommunityCollectionData(nullptr);
    OGQNetwork::instance()->setNetworkState(OGQNetwork::WiFi);

    auto host = std::make_shared<content_testing::RecordingCommunityDelegate>();
    host->heading = "Community Drawings";
    auto controller = OGQCommunityViewController::initWithCommunityDelegate(host);
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    auto grid = controller->communityView()->communityProjectCollectionView();
    // True once each project cell on screen has its image. A grid with no cells yet answers false,
    // since the loop alone would pass on an empty list. Cells of another class are skipped.
    const auto coversShown = [&] {
        if (grid->visibleCells().empty())
            return false;
        for (const auto& cell : grid->visibleCells())
            if (auto projectCell = std::dynamic_pointer_cast<OGQCommunityProjectCollectionViewCell>(cell);
                projectCell && !projectCell->imageView()->image())
                return false;
        return true;
    };
    // The count rises when the records arrive and the covers follow later, so both are awaited.
    ASSERT_TRUE(desk.pumpUntil([&] { return grid->numberOfItemsInSection(0) == 30 && coversShown(); }));
    // Longer than the 0.5 second image fade that ContentRecordsTest checks, so a cover that fades
    // in has settled before the picture is taken.
    desk.pump(0.6);
    desk.screenshot().save("community_desktop_first.png");
    EXPECT_EQ(server.requestsTo("/v2/projects").size(), 1u) << "thirty covers are more than one and a half heights";

    // The wheel, a notch at a time, until the grid passes its trigger.
    const double trigger = grid->paging().contentOffsetTrigger();
    // With a trigger of zero or less the loop below would end at or near the top and show nothing
    // about paging.
    ASSERT_GT(trigger, 0);
    // The limit of 200 notches ends the loop when the wheel has no effect, after about 200 * 0.05
    // = 10 seconds of pumping. X reports a wheel turn downwards as button 5, and the pointer is
    // put over the window again before each notch.
    for (int notch = 0; notch < 200 && grid->contentOffset().y <= trigger; ++notch) {
        desk.xdotool("mousemove 512 500 click 5");
        desk.pump(0.05);
    }
    EXPECT_GT(grid->contentOffset().y, trigger);
    // Sixty is 30 + 30: the second page has to be added to the first, not put in its place.
    ASSERT_TRUE(desk.pumpUntil([&] { return grid->numberOfItemsInSection(0) == 60; }));
    const auto asked = server.requestsTo("/v2/projects");
    // An assertion and not an expectation, because asked[1] is read next.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].query.at("page"), "2");
    // Scrolling brings other cells on screen, so their covers are awaited anew.
    ASSERT_TRUE(desk.pumpUntil(coversShown));
    desk.pump(0.6);
    desk.screenshot().save("community_desktop_scrolled.png");

    // A click in the middle of a cover on screen.
    std::shared_ptr<OGQCommunityProjectCollectionViewCell> chosen;
    // Takes the first cell whose whole cover lies between heights 200 and 740, which leaves out
    // covers near the upper and lower edges. A cover from 150 to 350, for example, is passed over.
    for (const auto& cell : grid->visibleCells()) {
        auto projectCell = std::dynamic_pointer_cast<OGQCommunityProjectCollectionViewCell>(cell);
        const ui::Rect frame =
            projectCell ? projectCell->convertRectToView(projectCell->imageView()->frame(), nullptr) : ui::Rect{};
        if (projectCell && frame.minY() > 200 && frame.maxY() < 740) {
            chosen = projectCell;
            break;
        }
    }
    // The asset is needed as well as the cell: its id is what the host is expected to receive.
    ASSERT_TRUE(chosen && chosen->asset());
    const ui::Rect cover = chosen->convertRectToView(chosen->imageView()->frame(), nullptr);
    // The middle is rounded down to a whole pixel: a cover that starts at 100 and is 245 wide is
    // clicked at 222, from 222.5.
    desk.xdotool(click({std::floor(cover.minX() + cover.width() / 2), std::floor(cover.minY() + cover.height() / 2)}));
    // xdotool sends the click through the X server, so it reaches the host only while the loop is
    // pumped.
    ASSERT_TRUE(desk.pumpUntil([&] { return !host->opened.empty(); }));
    // The whole list is compared, so a click that opened the project twice would fail too.
    EXPECT_EQ(host->opened, (std::vector<std::int64_t>{std::stoll(chosen->asset()->assetId())}));

    // The cache's loads end in this test's loop before it goes.
    auto images = OGQImageCache::instance();
    images->flushAllPendingRequests();
    EXPECT_TRUE(ns::testing::runMainUntilDrained(
        {images->operationQueueForThumbs().get(), images->operationQueueForPreviews().get()}));
    window.reset();
    ns::testing::settleURLConnections();
    // These settings belong to the process and not to the window, so they are put back by hand for
    // the tests that run after this one.
    ns::testing::ConfigurationFile::use("");
    OGQCommunityModel::instance()->setCommunityCollectionData(nullptr);
    OGQNetwork::instance()->setNetworkState(OGQNetwork::None);
    ns::Bundle::setMainBundlePath("");
}

} // namespace
