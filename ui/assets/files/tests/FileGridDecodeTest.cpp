// The file grid's thumbnails decoded off the main thread: a scroll of the grid decodes no picture there, the
// tiles show their placeholder until their pictures come, and a rendition that is no picture (an HTML page, an
// empty body, a cut PNG) leaves its tile without one, as a missing rendition does.
#include "ui/assets/files/VoruzaAssetFilteredDataSource.h"
#include "ui/assets/files/VoruzaFileBrowserGridCells.h"
#include "ui/assets/files/VoruzaFileBrowserGridViewController.h"

#include "ui/assets/VoruzaAssetBrowser.h"

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/testing/ScriptedAssetFolder.h"
#include "model/network/VoruzaCloud.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/testing/DecodeThreads.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace file_grid_decode_test {

namespace {

std::vector<std::uint8_t> tilePng(int n)
{
    auto context = cg::BitmapContext::create(130, 90);
    context->setFillColor(cg::Color{0.2 + 0.07 * (n % 10), 0.4, 0.9 - 0.07 * (n % 10), 1});
    context->fillRect({0, 0, 130, 90});
    return cg::encodeImage(context->makeImage(), cg::ImageType::PNG);
}

// The first three files' renditions are what a server or a spoilt cache gives in place of a picture.
enum class Rendition { Picture, HTMLPage, Empty, CutPNG };

std::shared_ptr<const ns::Data> renditionBytes(int n, Rendition kind)
{
    std::vector<std::uint8_t> bytes;
    switch (kind) {
    case Rendition::Picture:
        bytes = tilePng(n);
        break;
    case Rendition::HTMLPage: {
        const std::string page = "<!DOCTYPE html><html><body>Sign in to the network</body></html>";
        bytes.assign(page.begin(), page.end());
        break;
    }
    case Rendition::Empty:
        break;
    case Rendition::CutPNG:
        bytes = tilePng(n);
        bytes.resize(bytes.size() / 2);
        break;
    }
    return std::make_shared<const ns::Data>(bytes.data(), bytes.size());
}

// A listed picture whose rendition the cache answers at once with the bytes given.
class CachedRenditionFile : public VoruzaAssetFile {
public:
    CachedRenditionFile(int n, Rendition kind) : kind_(kind), bytes_(renditionBytes(n, kind))
    {
        setName("Picture " + std::to_string(n) + ".png");
        setType("image/png");
        setGUID("decode-file-" + std::to_string(n));
        setRenderable(true);
        setOptionalMetadata(ns::Dictionary::create({{"width", ns::Value(1200L)}, {"height", ns::Value(900L)}}));
    }
    void getRenditionWithType(int, cg::Size, int, ProgressBlock, CompletionBlock onCompletion, CancellationBlock,
                              ErrorBlock) override
    {
        if (onCompletion)
            onCompletion(*bytes_, true);
    }
    Rendition kind() const { return kind_; }

private:
    Rendition kind_;
    std::shared_ptr<const ns::Data> bytes_;
};

constexpr int kFiles = 120;

class FileGridDecodeTest : public ::testing::Test {
protected:
    FileGridDecodeTest()
    {
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        VoruzaAssetBrowserCollectionViewController::registerNibs();
        VoruzaAssetDataSource::Items files;
        const Rendition spoilt[] = {Rendition::HTMLPage, Rendition::Empty, Rendition::CutPNG};
        for (int n = 0; n < kFiles; ++n)
            files.push_back(std::make_shared<CachedRenditionFile>(n, n < 3 ? spoilt[n] : Rendition::Picture));
        source->setTargetFolder(folder);
        (void)source->loadItems(); // the one request, answered next
        folder->answerOldest(files, false);
        grid->setCloud(VoruzaCloud::create());
        grid->setDataSource(source);
        grid->view()->setFrame(window->bounds());
        window->addSubview(grid->view());
        grid->refreshAnimated(false);
    }
    ~FileGridDecodeTest() override { ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone); }

    std::vector<std::shared_ptr<VoruzaFileBrowserGridViewAssetViewCell>> tiles() const
    {
        std::vector<std::shared_ptr<VoruzaFileBrowserGridViewAssetViewCell>> shown;
        for (const auto& cell : grid->collectionView()->visibleCells())
            if (auto tile = std::dynamic_pointer_cast<VoruzaFileBrowserGridViewAssetViewCell>(cell))
                shown.push_back(tile);
        return shown;
    }
    Rendition kindOf(const VoruzaFileBrowserGridViewAssetViewCell& tile) const
    {
        const int n = std::stoi(tile.guid().substr(std::string("decode-file-").size()));
        return n < 3 ? std::array{Rendition::HTMLPage, Rendition::Empty, Rendition::CutPNG}[std::size_t(n)]
                     : Rendition::Picture;
    }
    // Every tile of a picture shows one; the others, whatever their placeholder, show no decoded picture.
    [[nodiscard]] bool picturesShown()
    {
        window->layoutIfNeeded();
        const auto shown = tiles();
        return !shown.empty() && std::all_of(shown.begin(), shown.end(), [this](const auto& tile) {
            return kindOf(*tile) != Rendition::Picture || bool(tile->image());
        });
    }

    ui::testing::ApplicationScope app;
    std::shared_ptr<voruza::testing::ScriptedAssetFolder> folder =
        std::make_shared<voruza::testing::ScriptedAssetFolder>();
    std::shared_ptr<VoruzaAssetFilteredDataSource> source = VoruzaAssetFilteredDataSource::create();
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<VoruzaFileBrowserGridViewController> grid = VoruzaFileBrowserGridViewController::create();
};

TEST_F(FileGridDecodeTest, AListStepDecodesNoPictureOnTheMainThread)
{
    cg::testing::DecodeThreads decodes;
    window->layoutIfNeeded();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return picturesShown(); }));
    auto& view = *grid->collectionView();
    const double end = view.contentSize().height - view.bounds().height();
    ASSERT_GT(end, view.bounds().height()) << "more than a screen to scroll";
    // Fresh pictures, then the same ones again with the decoded pictures forgotten.
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "decoded again" : "first decodes");
        if (again)
            ns::ImageDownloadCache::shared().purgeMemory();
        decodes.reset();
        for (double y = 0; y <= end; y += view.bounds().height() / 2) {
            view.setContentOffset({0, y});
            window->layoutIfNeeded();
            EXPECT_EQ(decodes.onMainThread(), 0u) << "at " << y;
            ASSERT_TRUE(ns::testing::runMainUntil([&] { return picturesShown(); })) << "at " << y;
        }
        EXPECT_EQ(decodes.onMainThread(), 0u);
        EXPECT_GT(decodes.offMainThread(), 0u);
    }
}

TEST_F(FileGridDecodeTest, ATileWhoseRenditionIsNoPictureShowsNoneAndTheRestTheirPictures)
{
    window->layoutIfNeeded();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return picturesShown(); }));
    const auto noPreview = VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-no-preview-image");
    std::map<Rendition, int> seen;
    for (const auto& tile : tiles()) {
        const Rendition kind = kindOf(*tile);
        ++seen[kind];
        if (kind == Rendition::Picture) {
            ASSERT_TRUE(tile->image()) << tile->guid();
            EXPECT_EQ(tile->image()->width(), 130) << tile->guid();
            continue;
        }
        // The grid's missing look: the no-preview mark when online, nothing offline; never a picture of the bytes.
        const std::optional<cg::Image> shown = tile->image();
        EXPECT_TRUE(!shown || (noPreview && shown->data() == noPreview->data())) << tile->guid();
    }
    EXPECT_EQ(seen[Rendition::HTMLPage], 1);
    EXPECT_EQ(seen[Rendition::Empty], 1);
    EXPECT_EQ(seen[Rendition::CutPNG], 1);
    ui::testing::writeTestPng(ui::testing::render(*grid->view()), "file_grid_failed_tiles");
}

} // namespace

} // namespace file_grid_decode_test
