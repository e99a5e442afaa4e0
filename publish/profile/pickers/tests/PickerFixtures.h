#pragma once

// What the picker tests share: the kit's bundle and fonts, a window, the manual clock, a pictures folder made
// by PIL and ffmpeg, and the container's recording delegate.
#include "imagepanel/tests/PicturesFolder.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/system/AssetPickerController.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/PhotoDoubles.h"
#include "publish/profile/pickers/GXAlbumPickerController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace pickers_testing {

// 40 photos in the folder, "Summer" with 12 photos and 3 videos, "Été 2023 — 夏" with 5 photos. Photo n of a
// folder is 64 × 48 of one colour that names it.
inline constexpr const char* kAlbumsScript = R"(
import os, subprocess, sys
from PIL import Image
out = sys.argv[1]
def photos(folder, count, base):
    os.makedirs(folder, exist_ok=True)
    for n in range(count):
        Image.new('RGB', (64, 48), ((base + n * 6) % 256, (n * 37) % 256, 200)).save('%s/photo%02d.png' % (folder, n))
photos(out, 40, 0)
photos(out + '/Summer', 12, 100)
photos(out + '/\u00c9t\u00e9 2023 \u2014 \u590f', 5, 50)
for n in range(3):
    subprocess.run(['ffmpeg', '-loglevel', 'error', '-f', 'lavfi', '-i', 'color=c=red:s=32x32:d=0.2',
                    '-pix_fmt', 'yuv420p', out + '/Summer/clip%d.mp4' % n], check=True)
)";

class RecordingPickerDelegate : public ui::AssetPickerControllerDelegate {
public:
    void assetPickerControllerDidFinishPickingMediaWithInfo(ui::AssetPickerController&,
                                                            const std::vector<ui::ImagePickerMediaInfo>& info) override
    {
        picked.push_back(info);
    }
    void assetPickerControllerDidCancel(ui::AssetPickerController&) override { ++cancelled; }
    std::vector<std::vector<ui::ImagePickerMediaInfo>> picked;
    int cancelled = 0;
};

// The caller's five steps: the list, the container with it as its root and its parent, the delegate, and the
// container as the window's root.
struct OpenedPicker {
    std::shared_ptr<GXAlbumPickerController> list;
    std::shared_ptr<ui::AssetPickerController> container;
};
inline OpenedPicker openPicker(ui::Window& window, const std::shared_ptr<RecordingPickerDelegate>& delegate,
                               bool single)
{
    OpenedPicker opened;
    opened.list = GXAlbumPickerController::create();
    opened.list->setSingleSelection(single);
    opened.container = ui::AssetPickerController::create(opened.list);
    opened.list->setParent(opened.container);
    opened.container->setPickerDelegate(delegate);
    window.setRootViewController(opened.container);
    return opened;
}

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        idiom_ = ns::Device::userInterfaceIdiom();
        screen_ = ui::Screen::mainScreen()->bounds();
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        ns::Device::setUserInterfaceIdiom(idiom_);
        ui::Screen::mainScreen()->setBounds(screen_);
    }
    // A device of that kind and screen, turned to the screen's shape.
    void useDevice(ns::Device::Idiom idiom, ui::Size size)
    {
        ns::Device::setUserInterfaceIdiom(idiom);
        ui::Application::sharedApplication()->screenDidChangeSize(size, size.width < size.height
                                                                            ? ns::Device::Orientation::Portrait
                                                                            : ns::Device::Orientation::LandscapeLeft);
        window->setFrame({0, 0, size.width, size.height});
    }

    // Lets the grid's decoding queue finish what it was given, then shows the results.
    void waitForThumbnails(ui::AssetGridController& grid)
    {
        scope.advance(0.1);
        ns::dispatch::sync(grid.thumbnailQueue(), [] {});
        scope.advance(0.1);
    }
    // The screen as the host shows it, alerts included, into $PELLOC_TEST_PNG_DIR.
    void writeScreenPng(const std::string& name)
    {
        window->layoutIfNeeded();
        ui::testing::writeTestPng(
            ui::Application::sharedApplication()->compositeVisibleWindows(ui::Screen::mainScreen()->bounds(), 1), name);
    }

    ui::testing::ApplicationScope scope;
    std::shared_ptr<ui::Window> window;

private:
    ns::Device::Idiom idiom_ = ns::Device::Idiom::Unspecified;
    ui::Rect screen_;
};

} // namespace pickers_testing
