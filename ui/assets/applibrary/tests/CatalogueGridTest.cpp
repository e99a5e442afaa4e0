/*
 * Tests the catalogue's grid tiles, its header and the phone's row: layout, buttons, store card,
 * icons and publisher lines. Most tests open the grid through openGrid, which keeps the
 * catalogue's order and waits until the visible tiles have icons, so tile n stands for the
 * server's application n. Taps are made by calling the cells' handlers, and the results are read
 * from the store double, the recording tracker and the presented controllers. Phone rows are
 * created on their own and laid out or configured by hand, without a list around them.
 */
#include "CatalogueTestSupport.h"

#include "model/assets/VoruzaAppLibraryItem.h"
#include "platform/foundation/text/Format.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/testing/DeviceRotation.h"
#include "ui/assets/applibrary/VoruzaAppLibraryCells.h"

#include <cmath>

namespace {

using cataloguetest::CatalogueServer;
using cataloguetest::CatalogueTest;
using Tile = VoruzaAppLibraryCollectionViewCell;

// What the tracker heard.
class RecordingTracker : public VoruzaUXAppLibraryTrackerDelegate {
public:
    void trackAction(const std::string& action, const ns::DictionaryPtr& data) override
    {
        actions.push_back(action);
        // Stays true once an action has come with data, so one check at the end covers all the
        // actions heard.
        hadData = hadData || data;
    }
    std::vector<std::string> actions;
    bool hadData = false;
};

class CatalogueGridTest : public CatalogueTest {
public:
    // Opens over the root with the tracker, in the catalogue's order, and waits for the list and its icons.
    std::shared_ptr<VoruzaAppLibraryCollectionViewController> openGrid()
    {
        // The fixed order is what lets tests address tiles by number; the fixture's own open
        // leaves the order shuffled. With it, tile 0 has the identifier 100 and tile 2 the scheme
        // voruzaapp2.
        VoruzaUXAppLibrary::sharedLibrary()->popupAppLibraryWithParent(
            root, nullptr, VoruzaAppLibraryFilterType::None, VoruzaAppLibraryOrder::Catalogue, tracker, nullptr,
            [this] { ++closes; }, [this](const ns::ErrorPtr& error) { errors.push_back(error); });
        app.advance(1);
        auto shownContainer = container();
        EXPECT_TRUE(shownContainer);
        if (!shownContainer)
            return nullptr;
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return !shownContainer->spinner->isAnimating(); }));
        app.advance(1);
        auto list = grid();
        EXPECT_TRUE(list);
        if (list)
            EXPECT_TRUE(ns::testing::runMainUntil([&] {
                // Cells are made during layout, so each turn of the wait lays out the window
                // before it looks for them.
                window->layoutIfNeeded();
                // No cells yet means not ready. Without this the loop below would find nothing
                // missing and end the wait too early.
                if (list->collectionView()->visibleCells().empty())
                    return false;
                for (const auto& cell : list->collectionView()->visibleCells())
                    if (!std::static_pointer_cast<Tile>(cell)->thumbnail())
                        return false;
                return true;
            })) << "the visible tiles' icons";
        return list;
    }
    // Null when the grid is not up or the tile is off screen, since a collection view returns
    // cells just for visible items. The icon test relies on this to prove that a row has scrolled
    // away.
    std::shared_ptr<Tile> tile(long item) const
    {
        auto list = grid();
        return list ? std::dynamic_pointer_cast<Tile>(list->collectionView()->cellForItemAtIndexPath({0, item}))
                    : nullptr;
    }
    // The 1-based numbers of the tiles without their grid line among the first `count`.
    std::vector<long> linelessTiles(long count) const
    {
        // Tiles without a visible cell are skipped and not counted as having a line, so the tiles
        // asked about must be on screen.
        std::vector<long> found;
        for (long i = 0; i < count; ++i)
            if (auto shownTile = tile(i); shownTile && shownTile->shouldIgnoreGridLine())
                found.push_back(i + 1);
        return found;
    }

    std::shared_ptr<RecordingTracker> tracker = std::make_shared<RecordingTracker>();
};

// The grid's 50-point header tells what the catalogue is over a pale hairline inset 24 points a side.
TEST_F(CatalogueGridTest, TheHeaderTellsWhatTheCatalogueIsOverAHairline)
{
    auto list = openGrid();
    ASSERT_TRUE(list);
    auto& view = *list->collectionView();
    // The height comes from the grid's own layout, while the header view is requested straight
    // from the list and sized by hand below, so its inner layout is tested at a known width.
    auto placed = view.collectionViewLayout()->layoutAttributesForSupplementaryViewOfKind(
        ui::CollectionElementKindSectionHeader, {0, 0});
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->frame().height(), 50);
    auto header = std::dynamic_pointer_cast<VoruzaAppLibraryCollectionViewReusableHeaderView>(
        list->collectionViewViewForSupplementaryElementOfKind(view, ui::CollectionElementKindSectionHeader, {0, 0}));
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->libraryDescription().empty());
    header->setFrame({0, 0, 768, 50});
    header->layoutIfNeeded();
    // The hairline's thickness is read and not assumed; the label must fill exactly the rest of
    // the 50 points.
    const double line = header->separator->frame().height();
    EXPECT_GT(line, 0);
    // 768 less 24 on either side leaves 720 for the text.
    EXPECT_EQ(header->textLabel->frame(), (ui::Rect{24, 0, 720, 50 - line}));
    ASSERT_TRUE(header->separator->backgroundColor());
    EXPECT_EQ(*header->separator->backgroundColor(), (ui::Color{223 / 255.0, 226 / 255.0, 229 / 255.0, 1}));
}

// A phone's row: the icon, the texts in the title's ink up to 20 points before the 84-point button, 12 from the edge.
TEST_F(CatalogueGridTest, APhoneRowLeavesItsButtonTwelvePointsFromTheEdge)
{
    auto row = VoruzaAppLibraryTableViewCell::create();
    row->setFrame({0, 0, 375, VoruzaAppLibraryTableViewCell::kHeight});
    row->layoutIfNeeded();
    // Positions follow from the content view's width. At 375 the button begins at 375 - 84 - 12 =
    // 279 and the title ends at 375 - 84 - 20 = 271, which leaves 8 points between them.
    const double width = row->contentView()->bounds().width();
    const double textLeft = 15 + VoruzaAppLibraryItem::kPhoneIconSide + 12;
    EXPECT_EQ(row->downloadOpenButton->frame(),
              (ui::Rect{width - 84 - 12, std::round((VoruzaAppLibraryTableViewCell::kHeight - 26) / 2), 84, 26}));
    EXPECT_EQ(row->titleLabel->frame(), (ui::Rect{textLeft, 16, width - textLeft - 84 - 20, 20}));
    EXPECT_EQ(row->titleLabel->textColor(), (cg::Color{72 / 255.0, 75 / 255.0, 78 / 255.0, 1}));
}

TEST_F(CatalogueGridTest, RowsEndWithoutTheirGridLineInEitherOrientation)
{
    // The device is turned before the grid opens, so the first check sees a grid built in portrait
    // and not one that was turned into it.
    ui::testing::turnDevice(ns::Device::Orientation::Portrait);
    app.advance(1);
    auto list = openGrid();
    ASSERT_TRUE(list);
    // The same layout object is read before and after the turn, so the new insets have to arrive
    // on it.
    auto layout =
        std::static_pointer_cast<ui::CollectionViewFlowLayout>(list->collectionView()->collectionViewLayout());
    struct Expect {
        const char* orientation;
        ui::EdgeInsets insets;
        std::vector<double> rowStarts; // the tiles' tops, row by row
        std::vector<long> lineless;
    };
    // Twelve tiles in rows of five make 5, 5 and 2. The 12th keeps its line, because the last row
    // is not full and the tile does not stand at the row's end.
    const Expect portrait{"portrait", {10, 24, 0, 25}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2}, {5, 10}};
    // Rows of six fill exactly, so both the 6th and the 12th end a row.
    const Expect landscape{"landscape", {10, 70, 0, 70}, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}, {6, 12}};
    auto check = [&](const Expect& e) {
        window->layoutIfNeeded();
        EXPECT_EQ(layout->sectionInset(), e.insets) << e.orientation;
        EXPECT_EQ(linelessTiles(12), e.lineless) << e.orientation;
        // Tops are measured from the first tile, which takes the section's inset out. Dividing by
        // the tile's height and rounding gives the row number counted from 0, and small gaps
        // between rows do not disturb it.
        const double firstTop = list->collectionView()->layoutAttributesForItemAtIndexPath({0, 0})->frame().minY();
        for (long i = 0; i < 12; ++i) {
            const double top = list->collectionView()->layoutAttributesForItemAtIndexPath({0, i})->frame().minY();
            EXPECT_EQ(std::lround((top - firstTop) / Tile::kHeight), e.rowStarts[std::size_t(i)])
                << e.orientation << " tile " << i + 1;
        }
    };
    check(portrait);
    snapshot("app_catalogue_grid_portrait");

    // The turn re-lines the tiles on screen: the 6th and 12th lose theirs, the 5th and 10th get it back.
    ui::testing::turnDevice(ns::Device::Orientation::LandscapeLeft);
    // The turn takes effect as the clock runs; checking sooner could still find the portrait
    // lines.
    app.advance(1);
    check(landscape);
    snapshot("app_catalogue_grid_landscape");
}

TEST_F(CatalogueGridTest, TilesSayLearnMoreUnlessTheDesktopCanOpenTheirScheme)
{
    // Registered before the grid opens, so the tiles find the scheme when they are first set up.
    // It belongs to the third application, which has index 2.
    ui::Application::sharedApplication()->registerURLScheme("voruzaapp2");
    auto list = openGrid();
    ASSERT_TRUE(list);
    const std::string learnMore = VoruzaAppLibraryItem::learnMoreTitle();
    for (long i = 0; i < 12; ++i) {
        auto shownTile = tile(i);
        ASSERT_TRUE(shownTile) << i;
        // The one tile with a known scheme: white title over the "open" picture. The others have
        // schemes that nobody registered and so offer to tell more.
        if (i == 2) {
            EXPECT_EQ(shownTile->downloadOpenButtonTitle(), "Open");
            EXPECT_EQ(shownTile->downloadOpenButton->titleColorForState(ui::ControlStateNormal),
                      (cg::Color{1, 1, 1, 1}));
            EXPECT_EQ(shownTile->downloadOpenButton->backgroundImageForState(ui::ControlStateNormal).size(),
                      VoruzaUXAppLibraryImpl::imageNamed("open")->size());
        } else {
            EXPECT_EQ(shownTile->downloadOpenButtonTitle(), learnMore) << i;
        }
    }
    // The installed application opens by its scheme; no card comes.
    tile(2)->downloadOpenButtonTouchUpInside();
    // The whole list is compared below, so a second opening or a different address would fail too.
    app.advance(1);
    EXPECT_EQ(ui::Application::sharedApplication()->openedURLs(), std::vector<std::string>{"voruzaapp2://"});
    EXPECT_FALSE(list->isShowingStoreCard());
}

TEST_F(CatalogueGridTest, LearnMoreShowsOneStoreCardWithItsSpinnerAndClosingReloadsTheList)
{
    auto list = openGrid();
    ASSERT_TRUE(list);
    auto first = tile(0);
    ASSERT_TRUE(first);
    const std::string title = first->title();
    first->downloadOpenButtonTouchUpInside();
    app.advance(1);
    auto card = std::dynamic_pointer_cast<ui::StoreProductViewController>(shown()->presentedViewController());
    ASSERT_TRUE(card) << "the card over the catalogue, the last presented controller";
    EXPECT_TRUE(list->isShowingStoreCard());
    ASSERT_EQ(store->loads.size(), 1u);
    // The first application's identifier, the text "100", reaches the store as a number.
    EXPECT_EQ(store->loads[0].itemIdentifier, 100);
    // The title was read before the tap, so the tracked text is compared with what the tile
    // showed.
    EXPECT_EQ(tracker->actions, std::vector<std::string>{"AL App Store Opened: " + title});
    EXPECT_FALSE(tracker->hadData);
    // The spinner turns in the middle of the card until the product has loaded.
    auto spinner = list->storeCard().storeCardSpinner();
    // The spinner must sit in the card's own view; left in the grid it would be covered by the
    // card.
    EXPECT_EQ(spinner->superview(), card->view().get());
    EXPECT_TRUE(spinner->isAnimating());
    // The expected origin is half the free space, rounded to whole points.
    const ui::Rect area = card->view()->frame();
    EXPECT_EQ(spinner->frame().minX(), std::round((area.width() - spinner->frame().width()) / 2));
    EXPECT_EQ(spinner->frame().minY(), std::round((area.height() - spinner->frame().height()) / 2));
    snapshot("app_catalogue_store_card");

    // A second tap while it is up is ignored.
    tile(1)->iconTapHandler();
    app.advance(1);
    EXPECT_EQ(store->loads.size(), 1u);
    EXPECT_EQ(tracker->actions.size(), 1u);
    // The double answers just when told to, which is why the spinner could be examined while it
    // was turning.
    store->answer(true);
    EXPECT_FALSE(spinner->isAnimating());

    // Closing the card reloads the list, and the next tap works again.
    list->collectionView()->setContentOffset({0, 40});
    // Written to the cell and not to its record, so it lasts only until the cell is filled again.
    // Its absence after closing proves the reload.
    tile(3)->setTitle("changed");
    card->closeTapped();
    app.advance(1);
    EXPECT_FALSE(list->isShowingStoreCard());
    EXPECT_FALSE(shown()->presentedViewController());
    EXPECT_NE(tile(3)->title(), "changed") << "reloaded";
    // A second load shows that closing cleared the mark that made the earlier tap on this same
    // tile do nothing.
    tile(1)->iconTapHandler();
    app.advance(1);
    EXPECT_EQ(store->loads.size(), 2u);
}

// Asks for nothing but records each store page asked of it.
class RecordingStoreAsks : public VoruzaAppLibraryCellDelegate {
public:
    void presentStoreKitProductDetailsForAppId(const std::string& appId, const std::string&) override
    {
        asked.push_back(appId);
    }
    std::vector<std::string> asked;
};

TEST_F(CatalogueGridTest, OfflineLearnMoreIsDimmedYetATilesTapStillAsksForTheCardAndARowsDoesNot)
{
    ui::Application::sharedApplication()->registerURLScheme("voruzaapp2");
    auto list = openGrid();
    ASSERT_TRUE(list);
    // The scheme was registered and the grid loaded while online, so the change below comes from
    // the network notice alone.
    setOnline(false);
    app.advance(1);
    auto learnMore = tile(0);
    // Two signs go together: the button takes no touches and its title drops to 0.3. The tile's
    // icon has a handler of its own, which is tapped further down.
    EXPECT_FALSE(learnMore->downloadOpenButton->isEnabled());
    EXPECT_DOUBLE_EQ(learnMore->downloadOpenButton->titleLabel()->alpha(), 0.3);
    auto open = tile(2);
    EXPECT_TRUE(open->downloadOpenButton->isEnabled()) << "open needs no network";
    EXPECT_DOUBLE_EQ(open->downloadOpenButton->titleLabel()->alpha(), 1);
    // The phone's row: offline its icon and button do nothing; online it asks for the store page. The row holds
    // its record weakly, and going online reloads the list: the test keeps the record, so the row has it whether
    // the new list is in before its tap or not.
    auto row = VoruzaAppLibraryTableViewCell::create();
    // The row reports to this recorder and not to the grid, so the card that the tile's tap brings
    // up cannot swallow the row's later request.
    auto asks = std::make_shared<RecordingStoreAsks>();
    const auto rowItem = learnMore->appLibItem();
    ASSERT_TRUE(rowItem);
    row->setAppLibItem(rowItem);
    row->setActionDelegate(asks);
    row->iconTapHandler();
    row->downloadOpenButtonTouchUpInside();
    EXPECT_TRUE(asks->asked.empty()) << "offline, a row's taps do nothing";
    // The button is off, but the tile's icon still asks, and the store gets one load although the
    // network is down.
    learnMore->iconTapHandler();
    app.advance(1);
    EXPECT_EQ(store->loads.size(), 1u);
    setOnline(true);
    app.advance(1);
    row->iconTapHandler();
    // One and not three: the two taps made offline were dropped, not kept for later.
    EXPECT_EQ(asks->asked.size(), 1u) << "online, the row asks for the store page";
}

TEST_F(CatalogueGridTest, ADismissingPresenterGetsNoCard)
{
    auto list = openGrid();
    ASSERT_TRUE(list);
    auto first = tile(0);
    ASSERT_TRUE(first);
    // Animated, so that the controller stays presented while it is leaving. An immediate dismissal
    // would leave no such moment to test.
    shown()->presentingViewController()->dismissViewControllerAnimated(true);
    // The clock must not move before the tap, or the dismissal would end and the tap would meet a
    // different state.
    ASSERT_TRUE(shown() && shown()->isBeingDismissed());
    first->iconTapHandler();
    EXPECT_FALSE(list->isShowingStoreCard());
    EXPECT_TRUE(store->loads.empty());
    // Lets the dismissal finish before the fixture is taken down.
    app.advance(1);
}

TEST_F(CatalogueGridTest, IconsComeFromTheRecordAtOnceAndALateOneGoesOnlyToItsOwnRow)
{
    auto list = openGrid();
    ASSERT_TRUE(list);
    // Loaded icons stay on their records: a reload asks nobody.
    server.clearRequests();
    // With the request log just emptied, any icon fetched again by this reload would show up in
    // it.
    list->refreshAnimated(false);
    app.advance(1);
    window->layoutIfNeeded();
    EXPECT_TRUE(container()->dataSource()->appLibraryItems()[0]->thumbnailImage);
    EXPECT_TRUE(tile(0)->thumbnail());
    EXPECT_TRUE(server.requests().empty());

    // An icon that arrives after its row scrolled away is not put into the cell now showing another row.
    server.setApps(cataloguetest::apps(server, 60));
    // In HTTP an unchanged modification time lets a client go on using its copy. A new one,
    // together with the emptied cache, makes the sixty applications replace the twelve.
    server.setLastModified("Tue, 29 Dec 2026 09:00:00 GMT");
    (void)VoruzaCommonCache::sharedCache()->clearCache(VoruzaAppLibrarySessionCacheID);
    container()->dataSource()->loadAppLibraryItemsFromScratch();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return container()->dataSource()->appLibraryItems().size() == 60; }));
    voruza::testing::CatalogueAnswer held;
    held.held = true;
    // Holds one icon alone, that of the first application; the rest arrive as usual and can fill
    // the cells that come into view.
    server.setAnswer("GET", std::string(CatalogueServer::kIconPrefix) + "100.png", held);
    list->refreshAnimated(false);
    app.advance(1);
    ASSERT_TRUE(ns::testing::runMainUntil(
        [&] { return !server.requestsWith("GET", std::string(CatalogueServer::kIconPrefix) + "100.png").empty(); }));
    // Scrolling waits until the icon has been requested, because otherwise the row might leave
    // before asking and no late answer would come. The far end is chosen so that the first row's
    // cell is free to show another.
    list->collectionView()->scrollToItemAtIndexPath({0, 59}, ui::CollectionViewScrollPositionBottom, false);
    app.advance(1);
    ASSERT_FALSE(tile(0)) << "the first row is off screen";
    // These very cells are kept and compared later, so the check is on the same objects and not on
    // whatever is visible by then.
    const auto visible = list->collectionView()->visibleCells();
    ASSERT_FALSE(visible.empty());
    std::vector<cg::Image> before;
    ASSERT_TRUE(ns::testing::runMainUntil([&] {
        for (const auto& cell : list->collectionView()->visibleCells())
            if (!std::static_pointer_cast<Tile>(cell)->thumbnail())
                return false;
        return true;
    }));
    // Taken only when every visible tile has its icon; otherwise a tile's own icon arriving later
    // would look like a wrong one.
    for (const auto& cell : visible)
        before.push_back(std::static_pointer_cast<Tile>(cell)->thumbnail());
    server.clearAnswers();
    server.release();
    // Waits for the record to receive the icon, which proves that it did arrive. The cells are
    // then compared by their image data's address, so even an equal picture put in anew would be
    // noticed.
    ASSERT_TRUE(ns::testing::runMainUntil(
        [&] { return bool(container()->dataSource()->appLibraryItems()[0]->thumbnailImage); }));
    app.advance(1);
    for (std::size_t i = 0; i < visible.size(); ++i)
        EXPECT_EQ(std::static_pointer_cast<Tile>(visible[i])->thumbnail().data(), before[i].data()) << i;
}

TEST_F(CatalogueGridTest, PublisherLinesColourTheNameAndTheHostShowsNoButton)
{
    const std::string format = VoruzaUXAppLibraryImpl::frameworkBundle()->localizedString("IDS_APPLIBRARY_BY_ARTIST");
    // A byte offset, used below as a text index. The two agree while the words before "%@" are
    // plain ASCII, and there must be at least one character there for the check at before - 1.
    const std::size_t before = format.find("%@");
    ASSERT_NE(before, std::string::npos);
    auto row = VoruzaAppLibraryTableViewCell::create();
    auto shownTile = Tile::create();
    // Both kinds of cell share this base, so the same call has to give the same line in a row and
    // in a tile.
    for (auto* cell :
         {static_cast<VoruzaAppLibraryCellParts*>(row.get()), static_cast<VoruzaAppLibraryCellParts*>(shownTile.get())})
        cell->setArtistName("Studio Ünal");
    const std::string line = ns::format(format, {std::string("Studio Ünal")});
    EXPECT_EQ(row->artistName(), line);
    EXPECT_EQ(shownTile->artistName(), line);
    const auto& rowText = *row->artistNameLabel->attributedText();
    const auto& tileText = *shownTile->artistNameLabel->attributedText();
    // The row greys the words before the name; the tile paints the name from "%@" on in the link blue.
    EXPECT_EQ(rowText.attributesAtIndex(0).foregroundColor, voruza::applibrary::kSubtitleGrey);
    EXPECT_EQ(rowText.attributesAtIndex(rowText.length() - 1).foregroundColor, voruza::applibrary::kLinkBlue);
    EXPECT_EQ(tileText.attributesAtIndex(0).foregroundColor, voruza::applibrary::kSubtitleGrey);
    EXPECT_EQ(tileText.attributesAtIndex(tileText.length() - 1).foregroundColor, voruza::applibrary::kLinkBlue);
    // The colour changes exactly at the name: its first character is blue and the one before it
    // still grey.
    EXPECT_EQ(tileText.attributesAtIndex(before).foregroundColor, voruza::applibrary::kLinkBlue);
    EXPECT_EQ(tileText.attributesAtIndex(before - 1).foregroundColor, voruza::applibrary::kSubtitleGrey);

    // Where "%@" leads nothing is grey; a translation without it shows the name alone.
    const struct {
        const char* format;
        std::string text;
        std::size_t nameStart;
    } lines[] = {{"%@ et ses amis", "Studio Ünal et ses amis", 0},
                 {"de %@", "de Studio Ünal", 3},
                 {"Ζ %@", "Ζ Studio Ünal", 2},
                 {"by", "Studio Ünal", 0}};
    // The start is counted in UTF-16 units. For "Ζ %@" the Greek letter and the space are one unit
    // each, so the name starts at 2, though in UTF-8 the same words take three bytes.
    for (const auto& l : lines) {
        const auto made = voruza::applibrary::publisherLine(l.format, "Studio Ünal");
        EXPECT_EQ(made.text, l.text) << l.format;
        EXPECT_EQ(made.nameStart, l.nameStart) << l.format << " (UTF-16 units)";
    }

    // The host's own entry, should it get through, has no button.
    auto host = std::make_shared<VoruzaAppLibraryItem>();
    // The entry carries the running application's own identifier, which is how a cell recognises
    // the host.
    host->bundleIdentifier = ns::Bundle::mainBundle()->bundleIdentifier();
    // An empty identifier would make the check below meaningless, since it would name no
    // application.
    ASSERT_FALSE(host->bundleIdentifier.empty());
    for (auto* cell : {static_cast<VoruzaAppLibraryCellParts*>(row.get()),
                       static_cast<VoruzaAppLibraryCellParts*>(shownTile.get())}) {
        // The button is configured after the record is set, because what it shows depends on that
        // record. The local pointer keeps the record alive, as the row does not own it.
        cell->setAppLibItem(host);
        cell->configureDownloadOpenButton();
        EXPECT_TRUE(cell->downloadOpenButton->isHidden());
    }
}

} // namespace
