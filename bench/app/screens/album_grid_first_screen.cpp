// The album list opened over a pictures folder of 1,000 pictures until the saved photos' grid shows its first
// screenful of thumbnails, as a ratio to decoding those same thumbnails alone with the landed decoder, in one run.
// Prints each run and the median; the goal is 1.5 or less.
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/system/AssetPickerController.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/profile/pickers/GXAlbumPickerController.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPictures = 1000;
constexpr int kRuns = 7;

// 1,000 camera-sized pictures of their own colours, written once by our own encoder.
void fillFolder(const std::filesystem::path& pictures)
{
    std::filesystem::create_directories(pictures);
    for (int n = 0; n < kPictures; ++n) {
        auto image = cg::Image::create(640, 480, cg::PixelFormat::RGB8);
        std::uint8_t* p = image.mutableData();
        for (int i = 0; i < 640 * 480; ++i) {
            p[3 * i] = std::uint8_t(n * 7 + i % 640 / 4);
            p[3 * i + 1] = std::uint8_t(n * 13 + i / 640 / 3);
            p[3 * i + 2] = std::uint8_t(n * 3);
        }
        char name[32];
        std::snprintf(name, sizeof name, "photo%04d.jpg", n);
        cg::writeImageFile(image, (pictures / name).string(), cg::ImageType::JPEG);
    }
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main()
{
    const auto dir = std::filesystem::temp_directory_path() / ("album-grid-bench-" + std::to_string(::getpid()));
    const auto pictures = dir / "Pictures";
    std::filesystem::create_directories(dir / "roots" / "config");
    std::ofstream(dir / "roots" / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures.string() << "\"\n";
    ns::testing::FileRoots::use((dir / "roots").string());
    fillFolder(pictures);

    std::vector<double> ratios;
    for (int run = 0; run < kRuns; ++run) {
        ui::testing::ApplicationScope scope;
        auto window = ui::Window::create({0, 0, 1024, 768});
        window->makeKeyAndVisible();

        // The picker as its callers build it, until the grid on top shows every thumbnail in sight.
        const auto start = Clock::now();
        auto list = GXAlbumPickerController::create();
        auto container = ui::AssetPickerController::create(list);
        list->setParent(container);
        window->setRootViewController(container);
        std::shared_ptr<ui::AssetGridController> grid;
        std::size_t inSight = 0;
        const bool shown = ns::RunLoop::main().runUntil(
            [&] {
                grid = std::dynamic_pointer_cast<ui::AssetGridController>(container->topViewController());
                if (!grid || !grid->isViewLoaded())
                    return false;
                window->layoutIfNeeded();
                inSight = grid->collectionView()->visibleCells().size();
                return inSight > 0 && grid->thumbnailCount() >= inSight;
            },
            std::chrono::seconds(120));
        const double picker = seconds(Clock::now() - start);
        if (!shown) {
            std::fprintf(stderr, "the grid never showed its first screen\n");
            return 1;
        }

        // The same thumbnails decoded alone, one after the other, as the grid's queue does.
        const std::string folder = pictures.string();
        const auto alone = Clock::now();
        for (std::size_t n = 0; n < inSight; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "photo%04zu.jpg", n);
            if (!ui::PicturesFolderLibrary::assetNamed(folder, name)->aspectRatioThumbnail())
                return 1;
        }
        const double decode = seconds(Clock::now() - alone);
        ratios.push_back(picker / decode);
        std::printf("run %d: %zu thumbnails, picker %.1f ms, decoding alone %.1f ms, ratio %.2f\n", run + 1, inSight,
                    picker * 1e3, decode * 1e3, ratios.back());
        window->setRootViewController(nullptr);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("median ratio %.2f (goal 1.5 or less)\n", ratios[ratios.size() / 2]);
    ns::testing::FileRoots::use("");
    std::error_code ignored; // a temporary folder left behind is no failure of the measurement
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
