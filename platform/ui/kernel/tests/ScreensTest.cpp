
/*
 * Attaches a second screen through the test support, gives it one window and the main screen
 * another, and compares the window lists and pictures of the two. The windows differ in colour,
 * blue on the main screen and red on the second, so a single pixel tells which one was drawn. Two
 * observers record the connect and disconnect notices in order.
 */
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ExternalScreens.h"
#include "platform/ui/testing/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace ui;

using Rgba = std::array<int, 4>;

// A second screen comes and goes with its notices; a window placed on it shows there alone, never in the main
// screen's picture or touches, and nowhere once the screen has gone.
TEST(ScreensTest, ASecondScreenShowsOnlyTheWindowsPlacedOnIt)
{
    ui::testing::ApplicationScope app;
    ui::testing::ExternalScreens external;
    std::vector<std::string> heard;
    // Kept only to compare addresses, to see that the notice names the attached screen as its
    // object; it is never dereferenced.
    const void* poster = nullptr;
    auto& center = ns::NotificationCenter::defaultCenter();
    auto on = center.addObserver(ScreenDidConnectNotification, nullptr, [&](const ns::Notification& n) {
        heard.push_back("connect");
        poster = n.object;
    });
    auto off = center.addObserver(ScreenDidDisconnectNotification, nullptr,
                                  [&](const ns::Notification&) { heard.push_back("disconnect"); });

    ASSERT_EQ(ui::Screen::screens().size(), 1u);
    auto tv = external.attach({0, 0, 640, 360});
    ASSERT_EQ(ui::Screen::screens().size(), 2u);
    EXPECT_EQ(ui::Screen::screens()[1], tv);
    EXPECT_EQ(poster, tv.get());
    ui::Screen::attach(tv); // once listed, a screen is not announced again
    EXPECT_EQ(heard, (std::vector<std::string>{"connect"}));
    EXPECT_EQ(tv->overscanCompensation(), ScreenOverscanCompensation::Scale);
    tv->setOverscanCompensation(ScreenOverscanCompensation::None);
    EXPECT_EQ(tv->overscanCompensation(), ScreenOverscanCompensation::None);

    auto main = Window::create(Screen::mainScreen()->bounds());
    main->setBackgroundColor(cg::Color{0, 0, 1, 1});
    main->makeKeyAndVisible();
    auto second = Window::create(tv->bounds());
    second->setBackgroundColor(cg::Color{1, 0, 0, 1});
    // Placed while still hidden, so the window has not been shown on the main screen before it
    // appears on the second.
    ui::Screen::placeWindow(second, tv);
    second->setHidden(false);

    auto shown = Application::sharedApplication()->visibleWindows();
    // Both windows are shown by now, yet the application lists only the one on the main screen.
    EXPECT_EQ(shown, (std::vector<std::shared_ptr<Window>>{main}));
    EXPECT_EQ(Application::sharedApplication()->windowAtScreenPoint({10, 10}), main);
    const cg::Image mainPicture = Application::sharedApplication()->compositeVisibleWindows({0, 0, 100, 100}, 1);
    // Colour components run from 0 to 1 and pixels from 0 to 255, so a blue of 1 reads back as
    // 255.
    EXPECT_EQ(ui::testing::pixel(mainPicture, 50, 50), (Rgba{0, 0, 255, 255}));
    const cg::Image tvPicture = external.picture(tv);
    ASSERT_EQ(tvPicture.width(), 640);
    EXPECT_EQ(ui::testing::pixel(tvPicture, 320, 180), (Rgba{255, 0, 0, 255}));

    // The host's window turning leaves the second screen's window as it was.
    Application::sharedApplication()->screenDidChangeSize({800, 1280}, ns::Device::Orientation::Portrait);
    EXPECT_EQ(second->frame(), (Rect{0, 0, 640, 360}));

    external.detach(tv);
    EXPECT_EQ(heard, (std::vector<std::string>{"connect", "disconnect"}));
    EXPECT_EQ(ui::Screen::screens().size(), 1u);
    // Index 3 is the alpha: 0 means nothing was painted, although the window is still alive and
    // not hidden. The test's own reference to the screen allows the picture to be taken after the
    // detach.
    EXPECT_EQ(
        ui::testing::pixel(ui::Application::sharedApplication()->compositeVisibleWindowsOnScreen(*tv, 1), 320, 180)[3],
        0);
    EXPECT_EQ(Application::sharedApplication()->visibleWindows().size(), 1u);
}
