// The cover picker in the program's real window on a private X server, used with the mouse through xdotool: Ctrl
// with the wheel zooms the page in the window, a drag moves it, a click on the strip's other cell chooses it.
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/host/testing/HostOnXvfb.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/VoruzaPublishSpecs.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/project/VoruzaPublishProjectCoverViewController.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>

namespace cover_window_tests {

std::string coverWindowAt(ui::Point point)
{
    return std::to_string(int(point.x)) + " " + std::to_string(int(point.y));
}

// Converting to nullptr gives window coordinates, and the test passes them to xdotool unshifted as
// display positions, so it relies on the window and the display sharing an origin.
ui::Point coverWindowMiddle(const ui::View& view)
{
    const ui::Rect r = view.convertRectToView(view.bounds(), nullptr);
    return {std::floor(r.minX() + r.width() / 2), std::floor(r.minY() + r.height() / 2)};
}

// A page with a diagonal of squares, so a zoom and a move show.
cg::Image coverWindowPage(int width, int height, std::uint8_t tint)
{
    auto image = cg::Image::create(width, height, cg::PixelFormat::RGB8);
    std::uint8_t* p = image.mutableData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The parity of the 40-pixel cell picks the colour: (50, 10) is in cell 1 + 0, odd, so
            // light; (50, 50) is in 1 + 1, even, so tinted. The tint is the red channel alone, so
            // 220 gives red squares and 40 dark grey ones.
            const bool mark = ((x / 40) + (y / 40)) % 2 == 0;
            std::uint8_t* px = p + 3 * (y * width + x);
            px[0] = mark ? tint : 240;
            px[1] = mark ? 40 : 240;
            px[2] = mark ? 40 : 240;
        }
    return image;
}

TEST(CoverInTheWindowTest, CtrlWithTheWheelZoomsADragFramesAndAClickOnTheStripChooses)
{
    ui::testing::ApplicationScope scope;
    desktop::testing::HostOnXvfb desk(scope);
    if (!desk.available())
        GTEST_SKIP() << "no Xvfb here";
    ASSERT_TRUE(desk.host()) << desk.failure();
    char pattern[] = "/tmp/pelloc-cover-XXXXXX";
    // mkdtemp fills in the X's of pattern in place, so afterwards pattern and dir name the same
    // folder, and the removal at the end can use either.
    const std::string dir = ::mkdtemp(pattern);
    ns::testing::FileRoots::use(dir);
    ns::UserDefaults::resetStandardUserDefaults();
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    const auto idiom = ns::Device::userInterfaceIdiom();
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);

    // The cover screen's create() takes no arguments: the pages reach it through these shared
    // specs, which are therefore filled before it is made, and its choice is read back from them
    // below.
    auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
    std::vector<std::string> paths;
    for (int i = 0; i < 2; ++i) {
        paths.push_back(dir + "/page" + std::to_string(i) + ".png");
        cg::writeImageFile(coverWindowPage(900, 1200, i == 0 ? 220 : 40), paths.back(), cg::ImageType::PNG);
    }
    specs->setProjectImagePaths(paths);
    specs->setTempDirectory(dir);
    specs->setResourceOptions(7);

    auto screen = VoruzaPublishProjectCoverViewController::create();
    auto navigation = GXNavigationController::createWithRootViewController(screen);
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // The page's image may arrive after the screen is up, so the test waits for it; the zoom and
    // offset read below need a page in place.
    ASSERT_TRUE(desk.pumpUntil([&] { return screen->cropImageView() && !screen->cropImageView()->image().isNull(); }));
    desk.pump(0.5);
    desk.screenshot().save("cover_window_opened.png");
    auto& scroll = *screen->cropImageScrollView();
    const double minimum = scroll.minimumZoomScale();
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), minimum);

    const ui::Point centre = coverWindowMiddle(*screen->containerView());
    // Button 4 is the wheel turned up. Ctrl goes down and up within one command, so it is no
    // longer held when the drag starts.
    desk.xdotool("mousemove " + coverWindowAt(centre) + " keydown ctrl click --repeat 4 --delay 40 4 keyup ctrl");
    // The bound is relative because the minimum depends on how the page fits: from a minimum of
    // 0.5 the zoom must pass 0.6.
    ASSERT_TRUE(desk.pumpUntil([&] { return scroll.zoomScale() > minimum * 1.2; })) << scroll.zoomScale();
    desk.pump(1);
    desk.screenshot().save("cover_window_zoomed.png");

    // Read after the pause, so that movement left over from the zoom is not counted as the drag's.
    const ui::Point before = scroll.contentOffset();
    desk.xdotool("mousemove " + coverWindowAt(centre) + " mousedown 1");
    // Ten small moves, each pumped, let the window see a continuous drag rather than one jump.
    // They add up to 120 left and 80 up.
    for (int step = 1; step <= 10; ++step) {
        desk.xdotool("mousemove " + coverWindowAt({centre.x - 12 * step, centre.y - 8 * step}));
        desk.pump(0.03);
    }
    desk.xdotool("mouseup 1");
    // Content follows the pointer, so dragging left raises the x offset. Asking for 40 of the 120
    // leaves room for movement spent before the drag is recognised.
    ASSERT_TRUE(desk.pumpUntil([&] { return scroll.contentOffset().x > before.x + 40; }));
    desk.pump(1);
    desk.screenshot().save("cover_window_framed.png");

    // A collection view has cells only for items it has laid out, so the layout is brought up to
    // date before the second page's cell is looked up.
    screen->imagePickerView()->layoutIfNeeded();
    auto second = screen->imagePickerView()->cellForItemAtIndexPath({0, 1});
    ASSERT_TRUE(second);
    desk.xdotool("mousemove " + coverWindowAt(coverWindowMiddle(*second)) + " click 1");
    // Waiting on the specs shows that the click reached the shared state; the path check then
    // shows that the crop view changed to the same page.
    ASSERT_TRUE(desk.pumpUntil([&] { return specs->coverImageChosenIndex() == 1; }));
    EXPECT_EQ(screen->cropImageView()->urlPath(), std::optional<std::string>(paths[1]));
    desk.pump(1);
    desk.screenshot().save("cover_window_second.png");

    // The idiom, the specs and the file roots are shared by the whole process, so they are put
    // back for the tests that run after this one.
    window.reset();
    ns::Device::setUserInterfaceIdiom(idiom);
    VoruzaPublishProjectSpecs::sharedSpecs()->resetSpecs();
    ns::testing::FileRoots::use("");
    (void)ns::testing::removeTree(pattern); // a temp folder left behind harms no later test
}

} // namespace cover_window_tests
