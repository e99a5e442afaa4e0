// One project's page collection of 60 pages in the program's real window on a private X server, used with the
// mouse and keyboard through xdotool: the wheel scrolls the pages under the pinned header, the title is renamed
// in place, and add while scrolled asks once after the scroll. The server's screenshots show it.
#include "sharedui/content/pages/OGQContentPageCollectionView.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Text.h"
#include "platform/host/testing/HostOnXvfb.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "sharedui/content/pages/OGQContentPageCollectionLayout.h"
#include "sharedui/content/testing/RecordingProjectPages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string clickOn(const ui::View& view)
{
    const ui::Rect f = view.convertRectToView(view.bounds(), nullptr);
    return "mousemove " + std::to_string(int(std::floor(f.minX() + f.width() / 2))) + " " +
           std::to_string(int(std::floor(f.minY() + f.height() / 2))) + " click 1";
}

TEST(PagesInTheWindowTest, TheWheelScrollsUnderThePinnedHeaderTheTitleRenamesAndAddWaitsForTheScroll)
{
    ui::testing::ApplicationScope scope;
    desktop::testing::HostOnXvfb desk(scope);
    if (!desk.available())
        GTEST_SKIP() << "no Xvfb here";
    ASSERT_TRUE(desk.host()) << desk.failure();
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    std::string pattern = (std::filesystem::temp_directory_path() / "pages-window-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const std::string folder = pattern;
    const cg::Color colours[] = {{0.95, 0.75, 0.3, 1}, {0.4, 0.7, 0.9, 1}, {0.6, 0.85, 0.5, 1}, {0.9, 0.5, 0.6, 1}};
    for (int i = 0; i < 4; ++i)
        content_testing::writePagePng(folder + "/page" + std::to_string(i) + ".png", colours[i]);
    auto project = std::make_shared<content_testing::RecordedProject>("Тетрадь", 60);
    for (int i = 0; i < 60; ++i)
        project->pageRecords.push_back(
            std::make_shared<content_testing::RecordedPage>(folder + "/page" + std::to_string(i % 4) + ".png"));
    auto owner = std::make_shared<content_testing::RecordingPageCollectionOwner>();

    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setBackgroundColor(ui::Color{0.93, 0.93, 0.93, 1});
    auto view = OGQContentPageCollectionView::initWithFrame({179, 0, 666, window->bounds().height()},
                                                            OGQContentPageCollectionLayout::init());
    view->setAccentColor(ui::Color{0.85, 0.2, 0.35, 1});
    view->setContentPageCollectionViewDelegate(owner);
    view->setProjectData(project);
    window->addSubview(view);
    window->makeKeyAndVisible();
    const auto header = [&]() -> std::shared_ptr<OGQContentPageCollectionHeader> {
        for (const auto& sub : view->subviews())
            if (auto found = std::dynamic_pointer_cast<OGQContentPageCollectionHeader>(sub))
                return found;
        return nullptr;
    };
    ASSERT_TRUE(desk.pumpUntil([&] { return header() && !view->visibleCells().empty(); }));
    desk.pump(0.3);
    desk.screenshot().save("pages_desktop_top.png");

    // The wheel, a notch at a time, well past the hero page; the header stays at the top edge.
    for (int notch = 0; notch < 200 && view->contentOffset().y < 1500; ++notch) {
        desk.xdotool("mousemove 512 500 click 5");
        desk.pump(0.05);
    }
    desk.pump(0.5);
    const double scrolled = view->contentOffset().y;
    EXPECT_GE(scrolled, 1500);
    ASSERT_TRUE(header());
    EXPECT_EQ(header()->frame().minY(), scrolled) << "pinned at the top of the visible area";
    desk.screenshot().save("pages_desktop_scrolled.png");

    // Edit, the title, a new name and Return: the host is asked to rename.
    desk.xdotool(clickOn(header()->editProjectButton()));
    ASSERT_TRUE(desk.pumpUntil([&] { return header()->editMode() == OGQPageHeaderEditMode::Editing; }));
    desk.xdotool(clickOn(header()->editProjectNameButton()));
    ASSERT_TRUE(desk.pumpUntil([&] { return header()->projectNameTextField().isFirstResponder(); }));
    EXPECT_EQ(header()->editMode(), OGQPageHeaderEditMode::NameEditing);
    EXPECT_TRUE(desk.giveKeys({0x1000422, 0x1000435, 0x1000442, 0x1000440, 0x1000430, 0x1000434, 0x100044c}));
    desk.pump(0.1);
    desk.xdotool("key ctrl+a");
    desk.pump(0.1);
    desk.type("Тетрадь 2");
    ASSERT_TRUE(desk.pumpUntil([&] { return header()->projectNameTextField().text() == "Тетрадь 2"; }))
        << header()->projectNameTextField().text();
    desk.pump(0.2);
    desk.screenshot().save("pages_desktop_renaming.png");
    desk.xdotool("key Return");
    ASSERT_TRUE(desk.pumpUntil([&] { return !owner->requests.empty(); }));
    EXPECT_EQ(owner->requests, (std::vector<std::string>{"rename:Тетрадь 2"}));
    EXPECT_EQ(header()->editMode(), OGQPageHeaderEditMode::Editing);

    // Leave edit mode, then add while scrolled: one request, after the scroll to the top.
    desk.xdotool(clickOn(header()->editProjectButton()));
    ASSERT_TRUE(desk.pumpUntil([&] { return header()->editMode() == OGQPageHeaderEditMode::NotEditing; }));
    owner->requests.clear();
    desk.xdotool(clickOn(header()->addPageButton()));
    ASSERT_TRUE(desk.pumpUntil([&] { return !owner->requests.empty(); }));
    EXPECT_EQ(view->contentOffset().y, 0);
    desk.pump(0.5);
    EXPECT_EQ(owner->requests, (std::vector<std::string>{"add"}));
    desk.screenshot().save("pages_desktop_after_add.png");

    window.reset();
    std::error_code ignored; // a folder left behind in the temp dir harms nothing
    std::filesystem::remove_all(folder, ignored);
    ns::Bundle::setMainBundlePath("");
}

} // namespace
