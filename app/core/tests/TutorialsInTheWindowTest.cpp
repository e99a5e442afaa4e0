// The tutorial viewer with three pages presented over the program's real window on a private X server and
// used with the mouse through xdotool: the card shows the posters (no clip is decoded on the desktop), a
// drag pages it and the dots follow, a click beside the card closes it; the server's screenshots show it.
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Text.h"
#include "platform/host/testing/HostOnXvfb.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "sharedui/paging/OGQPageControl.h"
#include "sharedui/tutorials/OGQTutorialViewController.h"
#include "sharedui/testing/TutorialPages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

struct Closed : OGQTutorialDelegate {
    int told = 0;
    void didDismissTutorialViewController(OGQTutorialViewController&) override { ++told; }
};

TEST(TutorialsInTheWindowTest, APersonPagesThroughTheTutorialsAndClosesThemBesideTheCard)
{
    ui::testing::ApplicationScope scope;
    desktop::testing::HostOnXvfb desk(scope);
    if (!desk.available())
        GTEST_SKIP() << "no Xvfb here";
    ASSERT_TRUE(desk.host()) << desk.failure();
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    const auto idiom = ns::Device::userInterfaceIdiom();
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);

    auto root = ui::ViewController::create();
    root->view()->setBackgroundColor(ui::Color{0.85, 0.88, 0.9, 1});
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto viewer = OGQTutorialViewController::initWithPages(sharedui::testing::tutorialPages(3));
    auto closed = std::make_shared<Closed>();
    viewer->setDelegate(closed);
    viewer->setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
    root->presentViewController(viewer, true);
    desk.pump(1);
    const auto shown = desk.screenshot();
    shown.save("sharedui_tutorials_desktop.png");
    ASSERT_EQ(shown.width, 1024);
    // The poster fills the clip's area of the card; beside the card, the scrim darkens the screen.
    const auto poster = shown.at(272 + 20, 84 + 20), scrim = shown.at(100, 100);
    EXPECT_LT(poster[2] - poster[0], 255) << "a picture, not the white card";
    EXPECT_LT(scrim[0], int(0.85 * 255) - 40) << "dimmed";

    // A drag across the card to the left turns to the second page; the dots follow once it settles.
    desk.xdotool("mousemove 700 300 mousedown 1 mousemove 650 300 sleep 0.03 mousemove 550 300 "
                 "sleep 0.03 mousemove 450 301 sleep 0.03 mousemove 350 301 mouseup 1");
    EXPECT_TRUE(desk.pumpUntil([&] {
        return viewer->scrollView()->contentOffset().x == 480 && !viewer->scrollView()->isDecelerating();
    })) << viewer->scrollView()->contentOffset().x;
    desk.pump(0.3);
    EXPECT_EQ(viewer->pageControl()->currentPage(), 1);
    desk.screenshot().save("sharedui_tutorials_desktop_page1.png");

    // A click on the card keeps it; one beside it closes it, and the delegate hears once.
    desk.xdotool("mousemove 512 650 click 1");
    desk.pump(1);
    EXPECT_EQ(root->presentedViewController(), viewer);
    desk.xdotool("mousemove 100 100 click 1");
    EXPECT_TRUE(desk.pumpUntil([&] { return closed->told == 1; }));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    desk.pump(0.3);
    const auto after = desk.screenshot();
    after.save("sharedui_tutorials_desktop_closed.png");
    const auto below = after.at(100, 100);
    EXPECT_NEAR(below[0], 0.85 * 255, 2) << "the screen below, undimmed";
    EXPECT_NEAR(below[2], 0.9 * 255, 2);

    viewer.reset();
    window.reset();
    root.reset();
    ns::Device::setUserInterfaceIdiom(idiom);
}

} // namespace
