// The community grid of 1,000 records scrolled from top to bottom on the manual clock, frame by frame (an offset
// step, one 60 Hz frame of the clock, the window laid out and composited at scale 2), against the same grid whose
// cells are blank, in one run with the frames of the two interleaved; the median frames and their ratio. Every
// record names one cover, cached before the run, so cells take it from the image cache as a warm grid does.
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "sharedui/base/OGQNetwork.h"
#include "sharedui/content/feed/OGQCommunityCollectionData.h"
#include "sharedui/content/feed/OGQCommunityModel.h"
#include "sharedui/content/community/OGQCommunityProjectCollectionView.h"
#include "sharedui/content/community/OGQCommunityProjectCollectionViewCell.h"
#include "sharedui/content/community/OGQCommunityView.h"
#include "sharedui/content/OGQImageCache.h"
#include "platform/ui/controls/ImageView.h"
#include "sharedui/content/testing/RecordingCommunityDelegate.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int kRecords = 1000;
const char* const kCover = "http://bench.invalid/cover.png";

std::shared_ptr<OGQCommunityCollectionData> feedOfRecords()
{
    auto projects = ns::Array::create();
    for (int id = 1; id <= kRecords; ++id)
        projects->addObject(ns::Value(ns::Dictionary::create(
            {{"id", ns::Value(id)},
             {"name", ns::Value("Project " + std::to_string(id))},
             {"covers", ns::Value(ns::Dictionary::create({{"404", ns::Value(kCover)}}))},
             {"stats", ns::Value(ns::Dictionary::create({{"appreciations", ns::Value(10 * id)}}))}})));
    auto feed = OGQCommunityCollectionData::initUsingCollectionID(std::nullopt);
    feed->storeAssets(ns::Dictionary::create({{"projects", ns::Value(projects)}}));
    return feed;
}

// A window with the community panel, its feed already in the model; blank cells when asked.
struct Screen {
    Screen(const std::shared_ptr<content_testing::RecordingCommunityDelegate>& host, bool blank)
    {
        window->setBackgroundColor(ui::Color{0.88, 0.88, 0.88, 1});
        panel = OGQCommunityView::initWithFrame({0, 0, 1024, 768}, host);
        window->addSubview(panel);
        grid = panel->communityProjectCollectionView();
        if (blank)
            grid->registerClass(ui::CollectionView::CellMaker([] {
                                    auto cell = ui::CollectionViewCell::create();
                                    cell->setBackgroundColor(ui::Color{1, 1, 1, 1});
                                    return cell;
                                }),
                                OGQCommunityProjectCollectionViewCell::kIdentifier);
        grid->reloadData();
        window->layoutIfNeeded();
        end = grid->contentSize().height - grid->bounds().height();
    }
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<OGQCommunityView> panel;
    std::shared_ptr<OGQCommunityProjectCollectionView> grid;
    double end = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_CommunityGridScroll(benchmark::State& state)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    ui::testing::ApplicationScope scope;
    OGQNetwork::instance()->setNetworkState(OGQNetwork::WiFi);
    OGQImageCache::instance()->thumbnailImageCache()->put(
        cg::Image::create(436, 404, cg::PixelFormat::RGBA8Premultiplied), kCover);
    // No collection: the grids' own first requests end at once and leave the feed set here in place.
    auto host = std::make_shared<content_testing::RecordingCommunityDelegate>();
    host->collectionId = std::nullopt;
    OGQCommunityModel::instance()->setCommunityCollectionData(feedOfRecords());
    Screen full(host, false), blank(host, true);
    if (full.grid->numberOfItemsInSection(0) != kRecords || full.end <= 0) {
        state.SkipWithError("the grid did not take the records");
        return;
    }
    const double step = full.grid->bounds().height() / 4;
    std::vector<double> fullFrames, blankFrames;
    const auto frame = [&](Screen& screen, double y, std::vector<double>& times) {
        const auto start = std::chrono::steady_clock::now();
        screen.grid->setContentOffset({0, std::min(screen.end, y)});
        scope.advance(1.0 / 60);
        screen.window->layoutIfNeeded();
        auto picture = ca::Compositor::renderImage(*screen.window->layer(), 2);
        benchmark::DoNotOptimize(picture);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    };
    for (auto _ : state) {
        full.grid->setContentOffset({0, 0});
        blank.grid->setContentOffset({0, 0});
        for (double y = step; y < full.end + step; y += step) {
            frame(full, y, fullFrames);
            frame(blank, y, blankFrames);
        }
    }
    const double fullMs = median(fullFrames), blankMs = median(blankFrames);
    // What the last frame showed: cells with their covers on one side, blank ones on the other.
    long covered = 0, blanks = 0;
    for (const auto& cell : full.grid->visibleCells())
        if (auto projectCell = std::dynamic_pointer_cast<OGQCommunityProjectCollectionViewCell>(cell))
            covered += projectCell->imageView()->image() ? 1 : 0;
    for (const auto& cell : blank.grid->visibleCells())
        blanks += std::dynamic_pointer_cast<OGQCommunityProjectCollectionViewCell>(cell) ? 0 : 1;
    state.counters["covered_cells"] = double(covered);
    state.counters["blank_cells"] = double(blanks);
    state.counters["records"] = kRecords;
    state.counters["frame_ms"] = fullMs;
    state.counters["blank_frame_ms"] = blankMs;
    state.counters["ratio_to_blank"] = blankMs > 0 ? fullMs / blankMs : 0;
    OGQCommunityModel::instance()->setCommunityCollectionData(nullptr);
    OGQImageCache::instance()->thumbnailImageCache()->flushCache();
    OGQNetwork::instance()->setNetworkState(OGQNetwork::None);
}
BENCHMARK(BM_CommunityGridScroll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(2);

} // namespace
