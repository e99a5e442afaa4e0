#include "PhotoBrowserTestSupport.h"

#include "model/assets/VoruzaSelection.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/testing/DecodeThreads.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/RefreshControl.h"
#include "ui/assets/VoruzaAssetViewAdapters.h"
#include "ui/assets/common/VoruzaCommonErrorViewController.h"

#include <algorithm>

using namespace phototest;
using voruza::testing::PhotoAnswer;
using voruza::testing::PhotoPicture;

namespace {

std::string photoGuid(const char* prefix, int i)
{
    char guid[33];
    std::snprintf(guid, sizeof guid, "%s%04d", prefix, i);
    return guid;
}

class PhotoGrid : public PhotoBrowserTest {
protected:
    // Each test its own album, so no screen an earlier test left behind asks for this one's pages.
    PhotoGrid()
        : kAlbum([] {
              static int made = 0;
              return photoGuid("e1e1e1e1e1e1e1e1e1e1e1e1e1e1", ++made);
          }()),
          kAlbumPath(kCatalogPath + "/albums/" + kAlbum)
    {
        server.addAlbum(kCatalog, kAlbum, "Plage à Nice — 夏");
    }
    const std::string kAlbum;
    const std::string kAlbumPath;
    // `count` photos "p…" of mixed proportions, each in its own colour; the album holds them in order.
    std::vector<std::string> addPhotos(const char* prefix, int count)
    {
        std::vector<std::string> guids;
        for (int i = 0; i < count; ++i) {
            static const int sizes[][2] = {{400, 300}, {300, 450}, {320, 320}, {480, 160}};
            PhotoPicture picture;
            picture.width = sizes[i % 4][0] / 4;
            picture.height = sizes[i % 4][1] / 4;
            picture.red = std::uint8_t(i * 37 % 256);
            picture.green = std::uint8_t(200 - i % 100);
            picture.blue = std::uint8_t(prefix[0] == 'q' ? 250 : 10);
            picture.sized = true;
            guids.push_back(photoGuid(prefix, i));
            server.addPhoto(kCatalog, guids.back(), "photo " + std::to_string(i) + ".jpg", picture);
        }
        return guids;
    }
    // Opens the album through its cell's button and waits for its first page.
    std::shared_ptr<VoruzaPhotoAssetsViewController> open()
    {
        present();
        EXPECT_TRUE(until([&] { return albums() && albums()->collections().size() == 1; }))
            << sentLog() << bool(albums()) << isOnlineNow();
        auto cell = std::dynamic_pointer_cast<VoruzaPhotoCollectionViewCell>(
            albums()->collectionView()->cellForItemAtIndexPath({0, 0}));
        EXPECT_TRUE(cell);
        if (!cell)
            return nullptr;
        cell->collectionButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        EXPECT_TRUE(until([&] { return grid() && grid()->assets() && grid()->queryForMoreData(); }))
            << sentLog() << bool(page()) << bool(grid()) << bool(grid() && grid()->assets())
            << navigation->viewControllers().size();
        // The online notice of the browser's start may have asked the first page again meanwhile.
        turn(1);
        EXPECT_TRUE(until([&] { return grid() && grid()->queryForMoreData(); }));
        firstPages = listings().size();
        return grid();
    }
    std::size_t firstPages = 0; // first-page listings before the test scrolls
    // The user scrolls to the end again until `done`: a scroll while a page is still coming asks nothing.
    bool scrollUntil(VoruzaPhotoAssetsViewController& shown, const std::function<bool()>& done)
    {
        for (int i = 0; i < 6; ++i) {
            shown.collectionView()->setContentOffset({0, 0});
            scrollToEnd(*shown.collectionView());
            if (until(done, 8))
                return true;
        }
        return false;
    }
    std::shared_ptr<VoruzaPhotoAssetsViewContainerViewController> page() const
    {
        return std::dynamic_pointer_cast<VoruzaPhotoAssetsViewContainerViewController>(navigation->topViewController());
    }
    std::shared_ptr<VoruzaPhotoAssetsViewController> grid() const
    {
        auto shown = page();
        return shown ? shown->grid() : nullptr;
    }
    std::vector<voruza::testing::PhotoRequest> listings() const
    {
        std::vector<voruza::testing::PhotoRequest> found;
        for (const auto& request : server.requests())
            if (request.path == kAlbumPath + "/assets" && request.rawQuery.find("limit=100") != std::string::npos)
                found.push_back(request);
        return found;
    }
    std::shared_ptr<VoruzaPhotoAssetViewCell> tile(long item) const
    {
        return std::dynamic_pointer_cast<VoruzaPhotoAssetViewCell>(
            grid()->collectionView()->cellForItemAtIndexPath({0, item}));
    }
    // A photo record as a listing reads it: with the service's links, or none, and the sizes given.
    static std::shared_ptr<VoruzaPhotoAsset> record(const std::string& guid, std::optional<int> width,
                                                    std::optional<int> height, bool links = true)
    {
        auto object = ns::JSONSerialization::JSONObjectWithData(
                          voruza::testing::PhotoServiceServer::photoObjectJSON(kCatalog, guid, "p.jpg"))
                          ->dictionary();
        auto payload = object->objectForKey("payload").dictionary();
        if (width)
            payload->setObject(ns::Value(*width), "width");
        if (height)
            payload->setObject(ns::Value(*height), "height");
        if (!links)
            object->removeObjectForKey("links");
        auto photo = std::make_shared<VoruzaPhotoAsset>();
        EXPECT_FALSE(photo->updateFromDictionary(object, nullptr, nullptr));
        return photo;
    }
};

// A tap on an album opens its page titled with its name; the grid counts the album and lists its first 100
// photos in album order, as the learned sort asks; a next link costs a second page, and the end of the album
// hides the footer and ends paging without asking.
TEST_F(PhotoGrid, AnAlbumOpensAndPagesToItsEnd)
{
    server.addToAlbum(kCatalog, kAlbum, addPhotos("p0p0p0p0p0p0p0p0p0p0p0p0p0p0", 150));
    auto shown = open();
    ASSERT_TRUE(shown);
    EXPECT_EQ(page()->title(), "Plage à Nice — 夏");
    EXPECT_EQ(shown->assets()->size(), 100u);
    ASSERT_TRUE(until([&] { return shown->totalNumberOfPhotos() == 150; }));
    ASSERT_FALSE(requestsTo(kAlbumPath + "/assets/count").empty());
    ASSERT_GE(listings().size(), 1u);
    for (const auto& first : listings())
        EXPECT_EQ(first.rawQuery, "limit=100&order_after=-");
    EXPECT_EQ(shown->columnCount(), 4);
    ASSERT_TRUE(shown->nextPageRequested());

    scrollToEnd(*shown->collectionView());
    EXPECT_TRUE(shown->isShowingFooterView());
    EXPECT_EQ(shown->footerType(), VoruzaAssetBrowserFooterType::Loading);
    // The footer is added below the last row: the user's scroll reaches it.
    scrollToEnd(*shown->collectionView());
    picture("photo_grid_loading_footer");
    // A late online notice may reload the first page meanwhile: the user scrolls down again then.
    for (int i = 0;
         i < 5 && !until([&] { return shown->assets()->size() == 150 && !shown->isShowingFooterView(); }, 10); ++i) {
        shown->collectionView()->setContentOffset({0, 0});
        scrollToEnd(*shown->collectionView());
    }
    ASSERT_EQ(shown->assets()->size(), 150u);
    firstPages = listings().size() - 1;
    EXPECT_EQ(listings().back().rawQuery, "limit=100&order_after=o099");
    EXPECT_FALSE(shown->nextPageRequested()) << "the last page has no next link";
    scrollToEnd(*shown->collectionView());
    turn();
    EXPECT_TRUE(shown->assetsLoaded());
    EXPECT_EQ(listings().size(), firstPages + 1);
    picture("photo_grid");

    // Another order starts again from the top, asking its first page in the service's own order.
    ASSERT_GT(shown->collectionView()->contentOffset().y, 0);
    shown->didSelectChangeSortType(0);
    EXPECT_EQ(shown->collectionView()->contentOffset().y, 0);
    ASSERT_TRUE(until([&] { return listings().size() > firstPages + 1; }));
    EXPECT_EQ(listings().back().rawQuery, "limit=100");
}

// The album's count landing while its one-up viewer shows gives the viewer the whole album, not only the photos
// loaded.
TEST_F(PhotoGrid, ACountThatLandsWhileTheViewerShowsGivesItTheWholeAlbum)
{
    server.addToAlbum(kCatalog, kAlbum, addPhotos("p0p0p0p0p0p0p0p0p0p0p0p0p0p0", 150));
    auto count = PhotoAnswer::of(200);
    count.held = true;
    server.setAnswer(kAlbumPath + "/assets/count", count);
    auto shown = open();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(until([&] { return tile(4) != nullptr; }));
    tile(4)->assetButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    auto source = shown->oneUpDataSource();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->numberOfAssetsInAssetBrowserView(), 100u) << "the photos loaded, while the count is held";
    server.release();
    ASSERT_TRUE(until([&] { return source->numberOfAssetsInAssetBrowserView() == 150u; }));
}

// The service answering the page just asked for again ends paging at once.
TEST_F(PhotoGrid, ARepeatedNextLinkEndsPaging)
{
    server.addToAlbum(kCatalog, kAlbum, addPhotos("p0p0p0p0p0p0p0p0p0p0p0p0p0p0", 150));
    auto shown = open();
    ASSERT_TRUE(shown);
    const std::string repeated =
        R"({"assets": [], "links": {"next": {"href": ")" + kAlbumPath + R"(/assets?limit=100&order_after=o099"}}})";
    server.setAnswer(kAlbumPath + "/assets", PhotoAnswer::of(200, PhotoAnswer::Body::Text, repeated));
    scrollToEnd(*shown->collectionView());
    ASSERT_TRUE(until([&] { return shown->assetsLoaded(); }));
    EXPECT_FALSE(shown->isShowingFooterView());
    EXPECT_EQ(listings().size(), firstPages + 1);
}

// A page of 69 known photos of 100 appends the others and waits for the user's scroll.
TEST_F(PhotoGrid, SixtyNineKnownPhotosOfAHundredWait)
{
    auto first = addPhotos("p0p0p0p0p0p0p0p0p0p0p0p0p0p0", 100);
    auto fresh = addPhotos("q0q0q0q0q0q0q0q0q0q0q0q0q0q0", 131);
    std::vector<std::string> members = first;
    members.insert(members.end(), first.begin(), first.begin() + 69);
    members.insert(members.end(), fresh.begin(), fresh.end());
    server.addToAlbum(kCatalog, kAlbum, members);
    auto shown = open();
    ASSERT_TRUE(shown);
    scrollToEnd(*shown->collectionView());
    ASSERT_TRUE(until([&] { return listings().size() >= firstPages + 1 && shown->queryForMoreData(); }));
    turn(1);
    EXPECT_EQ(listings().size(), firstPages + 1);
    EXPECT_EQ(shown->assets()->size(), 131u);
    EXPECT_EQ(shown->uniqueAssets().size(), 131u);
    EXPECT_FALSE(shown->isShowingFooterView());
}

// 70 known photos of 100 append the other 30 and ask the next page at once with the footer kept; pages of known
// photos go on being asked at once three times in a row, then the grid waits for the user's scroll.
TEST_F(PhotoGrid, SeventyKnownPhotosOfAHundredAskTheNextPageAtOnceThreeTimesInARow)
{
    auto first = addPhotos("p0p0p0p0p0p0p0p0p0p0p0p0p0p0", 100);
    auto fresh = addPhotos("q0q0q0q0q0q0q0q0q0q0q0q0q0q0", 130);
    std::vector<std::string> members = first;
    members.insert(members.end(), first.begin(), first.begin() + 70);
    members.insert(members.end(), fresh.begin(), fresh.begin() + 30);
    for (int i = 0; i < 3; ++i)
        members.insert(members.end(), first.begin(), first.end());
    members.insert(members.end(), fresh.begin() + 30, fresh.end());
    server.addToAlbum(kCatalog, kAlbum, members);
    auto shown = open();
    ASSERT_TRUE(shown);
    scrollToEnd(*shown->collectionView());
    // Pages 2 (70 known), 3, 4 (all known) each ask the next at once with the footer kept; page 5, the fourth
    // known one in a row, waits for the user's scroll.
    ASSERT_TRUE(until([&] { return listings().size() >= firstPages + 4 && shown->queryForMoreData(); }));
    turn(1);
    EXPECT_EQ(listings().size(), firstPages + 4);
    EXPECT_EQ(shown->assets()->size(), 130u);
    EXPECT_FALSE(shown->isShowingFooterView());
    // The next scroll goes on to the new photos.
    ASSERT_TRUE(scrollUntil(*shown, [&] { return shown->assets()->size() == 230; }));
}

// A later page that fails shows the failure footer; the next scroll asks the same page again.
TEST_F(PhotoGrid, AFailedPageShowsTheFailureFooterAndIsAskedAgain)
{
    server.addToAlbum(kCatalog, kAlbum, addPhotos("p0p0p0p0p0p0p0p0p0p0p0p0p0p0", 150));
    auto shown = open();
    ASSERT_TRUE(shown);
    server.setAnswer(kAlbumPath + "/assets", PhotoAnswer::of(400));
    ASSERT_TRUE(scrollUntil(*shown, [&] { return shown->isShowingFooterView() && shown->queryForMoreData(); }));
    EXPECT_EQ(shown->footerType(), VoruzaAssetBrowserFooterType::Error);
    if (auto footer = shown->collectionFooterView())
        EXPECT_FALSE(footer->label()->isHidden());
    picture("photo_grid_failure_footer");
    server.clearAnswers();
    ASSERT_TRUE(scrollUntil(*shown, [&] { return shown->assets()->size() == 150; })) << sentLog();
    const auto asked = listings();
    ASSERT_GE(asked.size(), firstPages + 2);
    EXPECT_EQ(asked[asked.size() - 2].rawQuery, "limit=100&order_after=o099") << "the failed page";
    EXPECT_EQ(asked.back().rawQuery, "limit=100&order_after=o099") << "the same page again";
}

// Tiles at a 150-point column keep each photo's proportions; photos without renditions, or whose size is not
// known, get the square.
TEST_F(PhotoGrid, TilesKeepThePhotosProportions)
{
    server.addToAlbum(kCatalog, kAlbum, addPhotos("p0p0p0p0p0p0p0p0p0p0p0p0p0p0", 1));
    auto shown = open();
    ASSERT_TRUE(shown);
    struct Case {
        std::optional<int> width, height;
        bool renditions;
        ui::Size tile;
    };
    const std::vector<Case> cases = {
        {4000, 3000, true, {150, 113}},
        {100, 300, true, {150, 300}},
        {150, 75, true, {150, 75}},
        {4000, 3000, false, {150, 150}},
        {std::nullopt, std::nullopt, true, {150, 150}},
        {800, std::nullopt, true, {150, 150}},
    };
    VoruzaPhotoCollection::Assets photos;
    for (std::size_t i = 0; i < cases.size(); ++i)
        photos.push_back(record(photoGuid("r0r0r0r0r0r0r0r0r0r0r0r0r0r0", int(i)), cases[i].width, cases[i].height,
                                cases[i].renditions));
    EXPECT_FALSE(shown->appendAssets(photos));
    auto& layout = *shown->layout();
    layout.setColumnWidth(150);
    ASSERT_EQ(shown->assets()->size(), cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(shown->collectionViewLayoutSizeForItemAtIndexPath(*shown->collectionView(), layout, {0, long(i + 1)}),
                  cases[i].tile)
            << i;
    shown->collectionView()->reloadData();
    picture("photo_grid_mixed_tiles");
}

// Columns by idiom and orientation; an empty album has one column and one cell as wide as the view and 70 less
// high, with the no-photos text, redrawn in a 0.2 s cross-dissolve after a rotation.
TEST_F(PhotoGrid, ColumnsAndTheEmptyAlbum)
{
    auto shown = open();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(shown->isEmptyCollection());
    EXPECT_EQ(shown->columnCount(), 1);
    auto grid = shown->collectionView();
    ASSERT_EQ(grid->numberOfItemsInSection(0), 1);
    auto cell = std::dynamic_pointer_cast<VoruzaPhotoEmptyCollectionCell>(grid->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->frame().size, (ui::Size{grid->frame().width(), grid->frame().height() - 70}));
    EXPECT_EQ(cell->label()->text(),
              VoruzaUXPhotoBrowser::frameworkBundle()->localizedString("IDS_CAPTION_PHOTO_NO_ASSETS"));
    // The icon stands centred over the message.
    cell->layoutIfNeeded();
    const ui::Rect icon = cell->filesIcon()->frame();
    ASSERT_GT(icon.width(), 0);
    EXPECT_NEAR(icon.minX() + icon.width() / 2, cell->bounds().width() / 2, 0.5);
    picture("photo_grid_empty");
    shown->willRotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft, 0);
    EXPECT_EQ(shown->columnCount(), 1);
    shown->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::Portrait);
    auto fade = grid->layer()->animationForKey(ca::Transition::kLayerKey);
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration(), 0.2);

    using O = ui::InterfaceOrientation;
    server.addToAlbum(kCatalog, kAlbum, addPhotos("p0p0p0p0p0p0p0p0p0p0p0p0p0p0", 3));
    shown->loadItems();
    EXPECT_FALSE(shown->isEmptyCollection()) << "a load on its way is no empty album";
    ASSERT_TRUE(until([&] { return !shown->isEmptyCollection() && shown->queryForMoreData(); }));
    EXPECT_EQ(shown->columnCountFor(O::Portrait), 4);
    EXPECT_EQ(shown->columnCountFor(O::PortraitUpsideDown), 4);
    EXPECT_EQ(shown->columnCountFor(O::LandscapeLeft), 5);
    EXPECT_EQ(shown->columnCountFor(O::LandscapeRight), 5);
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    EXPECT_EQ(shown->columnCountFor(O::Portrait), 2);
    EXPECT_EQ(shown->columnCountFor(O::LandscapeLeft), 2);
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);

    // A pull offline ends its spinner at once and asks nothing.
    setOnline(false);
    const auto sent = server.requests().size();
    shown->refreshControl()->beginRefreshing();
    shown->refreshPulled();
    EXPECT_FALSE(shown->refreshControl()->isRefreshing());
    EXPECT_EQ(server.requests().size(), sent);
    setOnline(true);
}

// A tile scrolled off during its thumbnail leaves the download going at very low priority with no handlers, and
// its entry leaves the running ones; a thumbnail that lands after its cell shows another photo never shows there.
TEST_F(PhotoGrid, LateAndOffScreenThumbnails)
{
    auto photos = addPhotos("p0p0p0p0p0p0p0p0p0p0p0p0p0p0", 60);
    server.addToAlbum(kCatalog, kAlbum, photos);
    const auto thumbnail = [&](const std::string& guid) {
        return kCatalogPath + "/assets/" + guid + "/revisions/rev" + guid + "/renditions/thumbnail2x";
    };
    PhotoAnswer held;
    held.held = true;
    server.setAnswer(thumbnail(photos[0]), held);
    auto shown = open();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(until([&] { return shown->requestedThumbnails().count(photos[0]) == 1; }));
    auto photo = shown->requestedThumbnails().at(photos[0]);
    ASSERT_TRUE(until([&] { return server.heldCount() >= 1; }));
    EXPECT_EQ(photo->downloadRequest()->priority(), 0);

    shown->collectionView()->setContentOffset({0, 2000});
    shown->collectionView()->layoutIfNeeded();
    EXPECT_EQ(shown->requestedThumbnails().count(photos[0]), 0u);
    EXPECT_TRUE(until([&] { return photo->downloadRequest() && photo->downloadRequest()->priority() == -8; }));
    server.release();
    ASSERT_TRUE(until([&] { return shown->requestedThumbnails().empty(); }));
}

// A thumbnail that lands after its cell was given another photo never shows there: the cell shows its new
// photo's picture.
TEST_F(PhotoGrid, ALateThumbnailLandsOnlyWhereItsPhotoStillShows)
{
    auto photos = addPhotos("p0p0p0p0p0p0p0p0p0p0p0p0p0p0", 8);
    server.addToAlbum(kCatalog, kAlbum, photos);
    const auto thumbnail = [&](const std::string& guid) {
        return kCatalogPath + "/assets/" + guid + "/revisions/rev" + guid + "/renditions/thumbnail2x";
    };
    PhotoAnswer held;
    held.held = true;
    server.setAnswer(thumbnail(photos[1]), held);
    auto shown = open();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(until([&] { return server.heldCount() >= 1; }));
    server.clearAnswers();
    auto fresh = addPhotos("q0q0q0q0q0q0q0q0q0q0q0q0q0q0", 3);
    std::string listing = R"({"assets": [)";
    for (std::size_t i = 0; i < fresh.size(); ++i)
        listing += (i ? "," : "") + voruza::testing::PhotoServiceServer::photoObjectJSON(kCatalog, fresh[i], "q.jpg");
    listing += R"(], "links": {}})";
    server.setAnswer(kAlbumPath + "/assets", PhotoAnswer::of(200, PhotoAnswer::Body::Text, listing));
    shown->loadItems();
    ASSERT_TRUE(until([&] { return tile(1) && tile(1)->asset()->GUID() == fresh[1] && tile(1)->showsImage(); }));
    server.release();
    turn(1);
    ASSERT_TRUE(until([&] { return shown->requestedThumbnails().empty(); }));
    turn(1);
    const cg::Image shownPicture = tile(1)->assetImageView()->image();
    EXPECT_EQ(ui::testing::pixel(shownPicture, 2, 2)[2], 250) << "the new photo's own blue";
}

// A scroll of the grid decodes its thumbnails on workers only, fetched or from the photo cache with the decoded
// pictures forgotten; the tiles show their empty look until the pictures come.
TEST_F(PhotoGrid, AListStepDecodesNoPictureOnTheMainThread)
{
    cg::testing::DecodeThreads decodes;
    auto photos = addPhotos("p0p0p0p0p0p0p0p0p0p0p0p0p0p0", 60);
    server.addToAlbum(kCatalog, kAlbum, photos);
    auto shown = open();
    ASSERT_TRUE(shown);
    auto& view = *shown->collectionView();
    const auto allShown = [&] {
        view.layoutIfNeeded();
        const auto visible = view.visibleCells();
        return !visible.empty() && std::all_of(visible.begin(), visible.end(), [](const auto& cell) {
            auto tile = std::dynamic_pointer_cast<VoruzaPhotoAssetViewCell>(cell);
            return !tile || tile->showsImage();
        });
    };
    ASSERT_TRUE(until(allShown));
    const double end = std::max(0.0, view.contentSize().height - view.bounds().height());
    ASSERT_GT(end, 0);
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "from the photo cache, decoded again" : "fetched");
        if (again)
            ns::ImageDownloadCache::shared().purgeMemory();
        decodes.reset();
        for (const double at : {0.5, 1.0, 0.0}) {
            view.setContentOffset({0, at * end});
            view.layoutIfNeeded();
            EXPECT_EQ(decodes.onMainThread(), 0u) << "at " << at;
            ASSERT_TRUE(until(allShown)) << "at " << at;
        }
        EXPECT_EQ(decodes.onMainThread(), 0u);
        EXPECT_GT(decodes.offMainThread(), 0u);
    }
}

// A tap on the fifth photo opens the one-up viewer at index 4 counting the album's photos; offline the browser is
// told to hide its offline popup first. Paging past the loaded photos asks the next page and shows the photo;
// Open returns that photo as the one selection and the browser goes.
TEST_F(PhotoGrid, APhotoIsPickedThroughTheOneUpViewer)
{
    auto photos = addPhotos("p0p0p0p0p0p0p0p0p0p0p0p0p0p0", 102);
    server.addToAlbum(kCatalog, kAlbum, photos);
    auto shown = open();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(until([&] { return shown->totalNumberOfPhotos() == 102 && tile(4); }));
    // Going offline fails every download still on its way, and five such failures leave the photo service
    // disconnected until its connection check: the tiles' downloads land first.
    ASSERT_TRUE(until([&] { return shown->requestedThumbnails().empty(); }));
    std::vector<std::string> order;
    auto hidden = ns::NotificationCenter::defaultCenter().addObserver(
        "HideOfflinePopupNotification", nullptr, [&](const ns::Notification&) { order.push_back("hide"); });
    setOnline(false);
    tile(4)->assetButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    order.push_back(navigation->topViewController() == page() ? "not pushed" : "pushed");
    EXPECT_EQ(order, (std::vector<std::string>{"hide", "pushed"}));
    setOnline(true);
    auto viewer = std::dynamic_pointer_cast<VoruzaCommonAssetOneUpViewController>(navigation->topViewController());
    ASSERT_TRUE(viewer);
    auto source = shown->oneUpDataSource();
    ASSERT_TRUE(source);
    EXPECT_EQ(viewer->dataSource(), source);
    EXPECT_EQ(source->numberOfAssetsInAssetBrowserView(), 102u);
    EXPECT_FALSE(viewer->showMultiSelect());
    EXPECT_FALSE(viewer->showInfoButton());
    turn();
    ASSERT_TRUE(viewer->currentAssetAdapter());
    EXPECT_EQ(viewer->currentAssetAdapter()->GUID(), photos[4]);

    // Past the loaded photos: the page asks the next one and shows its photo.
    auto adapter = source->assetAdapterForItemAtIndex(101);
    ASSERT_TRUE(adapter);
    EXPECT_FALSE(adapter->GUID());
    std::shared_ptr<ui::View> loaded;
    (void)adapter->loadAssetIntoView([&](const std::shared_ptr<ui::View>& view, bool, bool) { loaded = view; },
                                     nullptr);
    ASSERT_TRUE(until([&] { return loaded != nullptr; }));
    EXPECT_EQ(adapter->GUID(), photos[101]);
    EXPECT_EQ(listings().size(), firstPages + 1);
    EXPECT_EQ(shown->assets()->size(), 102u);

    // Open on the fifth photo.
    ASSERT_TRUE(until([&] { return viewer->openButton()->isEnabled(); }));
    viewer->openFileButtonTouchUpInside();
    ASSERT_TRUE(until([&] { return !selections.empty(); }));
    ASSERT_EQ(selections.size(), 1u);
    auto picked = std::dynamic_pointer_cast<VoruzaSelectionPhotoAsset>(selections.front());
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->selectedItem()->GUID(), photos[4]);
    EXPECT_NE(std::find(steps.begin(), steps.end(), "dismiss"), steps.end());
}

} // namespace
