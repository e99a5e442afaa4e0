// The first-run tour with four pages in the program's real window on a private X server, driven by the
// mouse through xdotool: a drag pages it and the dots follow once it settles, the wheel pages on, and the
// server's own screenshots show it.
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Text.h"
#include "platform/host/testing/HostOnXvfb.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "sharedui/paging/OGQPageControl.h"
#include "sharedui/tour/OGQTourViewController.h"
#include "sharedui/testing/TourHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Lightness of the dot at page i of four: 8-point dots 8 apart, centred.
int dotLevel(const desktop::testing::Screenshot& shot, int i)
{
    const auto p = shot.at(512 - 28 + 16 * i + 4, 660 + 4);
    return p[0] + p[1] + p[2];
}

TEST(TourInTheWindowTest, APersonPagesThroughTheTourWithTheMouse)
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

    auto pages = std::make_shared<sharedui::testing::TourHost>();
    pages->pages = sharedui::testing::fourTourPages();
    auto tour = OGQTourViewController::createWithDelegate(pages);
    auto navigation = ui::NavigationController::create(tour);
    navigation->setNavigationBarHidden(true);
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    desk.pump(1);
    const auto launch = desk.screenshot();
    launch.save("sharedui_tour_desktop_page0.png");
    ASSERT_EQ(launch.width, 1024);
    EXPECT_LT(dotLevel(launch, 0), dotLevel(launch, 1)) << "the first dot is the dark one";

    // A drag to the left, held on its way: the pages follow it; once it is let go and has settled, the dots.
    desk.xdotool("mousemove 800 300 mousedown 1 mousemove 700 300 sleep 0.05 mousemove 600 300 "
                 "sleep 0.05 mousemove 500 300 sleep 0.05 mousemove 400 302");
    EXPECT_TRUE(desk.pumpUntil([&] { return tour->scrollView()->contentOffset().x >= 390; }))
        << tour->scrollView()->contentOffset().x;
    EXPECT_EQ(tour->pageControl()->currentPage(), 0) << "not while dragging";
    const auto dragging = desk.screenshot();
    dragging.save("sharedui_tour_desktop_dragging.png");
    EXPECT_LT(dotLevel(dragging, 0), dotLevel(dragging, 1));
    desk.xdotool("mousemove 300 302 sleep 0.02 mousemove 250 302 mouseup 1");
    EXPECT_TRUE(desk.pumpUntil([&] {
        return tour->scrollView()->contentOffset().x == 1024 && !tour->scrollView()->isDecelerating();
    })) << tour->scrollView()->contentOffset().x;
    desk.pump(0.5);
    EXPECT_EQ(tour->pageControl()->currentPage(), 1);
    const auto paged = desk.screenshot();
    paged.save("sharedui_tour_desktop_page1.png");
    EXPECT_LT(dotLevel(paged, 1), dotLevel(paged, 0)) << "the second dot is the dark one now";

    // The plain wheel pages on, a burst a page.
    desk.xdotool("mousemove 500 300 click 5");
    EXPECT_TRUE(desk.pumpUntil([&] {
        return tour->scrollView()->contentOffset().x == 2048 && !tour->scrollView()->isDecelerating();
    })) << tour->scrollView()->contentOffset().x;
    desk.pump(0.5);
    EXPECT_EQ(tour->pageControl()->currentPage(), 2);
    desk.xdotool("mousemove 500 300 click 5");
    EXPECT_TRUE(desk.pumpUntil([&] { return tour->scrollView()->contentOffset().x == 3072; }));
    desk.pump(3.5);
    const auto last = desk.screenshot();
    last.save("sharedui_tour_desktop_page3.png");
    EXPECT_EQ(tour->pageControl()->currentPage(), 3);
    EXPECT_LT(dotLevel(last, 3), dotLevel(last, 0));

    window.reset();
    navigation.reset();
    tour.reset();
    ns::Device::setUserInterfaceIdiom(idiom);
}

} // namespace
