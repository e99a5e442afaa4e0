#include "PhotoBrowserTestSupport.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/RefreshControl.h"
#include "ui/assets/common/VoruzaCommonErrorViewController.h"

using namespace phototest;
using voruza::testing::PhotoAnswer;

namespace {

class AlbumBrowser : public PhotoBrowserTest {
protected:
    std::shared_ptr<VoruzaPhotoCollectionViewCell> cellAt(long item)
    {
        return std::dynamic_pointer_cast<VoruzaPhotoCollectionViewCell>(
            albums()->collectionView()->cellForItemAtIndexPath({0, item}));
    }
    std::vector<std::string> paths() const
    {
        std::vector<std::string> all;
        for (const auto& request : server.requests())
            all.push_back(request.method + " " + request.target());
        return all;
    }
};

// Appearing lists the catalogs of the photo product, then its first 20 albums by name; the covers come as their
// 2x thumbnails, and an album that names no cover lists one photo and shows that one's thumbnail; shown again,
// the albums ask no listing.
TEST_F(AlbumBrowser, AppearingListsTheCatalogThenAlbumsWithTheirCovers)
{
    addAlbums(25);
    // Album 01 names no cover.
    server.setAlbumCover(kCatalog, "a0a0a0a0a0a0a0a0a0a0a0a0a0a00001", "");
    present();
    ASSERT_TRUE(until([&] { return albums() && albums()->collections().size() == 20; }));
    const auto sent = paths();
    ASSERT_GE(sent.size(), 2u) << sentLog();
    EXPECT_EQ(sent[0], "GET /v1.0/catalogs?subtype=lumaro%3BX-lumaro");
    EXPECT_EQ(sent[1], "GET " + kCatalogPath + "/albums?limit=20");
    EXPECT_EQ(albums()->catalog()->GUID(), kCatalog);
    EXPECT_EQ(albums()->collections().front()->name(), "Album 00");
    EXPECT_EQ(albums()->collections().back()->name(), "Album 19");

    // Every cover on screen downloads its thumbnail; album 01 first lists one photo of any flag.
    ASSERT_TRUE(until([&] { return requestsTo("/renditions/thumbnail2x").size() >= 12; }));
    const auto listing = requestsTo("/albums/a0a0a0a0a0a0a0a0a0a0a0a0a0a00001/assets");
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_EQ(listing[0].rawQuery, "limit=1");
    ASSERT_TRUE(until([&] { return cellAt(1) && !cellAt(1)->collectionCoverImageView()->image().isNull(); }))
        << sentLog();
    EXPECT_EQ(cellAt(1)->collectionCoverGUID(), "b0b0b0b0b0b0b0b0b0b0b0b0b0b00001") << "a found cover is the cell's";
    ASSERT_TRUE(until([&] { return albums()->requestedThumbnails().empty(); }));
    // The cover's own colour reached its cell.
    const cg::Image cover = cellAt(3)->collectionCoverImageView()->image();
    ASSERT_FALSE(cover.isNull());
    EXPECT_EQ(ui::testing::pixel(cover, 5, 5)[0], 20 + 3 * 7);
    picture("album_browser");
    // The grid's own grey shows beside the cells.
    EXPECT_EQ(ui::testing::pixel(ui::testing::render(*albums()->collectionView(), 1), 4, 4),
              (std::array<int, 4>{238, 240, 243, 255}));
    // A touch greys the album under it, and lifting it off clears the grey again.
    auto pressed = cellAt(0);
    ASSERT_TRUE(pressed);
    const auto white = ui::testing::pixel(ui::testing::render(*pressed, 1), 218, 240);
    ASSERT_EQ(white, (std::array<int, 4>{255, 255, 255, 255}));
    pressed->collectionButton()->sendActionsForControlEvents(ui::ControlEventTouchDown);
    EXPECT_LT(ui::testing::pixel(ui::testing::render(*pressed, 1), 218, 240)[0], 230);
    pressed->collectionButton()->sendActionsForControlEvents(ui::ControlEventTouchCancel);
    EXPECT_EQ(ui::testing::pixel(ui::testing::render(*pressed, 1), 218, 240), white);

    // Shown again: the covers come from the cache, and no album lists its photos again.
    server.clearRequests();
    albums()->collectionView()->reloadData();
    EXPECT_TRUE(until([&] { return cellAt(1) && !cellAt(1)->collectionCoverImageView()->image().isNull(); }));
    turn();
    EXPECT_TRUE(requestsTo("/assets").empty());
    EXPECT_TRUE(requestsTo("/renditions").empty());
}

// The browser's catalog of long and non-Latin names, on its first screen and at its end after the second page:
// every album on screen shows its own name whole in the label, left of the arrow and inside its cell, over its
// cover, including the albums whose cover is found.
TEST_F(AlbumBrowser, LongAndNonLatinNamesShowOverTheirCovers)
{
    server.seedBrowserCatalog(kCatalog);
    present();
    ASSERT_TRUE(until([&] { return albums() && albums()->collections().size() == 20; }));
    std::string shownNames;
    auto checkScreen = [&](const std::string& png) {
        const auto visible = albums()->collectionView()->indexPathsForVisibleItems();
        ASSERT_GE(visible.size(), 9u);
        ASSERT_TRUE(until([&] {
            return std::all_of(visible.begin(), visible.end(), [&](const auto& path) {
                auto cell = cellAt(path.item);
                return cell && !cell->collectionCoverImageView()->image().isNull();
            });
        })) << sentLog();
        for (const auto& path : visible) {
            auto cell = cellAt(path.item);
            const std::string name = albums()->collections()[std::size_t(path.item)]->name().value_or("");
            EXPECT_EQ(cell->collectionLabel()->text(), name);
            shownNames += name + "\n";
            const ui::Rect label = cell->collectionLabel()->frame();
            EXPECT_LE(label.maxX(), cell->collectionArrowImage()->frame().minX()) << name;
            EXPECT_LE(label.maxY(), cell->bounds().height()) << name;
        }
        picture(png);
    };
    checkScreen("album_browser_names_top");
    // Covers can land before the first page's cross-dissolve ends, and a scroll until then asks nothing.
    ASSERT_TRUE(until([&] { return albums()->queryForMoreData(); }));
    scrollToEnd(*albums()->collectionView());
    ASSERT_TRUE(until([&] { return albums()->collections().size() == 32; })) << sentLog();
    scrollToEnd(*albums()->collectionView());
    checkScreen("album_browser_names");
    for (const char* script : {"\xe6\x9d\xb1\xe4\xba\xac", "\xec\x84\x9c\xec\x9a\xb8", "\xce\x91", "\xd8\xa7"})
        EXPECT_NE(shownNames.find(script), std::string::npos) << script << " among\n" << shownNames;
    EXPECT_NE(shownNames.find(": a very long album name"), std::string::npos);
}

// Covers ask at normal priority; a cell that scrolls off mid-download leaves its cover loading at low priority
// with no one to tell, so nothing lands on the cell that shows another album there later.
TEST_F(AlbumBrowser, ACoverScrolledOffGoesOnAtLowPriorityWithoutHandlers)
{
    addAlbums(40);
    PhotoAnswer held;
    held.held = true;
    const std::string cover0 =
        kCatalogPath +
        "/assets/b0b0b0b0b0b0b0b0b0b0b0b0b0b00000/revisions/revb0b0b0b0b0b0b0b0b0b0b0b0b0b00000/renditions/thumbnail2x";
    server.setAnswer(cover0, held);
    present();
    ASSERT_TRUE(
        until([&] { return albums() && albums()->requestedThumbnails().count("b0b0b0b0b0b0b0b0b0b0b0b0b0b00000"); }));
    auto photo = albums()->requestedThumbnails().at("b0b0b0b0b0b0b0b0b0b0b0b0b0b00000");
    ASSERT_TRUE(until([&] { return server.heldCount() >= 1; }));
    ASSERT_TRUE(photo->downloadRequest());
    EXPECT_EQ(photo->downloadRequest()->priority(), 0);

    // Scrolled down, the first row leaves the screen.
    auto grid = albums()->collectionView();
    grid->setContentOffset({0, 1200});
    grid->layoutIfNeeded();
    EXPECT_FALSE(albums()->requestedThumbnails().count("b0b0b0b0b0b0b0b0b0b0b0b0b0b00000"));
    EXPECT_TRUE(until([&] { return photo->downloadRequest() && photo->downloadRequest()->priority() == -4; }));
    server.release();
    turn();
    for (const auto& cell : grid->visibleCells())
        if (auto album = std::dynamic_pointer_cast<VoruzaPhotoCollectionViewCell>(cell))
            EXPECT_NE(album->collection()->name(), "Album 00");
}

// A catalog of exactly 20 albums: the next page comes back empty, one more trigger sends nothing and ends the
// list; a trigger while a page is asked shows the footer and sends nothing more.
TEST_F(AlbumBrowser, PagesEndOnlyAfterAnEmptyPage)
{
    addAlbums(20);
    present();
    ASSERT_TRUE(
        until([&] { return albums() && albums()->collections().size() == 20 && albums()->queryForMoreData(); }));
    PhotoAnswer held;
    held.held = true;
    server.setAnswer(kCatalogPath + "/albums", held);
    auto grid = albums()->collectionView();
    const auto before = requestsTo("/albums?").size();
    scrollToEnd(*grid);
    ASSERT_TRUE(until([&] { return server.heldCount() >= 1; }));
    ASSERT_EQ(requestsTo("/albums?").size(), before + 1);
    EXPECT_EQ(requestsTo("/albums?").back().rawQuery, "limit=20&name_after=Album%2019");
    EXPECT_TRUE(albums()->showingFooterView());
    EXPECT_EQ(albums()->footerType(), VoruzaAssetBrowserFooterType::Loading);
    // Again while it is asked: the footer, nothing sent.
    grid->setContentOffset({0, grid->contentOffset().y - 1});
    scrollToEnd(*grid);
    turn(0.1);
    EXPECT_EQ(requestsTo("/albums?").size(), before + 1);

    server.clearAnswers();
    server.release();
    ASSERT_TRUE(until([&] { return !albums()->showingFooterView() && albums()->queryForMoreData(); }));
    EXPECT_EQ(albums()->collections().size(), 20u);
    EXPECT_FALSE(albums()->collectionsLoaded()) << "an empty page is not the end yet";
    grid->setContentOffset({0, 0});
    scrollToEnd(*grid);
    turn();
    EXPECT_EQ(requestsTo("/albums?").size(), before + 1) << sentLog();
    EXPECT_TRUE(albums()->collectionsLoaded());
}

// A first page asked again while the last one's answer is still on its way: that answer, made before the albums
// came and arriving after the later page's, does not put the albums as they were back over the later ones.
TEST_F(AlbumBrowser, AFirstPageOvertakenByALaterOneIsNotShownOverIt)
{
    present();
    ASSERT_TRUE(until([&] { return albums() && albums()->isEmptyCatalog() && albums()->queryForMoreData(); }));
    PhotoAnswer held;
    held.held = true;
    server.setAnswer(kCatalogPath + "/albums", held);
    albums()->loadItems();
    ASSERT_TRUE(until([&] { return server.heldCount() >= 1; })); // made with no albums, and held
    server.clearAnswers();
    addAlbums(2);
    albums()->loadItems();
    ASSERT_TRUE(until([&] { return albums()->collections().size() == 2 && albums()->queryForMoreData(); }));
    server.release();
    // The held answer lands within moments on the loopback address; the bound only ends the look for it.
    EXPECT_FALSE(until([&] { return albums()->collections().size() != 2; }, 3));
    EXPECT_EQ(albums()->collections().size(), 2u);
}

// A catalog without albums: one cell, the view's width less the insets by its height less 180, with the no-albums
// text; scrolling asks nothing; pull-to-refresh offline sends nothing and stops; appearing again looks the catalog
// up, while a catalog with albums appears again without asking.
TEST_F(AlbumBrowser, AnEmptyCatalogShowsOneCellAndIsLookedUpAgain)
{
    present();
    ASSERT_TRUE(until([&] { return albums() && albums()->isEmptyCatalog() && albums()->queryForMoreData(); }));
    auto grid = albums()->collectionView();
    ASSERT_EQ(grid->numberOfItemsInSection(0), 1);
    auto cell = std::dynamic_pointer_cast<VoruzaPhotoEmptyCatalogCell>(grid->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->frame().width(), grid->frame().width() - 56);
    EXPECT_EQ(cell->frame().height(), grid->frame().height() - 180);
    EXPECT_EQ(cell->label()->text(),
              VoruzaUXPhotoBrowser::frameworkBundle()->localizedString("IDS_CAPTION_PHOTO_NO_COLLECTIONS"));
    // The message runs across the cell less 20 points a side, 16 points under the icon.
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->label()->frame().minX(), 20);
    EXPECT_EQ(cell->label()->frame().width(), cell->bounds().width() - 40);
    EXPECT_GT(cell->label()->frame().minY(), 16);
    picture("album_browser_empty");
    const auto sent = server.requests().size();
    scrollToEnd(*grid);
    turn();
    EXPECT_EQ(server.requests().size(), sent);

    setOnline(false);
    albums()->refreshControl()->beginRefreshing();
    albums()->refreshPulled();
    EXPECT_FALSE(albums()->refreshControl()->isRefreshing());
    turn();
    EXPECT_EQ(server.requests().size(), sent);
    setOnline(true);
    // Coming online reloads the shown catalog; then appearing again looks the catalog up.
    ASSERT_TRUE(until([&] { return albums()->queryForMoreData() && albums()->isEmptyCatalog(); }));
    turn();
    const auto again = server.requests().size();
    albums()->viewWillAppear(false);
    albums()->viewDidAppear(false);
    ASSERT_TRUE(until([&] { return server.requests().size() >= again + 2; }));
    EXPECT_EQ(server.requests()[again].target(), "/v1.0/catalogs?subtype=lumaro%3BX-lumaro");

    // With albums shown, appearing again asks nothing.
    addAlbums(2);
    albums()->loadItems();
    ASSERT_TRUE(until([&] { return albums()->collections().size() == 2 && albums()->requestedThumbnails().empty(); }));
    turn();
    const auto shown = server.requests().size();
    albums()->viewWillAppear(false);
    albums()->viewDidAppear(false);
    turn();
    EXPECT_EQ(server.requests().size(), shown) << sentLog();
}

// Offline before any catalog answer: the full-screen error view with the no-connection text; its retry
// reconnects the photo service and loads the albums.
TEST_F(AlbumBrowser, OfflineShowsTheErrorViewWhoseRetryLoads)
{
    addAlbums(3);
    setOnline(false);
    present();
    ASSERT_TRUE(until([&] { return albums() && albums()->errorViewController(); }));
    auto error = albums()->errorViewController();
    EXPECT_EQ(error->message(),
              VoruzaUXCommon::frameworkBundle()->localizedString("IDS_CAPTION_NO_INTERNET_CONNECTION"));
    EXPECT_TRUE(server.requests().empty());
    picture("album_browser_offline");

    setOnline(true);
    ASSERT_TRUE(error->retryButtonHandler());
    error->retryButtonHandler()();
    ASSERT_TRUE(until([&] { return albums()->collections().size() == 3; }));
    EXPECT_FALSE(albums()->errorViewController());
    EXPECT_EQ(server.requests().front().target(), "/v1.0/catalogs?subtype=lumaro%3BX-lumaro");

    // Online, a connection the network lost says the cloud cannot be reached; the same code of another domain says
    // nothing.
    albums()->showFullscreenErrorView(
        ns::Error::create(VoruzaNetworkErrorDomain, VoruzaNetworkErrorNetworkErrorWhileOnline));
    ASSERT_TRUE(albums()->errorViewController());
    EXPECT_EQ(albums()->errorViewController()->message(),
              VoruzaUXCommon::frameworkBundle()->localizedString("IDS_CAPTION_CANNOT_REACH_PUBLIC_CLOUD"));
    albums()->showFullscreenErrorView(
        ns::Error::create("VoruzaPhotoErrorDomain", VoruzaNetworkErrorNetworkErrorWhileOnline));
    EXPECT_FALSE(albums()->errorViewController());
}

// A catalog error while online: the alert shows once the screen has appeared; its OK clears it.
TEST_F(AlbumBrowser, ACatalogErrorOnlineShowsTheAlertAfterAppearing)
{
    server.setAnswer("/v1.0/catalogs", PhotoAnswer::of(400));
    present();
    ASSERT_TRUE(until([&] { return albums() && albums()->shouldShowCatalogLoadingErrorAlert(); }));
    ASSERT_TRUE(until([&] {
        return std::dynamic_pointer_cast<ui::AlertController>(albums()->presentedViewController()) ||
               std::dynamic_pointer_cast<ui::AlertController>(navigation->presentedViewController());
    }));
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(albums()->presentedViewController());
    if (!alert)
        alert = std::dynamic_pointer_cast<ui::AlertController>(navigation->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(),
              VoruzaUXPhotoBrowser::frameworkBundle()->localizedString("IDS_CAPTION_PHOTO_LIST_CATALOG"));
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Cancel);
    alert->chooseAction(*alert->actions()[0]);
    turn();
    EXPECT_FALSE(albums()->shouldShowCatalogLoadingErrorAlert());
}

// The layout by idiom and orientation: insets, cell sizes, the cells in a row, header and footer heights.
TEST_F(AlbumBrowser, LayoutByIdiomAndOrientation)
{
    using O = ui::InterfaceOrientation;
    EXPECT_EQ(VoruzaPhotoCollectionsViewController::sectionInsetFor(O::Portrait), (ui::EdgeInsets{0, 28, 28, 28}));
    EXPECT_EQ(VoruzaPhotoCollectionsViewController::sectionInsetFor(O::PortraitUpsideDown),
              (ui::EdgeInsets{0, 28, 28, 28}));
    EXPECT_EQ(VoruzaPhotoCollectionsViewController::sectionInsetFor(O::LandscapeLeft), (ui::EdgeInsets{0, 37, 37, 37}));
    addAlbums(8);
    present();
    ASSERT_TRUE(until([&] { return albums() && albums()->collections().size() == 8; }));
    auto grid = albums()->collectionView();
    struct Case {
        double width;
        O orientation;
        int perRow;
    };
    for (const Case& c : {Case{768, O::Portrait, 3}, Case{1024, O::LandscapeLeft, 4}}) {
        albums()->willRotateToInterfaceOrientation(c.orientation, 0);
        grid->setFrame({0, 0, c.width, 700});
        grid->collectionViewLayout()->invalidateLayout();
        grid->layoutIfNeeded();
        auto first = grid->layoutAttributesForItemAtIndexPath({0, 0});
        EXPECT_EQ(first->frame().size, (ui::Size{222, 253})) << c.width;
        int inRow = 0;
        for (long i = 0; i < 8; ++i)
            inRow +=
                grid->layoutAttributesForItemAtIndexPath({0, i})->frame().origin.y == first->frame().origin.y ? 1 : 0;
        EXPECT_EQ(inRow, c.perRow) << c.width;
    }
    auto& layout = *grid->collectionViewLayout();
    EXPECT_EQ(albums()->collectionViewLayoutReferenceSizeForHeaderInSection(*grid, layout, 0)->height, 86);
    EXPECT_EQ(albums()->collectionViewLayoutReferenceSizeForFooterInSection(*grid, layout, 0)->height, 0);
    albums()->showLoadingFooter();
    EXPECT_EQ(albums()->collectionViewLayoutReferenceSizeForFooterInSection(*grid, layout, 0)->height, 42);
    albums()->hideFooter();

    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    grid->setFrame({0, 0, 320, 500});
    EXPECT_EQ(albums()->collectionViewLayoutSizeForItemAtIndexPath(*grid, layout, {0, 0}), (ui::Size{140, 170}));
    EXPECT_EQ(albums()->collectionViewLayoutReferenceSizeForHeaderInSection(*grid, layout, 0)->height, 75);
    EXPECT_EQ(VoruzaPhotoCollectionsViewController::sectionInsetFor(O::Portrait), (ui::EdgeInsets{0, 12, 17, 12}));
}

// On a 2x screen the album cell's six lines are one device pixel thick: the cover sits inside the frame above the
// divider, the name between the divider and the bottom line; a thicker line moves what it bounds.
TEST_F(AlbumBrowser, AnAlbumCellsLinesAreOneDevicePixel)
{
    ui::Screen::mainScreen()->setScale(2);
    auto cell = VoruzaPhotoCollectionViewCell::create();
    cell->setFrame({0, 0, 222, 253});
    cell->layoutIfNeeded();
    for (const auto& line : {cell->topLineConstraint(), cell->leftLineConstraint(), cell->rightLineConstraint(),
                             cell->bottomLineConstraint(), cell->dividerLineConstraint(), cell->shadowLineConstraint()})
        EXPECT_EQ(line->constant(), 0.5);
    EXPECT_EQ(cell->collectionCoverImageView()->frame(), (ui::Rect{0.5, 0.5, 221, 221}));
    const double arrowLeft = cell->collectionArrowImage()->frame().minX();
    EXPECT_EQ(cell->collectionArrowImage()->frame().maxX(), 214);
    EXPECT_EQ(cell->collectionLabel()->frame(), (ui::Rect{8, 222, arrowLeft - 16, 30}));
    // Drawn at 2x: white beside the arrow, the shadow line's darker grey along the foot.
    const auto shot = ui::testing::render(*cell, 2);
    ui::testing::writeTestPng(shot, "album_cell_2x");
    EXPECT_EQ(ui::testing::pixel(shot, 436, 480), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(ui::testing::pixel(shot, 200, 505), (std::array<int, 4>{191, 199, 204, 255}));
    cell->dividerLineConstraint()->setConstant(2);
    cell->bottomLineConstraint()->setConstant(2);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->collectionCoverImageView()->frame().height(), 219.5);
    EXPECT_EQ(cell->collectionLabel()->frame().height(), 28.5);
}

} // namespace
