/*
 * Runs the paste action and the picture picker against a real X server. PIL writes the pictures
 * along with their decoded pixels, xclip offers files on the clipboard, and xdotool clicks in the
 * window. The actions hand pictures to the recording receiver and tell the menu host when they are
 * done, and the tests compare both with what was offered. Because clipboard and mouse act from
 * other processes, tests poll or pump the host until an effect arrives.
 */
#include "imagepanel/sources/MYRCameraRollAction.h"
#include "imagepanel/sources/MYRImageSourceMenuViewController.h"
#include "imagepanel/sources/MYRPasteFromLocalClipboardAction.h"
#include "imagepanel/testing/RecordingImageReceiver.h"
#include "imagepanel/tests/MenuInPopover.h"
#include "imagepanel/tests/PicturesFolder.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/testing/HostOnXvfb.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "ui/assets/VoruzaCommonPopoverController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using myr::testing::difference;
using myr::testing::readAll;
using myr::testing::RecordingImageReceiver;
using myr::testing::RecordingMenuHost;

namespace {

// Pictures written by PIL in three formats, a large noisy one that only fits the clipboard in INCR parts,
// and beside each the pixels PIL decodes from it as raw RGB.
constexpr const char* kWritePictures = R"(
import random, sys
from PIL import Image
out = sys.argv[1]
im = Image.new('RGB', (48, 32))
im.putdata([((x * 5) % 256, (y * 8) % 256, ((x * y) * 3) % 256) for y in range(32) for x in range(48)])
im.save(out + '/p.png')
im.save(out + '/p.jpg', quality=95)
im.save(out + '/p.tiff')
random.seed(7)
noise = Image.frombytes('RGB', (700, 700), bytes(random.getrandbits(8) for _ in range(700 * 700 * 3)))
noise.save(out + '/large.png')
for name in ('p.png', 'p.jpg', 'p.tiff', 'large.png'):
    open(out + '/' + name + '.rgb', 'wb').write(Image.open(out + '/' + name).convert('RGB').tobytes())
import struct, zlib
ihdr = b'IHDR' + struct.pack('>IIBBBBB', 100000, 100000, 8, 6, 0, 0, 0)
open(out + '/../bomb.png', 'wb').write(b'\x89PNG\r\n\x1a\n' + struct.pack('>I', 13) + ihdr + struct.pack('>I', zlib.crc32(ihdr)))
open(out + '/junk.bin', 'wb').write(bytes(random.getrandbits(8) for _ in range(5000)))
)";

class MYRImageActionsDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or failed assertion leaves SetUp() here, but TearDown() still runs. The popover
        // may not have been made by then, hence the null check there.
        if (!desk.available())
            GTEST_SKIP() << "no Xvfb here";
        ASSERT_TRUE(desk.host()) << desk.failure();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        folder.write(kWritePictures);

        // Comes after the host check, as the window is made to the size of the screen. The click
        // test relies on that when it uses window points as screen points.
        scene.make(ui::Screen::mainScreen()->bounds(), ui::Color{0.95, 0.95, 0.95, 1});
        desk.host()->tick();
    }
    void TearDown() override
    {
        if (popover)
            popover->dismissPopoverAnimated(false);
    }
    std::string display() const { return "DISPLAY=" + desk.display() + " "; }
    // xclip serves the selection from a process of its own until another owner takes it or the server goes.
    void copyToClipboard(const std::string& arguments)
    {
        // xclip's serving process lives on after the command. The redirect keeps it from holding
        // the command's output open, which would make run() wait for it.
        ns::testing::run(display() + "xclip -selection clipboard " + arguments + " >/dev/null 2>&1");
    }
    // Asks for the list of offered types until the target is in it, since xclip may take the
    // selection shortly after its command returns. Starting a process for each try paces the loop;
    // after 200 tries it gives up with false.
    bool clipboardOffers(const std::string& target)
    {
        for (int i = 0; i < 200; ++i)
            if (ns::testing::run(display() + "xclip -selection clipboard -t TARGETS -o 2>/dev/null").find(target) !=
                std::string::npos)
                return true;
        return false;
    }
    std::shared_ptr<MYRPasteFromLocalClipboardAction> pasteAction()
    {
        auto action = MYRPasteFromLocalClipboardAction::create();
        action->setImageSourceDelegate(receiver);
        action->setViewControllerDelegate(menuHost);
        return action;
    }

    ui::testing::ApplicationScope scope;
    // The server has what xdotool or xclip did once they return; the host reads it as it arrives.
    desktop::testing::HostOnXvfb desk{scope};
    myr::testing::PicturesFolder folder{"myr-desktop"};
    const fs::path& dir = folder.dir;
    myr::testing::MenuInPopover scene;
    std::shared_ptr<ui::ViewController>& root = scene.root;
    std::shared_ptr<RecordingImageReceiver>& receiver = scene.receiver;
    std::shared_ptr<RecordingMenuHost>& menuHost = scene.host;
    std::shared_ptr<VoruzaCommonPopoverController>& popover = scene.popover;
};

TEST_F(MYRImageActionsDesktopTest, APictureOnTheClipboardIsPasted)
{
    struct Case {
        const char* file;
        const char* mime;
        // The PNG and TIFF files are lossless and must match PIL's pixels exactly. JPEG decoders
        // may round differently, so a difference of 2 is allowed.
        int tolerance;
    } cases[] = {
        {"p.png", "image/png", 0},
        {"p.jpg", "image/jpeg", 2},
        {"p.tiff", "image/tiff", 0},
        {"large.png", "image/png", 0}, // some 1.5 MB: more than one request carries, so it comes in INCR parts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The receiver and the host live through all cases, so their records are emptied for the
        // counts below.
        receiver->added.clear();
        receiver->usage.clear();
        menuHost->done = 0;
        copyToClipboard(std::string("-t ") + c.mime + " -i " +
                        ns::testing::shellQuoted((dir / "Pictures" / c.file).string()));
        ASSERT_TRUE(clipboardOffers(c.mime));
        auto action = pasteAction();
        EXPECT_TRUE(action->shouldShowAction());
        action->runAction();
        ASSERT_EQ(receiver->added.size(), 1u);
        // Clipboard data brings no file name, so the picture gets this fixed one.
        EXPECT_EQ(receiver->added[0].name, "pasteboardImage");
        EXPECT_LE(difference(receiver->added[0].image, readAll(dir / "Pictures" / (std::string(c.file) + ".rgb"))),
                  c.tolerance);
        EXPECT_EQ(receiver->usage, (std::vector<std::pair<long, long>>{{4, 1}}));
        EXPECT_EQ(menuHost->done, 1);
    }
}

TEST_F(MYRImageActionsDesktopTest, TextJunkAndABombOnTheClipboardAddNothing)
{
    // bomb.png, written by PIL's script: a PNG header that claims 100000 x 100000 pixels.
    std::ofstream(dir / "note.txt") << "only words here\n";
    struct Case {
        const char* name;
        std::string arguments;
        const char* target;
        // Whether the action is shown goes by the type on offer and not by the bytes: junk offered
        // as image/png still shows it, and the failure comes only when it runs.
        bool shown;
    } cases[] = {
        {"text", "-i " + ns::testing::shellQuoted((dir / "note.txt").string()), "STRING", false},
        {"junk", "-t image/png -i " + ns::testing::shellQuoted((dir / "Pictures" / "junk.bin").string()), "image/png",
         true},
        {"bomb", "-t image/png -i " + ns::testing::shellQuoted((dir / "bomb.png").string()), "image/png", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menuHost->done = 0;
        copyToClipboard(c.arguments);
        ASSERT_TRUE(clipboardOffers(c.target));
        auto action = pasteAction();
        EXPECT_EQ(action->shouldShowAction(), c.shown);
        // Run even where the action would not be shown, so plain text must also end the pick
        // without adding a picture.
        action->runAction();
        EXPECT_TRUE(receiver->added.empty());
        EXPECT_EQ(receiver->calls, (std::vector<std::string>{"dropStrategy"}));
        receiver->calls.clear();
        EXPECT_EQ(menuHost->done, 1) << "the pick ends";
    }
}

TEST_F(MYRImageActionsDesktopTest, APersonPicksAPictureFromThePicturesFolderWithAClick)
{
    auto action = MYRCameraRollAction::create();
    action->setImageSourceDelegate(receiver);
    action->setViewControllerDelegate(menuHost);
    action->setPresentingPopover(popover);
    action->runAction();
    auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(root->presentedViewController());
    ASSERT_TRUE(picker);
    auto grid = std::dynamic_pointer_cast<ui::CollectionView>(picker->topViewController()->view());
    ASSERT_TRUE(grid);
    desk.host()->tick();
    // The cells are filled while the host runs, so the click waits until the second one exists and
    // has content.
    ASSERT_TRUE(desk.pumpUntil([&] {
        auto cell = grid->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(1, 0));
        return cell && !cell->contentView()->subviews().empty();
    }));
    desk.host()->tick();
    desk.screenshot().save("photo_picker_window.png");

    // large.png, p.jpg, p.png, p.tiff: the second is the JPEG.
    auto cell = grid->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(1, 0));
    // The point (50, 50) is inside the cell, and a null view converts it to the window's
    // coordinates, which xdotool then uses on the screen.
    const ui::Point centre = cell->convertPointToView({50, 50}, nullptr);
    ns::testing::run(display() + "xdotool mousemove " + std::to_string(int(centre.x)) + " " +
                     std::to_string(int(centre.y)) + " click 1");
    // The click reaches the host as an X event, so the host must be pumped before the receiver can
    // have the picture.
    ASSERT_TRUE(desk.pumpUntil([&] { return !receiver->added.empty(); }));
    EXPECT_EQ(receiver->added[0].name, "p.jpg");
    EXPECT_LE(difference(receiver->added[0].image, readAll(dir / "Pictures" / "p.jpg.rgb")), 2);
    EXPECT_EQ(receiver->usage, (std::vector<std::pair<long, long>>{{0, 1}}));
    EXPECT_EQ(menuHost->done, 1);
    // The picker may still be closing when the picture arrives, so its end is waited for on its
    // own.
    EXPECT_TRUE(desk.pumpUntil([&] { return root->presentedViewController() == nullptr; })) << "the picker closed";
}

} // namespace
