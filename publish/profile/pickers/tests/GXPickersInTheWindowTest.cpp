// The album list and the camera in the program's real window on a private X server, over a pictures folder made
// by PIL and ffmpeg, used with the mouse through xdotool: the picker lands on the saved photos' grid, clicks choose
// ten photos and the eleventh brings the limit alert that OK closes, a second click lets one go, the wheel scrolls the
// grid, Back shows the albums; in single mode a click picks; the camera over the scripted double takes a photo with the
// shutter and cycles its flash. The server's screenshots show each step.
#include "platform/host/testing/HostOnXvfb.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/profile/pickers/GXAlbumPickerController.h"
#include "publish/profile/pickers/GXCameraController.h"
#include "publish/profile/pickers/tests/PickerFixtures.h"

#include <cmath>
#include <filesystem>

namespace {

// Builds one xdotool command line, so the move and the press of button 1 go out together and the
// press lands where the move ended. Coordinates are cut to whole pixels: {12.9, 40} gives
// "mousemove 12 40 click 1".
std::string click(ui::Point point)
{
    return "mousemove " + std::to_string(int(point.x)) + " " + std::to_string(int(point.y)) + " click 1";
}

// The result goes to xdotool unchanged, so this relies on a window point being a screen pixel and
// on the window, which is given the screen's bounds, starting at the screen's origin.
ui::Point middle(const ui::View& view)
{
    const ui::Rect r = view.convertRectToView(view.bounds(), nullptr);
    // Rounds down to a whole pixel inside the view: minX 10 and width 45 give 32.5, so 32.
    return {std::floor(r.minX() + r.width() / 2), std::floor(r.minY() + r.height() / 2)};
}

class RecordingCamera : public GXCameraControllerDelegate {
public:
    void cameraPickerController(GXCameraController&, const cg::Image& image) override { photos.push_back(image); }
    // Grows by one per delivered photo, so its size is what a test waits on.
    std::vector<cg::Image> photos;
};

class GXPickersInTheWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed assertion here keeps the test body from running, but TearDown still
        // runs, possibly with no window made.
        if (!desk.available())
            GTEST_SKIP() << "no Xvfb here";
        ASSERT_TRUE(desk.host()) << desk.failure();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        // The pictures must be on disk before a picker opens and reads them.
        folder.write(pickers_testing::kAlbumsScript);
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        if (window)
            window->setRootViewController(nullptr);
        window.reset();
    }
    // The picker as the caller builds it, on screen, landed on the saved photos' grid with its thumbnails.
    std::shared_ptr<ui::AssetGridController> openPicker(bool single)
    {
        // The list and container are kept in the fixture because the tests later compare the top
        // controller with the list and reach the navigation bar through the container.
        auto opened = pickers_testing::openPicker(*window, delegate, single);
        list = opened.list;
        container = opened.container;
        std::shared_ptr<ui::AssetGridController> grid;
        // The lambda fills grid on every try; while the top controller is something else the cast
        // gives null and the later checks are not reached. Thirty thumbnails are enough to go on,
        // not all forty. EXPECT is used because ASSERT cannot return from a function with a
        // result, so callers check the pointer themselves.
        EXPECT_TRUE(desk.pumpUntil([&] {
            grid = std::dynamic_pointer_cast<ui::AssetGridController>(container->topViewController());
            return grid && grid->thumbnailCount() >= 30 && !container->isTransitioning();
        }));
        desk.pump(0.5);
        return grid;
    }
    // The item must be scrolled into sight, since the click needs a cell on screen. A failed
    // assertion leaves only this helper; the caller carries on to its own wait.
    void clickItem(ui::AssetGridController& grid, long item)
    {
        auto cell = grid.collectionView()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(item, 0));
        ASSERT_TRUE(cell) << "item " << item << " in sight";
        desk.xdotool(click(middle(*cell)));
    }

    // Members are destroyed in reverse order, so the controllers and window go before the pictures
    // folder and the desk, and the scope that the desk refers to goes last.
    ui::testing::ApplicationScope scope;
    desktop::testing::HostOnXvfb desk{scope};
    myr::testing::PicturesFolder folder{"pickers-window"};
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<GXAlbumPickerController> list;
    std::shared_ptr<ui::AssetPickerController> container;
    std::shared_ptr<pickers_testing::RecordingPickerDelegate> delegate =
        std::make_shared<pickers_testing::RecordingPickerDelegate>();
};

} // namespace

TEST_F(GXPickersInTheWindowTest, APersonChoosesTenPhotosMeetsTheLimitScrollsAndGoesBackToTheAlbums)
{
    auto grid = openPicker(false);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->assets().size(), 40u);
    desk.screenshot().save("pickers_window_grid.png");

    for (long item = 0; item < 10; ++item) {
        clickItem(*grid, item);
        // Waiting after each click ties a lost click to its item: after item 0 one photo is
        // chosen, after item 9 ten.
        ASSERT_TRUE(desk.pumpUntil([&] { return grid->chosen().size() == std::size_t(item + 1); })) << item;
    }
    desk.pump(1);
    desk.screenshot().save("pickers_window_ten_chosen.png");
    // Items count from zero, so item 10 is the eleventh photo, the first one over the limit.
    clickItem(*grid, 10);
    ASSERT_TRUE(desk.pumpUntil([&] { return ui::AlertView::visibleAlerts().size() == 1; }));
    desk.pump(0.5);
    desk.screenshot().save("pickers_window_limit_alert.png");
    EXPECT_EQ(grid->chosen().size(), 10u);
    // The button's frame is used as screen coordinates directly, without the conversion that
    // middle() does for views.
    const ui::Rect ok = ui::AlertView::visibleAlerts().front()->buttonFrameAtIndex(0);
    desk.xdotool(click({std::floor(ok.minX() + ok.width() / 2), std::floor(ok.minY() + ok.height() / 2)}));
    // Both conditions matter: a controller still presented over the container could take the next
    // click instead of the grid.
    ASSERT_TRUE(desk.pumpUntil(
        [&] { return ui::AlertView::visibleAlerts().empty() && !container->presentedViewController(); }));

    desk.pump(1);
    // A second click lets a photo go.
    clickItem(*grid, 3);
    ASSERT_TRUE(desk.pumpUntil([&] { return grid->chosen().size() == 9u; }));
    // The wheel over the grid scrolls it.
    auto collection = grid->collectionView();
    const double before = collection->contentOffset().y;
    const ui::Point over = middle(*collection);
    // Button 5 is a wheel step down in X; three steps are sent, and the wait asks only that the
    // offset grew, not by how much.
    desk.xdotool("mousemove " + std::to_string(int(over.x)) + " " + std::to_string(int(over.y)) +
                 " click 5 click 5 click 5");
    ASSERT_TRUE(desk.pumpUntil([&] { return collection->contentOffset().y > before; }));
    desk.pump(1);
    desk.screenshot().save("pickers_window_grid_scrolled.png");

    // Back shows the albums, Summer counted without its videos.
    auto back = container->navigationBar()->backButton();
    ASSERT_TRUE(back);
    desk.xdotool(click(middle(*back)));
    // Compares pointers, so the very list the picker was opened with has to be back on top.
    ASSERT_TRUE(
        desk.pumpUntil([&] { return container->topViewController() == list && !container->isTransitioning(); }));
    desk.pump(0.5);
    auto summer = list->tableView()->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(1, 0));
    ASSERT_TRUE(summer);
    EXPECT_EQ(summer->textLabel()->text(), "Summer (12)");
    desk.screenshot().save("pickers_window_albums.png");
}

TEST_F(GXPickersInTheWindowTest, ASingleClickPicksAtOnce)
{
    auto grid = openPicker(true);
    ASSERT_TRUE(grid);
    clickItem(*grid, 4);
    // Each entry in picked is one delivery, itself a list: one click must give one delivery
    // holding one photo.
    ASSERT_TRUE(desk.pumpUntil([&] { return delegate->picked.size() == 1; }));
    ASSERT_EQ(delegate->picked[0].size(), 1u);
    EXPECT_EQ(delegate->picked[0][0].referenceURL, "photo04.png");
    EXPECT_EQ(delegate->picked[0][0].originalImage.width(), 64);
}

TEST_F(GXPickersInTheWindowTest, TheShutterTakesAPhotoAndTheFlashButtonCycles)
{
    ui::testing::PhotoScope photos;
    auto back = photos.camera->device(ui::CaptureDevicePosition::Back);
    back->flashModes = {ui::CaptureFlashMode::Off, ui::CaptureFlashMode::Auto, ui::CaptureFlashMode::On};
    // The idiom is shared by the whole process, so the old value is kept here and put back at the
    // end.
    const ns::Device::Idiom idiom = ns::Device::userInterfaceIdiom();
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    // Hides the fixture's picker delegate of the same name within this test.
    auto delegate = std::make_shared<RecordingCamera>();
    auto camera = GXCameraController::create();
    camera->setDelegate(delegate);
    window->setRootViewController(GXNavigationController::createWithRootViewController(camera));
    // The frame below is delivered only once the device runs.
    ASSERT_TRUE(desk.pumpUntil([&] { return camera->stillCamera() && back->isRunning(); }));
    std::vector<std::uint8_t> pixels;
    // A gradient, four bytes per pixel. The largest values still fit a byte: 639 / 3 is 213 and
    // 120 + 479 / 5 is 215. Alpha 255 makes premultiplied and plain colours equal.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            pixels.insert(pixels.end(), {std::uint8_t(x / 3), std::uint8_t(120 + y / 5), 200, 255});
    back->deliverFrame(cg::Image::create(640, 480, cg::PixelFormat::RGBA8Premultiplied, std::move(pixels)));
    desk.pump(0.5);
    desk.screenshot().save("pickers_window_camera.png");

    desk.xdotool(click(middle(*camera->flashButton())));
    ASSERT_TRUE(desk.pumpUntil([&] { return camera->flashMode() == ui::CaptureFlashMode::Auto; }));
    EXPECT_EQ(camera->flashButton()->titleForState(ui::ControlStateNormal), "Auto");

    desk.xdotool(click(middle(*camera->cameraShutterButton())));
    ASSERT_TRUE(desk.pumpUntil([&] { return delegate->photos.size() == 1; }));
    EXPECT_EQ(delegate->photos[0].width(), 640);
    desk.pump(1);
    desk.screenshot().save("pickers_window_camera_after_photo.png");
    // Counts only names ending in exactly .jpg, so the fixture's PNG pictures do not add to it.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.pictures))
        files += entry.path().extension() == ".jpg";
    EXPECT_EQ(files, 1u) << "written into the saved photos";
    // Takes the camera off screen while the scripted devices still exist; they are local to this
    // test and are gone by the time TearDown runs.
    window->setRootViewController(nullptr);
    desk.pump(0.2);
    ns::Device::setUserInterfaceIdiom(idiom);
}
