/*
 * Drives the clipboard browser by taps and by direct calls on its cells, then checks the outcome
 * from outside: requests logged by the loopback server, items handed to the delegate, dismissals
 * counted by the host, and alerts on screen. Content is put on the server and the pen before
 * open(). The log is cleared once loading has settled, so later request counts cover only the
 * action under test. Faults are queued just before the step they should hit, since earlier
 * requests could use them up.
 */
#include "device/clipboard/ui/tests/ClipboardBrowserFixture.h"

#include "device/kit/core/VoruzaDeviceClipboardWaitIndicator.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"

using namespace clipbrowser_testing;
using Fault = clipboard_testing::ClipboardTestServer::Fault;

namespace {

// The open helpers return void because gtest's ASSERT_ macros return from the function they stand
// in, which must therefore have no result. A failed ASSERT ends the helper, not the calling test.
class ClipboardBrowserActions : public ClipboardBrowserTest {
protected:
    // Linked and owned, with clippings whose thumbnails are all in.
    void openWithClippings(int count)
    {
        linkAndOwn();
        giveClippings(count);
        open();
        // Size alone is not enough: cards without a device link can fill the list first. For a
        // count of 2 the wait ends when entry 1 has a link; the size test comes first so that the
        // index is valid.
        ASSERT_TRUE(until([&] {
            return long(browser->clipboardItems().size()) >= count &&
                   browser->clipboardItems()[count - 1]->hasDeviceLink();
        }));
        // Rows without a cell on screen are passed over, so this holds for the visible cards only.
        ASSERT_TRUE(thumbnailsShown(count));
        server.clearLog();
    }
    void openOnFavourites(const std::vector<std::string>& names)
    {
        linkAndOwn();
        giveFavourites(names);
        open();
        browser->favoritesModeSelected();
        // Names must not be empty: with none, the sizes would match at 0 and types()[0] would read
        // past the end. The type test rules out a list of the same length from the mode before.
        ASSERT_TRUE(
            until([&] { return browser->clipboardItems().size() == names.size() && types()[0] == Type::Favorite; }));
        server.clearLog();
    }
    std::size_t animationViews() const
    {
        std::size_t n = 0;
        // Looks at direct subviews only, so the thumbnails inside cells are not counted. The cast
        // gives null for other views, and each comparison adds 0 or 1.
        for (const auto& v : browser->view()->subviews())
            n += std::dynamic_pointer_cast<ui::ImageView>(v) != nullptr;
        return n;
    }
};

} // namespace

TEST_F(ClipboardBrowserActions, ATapOnTheCentredClippingPastesItsImageAndClosesThePenMenu)
{
    openWithClippings(2);
    ui::testing::TouchDriver touches(window);
    touches.tap(centreOf(*cellAt(0)));
    ASSERT_TRUE(until([&] { return !delegate->items.empty(); }));
    // Row 0 is link-100, as giveClippings numbers links from 100. The exact path check below
    // proves that the full image was fetched and not a rendition.
    const auto get = requests("GET", "device-links/link-100");
    ASSERT_EQ(get.size(), 1u);
    EXPECT_EQ(get[0].path, "/device-links/link-100");
    const auto& pasted = delegate->items[0];
    EXPECT_EQ(pasted->contentType(), "image/png");
    const auto stored = server.itemWithLink("link-100");
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::string(pasted->content().view()), stored->bytes);
    EXPECT_EQ(host->dismissals, 1);
    EXPECT_TRUE(browser->isClosing());
    EXPECT_EQ(hub.count("dismissNibbetMenu"), 1) << "the whole pen menu closes";
}

TEST_F(ClipboardBrowserActions, AFailedPasteShowsAlertFourAndTheBrowserStays)
{
    openWithClippings(1);
    // Spare faults: the pen may ask the server something of its own first.
    server.queueFaults({Fault::ServerError, Fault::ServerError, Fault::ServerError});
    ui::testing::TouchDriver touches(window);
    touches.tap(centreOf(*cellAt(0)));
    // waitForAlert moves the clock on each turn, which until() does not. The lambda runs only if
    // the assertion fails, and lists the requests, whether anything was pasted, and the
    // dismissals.
    ASSERT_TRUE(waitForAlert(ClipboardAlertPasteFailed)) << [&] {
        std::string t;
        for (auto& r : server.log())
            t += r.method + " " + r.path + "\n";
        return t + (delegate->items.empty() ? "none" : "pasted") + std::to_string(host->dismissals);
    }();
    EXPECT_EQ(alertWithTag(ClipboardAlertPasteFailed)->numberOfButtons(), 1);
    EXPECT_TRUE(delegate->items.empty());
    EXPECT_EQ(host->dismissals, 0);
    EXPECT_TRUE(isOpen());
}

TEST_F(ClipboardBrowserActions, AFavouriteIsPastedOnlyOnceItsThumbnailIsIn)
{
    // The listing names a favourite the server has no picture for: its thumbnail never comes.
    linkAndOwn();
    server.favouritesBody = R"({"children": [{"name": "only.png"}]})";
    open();
    browser->favoritesModeSelected();
    ASSERT_TRUE(until([&] { return types() == std::vector<Type>{Type::Favorite} && cellAt(0); }));
    // Waits for the thumbnail to fail, so the tap meets a settled error and not a load still under
    // way.
    ASSERT_TRUE(until([&] { return (itemAt(0) && itemAt(0)->errorLoadingImage()); }));
    server.clearLog();
    ui::testing::TouchDriver touches(window);
    touches.tap(centreOf(*cellAt(0)));
    settle(0.1);
    for (const auto& r : server.log())
        EXPECT_NE(r.path.find(":rendition"), std::string::npos) << "no full image: " << r.path;
    EXPECT_TRUE(delegate->items.empty());
    EXPECT_TRUE(isOpen()) << "a tap on an item does not close";
}

TEST_F(ClipboardBrowserActions, ClosingWhileAFavouritesPasteIsHeldDeliversNothing)
{
    openOnFavourites({"held.png"});
    // The thumbnail must be in before the holds are queued, or its own request could be held and
    // this wait would time out.
    ASSERT_TRUE(thumbnailsShown(1));
    // Whatever else the pen asks meanwhile, the image's request is held.
    server.queueFaults(std::vector<Fault>(20, Fault::Hold));
    ui::testing::TouchDriver touches(window);
    server.clearLog();
    touches.tap(centreOf(*cellAt(0)));
    // The browser may be closed only after the image request has reached the server; closing
    // earlier would not test a paste in flight.
    ASSERT_TRUE(arrived("/held.png"));
    // A tap beside the card closes the browser while the image is on its way.
    touches.tap({20, 400});
    ASSERT_EQ(host->dismissals, 1);
    server.release();
    settle(0.5);
    ASSERT_TRUE(until([&] { return server.log().size() >= 1; }));
    app.advance(0.2);
    EXPECT_TRUE(delegate->items.empty());
    EXPECT_EQ(host->dismissals, 1) << "no second dismissal";
    // Closing by a tap outside leaves the pen menu up, whereas a finished paste posts this once.
    EXPECT_EQ(hub.count("dismissNibbetMenu"), 0);
}

TEST_F(ClipboardBrowserActions, TheFavouriteBadgeSavesAPinnedCopyAndFliesItToTheBar)
{
    openWithClippings(2);
    auto cell = cellAt(0);
    ASSERT_FALSE(cell->largeFavoriteButton()->isHidden());
    cell->favoriteItem();
    EXPECT_TRUE(browser->itemPerformingAction());
    // A second touch while the first runs is dropped.
    cell->favoriteItem();
    ASSERT_TRUE(until([&] { return !browser->itemPerformingAction(); }));
    const auto puts = requests("PUT", "clipboard/");
    // One PUT for two touches: the flag is already set when the first favoriteItem() returns, so
    // the second finds it busy.
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].header("x-pinned"), "true");
    EXPECT_EQ(requests("GET", "device-links/link-100").size(), 1u);
    EXPECT_EQ(animationViews(), 1u) << "the snapshot pours into the bar";
    app.advance(0.7);
    EXPECT_EQ(animationViews(), 0u);

    // A side card of the cover flow takes no badge touch.
    server.clearLog();
    auto side = cellAt(1);
    ASSERT_TRUE(side);
    ASSERT_NE(side->frame().width(), 512);
    side->favoriteItem();
    settle(0.1);
    EXPECT_FALSE(browser->itemPerformingAction());
    EXPECT_TRUE(server.log().empty());
}

TEST_F(ClipboardBrowserActions, AFavouriteOffScreenOnlyFlashesTheBarAndFavouritesModeNeverAnimates)
{
    openWithClippings(1);
    auto cell = cellAt(0);
    const ui::Color gold{0.858, 0.773, 0.192, 1};
    auto favourites = [&] { return browser->customNavBar()->favoriteButton()->tintColor(); };
    // Scrolled away, the cell is no longer shown.
    browser->collectionView()->setContentOffset({512 * 4, 0});
    settle();
    // The collection view may return no cell, return another one, or keep this one outside the
    // window. Each counts as off screen.
    ASSERT_TRUE(cellAt(0) == nullptr || cellAt(0) != cell || !cell->window());
    browser->animateFavoriteToNavigationBar(cell);
    EXPECT_EQ(animationViews(), 0u);
    EXPECT_EQ(favourites(), gold);
    // The two steps bracket the end of the flash: 1.84 s is still gold, 1.84 + 0.02 = 1.86 s is
    // past 1.85.
    app.advance(1.84);
    EXPECT_EQ(favourites(), gold);
    app.advance(0.02);
    EXPECT_NE(favourites(), gold) << "the flash lasts 1.85 s";

    browser->collectionView()->setContentOffset({0, 0});
    browser->favoritesModeSelected();
    settle();
    // Falls back to the detached cell if the new mode has no row 0 yet; neither may start an
    // animation.
    browser->animateFavoriteToNavigationBar(cellAt(0) ? cellAt(0) : cell);
    EXPECT_EQ(animationViews(), 0u);
    EXPECT_NE(favourites(), gold);
}

TEST_F(ClipboardBrowserActions, DeleteAsksFirstThenSendsIfMatchAndTheLastOneLeavesTheCard)
{
    openOnFavourites({"gone.png"});
    ASSERT_TRUE(thumbnailsShown(1));
    auto cell = cellAt(0);
    ASSERT_FALSE(cell->largeDeleteButton()->isHidden());
    cell->deleteItem();
    ASSERT_TRUE(waitForAlert(ClipboardAlertConfirmDelete));
    EXPECT_TRUE(requests("DELETE", "clipboard/").empty()) << "nothing before the confirmation";
    cell->deleteItem();
    settle();
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u) << "a second touch is ignored";

    // Cancel keeps the favourite.
    answerAlert(ClipboardAlertConfirmDelete, 0);
    EXPECT_FALSE(browser->itemPerformingAction());
    EXPECT_TRUE(requests("DELETE", "clipboard/").empty());

    // Asking again on the same cell shows that Cancel left no delete pending.
    cell->deleteItem();
    ASSERT_TRUE(waitForAlert(ClipboardAlertConfirmDelete));
    answerAlert(ClipboardAlertConfirmDelete, 1);
    ASSERT_TRUE(until([&] { return requests("DELETE", "clipboard/").size() == 1; }));
    EXPECT_EQ(requests("DELETE", "clipboard/")[0].path, "/clipboard/gone.png");
    // In HTTP, If-Match with * matches whatever version the server currently holds, so no ETag is
    // needed.
    EXPECT_EQ(requests("DELETE", "clipboard/")[0].header("if-match"), "*");
    // The end comes in two stages: the list empties first, and the card takes its place after the
    // clock has moved on.
    ASSERT_TRUE(until([&] { return browser->clipboardItems().empty(); }));
    app.advance(0.6);
    EXPECT_TRUE(until([&] { return types() == std::vector<Type>{Type::NoFavoritesCard}; }));
    EXPECT_FALSE(browser->itemPerformingAction());
}

TEST_F(ClipboardBrowserActions, AFailedDeleteShowsAlertThree)
{
    openOnFavourites({"stays.png", "other.png"});
    ASSERT_TRUE(thumbnailsShown(1));
    cellAt(0)->deleteItem();
    ASSERT_TRUE(waitForAlert(ClipboardAlertConfirmDelete));
    // Queued with the alert already up, so the faults are there for the DELETE that button 1
    // sends.
    server.queueFaults({Fault::ServerError, Fault::ServerError, Fault::ServerError});
    answerAlert(ClipboardAlertConfirmDelete, 1);
    ASSERT_TRUE(waitForAlert(ClipboardAlertDeleteFailed));
    EXPECT_EQ(browser->clipboardItems().size(), 2u);
    EXPECT_FALSE(browser->itemPerformingAction());
    // A failed delete must also let go of its cell, not just clear the busy flag.
    EXPECT_FALSE(browser->cellToDelete());
}

TEST_F(ClipboardBrowserActions, InstructionCardsInTheWaterfallLeadBackToTheCoverFlow)
{
    open();
    browser->waterfallLayoutSelected();
    // The pen is not linked here, so the list holds 20 cards and no clippings. The cell is awaited
    // too, because the tap dereferences it.
    ASSERT_TRUE(until([&] { return cellAt(0) != nullptr && types().size() == 20; }));
    ASSERT_TRUE(browser->isWaterfall());
    ui::testing::TouchDriver touches(window);
    touches.tap(cornerOf(*cellAt(0)));
    settle();
    EXPECT_FALSE(browser->isWaterfall());
    EXPECT_TRUE(isOpen());
}
