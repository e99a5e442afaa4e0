#include "ui/assets/files/tests/FileBrowserFixture.h"

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetFolder.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/testing/DeviceRotation.h"
#include "platform/ui/testing/TouchDriver.h"
#include "ui/assets/VoruzaAssetBrowserPages.h"
#include "ui/assets/VoruzaUXNotifications.h"
#include "ui/assets/files/VoruzaFileBrowserGridCells.h"
#include "ui/assets/files/VoruzaFileBrowserGridViewController.h"
#include "ui/assets/files/VoruzaFileBrowserListCells.h"
#include "ui/assets/grid/VoruzaAssetBrowserSourceSelection.h"

#include <cstdio>
#include <fstream>
#include <set>

namespace {

using filebrowsertest::FileBrowserTest;
using Selection = VoruzaFileBrowserAssetSelectionState;

// One learned setting as python3's plistlib reads it from the defaults file, once the defaults are written.
std::string gridTapsStoredSetting(const std::string& key)
{
    EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->synchronize());
    const std::string path = ns::UserDefaults::standardUserDefaults()->path();
    return ns::testing::run(
        ns::testing::python3() +
        " -c \"import plistlib, sys; print(plistlib.load(open(sys.argv[1], 'rb')).get(sys.argv[2]))\" '" + path + "' " +
        key + " 2>&1");
}

class FileGridTapsTest : public FileBrowserTest {
protected:
    std::shared_ptr<VoruzaFileBrowserGridViewController> gridOf(const VoruzaFileBrowserContainerViewController& files)
    {
        return files.fileViews().empty()
                   ? nullptr
                   : std::dynamic_pointer_cast<VoruzaFileBrowserGridViewController>(files.fileViews().front());
    }
    // The item index of the first asset the test asks for, in the grid's order.
    long indexOf(VoruzaFileBrowserGridViewController& grid, const std::function<bool(const VoruzaAsset&)>& wanted)
    {
        const auto items = grid.dataSource()->sortIndexCollator()->flattenedItems();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (wanted(*items[i]))
                return long(i);
        return -1;
    }
    // A point of the tile in the window, from its top left corner.
    ui::Point inWindow(VoruzaFileBrowserGridViewController& grid, long item, ui::Point inTile)
    {
        auto& view = *grid.collectionView();
        const auto path = ns::IndexPath::indexPathForItem(item, 0);
        view.scrollToItemAtIndexPath(path, ui::CollectionViewScrollPositionCenteredVertically, false);
        view.layoutIfNeeded();
        auto cell = view.cellForItemAtIndexPath(path);
        EXPECT_TRUE(cell) << item;
        return cell ? cell->convertPointToView(inTile, nullptr) : ui::Point{};
    }
    std::shared_ptr<voruza::testing::RecordingOneUpViewer> viewer() const
    {
        return std::dynamic_pointer_cast<voruza::testing::RecordingOneUpViewer>(navigation->topViewController());
    }
};

TEST_F(FileGridTapsTest, AFolderOpensInANewContainerWithEveryOutstandingRequestLowered)
{
    storage.holdRenditions();
    present(2);
    auto files = rootFiles();
    ASSERT_TRUE(files);
    auto grid = gridOf(*files);
    ASSERT_TRUE(grid);
    const auto everyRequestMade = [&] {
        return filebrowsertest::everyAskHoldsALiveRequest(grid->requestedThumbnails());
    };
    ASSERT_TRUE(settle([&] { return grid->requestedThumbnails().size() >= 8 && everyRequestMade(); }));
    // A visible tile asks at 0, at its column's width.
    for (const auto& [guid, file] : grid->requestedThumbnails()) {
        ASSERT_TRUE(file->renditionRequest()) << file->name();
        EXPECT_EQ(file->renditionRequest()->priority(), 0) << file->name();
    }
    const long folder = indexOf(*grid, [](const VoruzaAsset& a) { return a.name() == "Shared"; });
    ASSERT_GE(folder, 0);
    // The tiles asked before the tap: a busy grid may ask a later tile while the folder slides in.
    std::set<std::string> outstanding;
    for (const auto& [guid, file] : grid->requestedThumbnails())
        outstanding.insert(guid);
    ui::testing::TouchDriver touches(window);
    touches.tap(inWindow(*grid, folder, {40, 40}));
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return navigation->viewControllers().size() == 2;
    }));
    auto opened = std::dynamic_pointer_cast<VoruzaFileBrowserContainerViewController>(navigation->topViewController());
    ASSERT_TRUE(opened);
    ASSERT_TRUE(opened->targetFolder());
    EXPECT_EQ(opened->targetFolder()->name(), "Shared");
    EXPECT_EQ(opened->assetBrowserNavigationController(), navigation);
    EXPECT_EQ(opened->assetBrowserDelegate(), grid->assetBrowserDelegate());
    EXPECT_TRUE(opened->assetBrowserDelegate());
    EXPECT_EQ(opened->cloud(), cloud);
    EXPECT_EQ(grid->lastIndexPath(), ns::IndexPath::indexPathForItem(folder, 0));
    ASSERT_FALSE(grid->requestedThumbnails().empty());
    ASSERT_TRUE(settle(everyRequestMade));
    for (const auto& [guid, file] : grid->requestedThumbnails()) {
        if (!outstanding.count(guid))
            continue;
        ASSERT_TRUE(file->renditionRequest()) << file->name();
        EXPECT_EQ(file->renditionRequest()->priority(), VoruzaFileBrowserGridViewController::kFolderOpenedPriority)
            << file->name();
    }
}

// A click on another source in the strip above the grid: the click's end swaps the files out of the window, and the
// grid's own tap, hearing that end after the swap, must not read it as a tap on the file below.
TEST_F(FileGridTapsTest, AClickOnAnotherSourceInTheStripShowsItAndOpensNoFileBelowTheStrip)
{
    filter = std::make_shared<VoruzaAssetDataSourceFilter>(
        VoruzaAssetDataSourceFilter::List{VoruzaAssetDataSourceFiles, VoruzaAssetDataSourceVexel,
                                          VoruzaAssetDataSourceStrelo},
        1);
    VoruzaCommonLearnedSettings::setLastAssetBrowserDataSourceType(VoruzaAssetDataSourceFiles);
    present(2);
    auto grid = gridOf(*rootFiles());
    ASSERT_TRUE(grid);
    auto strip = grid->dataSourceSelectionHeaderView();
    ASSERT_TRUE(strip && strip->collectionView());
    std::shared_ptr<ui::CollectionViewCell> strelo;
    for (const auto& cell : strip->collectionView()->visibleCells())
        if (auto source = std::dynamic_pointer_cast<VoruzaAssetBrowserSourceSelectionGridHeaderViewCell>(cell);
            source && source->dataSourceType() == VoruzaAssetDataSourceStrelo)
            strelo = source;
    ASSERT_TRUE(strelo);
    // A point of the source whose window coordinates, taken as the grid's own (as a view out of the window reads a
    // touch), lie on a file: where the click would open one.
    const auto items = grid->dataSource()->sortIndexCollator()->flattenedItems();
    auto onFile = [&](ui::Point p) {
        const auto path = grid->collectionView()->indexPathForItemAtPoint(p);
        return path && std::size_t(path->item) < items.size() &&
               std::dynamic_pointer_cast<VoruzaAssetFile>(items[std::size_t(path->item)]);
    };
    std::optional<ui::Point> at;
    const ui::Rect bounds = strelo->bounds();
    for (double y = 2; y < bounds.height() - 2 && !at; y += 2)
        for (double x = 2; x < bounds.width() - 2 && !at; x += 2)
            if (const auto p = strelo->convertPointToView({x, y}, nullptr); onFile(p))
                at = p;
    ASSERT_TRUE(at) << "no point of the source lies over a file once the grid leaves the window";
    ui::testing::TouchDriver touches(window);
    touches.tap(*at);
    app.advance(1);
    auto container =
        std::dynamic_pointer_cast<VoruzaAssetBrowserContainerViewController>(navigation->viewControllers().front());
    ASSERT_TRUE(container);
    EXPECT_EQ(container->currentComponent(), container->assetBrowserComponents().at(VoruzaAssetDataSourceStrelo));
    EXPECT_EQ(VoruzaCommonLearnedSettings::lastAssetBrowserDataSourceType(), VoruzaAssetDataSourceStrelo);
    EXPECT_FALSE(viewer()) << "the click opened a file in the one-up viewer";
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// A touch that began on a file's tile and ends after the grid left the window (another source was picked meanwhile):
// the grid, still hearing that touch, opens nothing.
TEST_F(FileGridTapsTest, ATouchThatEndsAfterTheGridLeftTheWindowOpensNothing)
{
    filter = std::make_shared<VoruzaAssetDataSourceFilter>(
        VoruzaAssetDataSourceFilter::List{VoruzaAssetDataSourceFiles, VoruzaAssetDataSourceStrelo}, 1);
    VoruzaCommonLearnedSettings::setLastAssetBrowserDataSourceType(VoruzaAssetDataSourceFiles);
    present(2);
    auto grid = gridOf(*rootFiles());
    ASSERT_TRUE(grid);
    const long file = indexOf(*grid, [](const VoruzaAsset& a) { return dynamic_cast<const VoruzaAssetFile*>(&a); });
    ASSERT_GE(file, 0);
    auto container =
        std::dynamic_pointer_cast<VoruzaAssetBrowserContainerViewController>(navigation->viewControllers().front());
    ASSERT_TRUE(container);
    ui::testing::TouchDriver touches(window);
    const int finger = touches.down(inWindow(*grid, file, {40, 40}));
    touches.advance(0.05);
    container->didSelectSourceType(VoruzaAssetDataSourceStrelo);
    app.advance(0.05);
    ASSERT_FALSE(grid->collectionView()->window());
    touches.up(finger);
    app.advance(1);
    EXPECT_FALSE(viewer()) << "the touch opened a file in the one-up viewer";
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(container->currentComponent(), container->assetBrowserComponents().at(VoruzaAssetDataSourceStrelo));
}

TEST_F(FileGridTapsTest, ATileScrolledAwayIsAskedAgainLowAndStillFillsTheCache)
{
    storage.holdRenditions();
    present(2);
    auto grid = gridOf(*rootFiles());
    ASSERT_TRUE(grid);
    ASSERT_TRUE(settle([&] { return grid->requestedThumbnails().size() >= 8; }));
    auto& view = *grid->collectionView();
    auto first = std::dynamic_pointer_cast<VoruzaFileBrowserGridViewAssetViewCell>(
        view.cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(3, 0)));
    ASSERT_TRUE(first);
    const std::string guid = first->guid();
    auto file = grid->requestedThumbnails().at(guid);
    view.setContentOffset({0, view.contentSize().height - view.bounds().height()});
    view.layoutIfNeeded();
    EXPECT_FALSE(view.cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(3, 0)));
    // The cache is looked in first, on its own queue: the request asked again comes once it has missed.
    EXPECT_TRUE(settle([&] {
        app.advance(0.01);
        return file->renditionRequest() &&
               file->renditionRequest()->priority() == VoruzaFileBrowserGridViewController::kScrolledAwayPriority;
    })) << "the tile scrolled away is asked again at the scrolled-away priority";
    storage.releaseHeld();
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return !grid->requestedThumbnails().count(guid);
    }));
    auto asked = [&] {
        std::size_t n = 0;
        for (const auto& r : storage.renditionRequests())
            if (r.path.find(file->name()) != std::string::npos)
                ++n;
        return n;
    };
    const std::size_t before = asked();
    view.setContentOffset({0, 0});
    view.layoutIfNeeded();
    app.advance(0.5);
    auto back = std::dynamic_pointer_cast<VoruzaFileBrowserGridViewAssetViewCell>(
        view.cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(3, 0)));
    ASSERT_TRUE(back);
    // Decoded off the main thread, the picture follows the tile's return.
    EXPECT_TRUE(settle([&] { return bool(back->image()); }))
        << "the rendition asked without a completion reached the cache";
    EXPECT_EQ(asked(), before) << "no second request when it comes back";
}

TEST_F(FileGridTapsTest, AFileOpensTheViewerAtItsIndexAmongThePurifiedFiles)
{
    auto pictures = std::make_shared<VoruzaAssetMIMETypeFilter>(VoruzaAssetMIMETypeFilter::List{kVoruzaMimeTypePNG}, 1);
    present(2);
    navigation->setMimeTypeFilter(pictures);
    auto files = rootFiles();
    auto grid = gridOf(*files);
    ASSERT_TRUE(grid);
    grid->refreshAnimated(false);
    app.advance(0.5);
    const long picture =
        indexOf(*grid, [](const VoruzaAsset& a) { return a.name().find(" 7.png") != std::string::npos; });
    ASSERT_GE(picture, 0);
    const auto items = grid->dataSource()->sortIndexCollator()->flattenedItems();
    // Folders, the video and the PSD before it are skipped.
    std::size_t expected = 0;
    for (long i = 0; i < picture; ++i)
        expected += std::dynamic_pointer_cast<VoruzaAssetFile>(items[std::size_t(i)]) &&
                    items[std::size_t(i)]->name().find(".png") != std::string::npos;
    ASSERT_LT(expected, std::size_t(picture));
    ui::testing::TouchDriver touches(window);
    touches.tap(inWindow(*grid, picture, {40, 40}));
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return viewer() != nullptr;
    }));
    EXPECT_EQ(viewer()->starting, expected);
    EXPECT_TRUE(viewer()->info);
    EXPECT_TRUE(viewer()->multiSelect);
    EXPECT_EQ(viewer()->source.lock(), std::static_pointer_cast<VoruzaAssetBrowserViewDataSource>(grid->dataSource()));
    EXPECT_EQ(viewer()->navigation.lock(), navigation);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_GT(grid->lastVerticalContentOffset(), 0);
    const long saved = grid->lastVerticalContentOffset();
    EXPECT_EQ(double(saved), std::trunc(grid->collectionView()->contentOffset().y));

    // Coming back restores the offset and takes the highlight away.
    grid->collectionView()->setContentOffset({0, 0});
    navigation->popViewControllerAnimated(false);
    app.advance(0.5);
    EXPECT_EQ(grid->collectionView()->contentOffset().y, double(saved));
    EXPECT_EQ(grid->lastVerticalContentOffset(), 0);
    auto tile = std::dynamic_pointer_cast<VoruzaFileBrowserGridViewAssetViewCell>(
        grid->collectionView()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(picture, 0)));
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->highlightOverlayView->isHidden());

    // An excluded file does nothing, in and out of multi-select.
    const long video = indexOf(*grid, [](const VoruzaAsset& a) { return a.name().find(".mov") != std::string::npos; });
    ASSERT_GE(video, 0);
    for (bool multi : {false, true}) {
        Selection::setIsMultiSelectModeActive(multi);
        app.advance(0.5);
        touches.tap(inWindow(*grid, video, {10, 10}));
        touches.tap(inWindow(*grid, video, {60, 40}));
        app.advance(1);
        EXPECT_EQ(navigation->viewControllers().size(), 1u) << multi;
        EXPECT_EQ(Selection::selectedAssetCount(), 0u) << multi;
    }
}

TEST_F(FileGridTapsTest, InMultiSelectTheCheckmarkTogglesTheFileAndTheLearnedLastItem)
{
    present(2);
    auto grid = gridOf(*rootFiles());
    ASSERT_TRUE(grid);
    Selection::setIsMultiSelectModeActive(true);
    app.advance(0.5);
    const long picture =
        indexOf(*grid, [](const VoruzaAsset& a) { return a.name().find(" 8.png") != std::string::npos; });
    ASSERT_GE(picture, 0);
    ui::testing::TouchDriver touches(window);
    const auto path = ns::IndexPath::indexPathForItem(picture, 0);
    auto tile = [&] {
        return std::dynamic_pointer_cast<VoruzaFileBrowserGridViewAssetViewCell>(
            grid->collectionView()->cellForItemAtIndexPath(path));
    };
    (void)inWindow(*grid, picture, {0, 0}); // scrolled into view
    ASSERT_TRUE(tile());
    const ui::Rect mark = tile()->multiSelectCheckmarkFrame();
    const ui::Point centre{mark.minX() + mark.width() / 2, mark.minY() + mark.height() / 2};
    touches.tap(inWindow(*grid, picture, centre));
    app.advance(0.5);
    EXPECT_EQ(Selection::selectedAssetCount(), 1u);
    EXPECT_TRUE(tile()->isSelected());
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "a check opens nothing";
    // The learned last item.
    const std::string guid =
        grid->dataSource()->sortIndexCollator()->flattenedItems()[std::size_t(picture)]->GUID().value();
    EXPECT_EQ(VoruzaCommonLearnedSettings::lastSelectedItemGUID(), guid);
    EXPECT_EQ(VoruzaCommonLearnedSettings::lastSelectedIndexPath(), path);
    EXPECT_EQ(gridTapsStoredSetting("lastUserSelectedItemGUID"), guid + "\n");
    touches.tap(inWindow(*grid, picture, centre));
    app.advance(0.5);
    EXPECT_EQ(Selection::selectedAssetCount(), 0u);
    EXPECT_FALSE(tile()->isSelected());
    EXPECT_FALSE(VoruzaCommonLearnedSettings::lastSelectedItemGUID());
    EXPECT_FALSE(VoruzaCommonLearnedSettings::lastSelectedIndexPath());
    EXPECT_EQ(gridTapsStoredSetting("lastUserSelectedItemGUID"), "None\n");
    // Outside the checkmark a tap opens, also in multi-select.
    touches.tap(inWindow(*grid, picture, {mark.minX() - 30, mark.maxY() + 30}));
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return viewer() != nullptr;
    }));
    navigation->popViewControllerAnimated(false);
    app.advance(0.5);
}

TEST_F(FileGridTapsTest, OfflineOpeningAFileHidesTheOfflineNoticeAndAPullStopsAtOnce)
{
    present(2);
    auto grid = gridOf(*rootFiles());
    ASSERT_TRUE(grid);
    int hides = 0, refreshes = 0;
    auto& centre = ns::NotificationCenter::defaultCenter();
    auto a = centre.addObserver("HideOfflinePopupNotification", nullptr, [&](const ns::Notification&) { ++hides; });
    auto b =
        centre.addObserver(VoruzaUXBeginRefreshNotification, nullptr, [&](const ns::Notification&) { ++refreshes; });
    reachability->setFlags(0);
    reachability->fireChange();
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return !VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
    }));
    const auto listings = [&] {
        std::size_t n = 0;
        for (const auto& r : storage.requests())
            n += r.method == "GET" && r.path.rfind("/files", 0) == 0 && r.path.find("/:rendition") == std::string::npos;
        return n;
    };
    const std::size_t listed = listings();
    refreshes = 0;
    grid->refreshControl()->beginRefreshing();
    grid->pullToRefresh();
    EXPECT_FALSE(grid->refreshControl()->isRefreshing());
    EXPECT_EQ(refreshes, 0);
    auto& view = *grid->collectionView();
    view.setContentOffset({0, view.contentSize().height - view.bounds().height()});
    app.advance(0.5);
    EXPECT_EQ(listings(), listed) << "offline no page is asked";
    const long picture =
        indexOf(*grid, [](const VoruzaAsset& a) { return a.name().find(" 2.png") != std::string::npos; });
    grid->handleSelectionAtIndexPath(ns::IndexPath::indexPathForItem(picture, 0), {40, 40});
    EXPECT_EQ(hides, 1);
    app.advance(1);
    EXPECT_TRUE(viewer());
}

} // namespace

namespace {

TEST_F(FileGridTapsTest, PicturesOfTheGridWithBadgesDimmedFilesAndThreeChecked)
{
    auto pictures = std::make_shared<VoruzaAssetMIMETypeFilter>(VoruzaAssetMIMETypeFilter::List{kVoruzaMimeTypePNG}, 1);
    present(2);
    navigation->setMimeTypeFilter(pictures);
    auto grid = gridOf(*rootFiles());
    ASSERT_TRUE(grid);
    Selection::setIsMultiSelectModeActive(true);
    int checked = 0;
    for (const auto& item : grid->dataSource()->sortIndexCollator()->flattenedItems())
        if (item->name().find(".png") != std::string::npos && checked < 3 && ++checked)
            Selection::addSelectedAsset(item);
    grid->refreshAnimated(false);
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return grid->requestedThumbnails().empty();
    }));
    app.advance(0.5);
    picture("file_grid_tablet_landscape");
    ui::testing::turnDevice(ns::Device::Orientation::Portrait);
    app.advance(1);
    auto* layout =
        dynamic_cast<ui::CollectionViewWaterfallLayout*>(grid->collectionView()->collectionViewLayout().get());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->columnCount(), 4);
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return grid->requestedThumbnails().empty();
    }));
    app.advance(0.5);
    picture("file_grid_tablet_portrait");
}

} // namespace

namespace {

// Files stored beside the fixture's, newest, so the first page lists them: pixel sizes, and one not renderable.
void gridTapsStoreSizedFiles(voruza::testing::ScriptedStorageServer& storage)
{
    struct Sized {
        const char* name;
        const char* metadata;
    };
    for (const Sized& s :
         {Sized{"wide 4000x3000.png",
                R"({"modified": "2016-01-05T12:00:00Z", "renderable": true, "width": 4000, "height": 3000})"},
          Sized{"strip 100x20.png",
                R"({"modified": "2016-01-04T12:00:00Z", "renderable": true, "width": 100, "height": 20})"},
          Sized{"tall 1000x4000.png",
                R"({"modified": "2016-01-03T12:00:00Z", "renderable": true, "width": 1000, "height": 4000})"},
          Sized{"unrenderable.png", R"({"modified": "2016-01-02T12:00:00Z", "renderable": false})"}})
        storage.storeFile("/files/" + ns::percentEncode(s.name, ns::URLAllowed::PathSegment),
                          filebrowsertest::flatPng(40, 30, cg::Color{0.2, 0.5, 0.3, 1}), kVoruzaMimeTypePNG,
                          s.metadata);
}

// The grid's tiles through its layout delegate: a file's from its pixels in the column's width, a folder's by the
// device kind; the header at a root with sources and the footer while shown.
TEST_F(FileGridTapsTest, TilesAreSizedByTheDelegateFromEachFilesPixelsAndTheDeviceKind)
{
    gridTapsStoreSizedFiles(storage);
    struct Expected {
        const char* name;
        double height; // the tile's; its width is the column's
    };
    struct Case {
        ns::Device::Idiom kind;
        double windowWidth;
        double folderWidth, folderHeight, header;
        std::vector<Expected> files;
    };
    const std::vector<Case> cases = {
        // A tablet in landscape: five columns of 175 (and a fifth of a point).
        {ns::Device::Idiom::Pad,
         1024,
         175,
         122,
         86,
         {{"wide 4000x3000.png", 132 + 30}, {"strip 100x20.png", 76}, {"tall 1000x4000.png", 500 + 30}}},
        // A phone of 384 points: two columns of 175.
        {ns::Device::Idiom::Phone,
         384,
         141,
         105,
         75,
         {{"wide 4000x3000.png", 132 + 30}, {"strip 100x20.png", 76}, {"tall 1000x4000.png", 150 + 30}}},
    };
    const ui::Rect screen = ui::Screen::mainScreen()->bounds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowWidth);
        ns::Device::setUserInterfaceIdiom(c.kind);
        window->setFrame({0, 0, c.windowWidth, screen.height()});
        present(2);
        auto grid = gridOf(*rootFiles());
        ASSERT_TRUE(grid);
        auto& view = *grid->collectionView();
        auto* layout = dynamic_cast<ui::CollectionViewWaterfallLayout*>(view.collectionViewLayout().get());
        ASSERT_TRUE(layout);
        const double column = layout->itemWidthInSectionAtIndex(0);
        EXPECT_NEAR(column, 175, 0.5);
        const auto sizeOf = [&](const std::function<bool(const VoruzaAsset&)>& wanted) {
            const long item = indexOf(*grid, wanted);
            EXPECT_GE(item, 0);
            return grid->collectionViewLayoutSizeForItemAtIndexPath(view, *layout,
                                                                    ns::IndexPath::indexPathForItem(item, 0));
        };
        for (const Expected& e : c.files) {
            const ui::Size tile = sizeOf([&](const VoruzaAsset& a) { return a.name() == e.name; });
            EXPECT_EQ(tile.width, column) << e.name;
            EXPECT_EQ(tile.height, e.height) << e.name;
        }
        const ui::Size plain = sizeOf([](const VoruzaAsset& a) { return a.name() == "unrenderable.png"; });
        EXPECT_EQ(plain.width, column);
        EXPECT_EQ(plain.height, column - 30) << "a file not renderable";
        const ui::Size folder = sizeOf([](const VoruzaAsset& a) { return a.name() == "Shared"; });
        EXPECT_EQ(folder.width, c.folderWidth);
        EXPECT_EQ(folder.height, c.folderHeight);
        EXPECT_EQ(grid->collectionViewLayoutHeightForHeaderInSection(view, *layout, 0), c.header);
        const long last = view.numberOfSections() - 1;
        EXPECT_EQ(grid->collectionViewLayoutHeightForFooterInSection(view, *layout, last), 0) << "no footer yet";
        grid->showLoadingFooter();
        EXPECT_EQ(grid->collectionViewLayoutHeightForFooterInSection(view, *layout, last), 42);
        grid->hideFooter();
        app.advance(0.5);
        EXPECT_EQ(grid->collectionViewLayoutHeightForFooterInSection(view, *layout, last), 0);
        root->dismissViewControllerAnimated(false);
        app.advance(0.5);
        navigation.reset();
    }
    window->setFrame(screen);
}

// A phone's grid: two columns of tiles with the video's badge, the excluded files dimmed and three checked.
TEST_F(FileGridTapsTest, PictureOfAPhonesGrid)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    const ui::Rect screen = ui::Screen::mainScreen()->bounds();
    ui::Screen::mainScreen()->setBounds({0, 0, 384, 640});
    window->setFrame({0, 0, 384, 640});
    auto pictures = std::make_shared<VoruzaAssetMIMETypeFilter>(
        VoruzaAssetMIMETypeFilter::List{kVoruzaMimeTypePNG, "video/quicktime"}, 1);
    present(2);
    navigation->setMimeTypeFilter(pictures);
    auto grid = gridOf(*rootFiles());
    ASSERT_TRUE(grid);
    auto* layout =
        dynamic_cast<ui::CollectionViewWaterfallLayout*>(grid->collectionView()->collectionViewLayout().get());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->columnCount(), 2);
    EXPECT_EQ(layout->minimumColumnSpacing(), 10);
    Selection::setIsMultiSelectModeActive(true);
    int checked = 0;
    for (const auto& item : grid->dataSource()->sortIndexCollator()->flattenedItems())
        if (item->name().find(".png") != std::string::npos && checked < 3 && ++checked)
            Selection::addSelectedAsset(item);
    grid->refreshAnimated(false);
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return grid->requestedThumbnails().empty();
    }));
    app.advance(0.5);
    grid->collectionView()->setContentOffset({0, 0});
    app.advance(0.5);
    // The source button in the 75-point header: its pill's own height, centred, its title on it.
    auto header = grid->dataSourceSelectionHeaderView();
    ASSERT_TRUE(header && header->filesButtonBackground());
    const ui::Rect button = header->filesButtonBackground()->frame();
    EXPECT_EQ(header->bounds().height(), 75);
    EXPECT_EQ(button.height(), 34);
    EXPECT_EQ(button.minY(), std::floor((75 - 34) / 2.0));
    EXPECT_EQ(header->filesButtonLabel()->text(), "Files");
    picture("file_grid_phone");
    root->dismissViewControllerAnimated(false);
    app.advance(0.5);
    ui::Screen::mainScreen()->setBounds(screen);
    window->setFrame(screen);
}

// The empty tile and row read the folder's state: the root, another folder, a search without results, no network;
// the group moves down 60 points in the tile and 150 in the row while searching.
TEST_F(FileGridTapsTest, TheEmptyCellsTextsFollowTheRootAFolderASearchAndTheNetwork)
{
    enum class State { Root, Folder, Searching, SearchEnded, Offline };
    struct Case {
        State state;
        std::string text;
        double tileOffset, rowOffset;
        bool searchIcon;
    };
    const std::vector<Case> cases = {
        {State::Root, "There are no files in your cloud yet.", 0, 0, false},
        {State::Folder, "This folder is empty.", 0, 0, false},
        {State::Searching, "No files match your search.", 60, 150, true},
        {State::SearchEnded, "There are no files in your cloud yet.", 0, 0, false},
        {State::Offline, "You are offline. Connect to the internet to sign in.", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        reachability->setFlags(c.state == State::Offline ? 0u : std::uint32_t(ns::kReachabilityFlagsReachable));
        reachability->fireChange();
        ASSERT_TRUE(settle([&] {
            return VoruzaNetworkReachability::sharedNetworkReachability()->isOnline() == (c.state != State::Offline);
        }));
        auto tile = VoruzaFileBrowserGridViewEmptyViewCell::create();
        auto row = VoruzaFileBrowserListViewEmptyViewCell::create();
        if (c.state == State::Searching || c.state == State::SearchEnded) {
            tile->setSearching(true);
            row->setSearching(true);
            if (c.state == State::SearchEnded) {
                tile->setSearching(false);
                row->setSearching(false);
            }
        } else {
            tile->setRootCollection(c.state != State::Folder);
            row->setRootCollection(c.state != State::Folder);
        }
        EXPECT_EQ(tile->label->text(), c.text);
        EXPECT_EQ(tile->label->numberOfLines(), 0) << "a long text wraps";
        EXPECT_EQ(tile->containerCenterY(), c.tileOffset);
        EXPECT_EQ(!tile->searchIcon->isHidden(), c.searchIcon);
        EXPECT_EQ(tile->filesIcon->isHidden(), c.searchIcon);
        if (c.state != State::Offline) { // the row has no offline text
            EXPECT_EQ(row->label->text(), c.text);
            EXPECT_EQ(row->containerCenterY(), c.rowOffset);
        }
        tile->setFrame({0, 0, 400, 500});
        tile->layoutIfNeeded();
        EXPECT_EQ(tile->label->frame().minY(), std::floor((500 - 180) / 2.0 + c.tileOffset) + 120);
        row->setFrame({0, 0, 400, 500});
        row->layoutIfNeeded();
        const double content = row->contentView()->bounds().height();
        EXPECT_EQ(row->label->frame().minY(), std::floor((content - 180) / 2 + c.rowOffset) + 120);
    }
    reachability->setFlags(ns::kReachabilityFlagsReachable);
    reachability->fireChange();
    EXPECT_TRUE(settle([&] { return VoruzaNetworkReachability::sharedNetworkReachability()->isOnline(); }));
}

// A scroll past four fifths of the grid asks the next page, whose files join the shown grid as new tiles.
TEST_F(FileGridTapsTest, AScrollNearTheEndAppendsTheNextPageAsTiles)
{
    // Pages of 16, for this test only.
    struct PageSize {
        PageSize() { ns::UserDefaults::standardUserDefaults()->setInteger(16, VoruzaAssetLoadingPageSizeKey); }
        ~PageSize() { ns::UserDefaults::standardUserDefaults()->removeObjectForKey(VoruzaAssetLoadingPageSizeKey); }
    } pages;
    present(2, 16);
    auto files = rootFiles();
    ASSERT_TRUE(files);
    auto grid = gridOf(*files);
    ASSERT_TRUE(grid);
    auto& view = *grid->collectionView();
    ASSERT_EQ(grid->dataSource()->count(), 16u);
    ASSERT_EQ(view.numberOfItemsInSection(0), 16);
    view.layoutIfNeeded();
    ASSERT_GT(view.contentSize().height, view.bounds().height()) << "the fixture's first page must scroll";
    view.setContentOffset({0, view.contentSize().height - view.bounds().height()});
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return grid->dataSource()->count() > 16 && !grid->dataSource()->loadingItems();
    }));
    app.advance(0.5);
    const long count = long(grid->dataSource()->count());
    EXPECT_EQ(view.numberOfItemsInSection(0), count);
    const auto last = ns::IndexPath::indexPathForItem(count - 1, 0);
    view.scrollToItemAtIndexPath(last, ui::CollectionViewScrollPositionCenteredVertically, false);
    view.layoutIfNeeded();
    EXPECT_TRUE(view.cellForItemAtIndexPath(last)) << "the next page's last file has its tile";
}

// The multi-select mode notice fades the checkmarks in over 0.2 s, on selectable tiles only, and out again.
TEST_F(FileGridTapsTest, CheckmarksFadeInOnSelectableTilesOnly)
{
    auto selectable = VoruzaFileBrowserGridViewAssetViewCell::create();
    auto excluded = VoruzaFileBrowserGridViewAssetViewCell::create();
    excluded->setSelectionStyle(VoruzaFileBrowserCellSelectionStyle::None);
    Selection::setIsMultiSelectModeActive(true);
    EXPECT_FALSE(selectable->selectionCheckmark->isHidden());
    auto fade = selectable->selectionCheckmark->layer()->animationForKey("opacity");
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration(), 0.2);
    EXPECT_TRUE(excluded->selectionCheckmark->isHidden());
    EXPECT_FALSE(excluded->selectionCheckmark->layer()->animationForKey("opacity"));
    app.advance(0.3);
    EXPECT_EQ(selectable->selectionCheckmark->alpha(), 1);

    Selection::setIsMultiSelectModeActive(false);
    EXPECT_FALSE(selectable->selectionCheckmark->isHidden()) << "fading out";
    app.advance(0.3);
    EXPECT_TRUE(selectable->selectionCheckmark->isHidden());
    // A tile reused into the mode without the fade shows its checkmark whole.
    selectable->setEditing(true, false);
    EXPECT_FALSE(selectable->selectionCheckmark->isHidden());
    EXPECT_EQ(selectable->selectionCheckmark->alpha(), 1);
}

} // namespace
