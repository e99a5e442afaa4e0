// The strip and the grid over 60 projects in the program's real window on a private X server, used with the
// mouse and keyboard through xdotool: a drag to the left moves exactly one project, Shift with the wheel pans the
// strip and it comes to rest centred, and after the layout switch a click on a card zooms back to that project.
// The server's screenshots show it.
#include "sharedui/content/browsers/OGQContentNavigationController.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Text.h"
#include "platform/host/testing/HostOnXvfb.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "sharedui/content/browsers/OGQContentGridViewController.h"
#include "sharedui/content/browsers/OGQContentHorizontalViewController.h"
#include "sharedui/content/browsers/OGQContentProjectGridCollectionView.h"
#include "sharedui/content/pages/OGQContentProjectGridCollectionCell.h"
#include "sharedui/content/testing/RecordingCommunityDelegate.h"
#include "sharedui/content/testing/RecordingGridDelegate.h"
#include "sharedui/content/testing/RecordingProjectPages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

std::string at(ui::Point point)
{
    return std::to_string(int(std::floor(point.x))) + " " + std::to_string(int(std::floor(point.y)));
}

TEST(BrowsersInTheWindowTest, ADragMovesOneProjectTheWheelRestsCentredAndACardZoomsBack)
{
    ui::testing::ApplicationScope scope;
    desktop::testing::HostOnXvfb desk(scope);
    if (!desk.available())
        GTEST_SKIP() << "no Xvfb here";
    ASSERT_TRUE(desk.host()) << desk.failure();
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    std::string pattern = (std::filesystem::temp_directory_path() / "browsers-window-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const std::string folder = pattern;
    content_testing::writePagePngs(folder);
    auto list = content_testing::recordedProjects(folder, 60, 0);
    auto host = std::make_shared<content_testing::RecordingCommunityDelegate>();
    host->collectionId = std::nullopt;
    host->heading = "Community Drawings";
    auto owner = std::make_shared<content_testing::RecordingGridDelegate>();
    auto navigation = OGQContentNavigationController::initWithGridViewControllerDelegate(owner, host, host);
    // As the browser's owner does: a tapped card goes back to the navigation controller.
    std::weak_ptr<OGQContentNavigationController> weak = navigation;
    owner->onTap = [weak](OGQContentProjectGridCollectionCell& cell, const ns::IndexPath& path) {
        if (auto shown = weak.lock())
            shown->gridCellTapped(cell, path);
    };
    navigation->setNavigationBarHidden(true);
    navigation->setAccentColor(ui::Color{0.85, 0.2, 0.35, 1});
    navigation->setProjectCollectionData(list);
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setBackgroundColor(ui::Color{0.9, 0.9, 0.9, 1});
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    auto& strip = *navigation->horizontalViewController()->collectionView();
    const double step = 738;
    desk.pump(0.5);
    ASSERT_EQ(strip.contentOffset().x, 0);
    const auto resting = [&] { return !strip.isDragging() && !strip.isDecelerating(); };

    // A mouse drag to the left over the focused project, released while it moves.
    desk.xdotool("mousemove 700 720 mousedown 1");
    desk.pump(0.05);
    for (int move = 0; move < 8; ++move) {
        desk.xdotool("mousemove_relative -- -15 0");
        desk.pump(0.02);
    }
    desk.xdotool("mouseup 1");
    ASSERT_TRUE(desk.pumpUntil(resting));
    desk.pump(0.5);
    EXPECT_EQ(strip.contentOffset().x, step) << "exactly one project";
    EXPECT_EQ(navigation->horizontalViewController()->focusedProjectIndex(), 1);
    EXPECT_EQ(host->calls.back(), "select 1");
    desk.screenshot().save("content_desktop_dragged.png");

    // Shift with the wheel: twelve notches of 40 points, past the middle to the next project, where it rests.
    desk.xdotool("mousemove 512 600 keydown shift");
    for (int notch = 0; notch < 12; ++notch) {
        desk.xdotool("click 5");
        desk.pump(0.03);
    }
    desk.xdotool("keyup shift");
    ASSERT_TRUE(desk.pumpUntil([&] { return resting() && std::fmod(strip.contentOffset().x, step) == 0; }));
    desk.pump(0.5);
    EXPECT_EQ(strip.contentOffset().x, 2 * step) << "centred on the next project";
    EXPECT_EQ(host->calls.back(), "select 2");
    desk.screenshot().save("content_desktop_wheeled.png");

    // The layout switch, then a click on a card of the second row.
    navigation->toggleProjectsLayout();
    desk.pump(0.5);
    auto grid = navigation->gridViewController()->projectsCell()->projectGrid();
    auto card = std::dynamic_pointer_cast<OGQContentProjectGridCollectionCell>(
        grid->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(4, 0)));
    ASSERT_TRUE(card);
    desk.screenshot().save("content_desktop_grid.png");
    const ui::Rect frame = card->convertRectToView(card->bounds(), nullptr);
    desk.xdotool("mousemove " + at({frame.minX() + frame.width() / 2, frame.minY() + frame.height() / 2}) + " click 1");
    ASSERT_TRUE(desk.pumpUntil([&] { return !owner->reports.empty(); }));
    EXPECT_EQ(owner->reports, (std::vector<std::string>{"tap 4"}));
    ASSERT_TRUE(
        desk.pumpUntil([&] { return navigation->topViewController() == navigation->horizontalViewController(); }));
    desk.pump(0.5);
    EXPECT_EQ(strip.contentOffset().x, 4 * step) << "back in the strip on that project";
    EXPECT_EQ(strip.alpha(), 1);
    EXPECT_EQ(host->calls.back(), "select 4");
    desk.screenshot().save("content_desktop_zoomed_back.png");

    window.reset();
    std::error_code ignored; // a folder left behind in the temp dir harms nothing
    std::filesystem::remove_all(folder, ignored);
    ns::Bundle::setMainBundlePath("");
}

} // namespace
