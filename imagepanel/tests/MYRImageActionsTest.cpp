/*
 * Runs the menu's photo library, camera and pasteboard actions and checks what reaches a recording
 * receiver and a recording host. The fixture puts the menu in a popover and offers a folder of
 * real pictures; a test makes an action, runs it and, where a picker appears, finishes or cancels
 * it. Picker results arrive while app.advance runs, so the receiver's calls, pictures and usage
 * pairs are read after it. Receiver and host live as long as the fixture, so loops clear what they
 * are about to check, and library picks that end are followed by scene.showMenu() before the next
 * one.
 */
#include "imagepanel/sources/MYRCameraCaptureAction.h"
#include "imagepanel/sources/MYRCameraRollAction.h"
#include "imagepanel/sources/MYRImageSourceMenuViewController.h"
#include "imagepanel/sources/MYRPasteFromLocalClipboardAction.h"
#include "imagepanel/MYRResources.h"
#include "imagepanel/testing/RecordingImageReceiver.h"
#include "imagepanel/tests/MenuInPopover.h"
#include "imagepanel/tests/PicturesFolder.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/system/Pasteboard.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/PhotoDoubles.h"
#include "platform/ui/testing/TouchDriver.h"
#include "ui/assets/VoruzaCommonPopoverController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace myr_image_actions_test {

namespace fs = std::filesystem;
using myr::testing::difference;
using myr::testing::readAll;
using myr::testing::RecordingImageReceiver;
using myr::testing::RecordingMenuHost;

namespace {

// Pictures written by PIL, with the pixels PIL itself reads back from each file as raw RGB beside it.
constexpr const char* kWritePictures = R"(
import sys
from PIL import Image
out = sys.argv[1]
def pattern(w, h):
    im = Image.new('RGB', (w, h))
    im.putdata([((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256) for y in range(h) for x in range(w)])
    return im
pattern(40, 30).save(out + '/a.png')
pattern(64, 48).save(out + '/b.jpg', quality=95)
Image.linear_gradient('L').resize((3000, 2000)).convert('RGB').save(out + '/c_large.png')
for name in ('a.png', 'b.jpg'):
    open(out + '/' + name + '.rgb', 'wb').write(Image.open(out + '/' + name).convert('RGB').tobytes())
)";

// Members are built from top to bottom and destroyed in reverse, so the order of the fields
// matters: folder comes before the paths that refer into it, scene before the references to its
// parts, and app, being first, outlives them.
class MYRImageActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bundle path is set before the scene is built, and the idiom is saved because the
        // cancel test switches it to Phone; TearDown puts it back so that later tests do not run
        // as a phone.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        previousIdiom = ns::Device::userInterfaceIdiom();

        // Later expectations are measured in this 1024 by 768 window: the phone's picker fills it,
        // and the sheet's lower edge is expected at 768.
        scene.make({0, 0, 1024, 768}, ui::Color{0.9, 0.9, 0.9, 1});
        // The strategy the receiver holds stands for the menu's: the pick's end lets it go.
        receiver->strategy = std::make_shared<int>(1);
    }
    void TearDown() override
    {
        // Closing without animation leaves no transition running when the scene and the
        // application scope are destroyed after this.
        popover->dismissPopoverAnimated(false);
        ns::Device::setUserInterfaceIdiom(previousIdiom);
    }
    // Left out of SetUp on purpose: a test that does not call it has no pictures folder to read
    // and gets the access alert instead of a picker.
    void writePictures() { folder.write(kWritePictures); }
    template <class Action> std::shared_ptr<Action> makeAction() { return scene.makeAction<Action>(); }
    std::shared_ptr<ui::ImagePickerController> shownPicker() const { return scene.shownPicker(); }
    // Takes the last alert in the list and gives an empty string when there is none, so a missing
    // alert shows up as a failed comparison and not as a read past an empty vector.
    static std::string visibleAlertTitle()
    {
        auto alerts = ui::AlertView::visibleAlerts();
        return alerts.empty() ? std::string() : alerts.back()->title();
    }
    // Does nothing unless the environment variable names a folder; the drawings are for looking
    // at, and no expectation depends on them.
    void writePng(const std::string& name)
    {
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1), (fs::path(out) / name).string(),
                               cg::ImageType::PNG);
    }

    ui::testing::ApplicationScope app;
    ui::testing::PhotoScope photos;
    myr::testing::PicturesFolder folder{"myr-actions"};
    const fs::path& dir = folder.dir;
    const fs::path& pictures = folder.pictures;
    ns::Device::Idiom previousIdiom{};
    myr::testing::MenuInPopover scene;
    // These are references to the scene's own pointers, not copies, so when scene.showMenu() puts
    // another menu or popover there, tests see it without fetching it again.
    std::shared_ptr<ui::Window>& window = scene.window;
    std::shared_ptr<ui::ViewController>& root = scene.root;
    std::shared_ptr<RecordingImageReceiver>& receiver = scene.receiver;
    std::shared_ptr<RecordingMenuHost>& host = scene.host;
    std::shared_ptr<MYRImageSourceMenuViewController>& menu = scene.menu;
    std::shared_ptr<VoruzaCommonPopoverController>& popover = scene.popover;
};

// Follows one pick through the real grid, from the closed popover to the tap, the added picture
// and the end of the pick. The later library tests call finishPicking instead and leave the grid
// out.
TEST_F(MYRImageActionsTest, AClickInThePicturesGridAddsThatPictureUnderItsName)
{
    writePictures();
    auto action = makeAction<MYRCameraRollAction>();
    action->runAction();
    auto picker = shownPicker();
    ASSERT_TRUE(picker) << "the picker shows beside the menu's place";
    EXPECT_FALSE(popover->isPopoverVisible());
    // While the picker stands in the menu's place the action still knows its menu; the last line
    // of this test checks that a finished pick clears it.
    EXPECT_EQ(action->imageMenuViewController(), menu);
    EXPECT_FALSE(picker->allowsEditing());
    ASSERT_TRUE(picker->popoverPresentationController());
    EXPECT_EQ(picker->popoverPresentationController()->sourceView(), root->view());
    // A 44 point square centred across the window: 1024 / 2 - 22 = 490. The picker hangs from the
    // spot the menu's popover used.
    EXPECT_EQ(picker->popoverPresentationController()->sourceRect(), (ui::Rect{490, 700, 44, 44}));

    auto grid = std::dynamic_pointer_cast<ui::CollectionView>(picker->topViewController()->view());
    ASSERT_TRUE(grid);
    // The grid has to be laid out before its first cell can be fetched and tapped below.
    window->layoutIfNeeded();
    ASSERT_EQ(grid->numberOfItemsInSection(0), 3) << "a.png, b.jpg and c_large.png, in name order";
    // Thumbnails are decoded on the picker's queue, then shown on the main one.
    ns::dispatch::sync(picker->thumbnailQueue(), [] {});
    // The sync above waits until decoding is through; advancing then gives the main queue its
    // turn, so the drawing written next has its thumbnails.
    app.advance(0.5);
    writePng("photo_picker.png");

    auto cell = grid->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0));
    ASSERT_TRUE(cell);
    ui::testing::TouchDriver touches(window);
    // The touch driver works on the window, so the point inside the cell is converted first; a
    // null view stands for window coordinates.
    touches.tap(cell->convertPointToView({50, 50}, nullptr));
    app.advance(0.5);
    EXPECT_EQ(shownPicker(), nullptr) << "the picker closed";
    ASSERT_EQ(receiver->added.size(), 1u);
    EXPECT_EQ(receiver->added[0].name, "a.png");
    // PNG loses nothing, so the difference must be exactly 0. The JPEG comparison in the next test
    // allows 2, since two decoders may round differently.
    EXPECT_EQ(difference(receiver->added[0].image, readAll(pictures / "a.png.rgb")), 0) << "the PNG's own pixels";
    // The first number tells the sources apart: 0 for the library here, 1 for the camera and 4 for
    // the pasteboard in the tests below.
    EXPECT_EQ(receiver->usage, (std::vector<std::pair<long, long>>{{0, 1}}));
    // The order is part of the check: the progress indicator goes up before the picture is added
    // and comes down after the use is counted, and the strategy is let go last.
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"show", "addImage", "track", "hide", "dropStrategy"}));
    EXPECT_EQ(host->done, 1);
    EXPECT_EQ(action->imageMenuViewController(), nullptr);
}

// A picture too large is scaled down with its proportions kept: 3000 x 2000 becomes 2048 wide and
// 2000 * 2048 / 3000 = 1365.3, so 1365 high. A 64 x 48 picture is left as it is, not scaled up.
TEST_F(MYRImageActionsTest, ThePictureIsPlacedAtFullScreenSizeNeverLarger)
{
    writePictures();
    struct Case {
        const char* name;
        cg::Size pixels;
    } cases[] = {{"c_large.png", {2048, 1365}}, {"b.jpg", {64, 48}}};
    // The order of the cases matters: b.jpg comes last, so receiver->added still holds it for the
    // pixel comparison after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        receiver->added.clear();
        auto action = makeAction<MYRCameraRollAction>();
        action->runAction();
        auto picker = shownPicker();
        ASSERT_TRUE(picker);
        picker->finishPicking({c.name, {}});
        app.advance(0.5);
        ASSERT_EQ(receiver->added.size(), 1u);
        EXPECT_EQ(receiver->added[0].name, c.name);
        EXPECT_EQ(receiver->added[0].image.width(), int(c.pixels.width));
        EXPECT_EQ(receiver->added[0].image.height(), int(c.pixels.height));
        // The pick has taken the menu and its popover away, and the next action needs them in
        // place again.
        scene.showMenu();
    }
    EXPECT_LE(difference(receiver->added[0].image, readAll(pictures / "b.jpg.rgb")), 2) << "as PIL decodes it";
}

// Without writePictures the action finds no folder. It must then show its alert without closing
// the popover or telling the host, so that the user can still choose another source.
TEST_F(MYRImageActionsTest, AMissingFolderGivesTheAccessAlertAndTheMenuStays)
{
    auto action = makeAction<MYRCameraRollAction>();
    action->runAction();
    // The expected title is looked up by its key, so rewording the string table does not break
    // this test.
    EXPECT_EQ(visibleAlertTitle(), myr::LocalizeZString("$$$/MYRCameraRollAction/authAlert/alertTitle=x"));
    EXPECT_EQ(ui::AlertView::visibleAlerts().back()->buttonTitleAtIndex(0), "OK");
    EXPECT_EQ(shownPicker(), nullptr);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->contentViewController(), menu);
    EXPECT_EQ(host->done, 0);
    EXPECT_TRUE(receiver->calls.empty());
}

// A name counts only if it leads to a file within the pictures folder. The four names try a parent
// path, a link that lies in the folder but points out of it, an absolute path, and a file that
// does not exist. The pick still ends properly for each of them: the strategy is dropped and the
// host told.
TEST_F(MYRImageActionsTest, NamesLeavingTheFolderFindNothingAndThePickEnds)
{
    writePictures();
    fs::create_directories(dir / "outside");
    // The file outside is a valid picture, so when it is refused the reason is its place and not
    // its contents.
    fs::copy_file(pictures / "a.png", dir / "outside" / "x.png");
    fs::create_symlink(dir / "outside" / "x.png", pictures / "link.png");
    for (const std::string& url :
         std::vector<std::string>{"../outside/x.png", "link.png", (dir / "outside" / "x.png").string(), "none.png"}) {
        SCOPED_TRACE(url);
        // Host and receiver are shared by the four rounds, so their records start afresh;
        // receiver->added is not cleared, as it must stay empty throughout.
        host->done = 0;
        receiver->calls.clear();
        auto action = makeAction<MYRCameraRollAction>();
        action->runAction();
        auto picker = shownPicker();
        ASSERT_TRUE(picker);
        picker->finishPicking({url, {}});
        app.advance(0.5);
        EXPECT_TRUE(receiver->added.empty());
        EXPECT_EQ(receiver->calls, (std::vector<std::string>{"dropStrategy"})) << "no progress indicator either";
        EXPECT_EQ(host->done, 1) << "the host is told once";
        scene.showMenu();
    }
}

TEST_F(MYRImageActionsTest, APhotoStreamPictureIsFoundLastAssetFirst)
{
    // The picked asset does not come from this folder, but without the folder the action would
    // show its alert and there would be no picker to finish.
    writePictures();
    auto asset = [](const std::string& url, const std::string& name, int width) {
        return std::make_shared<ui::PhotoAsset>(
            url, name, nullptr, [width] { return cg::Image::create(width, 1, cg::PixelFormat::RGBA8Premultiplied); });
    };
    photos.library->groups = {
        std::make_shared<ui::AssetsGroup>(std::vector<ui::PhotoAssetPtr>{asset("other", "o.png", 1)}),
        std::make_shared<ui::AssetsGroup>(std::vector<ui::PhotoAssetPtr>{
            asset("stream://7", "first.png", 2), asset("other", "o.png", 1), asset("stream://7", "last.png", 3)}),
        std::make_shared<ui::AssetsGroup>(std::vector<ui::PhotoAssetPtr>{asset("stream://7", "later.png", 4)}),
    };
    auto action = makeAction<MYRCameraRollAction>();
    action->runAction();
    ASSERT_TRUE(shownPicker());
    shownPicker()->finishPicking({"stream://7", {}});
    app.advance(0.5);
    ASSERT_EQ(receiver->added.size(), 1u) << "only the first match";
    EXPECT_EQ(receiver->added[0].name, "last.png");
    EXPECT_EQ(host->done, 1);
}

// On a pad the picker is presented by itself; on a phone it replaces the menu as the popover's
// content. Cancelling must lead back to the same menu object in a visible popover either way, with
// the pick still open.
TEST_F(MYRImageActionsTest, CancelBringsBackTheSameMenuAtItsOwnSize)
{
    writePictures();
    struct Case {
        ns::Device::Idiom idiom;
    } cases[] = {{ns::Device::Idiom::Pad}, {ns::Device::Idiom::Phone}};
    // No showMenu is needed between the rounds: the phone's round goes on with the menu that the
    // pad's cancel brought back.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.idiom));
        ns::Device::setUserInterfaceIdiom(c.idiom);
        // A phone shows the menu as an arrowless sheet, which the actions pin to the screen's bottom.
        if (c.idiom == ns::Device::Idiom::Phone)
            popover->presentPopoverFromRect(scene.anchor(), root->view(), PopoverArrowDirectionUnknown, false);
        // A size the menu would not take by itself, so finding 320 by 250 after the cancel shows
        // that the size was set again and not merely left alone.
        popover->setPopoverContentSize({500, 500}, false);
        auto action = makeAction<MYRCameraRollAction>();
        action->runAction();
        std::shared_ptr<ui::ImagePickerController> picker =
            c.idiom == ns::Device::Idiom::Phone
                ? std::dynamic_pointer_cast<ui::ImagePickerController>(popover->contentViewController())
                : shownPicker();
        ASSERT_TRUE(picker);
        if (c.idiom == ns::Device::Idiom::Phone) {
            EXPECT_EQ(popover->popoverContentSize(), (ui::Size{1024, 768})) << "the main screen's size";
            EXPECT_TRUE(popover->isPopoverVisible());
        }
        picker->cancel();
        app.advance(0.5);
        EXPECT_EQ(shownPicker(), nullptr);
        EXPECT_TRUE(popover->isPopoverVisible());
        EXPECT_EQ(popover->contentViewController(), menu);
        EXPECT_EQ(popover->popoverContentSize(), (ui::Size{320, 250}));
        if (c.idiom == ns::Device::Idiom::Phone) {
            // Converted to window coordinates, the lower edge must meet the window's height of
            // 768; a sheet resized without being moved would miss it.
            EXPECT_EQ(menu->view()->convertRectToView(menu->view()->bounds(), nullptr).maxY(), 768)
                << "pinned to the screen's bottom again";
        }
        EXPECT_EQ(host->done, 0) << "the user can choose another source";
        EXPECT_TRUE(receiver->calls.empty());
    }
}

TEST_F(MYRImageActionsTest, TheCameraShowsItsPickerOrTheRightAlert)
{
    // The rows also fix which check wins. A refused or restricted permission is reported even when
    // no camera is available, as the last row shows; without a camera the answer is "No Camera
    // Available" whether permission was given or not yet asked for.
    struct Case {
        bool available;
        ui::AuthorizationStatus status;
        const char* alert; // empty: the picker
    } cases[] = {
        {true, ui::AuthorizationStatus::Authorized, ""},
        {true, ui::AuthorizationStatus::NotDetermined, ""},
        // No camera (or none free): the table's words say so, as the desktop's camera list finds none.
        {false, ui::AuthorizationStatus::NotDetermined, "No Camera Available"},
        {false, ui::AuthorizationStatus::Authorized, "No Camera Available"},
        {true, ui::AuthorizationStatus::Denied, "Need Camera Access"},
        {false, ui::AuthorizationStatus::Restricted, "Need Camera Access"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.available) + " " + std::to_string(int(c.status)));
        photos.camera->available = c.available;
        photos.camera->status = c.status;
        host->done = 0;
        auto action = makeAction<MYRCameraCaptureAction>();
        action->runAction();
        app.advance(0.5);
        // Looks at the first character: an empty string starts with the terminating zero, which
        // means that the picker is expected.
        if (*c.alert) {
            EXPECT_EQ(visibleAlertTitle(), c.alert);
            EXPECT_EQ(host->done, 1) << "the pick ends";
            // Closed by hand, so that this alert is not still in the list when a later case looks
            // for its own.
            ui::AlertView::visibleAlerts().back()->dismissWithClickedButtonIndex(0, false);
            continue;
        }
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
        auto picker = shownPicker();
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker, MYRCameraCaptureAction::picker()) << "one camera picker for the process";
        EXPECT_EQ(picker->sourceType(), ui::ImagePickerControllerSourceType::Camera);
        // The picker is one object shared between picks, so it is cancelled and seen to be gone
        // before the next case shows it again.
        picker->cancel();
        app.advance(0.5);
        EXPECT_EQ(shownPicker(), nullptr);
        // Cancelling the camera ends the pick, unlike the photo library, where cancelling returns
        // to the menu and the host is not told.
        EXPECT_EQ(host->done, 1);
    }

    // A photo taken: saved to the album, added as "Camera photo", the picker gone.
    photos.camera->available = true;
    photos.camera->status = ui::AuthorizationStatus::Authorized;
    // The loop left its last count and calls behind; without this reset they would mix with those
    // of the photo below.
    host->done = 0;
    receiver->calls.clear();
    auto action = makeAction<MYRCameraCaptureAction>();
    action->runAction();
    app.advance(0.5);
    auto picker = shownPicker();
    ASSERT_TRUE(picker);
    const cg::Image photo = cg::Image::create(8, 6, cg::PixelFormat::RGBA8Premultiplied);
    // Plays the part of the shutter: the photo reaches the picker as if the user had just taken
    // it.
    ui::testing::ScriptedCamera::deliverPhoto(*picker, photo);
    app.advance(0.5);
    ASSERT_EQ(photos.camera->saved.size(), 1u);
    EXPECT_EQ(photos.camera->saved[0].data(), photo.data());
    ASSERT_EQ(receiver->added.size(), 1u);
    EXPECT_EQ(receiver->added[0].name, "Camera photo");
    EXPECT_EQ(receiver->usage, (std::vector<std::pair<long, long>>{{1, 1}}));
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"show", "addImage", "track", "hide", "dropStrategy"}));
    EXPECT_EQ(shownPicker(), nullptr);
    EXPECT_EQ(host->done, 1);
}

// The row is offered by the type the pasteboard declares, while the picture is added only if its
// data can be decoded. "junk" and "bomb" are therefore shown but add nothing, and the pick ends
// all the same.
TEST_F(MYRImageActionsTest, ThePasteboardsFirstPictureIsPlacedAndAnythingElseOnlyEndsThePick)
{
    const cg::Image red = [] {
        cg::Image image = cg::Image::create(3, 2, cg::PixelFormat::RGBA8Premultiplied);
        // Each step of 4 bytes is one RGBA pixel; red and alpha are set to 255, which makes it
        // opaque.
        for (std::size_t i = 0; i < image.byteCount(); i += 4)
            image.mutableData()[i] = 255, image.mutableData()[i + 3] = 255;
        return image;
    }();
    const auto png = cg::encodeImage(red, cg::ImageType::PNG);
    // A PNG header that claims 100000 x 100000 pixels, and nothing behind it.
    std::vector<std::uint8_t> bomb(png.begin(), png.begin() + 33);
    // The 33 bytes kept are the 8 byte signature and the 25 byte header chunk. Width starts at
    // byte 16 and height at byte 20, highest byte first, so 100000 (hex 186A0) is written as 00 01
    // 86 A0 in both places.
    for (int i = 0; i < 2; ++i) {
        const std::uint32_t side = 100000;
        for (int b = 0; b < 4; ++b)
            bomb[16 + 4 * i + b] = std::uint8_t(side >> (24 - 8 * b));
    }
    // The header's CRC over its type and fields, so only the size is wrong.
    std::uint32_t crc = 0xffffffffu;
    // Bytes 12 to 28 are the chunk's type and its 13 bytes of fields. In the inner loop, 0 - (crc
    // & 1) is a mask of ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in just for set bits.
    for (int i = 12; i < 29; ++i) {
        crc ^= bomb[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    // The checksum fills bytes 29 to 32, the last four of the 33, again highest byte first.
    for (int b = 0; b < 4; ++b)
        bomb[29 + b] = std::uint8_t(crc >> (24 - 8 * b));
    // "shown" is whether the menu would offer the row, "added" whether a picture arrives. The
    // "png" case has a broken second item, which must not disturb the first.
    struct Case {
        const char* name;
        std::vector<ui::PasteboardItem> items;
        bool shown;
        bool added;
    } cases[] = {
        {"png", {{"public.png", ns::Data(png)}, {"public.png", ns::Data(std::vector<std::uint8_t>{1})}}, true, true},
        {"text", {{"public.utf8-plain-text", ns::Data::fromString("hello")}}, false, false},
        {"junk", {{"public.jpeg", ns::Data::fromString("not a picture at all")}}, true, false},
        {"bomb", {{"public.png", ns::Data(bomb)}}, true, false},
        {"empty", {}, false, false},
    };
    auto& pasteboard = ui::Pasteboard::generalPasteboard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pasteboard.setItems(c.items);
        receiver->added.clear();
        receiver->calls.clear();
        host->done = 0;
        auto action = makeAction<MYRPasteFromLocalClipboardAction>();
        EXPECT_EQ(action->shouldShowAction(), c.shown);
        // There is no picker to wait for: the pick is over when runAction returns, so the host is
        // checked without advancing the application.
        action->runAction();
        EXPECT_EQ(host->done, 1);
        if (!c.added) {
            EXPECT_EQ(receiver->calls, (std::vector<std::string>{"dropStrategy"}));
            continue;
        }
        ASSERT_EQ(receiver->added.size(), 1u) << "only the first picture";
        EXPECT_EQ(receiver->added[0].name, "pasteboardImage");
        // A width of 3 tells that the red picture itself was decoded.
        EXPECT_EQ(receiver->added[0].image.width(), 3);
        EXPECT_EQ(receiver->usage, (std::vector<std::pair<long, long>>{{4, 1}}));
    }
    // The general pasteboard outlives this test; a picture left on it would give other menus a
    // paste row.
    pasteboard.setItems({});
}

} // namespace

} // namespace myr_image_actions_test
