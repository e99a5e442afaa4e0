/*
 * Checks the market grid from its layout arithmetic up to rendered pixels: item sizes, dimming by
 * filter, paging by scroll, the download button and pictures that cannot be decoded. The size and
 * dimming tests work on assets built from JSON text, while the others use a fixture that puts the
 * grid in a window over a data source fed by a loopback server. Tests that touch cells first start
 * a load and wait until the source and the collection view agree on the number of items. Pictures
 * arrive later than the items, so they are waited for separately.
 */
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "ui/market/browser/VoruzaMarketCategory.h"
#include "platform/ca/Compositor.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/testing/DecodeThreads.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/net/URLError.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "ui/market/browser/VoruzaMarketAssetCollectionViewController.h"
#include "ui/market/browser/VoruzaMarketAssetMainViewController.h"
#include "ui/market/browser/VoruzaMarketDataSource.h"

#include "ui/market/browser/VoruzaMarketCategory.h"

#include "MarketTestSupport.h"

#include <algorithm>
#include <map>

namespace {

using Grid = VoruzaMarketAssetCollectionViewController;
using Cell = VoruzaMarketAssetCollectionViewCell;

// An asset of the given own size, thumbnail size and category, as the service describes one.
VoruzaMarketAsset::Ptr assetOf(cg::Size own, cg::Size thumb, const std::string& category = "icons")
{
    // The cast cuts off fractions, so only whole sizes reach the asset unchanged.
    auto number = [](double value) { return std::to_string(int(value)); };
    const std::string json =
        R"({"id": "a-)" + category + R"(", "title": "A", "width": )" + number(own.width) + R"(, "height": )" +
        number(own.height) +
        R"(, "_links": {"renditions": [{"name": "thumb", "href": "http://127.0.0.1:9/thumb", "width": )" +
        number(thumb.width) + R"(, "height": )" + number(thumb.height) + R"(}]}, "_embedded": {"category": {"id": ")" +
        category + R"(", "name": ")" + category + R"("}}})";
    auto parsed = ns::JSONSerialization::JSONObjectWithData(json);
    // EXPECT is used because a function that returns a value cannot contain ASSERT, which returns
    // nothing. The text is printed with the failure to show what did not parse.
    EXPECT_TRUE(parsed && parsed->dictionary()) << json;
    return VoruzaMarketAsset::initWithData(parsed ? parsed->dictionary() : nullptr, nullptr);
}

TEST(MarketGridSizes, ItemsFollowTheirThumbnails)
{
    struct Case {
        const char* what;
        cg::Size own, thumb;
        ui::Size expected;
    };
    // The expected heights are a picture box plus 52, with an inner width of 160 - 2 = 158. A 400
    // x 300 thumbnail scales to 158 * 300 / 400 = 118.5, rounded up to 119, and 119 + 52 = 171.
    // The 100 x 80 one is narrower than 158 and keeps its 80, giving 132. The square is 158 + 52 =
    // 210. It needs the asset to be smaller in both directions: 50 x 400 is smaller in width only
    // and is scaled to 171 like the first.
    for (const auto& c : std::vector<Case>{
             {"wide thumbnail, scaled to the inner width, halves away from zero", {1000, 800}, {400, 300}, {160, 171}},
             {"narrow thumbnail keeps its height", {1000, 800}, {100, 80}, {160, 132}},
             {"asset smaller than its thumbnail both ways: square", {50, 40}, {400, 300}, {160, 210}},
             {"smaller one way only: scaled", {50, 400}, {400, 300}, {160, 171}},
         }) {
        auto asset = assetOf(c.own, c.thumb);
        const auto size = Grid::itemSizeForAsset(*asset, 160);
        EXPECT_EQ(size.width, c.expected.width) << c.what;
        EXPECT_EQ(size.height, c.expected.height) << c.what;
    }
}

TEST(MarketGridSizes, TheHostFilterDimsTheOutsiders)
{
    auto grid = Grid::create();
    auto brush = assetOf({10, 10}, {10, 10}, "brushes");
    auto icon = assetOf({10, 10}, {10, 10}, "icons");
    // An exclusive filter dims the categories it names, an inclusive one dims those it does not
    // name. Read strictly, an empty inclusive list would dim everything; it counts as no filter
    // instead, so nothing is dimmed.
    struct Case {
        const char* what;
        std::vector<std::string> filter;
        bool inclusive;
        bool brushDimmed, iconDimmed;
    };
    for (const auto& c : std::vector<Case>{{"exclusive brushes", {"brushes"}, false, true, false},
                                           {"inclusive icons", {"icons"}, true, true, false},
                                           {"empty inclusive", {}, true, false, false},
                                           {"empty exclusive", {}, false, false, false}}) {
        // One grid serves all cases, so both settings are written each time and nothing carries
        // over from the case before.
        grid->setCategoryFilter(c.filter);
        grid->setFilterInclusive(c.inclusive);
        EXPECT_EQ(grid->isAssetDimmed(*brush), c.brushDimmed) << c.what;
        EXPECT_EQ(grid->isAssetDimmed(*icon), c.iconDimmed) << c.what;
    }
}

// The grid in a window over a data source of the loopback market.
class MarketGridTest : public markettest::MarketRecordTest {
protected:
    // The grid gets its data source before its view is first asked for. After that the usual order
    // of containment is kept: the controller is added as a child, its view is sized and inserted,
    // and only then is it told that the move is complete.
    MarketGridTest()
    {
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        source->setCloud(cloud);
        grid->setDataSource(source);
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        auto root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->addChildViewController(grid);
        grid->view()->setFrame(root->view()->bounds());
        root->view()->addSubview(grid->view());
        grid->didMoveToParentViewController(root.get());
    }
    // The idiom is set through a static call and outlives the fixture, so Phone is put back for
    // the tests that run later in the same process.
    ~MarketGridTest() override { ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone); }

    // Only requests for the asset list count here. The cells fetch their pictures from the same
    // server, and those requests would otherwise blur the number of pages asked.
    std::size_t assetRequests() const
    {
        std::size_t count = 0;
        for (const auto& request : server.requests())
            count += request.path == "/api/v1/market/assets";
        return count;
    }
    // Three things must hold in the same turn: the source has exactly this many assets, no request
    // is outstanding, and the collection view has taken over the number. Layout is forced in each
    // turn because the grid can ask for a further page when a layout leaves room.
    [[nodiscard]] bool loadedCount(std::size_t count)
    {
        return ns::testing::runMainUntil([&] {
            grid->collectionView()->layoutIfNeeded();
            return source->count() == count && !source->loadingItems() &&
                   grid->collectionView()->numberOfItemsInSection(0) == long(count);
        });
    }
    // Progress runs from 0 at the top to 1 at the bottom, measured on the part that can scroll.
    // With a content height of 3000 in a view of 1000, 0.8 gives an offset of 0.8 * 2000 = 1600.
    // The layout comes first so that the content size is up to date.
    void scrollTo(double progress)
    {
        auto& view = *grid->collectionView();
        view.layoutIfNeeded();
        const double scrollable = view.contentSize().height - view.bounds().size.height;
        view.setContentOffset({0, progress * scrollable});
    }

    // Declared ahead of the source, the grid and the window, so the application scope exists
    // before they are built and is the last of them to go.
    ui::testing::ApplicationScope app;
    std::shared_ptr<VoruzaMarketDataSource> source = VoruzaMarketDataSource::create();
    std::shared_ptr<Grid> grid = Grid::create();
    std::shared_ptr<ui::Window> window;
};

TEST_F(MarketGridTest, PagesComeAsTheScrollPassesEightyPercent)
{
    ASSERT_TRUE(source->loadItemsFromScratch(true, std::nullopt, VoruzaMarketAssetSortType::Featured, std::nullopt,
                                             std::nullopt, std::nullopt));
    ASSERT_TRUE(loadedCount(20));
    EXPECT_FALSE(grid->collectionView()->visibleCells().empty()) << "the first page reloads the grid";
    EXPECT_EQ(assetRequests(), 1u);

    // The threshold itself does not count as passed: the next page is asked for only beyond it.
    scrollTo(0.8);
    grid->scrollViewDidScroll(*grid->collectionView());
    EXPECT_EQ(assetRequests(), 1u) << "exactly 80 % asks nothing";
    EXPECT_FALSE(source->loadingItems());

    // The first event past the threshold starts page 2, and the others meet an outstanding
    // request, which the source answers by sending nothing. Once the page is in, the content is
    // about twice as tall, so the same offset lies well below 80 % and no third page follows.
    scrollTo(0.85);
    for (int event = 0; event < 5; ++event)
        grid->scrollViewDidScroll(*grid->collectionView());
    ASSERT_TRUE(loadedCount(40));
    EXPECT_EQ(assetRequests(), 2u) << "one page however many scroll events";
    EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(0), 40);
}

TEST_F(MarketGridTest, PagesThatDoNotFillTheGridAreFollowedByTheNextWithoutAScroll)
{
    // Taller than the whole catalogue: there is never anything to scroll.
    grid->view()->setFrame({0, 0, 1024, 4000});
    ASSERT_TRUE(source->loadItemsFromScratch(true, std::nullopt, VoruzaMarketAssetSortType::Featured, std::nullopt,
                                             std::nullopt, std::nullopt));
    // The wait is for the whole catalogue at once. Each page that leaves the grid unfilled leads
    // to the next, 20, 40, then 45 items, which makes the three requests counted below.
    ASSERT_TRUE(loadedCount(45));
    EXPECT_EQ(assetRequests(), 3u);
    EXPECT_FALSE(source->hasNextPage());
    // A further layout pass is the moment at which an unfilled grid would ask again. Without a
    // next page it must not.
    window->layoutIfNeeded();
    EXPECT_EQ(assetRequests(), 3u) << "nothing is asked past the last page";
}

TEST_F(MarketGridTest, CellsShowTheFilterAndTheFirstTapAsksForTheFirstUseDialogOnce)
{
    // An exclusive filter on brushes makes the brushes the dimmed cells and leaves the other
    // categories usable.
    grid->setCategoryFilter({"brushes"});
    grid->setFilterInclusive(false);
    ASSERT_TRUE(source->loadItemsFromScratch(true, std::nullopt, VoruzaMarketAssetSortType::Featured, std::nullopt,
                                             std::nullopt, std::nullopt));
    ASSERT_TRUE(loadedCount(20));
    std::shared_ptr<Cell> brush, other;
    // Keeps the last visible cell of each kind. Cells without an asset or a category are passed
    // over, since they could not be sorted to either side.
    for (const auto& visible : grid->collectionView()->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<Cell>(visible);
        auto asset = cell ? cell->asset() : nullptr;
        if (!asset || !asset->category())
            continue;
        (asset->category()->categoryID() == std::optional<std::string>("brushes") ? brush : other) = cell;
    }
    ASSERT_TRUE(brush && other);
    const auto brushPath = grid->collectionView()->indexPathForCell(*brush);
    ASSERT_TRUE(brushPath);
    // A dimmed cell stays in the grid but offers nothing to do: its button is hidden and its
    // selection is refused, while the other cell keeps its button.
    EXPECT_TRUE(brush->downloadOpenButton->isHidden());
    EXPECT_FALSE(grid->collectionViewShouldSelectItemAtIndexPath(*grid->collectionView(), *brushPath));
    EXPECT_FALSE(other->downloadOpenButton->isHidden());
    // The thumbnails arrive with their alpha.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return bool(brush->thumbnail()) && bool(other->thumbnail()); }));
    // Dimming draws the thumbnail at a tenth of its opacity and does not remove it.
    EXPECT_DOUBLE_EQ(brush->thumbnailImageView->alpha(), 0.1);
    EXPECT_DOUBLE_EQ(other->thumbnailImageView->alpha(), 1.0);
    window->layoutIfNeeded();
    ui::testing::writeTestPng(ca::Compositor::renderImage(*window->layer(), 1), "market_grid_brushes_dimmed");

    std::vector<std::string> heard;
    auto& center = ns::NotificationCenter::defaultCenter();
    for (const char* name : {ShowVoruzaMarketDesignLibraryFirstUseDialog, ShowVoruzaMarketDesignLibraryPopover})
        center.addObserver(this, name, nullptr, [&heard](const ns::Notification& n) { heard.push_back(n.name); });
    // The dialog depends on this stored setting, which must still be off here. The first tap posts
    // the dialog's notice and turns it on; the second and third find it on and post the popover's
    // notice, so three taps give one dialog and two popovers.
    EXPECT_FALSE(VoruzaCommonLearnedSettings::suppressAddMarketAssetToDesignLibraryInstructions());
    other->downloadOpenButtonTouchUpInside();
    EXPECT_TRUE(VoruzaCommonLearnedSettings::suppressAddMarketAssetToDesignLibraryInstructions());
    other->downloadOpenButtonTouchUpInside();
    other->downloadOpenButtonTouchUpInside();
    center.removeObserver(this, "");
    EXPECT_EQ(heard,
              (std::vector<std::string>{ShowVoruzaMarketDesignLibraryFirstUseDialog,
                                        ShowVoruzaMarketDesignLibraryPopover, ShowVoruzaMarketDesignLibraryPopover}));
}

TEST_F(MarketGridTest, TheSpinOpensOnlyAfterTwoSecondsAndASuccessfulSave)
{
    ASSERT_TRUE(source->loadItemsFromScratch(true, std::nullopt, VoruzaMarketAssetSortType::Featured, std::nullopt,
                                             std::nullopt, std::nullopt));
    ASSERT_TRUE(loadedCount(20));
    auto cell = std::dynamic_pointer_cast<Cell>(
        grid->collectionView()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(cell && cell->asset());
    auto asset = cell->asset();

    // Pressed, the card turns pale blue and is darkened by 8 % of black over all it shows.
    cell->layoutIfNeeded();
    const auto plainShot = ui::testing::render(*cell, 1);
    // The colour is sampled at row 30 in the middle of the cell, so the image has to be taller
    // than that. The point must show bare card, which the white check confirms before the cell is
    // pressed.
    ASSERT_GT(plainShot.height(), 30);
    const auto plain = ui::testing::pixel(plainShot, plainShot.width() / 2, 30);
    ASSERT_EQ(plain, (std::array<int, 4>{255, 255, 255, 255})) << "the card's white";
    cell->setHighlighted(true);
    // The black leaves 92 % of each channel: 227 gives 208.84, 238 gives 218.96 and 249 gives
    // 229.08, which round to the 209, 219 and 229 expected below.
    const auto pressedShot = ui::testing::render(*cell, 1);
    ui::testing::writeTestPng(pressedShot, "market_grid_cell_pressed");
    // The pressed card's pale blue (227, 238, 249) under 8 % of black.
    EXPECT_EQ(ui::testing::pixel(pressedShot, pressedShot.width() / 2, 30), (std::array<int, 4>{209, 219, 229, 255}));
    cell->setHighlighted(false);

    // Saved early: the spin still runs its two seconds.
    cell->animateDownloadAssetButton();
    // The save succeeds at once, but the cell keeps the result to itself until the spin has run
    // its time.
    cell->downloadDidFinish(true);
    // At 1.9 seconds the spin is still short of its two. The further 0.2 makes 2.1, and only then
    // are the cell and its asset both marked as downloaded.
    app.advance(1.9);
    EXPECT_TRUE(cell->isSpinning());
    EXPECT_FALSE(cell->isDownloaded());
    app.advance(0.2);
    EXPECT_FALSE(cell->isSpinning());
    EXPECT_TRUE(cell->isDownloaded());
    EXPECT_TRUE(asset->isDownloaded());

    // Spun out, then failed: the download look comes back and nothing is marked.
    asset->setDownloaded(false);
    // The cell and the asset each carry their own mark, so both are cleared before the second run.
    cell->setDownloaded(false);
    cell->animateDownloadAssetButton();
    // Three seconds is past the minimum, so the missing answer is all that keeps the button
    // spinning. When it comes, the spin ends in the same call, without another step of the clock.
    app.advance(3);
    EXPECT_TRUE(cell->isSpinning()) << "waits for the save's answer";
    EXPECT_FALSE(cell->isDownloaded());
    cell->downloadDidFinish(false);
    EXPECT_FALSE(cell->isSpinning());
    EXPECT_FALSE(cell->isDownloaded());
    EXPECT_FALSE(asset->isDownloaded());

    // Downloaded: a tap opens the asset.
    cell->setDownloaded(true);
    // Only the address of the notice's object is kept, to compare it with the asset of the tapped
    // cell.
    const void* opened = nullptr;
    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(this, VoruzaMarketAssetDidOpenAssetNotification, nullptr,
                       [&opened](const ns::Notification& n) { opened = n.object; });
    cell->downloadOpenButtonTouchUpInside();
    // The callback writes to a local variable by reference, so it is unregistered before that
    // variable goes.
    center.removeObserver(this, VoruzaMarketAssetDidOpenAssetNotification);
    EXPECT_EQ(opened, asset.get());
}

TEST_F(MarketGridTest, TheOneUpAdapterShowsTheLargeRenditionZoomableAndTellsAFailure)
{
    VoruzaMarketAssetViewAdapter adapter(servedAsset(3));
    EXPECT_EQ(adapter.name(), std::optional<std::string>("Asset 3"));
    EXPECT_EQ(adapter.GUID(), std::optional<std::string>("asset-3"));
    EXPECT_FALSE(adapter.href());
    EXPECT_FALSE(adapter.mimeType());
    std::shared_ptr<ui::View> shown;
    bool fullSize = false;
    // The false returned here is no failure: the picture is still to be fetched, and the view
    // comes later through the completion block.
    EXPECT_FALSE(adapter.loadAssetIntoView(
        [&](const std::shared_ptr<ui::View>& view, bool, bool full) {
            shown = view;
            fullSize = full;
        },
        nullptr));
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return shown != nullptr; }));
    auto image = std::dynamic_pointer_cast<ui::ImageView>(shown);
    ASSERT_TRUE(image && image->image());
    // The one-up page shows only a view larger than what it holds: the view has its picture's size.
    EXPECT_EQ(image->frame().size, (ui::Size{image->image().size().width, image->image().size().height}));
    EXPECT_GT(image->frame().size.width, 0);
    EXPECT_TRUE(fullSize);
    const auto asked = server.lastRequest("/api/v1/market/assets/asset-3/rendition");
    ASSERT_TRUE(asked);
    // The large rendition is chosen by the size parameter of the request, not by a separate path.
    EXPECT_EQ(asked->params.find("size")->second, "1024");

    // A failed request, and bytes that are no picture with status 200, reach the error block alone.
    using Body = voruza::testing::MarketAnswer::Body;
    // Four ways to fail, one per asset: 4 gets status 404, 5 an HTML page, 6 an empty body and 7 a
    // picture that breaks off. Only 5 and 7 deliver bytes that a decoder can reject, so the
    // decoding error is expected for those two.
    server.setAnswer("/api/v1/market/assets/asset-4/rendition", voruza::testing::MarketAnswer::of(404));
    server.setPictureAnswer(5, Body::HTMLPage);
    server.setPictureAnswer(6, Body::Absent);
    server.setPictureAnswer(7, Body::CutShort);
    for (int index : {4, 5, 6, 7}) {
        SCOPED_TRACE(index);
        VoruzaMarketAssetViewAdapter failing(servedAsset(index));
        ns::ErrorPtr error;
        // Starts as true so that the false checked below can only have come from the error block.
        bool thumbnail = true, completed = false;
        (void)failing.loadAssetIntoView([&](const std::shared_ptr<ui::View>&, bool, bool) { completed = true; },
                                        [&](const ns::ErrorPtr& e, bool available) {
                                            error = e;
                                            thumbnail = available;
                                        });
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return error != nullptr; }));
        EXPECT_FALSE(thumbnail);
        EXPECT_FALSE(completed);
        if (index == 5 || index == 7) // an empty body is the session's own failure: an answer without data
            EXPECT_EQ(error->code(), ns::kURLErrorCannotDecodeContentData);
    }
}

// Assets whose pictures come back as an HTML page, an empty body and a cut PNG, all with status 200: each of their
// cells shows the no-preview mark, the rest their thumbnails, and nothing ends the program.
TEST_F(MarketGridTest, ACellWhosePictureIsNoPictureShowsItsFailedMarkAndTheRestTheirPictures)
{
    using Body = voruza::testing::MarketAnswer::Body;
    // Assets 1 to 3 are taken because they lie on the first screen, where their cells can be
    // looked at without scrolling.
    const std::map<std::string, Body> spoilt = {
        {"asset-1", Body::HTMLPage}, {"asset-2", Body::Absent}, {"asset-3", Body::CutShort}};
    // The prefix "asset-" is six characters long, so substr(6) leaves the number: "asset-2" sets
    // the answer of picture 2.
    for (const auto& [id, body] : spoilt)
        server.setPictureAnswer(std::stoi(id.substr(6)), body);
    ASSERT_TRUE(source->loadItemsFromScratch(true, std::nullopt, VoruzaMarketAssetSortType::Featured, std::nullopt,
                                             std::nullopt, std::nullopt));
    ASSERT_TRUE(loadedCount(20));
    const cg::Image failedMark =
        VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-no-preview-image").value_or(cg::Image());
    // The mark is needed as the yardstick for each comparison below, so the test stops here if the
    // image cannot be found.
    ASSERT_TRUE(failedMark);
    std::map<std::string, std::shared_ptr<Cell>> cells;
    for (const auto& visible : grid->collectionView()->visibleCells())
        if (auto cell = std::dynamic_pointer_cast<Cell>(visible); cell && cell->asset() && cell->asset()->assetID())
            cells[*cell->asset()->assetID()] = cell;
    for (const auto& [id, body] : spoilt)
        ASSERT_TRUE(cells.count(id)) << id << " is on the first screen";
    // At least one visible cell must have an unspoilt picture, or the test would say nothing about
    // the rest.
    ASSERT_GT(cells.size(), spoilt.size());
    // A failed cell has a thumbnail too, namely the mark, so one condition waits for both kinds of
    // cell to settle.
    ASSERT_TRUE(ns::testing::runMainUntil([&] {
        return std::all_of(cells.begin(), cells.end(),
                           [](const auto& entry) { return bool(entry.second->thumbnail()); });
    }));
    for (const auto& [id, cell] : cells) {
        SCOPED_TRACE(id);
        const bool failed = spoilt.count(id) > 0;
        // The mark is recognised by its image data. Comparing the result with failed checks both
        // directions: spoilt cells show the mark, and no other cell does.
        EXPECT_EQ(cell->thumbnail().data() == failedMark.data(), failed);
        // The mark sits in the middle at its own size, whereas a real picture is scaled to fill
        // the box.
        if (failed)
            EXPECT_EQ(cell->thumbnailImageView->contentMode(), ui::ViewContentMode::Center);
    }
    window->layoutIfNeeded();
    ui::testing::writeTestPng(ca::Compositor::renderImage(*window->layer(), 1), "market_grid_failed_cells");

    // Reused for another asset, a failed cell takes that asset's picture.
    for (const auto& [id, body] : spoilt)
        server.setPictureAnswer(std::stoi(id.substr(6)), Body::Served);
    // Going to the end and back takes the first cells off the screen, so their assets are given
    // cells anew and the pictures are asked for again, this time whole. Layout follows each jump,
    // because it is what exchanges the cells.
    scrollTo(1);
    window->layoutIfNeeded();
    scrollTo(0);
    window->layoutIfNeeded();
    ASSERT_TRUE(ns::testing::runMainUntil([&] {
        window->layoutIfNeeded();
        // One cell without a picture, or with the mark still showing, keeps the wait going. The
        // visible cells are read afresh in each turn, since layout may have exchanged them.
        for (const auto& visible : grid->collectionView()->visibleCells()) {
            auto cell = std::dynamic_pointer_cast<Cell>(visible);
            if (cell && (!cell->thumbnail() || cell->thumbnail().data() == failedMark.data()))
                return false;
        }
        return true;
    })) << "asked again, the pictures come whole";

    // A failed cell made ready for reuse fills its box again, as the next asset's picture wants.
    auto lone = Cell::create();
    lone->showThumbnailFailed();
    ASSERT_EQ(lone->thumbnailImageView->contentMode(), ui::ViewContentMode::Center);
    lone->prepareForReuse();
    EXPECT_EQ(lone->thumbnailImageView->contentMode(), ui::ViewContentMode::ScaleAspectFill);
}

// A scroll of the grid decodes its pictures on workers only: fetched, then from the market's disk cache with the
// decoded pictures forgotten, the main thread decodes none.
TEST_F(MarketGridTest, AListStepDecodesNoPictureOnTheMainThread)
{
    // Counts decodes by thread from here on. The first screen is loaded and shown before the
    // rounds begin, and the reset in each round leaves only the scrolling in the numbers.
    cg::testing::DecodeThreads decodes;
    ASSERT_TRUE(source->loadItemsFromScratch(true, std::nullopt, VoruzaMarketAssetSortType::Featured, std::nullopt,
                                             std::nullopt, std::nullopt));
    ASSERT_TRUE(loadedCount(20));
    const auto allShown = [&] {
        window->layoutIfNeeded();
        const auto visible = grid->collectionView()->visibleCells();
        // all_of is true for an empty range, so a grid that shows no cells yet is ruled out
        // separately. A cell of another type has no thumbnail to wait for and counts as ready.
        return !visible.empty() && std::all_of(visible.begin(), visible.end(), [](const auto& cell) {
            auto market = std::dynamic_pointer_cast<Cell>(cell);
            return !market || bool(market->thumbnail());
        });
    };
    ASSERT_TRUE(ns::testing::runMainUntil(allShown));
    // The order matters: the first round brings the pictures from the service and so fills the
    // disk cache. The second forgets the decoded ones in memory, which forces them to be decoded
    // again from disk.
    for (const bool fromDisk : {false, true}) {
        SCOPED_TRACE(fromDisk ? "from the disk cache" : "from the service");
        if (fromDisk)
            ns::ImageDownloadCache::shared().purgeMemory();
        decodes.reset();
        // Down in two jumps and back to the top, waiting at each stop until all visible pictures
        // are there, so that their decoding falls within the round being counted.
        for (const double at : {0.5, 1.0, 0.0}) {
            scrollTo(at);
            ASSERT_TRUE(ns::testing::runMainUntil(allShown));
        }
        EXPECT_EQ(decodes.onMainThread(), 0u);
        // Zero decodes on the main thread would also be true if nothing had been decoded at all.
        // This check shows that the round did decode pictures, and did so on workers.
        EXPECT_GT(decodes.offMainThread(), 0u);
    }
}

} // namespace
