// The file browser's grid of 1,000 files scrolled from top to bottom one screen per step on the manual clock (an
// offset step, one 60 Hz frame of the clock, the grid laid out: the waterfall layout asks every tile's size and
// the grid configures each tile that comes into view, its thumbnail's cached rendition handed to a worker to decode and
// the pictures decoded meanwhile shown), against
// the same grid whose file tiles are plain cells (the ceiling), and against plain cells that each show an
// already-decoded picture of the thumbnail's size (a second ceiling: what showing a picture costs without its
// decode), the steps of the three interleaved in one run. Prints the median step of each and the grid's ratio to
// each ceiling; the goal is 1.5 or less against plain cells.
#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/testing/ScriptedAssetFolder.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/network/VoruzaCloud.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "ui/assets/files/VoruzaAssetFilteredDataSource.h"
#include "ui/assets/files/VoruzaFileBrowserGridCells.h"
#include "ui/assets/files/VoruzaFileBrowserGridViewController.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFiles = 1000;
constexpr int kRuns = 5;

// A listed picture whose rendition is in the cache: answered at once, from the cache, with its PNG.
class FileGridBenchCachedFile : public VoruzaAssetFile {
public:
    FileGridBenchCachedFile(int n, std::shared_ptr<const ns::Data> png) : png_(std::move(png))
    {
        static const char* const stems[] = {"Ελληνικό τοπίο", "日本の写真", "Crème brûlée", "Straße am Fluß"};
        setName(std::string(stems[n % 4]) + " " + std::to_string(n) + ".png");
        setType("image/png");
        setGUID("bench-file-" + std::to_string(n));
        setModificationDate(std::chrono::system_clock::now() - std::chrono::hours(n));
        setRenderable(true);
        // Pictures of several proportions, so the columns' tiles differ in height.
        const long widths[] = {4000, 3000, 1200, 800};
        const long heights[] = {3000, 4000, 1200, 1800};
        setOptionalMetadata(
            ns::Dictionary::create({{"width", ns::Value(widths[n % 4])}, {"height", ns::Value(heights[(n / 4) % 4])}}));
    }
    void getRenditionWithType(int, cg::Size, int, ProgressBlock, CompletionBlock onCompletion, CancellationBlock,
                              ErrorBlock) override
    {
        if (onCompletion)
            onCompletion(*png_, true);
    }

private:
    std::shared_ptr<const ns::Data> png_;
};

std::shared_ptr<const ns::Data> thumbnailPng()
{
    auto context = cg::BitmapContext::create(350, 264);
    context->setFillColor(cg::Color{0.8, 0.3, 0.4, 1});
    context->fillRect({0, 0, 350, 264});
    const auto bytes = cg::encodeImage(context->makeImage(), cg::ImageType::PNG);
    return std::make_shared<const ns::Data>(bytes.data(), bytes.size());
}

enum class FileGridBenchTiles { Files, PlainCells, PictureCells };

// A window holding a grid of the source's files; with plain cells its file tiles are blank cells, with picture
// cells each blank cell shows the one decoded picture, made once.
struct FileGridBenchScreen {
    FileGridBenchScreen(const std::shared_ptr<VoruzaAssetFilteredDataSource>& source, FileGridBenchTiles tiles,
                        const cg::Image& picture = {})
    {
        grid->setCloud(VoruzaCloud::create());
        grid->setDataSource(source);
        grid->view()->setFrame(window->bounds());
        window->addSubview(grid->view());
        if (tiles != FileGridBenchTiles::Files)
            grid->collectionView()->registerClass(ui::CollectionView::CellMaker([tiles, picture] {
                                                      auto cell = ui::CollectionViewCell::create();
                                                      cell->setBackgroundColor(ui::Color{1, 1, 1, 1});
                                                      if (tiles == FileGridBenchTiles::PictureCells) {
                                                          auto view = ui::ImageView::create();
                                                          view->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                                                                    ui::ViewAutoresizingFlexibleHeight);
                                                          view->setImage(picture);
                                                          cell->contentView()->addSubview(view);
                                                      }
                                                      return cell;
                                                  }),
                                                  VoruzaFileBrowserGridViewAssetViewCell::kReuseIdentifier);
        grid->refreshAnimated(false);
        window->layoutIfNeeded();
        view = grid->collectionView();
        end = view->contentSize().height - view->bounds().height();
    }
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<VoruzaFileBrowserGridViewController> grid = VoruzaFileBrowserGridViewController::create();
    std::shared_ptr<ui::CollectionView> view;
    double end = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main()
{
    kittest::TempDir roots;
    ns::testing::FileRoots::use(roots.path());
    ns::UserDefaults::resetStandardUserDefaults();
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    ui::testing::ApplicationScope scope;
    VoruzaAssetBrowserCollectionViewController::registerNibs();

    const auto png = thumbnailPng();
    VoruzaAssetDataSource::Items files;
    for (int n = 0; n < kFiles; ++n)
        files.push_back(std::make_shared<FileGridBenchCachedFile>(n, png));
    auto folder = std::make_shared<voruza::testing::ScriptedAssetFolder>();
    auto source = VoruzaAssetFilteredDataSource::create();
    source->setTargetFolder(folder);
    (void)source->loadItems(); // the one request, answered next
    folder->answerOldest(files, false);

    const cg::Image decoded = cg::decodeImage(png->bytes(), png->length());
    FileGridBenchScreen full(source, FileGridBenchTiles::Files), plain(source, FileGridBenchTiles::PlainCells),
        pictured(source, FileGridBenchTiles::PictureCells, decoded);
    if (full.view->numberOfItemsInSection(0) != kFiles || full.end <= 0) {
        std::fprintf(stderr, "the grid did not take the files (%ld items)\n", full.view->numberOfItemsInSection(0));
        return 1;
    }
    const double step = full.view->bounds().height();
    const auto stepOf = [&](FileGridBenchScreen& screen, double y, std::vector<double>& times) {
        const auto start = Clock::now();
        screen.view->setContentOffset({0, std::min(screen.end, y)});
        scope.advance(1.0 / 60);
        screen.window->layoutIfNeeded();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    };
    std::vector<double> ratios, pictureRatios;
    for (int run = 0; run < kRuns; ++run) {
        std::vector<double> fullSteps, plainSteps, pictureSteps;
        for (auto* screen : {&full, &plain, &pictured})
            screen->view->setContentOffset({0, 0});
        scope.advance(1.0 / 60);
        for (double y = step; y < full.end + step; y += step) {
            stepOf(full, y, fullSteps);
            stepOf(plain, y, plainSteps);
            stepOf(pictured, y, pictureSteps);
        }
        const double fullMs = median(fullSteps), plainMs = median(plainSteps), pictureMs = median(pictureSteps);
        ratios.push_back(plainMs > 0 ? fullMs / plainMs : 0);
        pictureRatios.push_back(pictureMs > 0 ? fullMs / pictureMs : 0);
        std::printf("run %d: %zu steps, grid %.3f ms, plain cells %.3f ms, ratio %.2f; picture cells %.3f ms, "
                    "ratio %.2f\n",
                    run + 1, fullSteps.size(), fullMs, plainMs, ratios.back(), pictureMs, pictureRatios.back());
    }
    // What the last step showed, once its thumbnails came off their workers: tiles with their thumbnails on one
    // side, blank cells on the other.
    (void)ns::testing::runMainUntil([&] {
        for (const auto& cell : full.view->visibleCells())
            if (auto tile = std::dynamic_pointer_cast<VoruzaFileBrowserGridViewAssetViewCell>(cell);
                tile && !tile->image())
                return false;
        return true;
    }); // a bound for liveness: tiles still without a picture show in the count below
    long shown = 0, blank = 0;
    for (const auto& cell : full.view->visibleCells())
        if (auto tile = std::dynamic_pointer_cast<VoruzaFileBrowserGridViewAssetViewCell>(cell))
            shown += tile->image() ? 1 : 0;
    for (const auto& cell : plain.view->visibleCells())
        blank += std::dynamic_pointer_cast<VoruzaFileBrowserGridViewAssetViewCell>(cell) ? 0 : 1;
    std::printf("files %d, tiles with thumbnails at the end %ld, plain cells %ld\n", kFiles, shown, blank);
    std::printf("median ratio %.2f (goal 1.5 or less); against cells showing a decoded picture %.2f\n", median(ratios),
                median(pictureRatios));
    ns::testing::FileRoots::use("");
    return shown > 0 && blank > 0 ? 0 : 1;
}
