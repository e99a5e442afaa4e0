/*
 * Plays whole user journeys through the clipboard browser: linking a pen, signing in, trying
 * favourites, going offline, turning the device and tapping to close. A test prepares pen,
 * account, network or server, opens the browser, then acts through cards, alerts or touches.
 * Because the work is asynchronous, until() waits for a state, while app.advance() moves the
 * manual clock to probe delays. Results are read from the browser's lists, the alerts on show, the
 * requests logged by the test server and the host's dismissal count.
 */
#include "device/clipboard/ui/tests/ClipboardBrowserFixture.h"

#include "device/clipboard/ui/VoruzaDeviceClipboardResources.h"
#include "device/kit/core/VoruzaDeviceClipboardWaitIndicator.h"
#include "platform/ui/testing/DeviceRotation.h"

#include <png.h>

using namespace clipbrowser_testing;
using Fault = clipboard_testing::ClipboardTestServer::Fault;

namespace {

class ClipboardBrowserFlows : public ClipboardBrowserTest {
protected:
    // Null both when the row has no cell and when its cell is of another kind, so waiting on
    // cardAt(0) waits for a message card to be on screen.
    std::shared_ptr<VoruzaDeviceClipboardCollectionViewMessageCell> cardAt(long row) const
    {
        return std::dynamic_pointer_cast<VoruzaDeviceClipboardCollectionViewMessageCell>(cellAt(row));
    }
    // The registration requests, as the pen's link makes them (a match says ";create=false").
    std::size_t registrations()
    {
        std::size_t n = 0;
        // Fragments such as "clipboard/" also select requests, so the exact path comparison keeps
        // longer paths out of the count. Each comparison adds 0 or 1.
        for (const auto& r : requests("GET", "/clipboard"))
            n += r.path == "/clipboard" && r.header("x-device-id").find(";create=false") == std::string::npos;
        return n;
    }
    // On the item cells; the save-as-favourite card shows its badge in the cover flow whoever is signed in.
    bool anyBadgeShown()
    {
        for (const auto& cell : browser->collectionView()->visibleCells()) {
            auto c = std::dynamic_pointer_cast<VoruzaDeviceClipboardCollectionViewCell>(cell);
            if (std::dynamic_pointer_cast<VoruzaDeviceClipboardCollectionViewMessageCell>(cell))
                continue;
            // The cover flow uses the large buttons and the waterfall the small ones; testing all
            // four makes the answer independent of the layout.
            if (c && (!c->largeFavoriteButton()->isHidden() || !c->largeDeleteButton()->isHidden() ||
                      !c->smallFavoriteButton()->isHidden() || !c->smallDeleteButton()->isHidden()))
                return true;
        }
        return false;
    }
};

// The picture's size as libpng reads it; zero when it does not decode.
std::pair<png_uint_32, png_uint_32> pngSize(const std::string& bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return {0, 0};
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    image.format = PNG_FORMAT_RGBA;
    const bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    // The size is known from the header alone, but it is returned only if the pixels decoded too,
    // so a truncated picture counts as zero.
    return ok ? std::make_pair(image.width, image.height) : std::make_pair(png_uint_32(0), png_uint_32(0));
}

} // namespace

// Follows one link from the first tap to the owner's badges. The steps build on each other: the
// link made here is what later lets badges appear, and the sign-out at the end needs an owner to
// be signed out.
TEST_F(ClipboardBrowserFlows, TheLinkCardConfirmsWithTheEmailLinksThePenAndFadesOut)
{
    open();
    // An unlinked list holds 3 cards and 17 blanks, hence 20. The cell arrives separately from the
    // items, so both are waited for.
    ASSERT_TRUE(until([&] { return types().size() == 20 && cardAt(0); }));
    ASSERT_EQ(types()[0], Type::LinkPenCard);
    EXPECT_FALSE(anyBadgeShown());

    // Cancel ends the flow with nothing sent.
    cardAt(0)->registerPenUp();
    ASSERT_TRUE(alertWithTag(ClipboardAlertConfirmLink));
    EXPECT_EQ(alertWithTag(ClipboardAlertConfirmLink)->message(), "ada@example.org");
    answerAlert(ClipboardAlertConfirmLink, 0);
    // Gives a wrongly sent request time to reach the server; counting at once would pass even if
    // Cancel had started a link.
    settle(0.1);
    EXPECT_EQ(registrations(), 0u);

    cardAt(0)->registerPenUp();
    answerAlert(ClipboardAlertConfirmLink, 1);
    // Checked before the clock moves or the server is waited for: the lock has to be in place as
    // soon as the confirmation is answered.
    EXPECT_TRUE(browser->waitIndicator()->isAnimating());
    EXPECT_FALSE(browser->view()->isUserInteractionEnabled()) << "the screen is locked while the pen links";
    ASSERT_TRUE(until([&] { return alertWithTag(ClipboardAlertLinked) != nullptr; }));
    EXPECT_EQ(registrations(), 1u);
    EXPECT_FALSE(browser->waitIndicator()->isAnimating());
    EXPECT_TRUE(browser->view()->isUserInteractionEnabled());
    EXPECT_TRUE(connectedPen()->isPenCirraneAccountConfigured());
    // The owner notice that followed the link made this user the owner.
    ASSERT_TRUE(until([&] { return browser->qjUserIsPenOwner(); }));

    answerAlert(ClipboardAlertLinked, 0);
    EXPECT_EQ(browser->clipboardItems().size(), 19u) << "the link card is gone from the list";
    // The items drop from 20 to 19 at once, but the collection view follows only after the card's
    // fade, so its own count is checked after this step.
    app.advance(0.6);
    EXPECT_TRUE(until([&] { return browser->collectionView()->numberOfItemsInSection(0) == 19; }));
    EXPECT_EQ(browser->clipboardItems()[0]->contentType(), Type::CopyWithPenCard);

    // Badges show for the owner once the list has clippings.
    closeByHost();
    giveClippings(1);
    open();
    ASSERT_TRUE(
        until([&] { return thumbnailsShown(1) && cellAt(0) && browser->clipboardItems()[0]->imageIsLoaded(); }));
    EXPECT_TRUE(anyBadgeShown());

    // Signing out hides every badge at once; signing in shows them again.
    auth.auth().signOut();
    // signOut() changes the account state and this call delivers the notice. The badges are
    // checked straight after it, with no waiting, because hiding must not depend on the pen or the
    // server.
    auth.auth().postLoggedOut();
    EXPECT_FALSE(anyBadgeShown());
    auth.auth().signIn("U1@VoruzaID", "token-1");
    auth.auth().postLoggedIn();
    // The pen matches its owner again after a sign-in, and its notice brings the badges back.
    EXPECT_TRUE(until([&] { return anyBadgeShown(); }));
}

TEST_F(ClipboardBrowserFlows, AFailedLinkShowsAlertEightButNotWhileClosing)
{
    open();
    ASSERT_TRUE(until([&] { return types().size() == 20 && cardAt(0); }));
    // The pen's own client tries four times.
    server.queueFaults({Fault::ServerError, Fault::ServerError, Fault::ServerError, Fault::ServerError});
    // Four faults match the four attempts; with three queued, the last attempt would get a normal
    // answer and the link would succeed.
    cardAt(0)->registerPenUp();
    answerAlert(ClipboardAlertConfirmLink, 1);
    ASSERT_TRUE(waitForAlert(ClipboardAlertLinkFailed));
    EXPECT_FALSE(browser->waitIndicator()->isAnimating());
    EXPECT_TRUE(browser->view()->isUserInteractionEnabled());
    answerAlert(ClipboardAlertLinkFailed, 0);

    // Closed before the answer: the failure shows nothing.
    server.queueFaults({Fault::ServerError, Fault::ServerError, Fault::ServerError, Fault::ServerError});
    cardAt(0)->registerPenUp();
    answerAlert(ClipboardAlertConfirmLink, 1);
    // Closes while the link is still under way, so the failure arrives at a browser that is going
    // away.
    browser->close(ClipboardCloseMenu::No);
    ASSERT_TRUE(ticking([&] { return !browser->waitIndicator()->isAnimating(); }));
    // Leaves time for a late alert to turn up before its absence is checked.
    settle(0.3);
    EXPECT_FALSE(alertWithTag(ClipboardAlertLinkFailed));
}

TEST_F(ClipboardBrowserFlows, SignedOutTheLinkCardSignsInFirstAndAFailedSignInEndsTheFlow)
{
    auth.auth().signOut();
    open();
    ASSERT_TRUE(until([&] { return types().size() == 20 && cardAt(0); }));
    // Keeps the sign-in pending until answer() is called, which lets the test look at the state in
    // between.
    auth.auth().setSignInAnswer(voruza::testing::VoruzaAuthDouble::SignInAnswer::WhenAnswered);
    cardAt(0)->registerPenUp();
    EXPECT_EQ(auth.auth().logins(), 1);
    EXPECT_EQ(hub.count("topViewController"), 1) << "sign-in shows over the kit's window";
    auth.auth().answer(false);
    settle();
    EXPECT_EQ(hub.count("hideTopViewController"), 1);
    EXPECT_FALSE(alertWithTag(ClipboardAlertConfirmLink));

    cardAt(0)->registerPenUp();
    // The account has to be in place before answer(true) reports success, since the confirmation
    // that follows is for a signed-in user.
    auth.auth().signIn("U1@VoruzaID", "token-1");
    auth.auth().answer(true);
    settle();
    EXPECT_TRUE(alertWithTag(ClipboardAlertConfirmLink)) << "signed in, the confirmation follows";
}

TEST_F(ClipboardBrowserFlows, TryingFavouritesWithALinkedPenSavesTheSampleAtOnce)
{
    linkAndOwn();
    open();
    ASSERT_TRUE(until([&] { return types().size() == 20 && cardAt(1); }));
    ASSERT_EQ(types()[1], Type::SaveAsFavoriteCard);
    // Swiped to the card: the centred one.
    browser->collectionView()->setContentOffset({512, 0});
    settle();
    auto card = cardAt(1);
    ASSERT_EQ(card->frame().width(), 512) << "the centred card";
    card->saveAsFavoriteUp();
    EXPECT_FALSE(alertWithTag(ClipboardAlertFavoritesNeedLink));
    // The PUT in the log shows only that the request arrived; itemPerformingAction() turning empty
    // shows that the browser has finished with it as well.
    ASSERT_TRUE(until([&] { return requests("PUT", "clipboard/").size() == 1 && !browser->itemPerformingAction(); }));
    const auto put = requests("PUT", "clipboard/")[0];
    EXPECT_EQ(put.header("x-pinned"), "true");
    const auto items = server.items();
    ASSERT_EQ(items.size(), 1u);
    const cg::Image sample = clipboardImage("clipboardSaveAsFavorite");
    ASSERT_TRUE(sample);
    // Compares the stored picture's pixel size with the bundled sample's, so a different encoding
    // of the same picture still passes.
    EXPECT_EQ(pngSize(items[0].bytes), std::make_pair(png_uint_32(sample.width()), png_uint_32(sample.height())));
}

// Covers the same card without a linked pen. The wish to save has to survive two more alerts and
// the link itself, and isTryingOutFavorites() is the state that carries it; Cancel must leave that
// state clear.
TEST_F(ClipboardBrowserFlows, TryingFavouritesUnlinkedRunsTheLinkFlowFirstAndCancelChangesNothing)
{
    open();
    ASSERT_TRUE(until([&] { return types().size() == 20 && cardAt(2); }));
    // The link card takes index 0 here, so the favourites card is item 2 and sits at 2 * 512 =
    // 1024.
    browser->collectionView()->setContentOffset({1024, 0});
    settle();
    auto card = cardAt(2);
    ASSERT_EQ(card->messageType(), 3);
    card->saveAsFavoriteUp();
    ASSERT_TRUE(alertWithTag(ClipboardAlertFavoritesNeedLink));
    answerAlert(ClipboardAlertFavoritesNeedLink, 0);
    EXPECT_FALSE(browser->isTryingOutFavorites());
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

    card->saveAsFavoriteUp();
    answerAlert(ClipboardAlertFavoritesNeedLink, 1);
    EXPECT_TRUE(browser->isTryingOutFavorites());
    answerAlert(ClipboardAlertConfirmLink, 1);
    ASSERT_TRUE(until([&] { return alertWithTag(ClipboardAlertLinked) != nullptr; }));
    answerAlert(ClipboardAlertLinked, 0);
    // Dismissing the linked alert is the last thing the user does; the upload that was asked for
    // before the link must then follow without a second tap on the card.
    ASSERT_TRUE(until([&] { return requests("PUT", "clipboard/").size() == 1 && !browser->itemPerformingAction(); }));
    EXPECT_FALSE(browser->isTryingOutFavorites());
}

TEST_F(ClipboardBrowserFlows, OpenedOfflineTheBarHidesAndAlertElevenClosesAQuarterSecondLater)
{
    reachability->setFlags(0);
    open();
    EXPECT_TRUE(browser->customNavBar()->isHidden());
    EXPECT_TRUE(browser->clipboardItems().empty());
    // The two steps bracket the quarter second: at 0.2 the alert must be absent, and at 0.26 it is
    // due.
    app.advance(0.2);
    EXPECT_FALSE(alertWithTag(ClipboardAlertOffline));
    app.advance(0.06);
    ASSERT_TRUE(waitForAlert(ClipboardAlertOffline));
    EXPECT_EQ(alertWithTag(ClipboardAlertOffline)->numberOfButtons(), 1);
    answerAlert(ClipboardAlertOffline, 0);
    EXPECT_EQ(host->dismissals, 1);

    // Closed, an offline notice shows nothing.
    settle();
    browser->wentOffline();
    settle();
    EXPECT_FALSE(alertWithTag(ClipboardAlertOffline));
}

// Contrasts two states of the browser: on screen, a memory warning may drop the temporary items
// but not the list being shown; hidden, nothing is kept.
TEST_F(ClipboardBrowserFlows, MemoryWarningsKeepTheShownListAndEmptyAHiddenOne)
{
    linkAndOwn();
    giveClippings(2);
    open();
    ASSERT_TRUE(until([&] { return browser->temporaryItems().size() == 2; }));
    ui::testing::send(ui::testing::LifecycleEvent::MemoryWarning);
    EXPECT_TRUE(browser->temporaryItems().empty());
    // Two clippings, two cards and 16 blanks make the 20.
    EXPECT_EQ(browser->clipboardItems().size(), 20u) << "the list on screen stays";

    closeByHost();
    // Hidden, the warning empties everything (as the closing already did).
    browser->clipboardItems();
    ui::testing::send(ui::testing::LifecycleEvent::MemoryWarning);
    EXPECT_TRUE(browser->clipboardItems().empty());
    EXPECT_TRUE(browser->permanentItems().empty());
}

TEST_F(ClipboardBrowserFlows, AReopeningKeepsTheLayoutButAlwaysShowsClippings)
{
    open();
    browser->waterfallLayoutSelected();
    browser->favoritesModeSelected();
    // Waits until favourites mode has really taken over the list, so that the reopening has
    // something to reset.
    ASSERT_TRUE(until([&] { return types() == std::vector<Type>{Type::NoFavoritesCard}; }));
    closeByHost();
    open();
    EXPECT_TRUE(browser->isWaterfall());
    EXPECT_FALSE(browser->isInFavoritesMode());
    EXPECT_TRUE(until([&] { return types().size() == 20; }));
}

// The turn leaves the offset alone at first and corrects it after a short delay. Offset 1636 lies
// between item 3 at 1536 and item 4 at 2048; 1636 / 512 is about 3.2, so item 3 is kept.
TEST_F(ClipboardBrowserFlows, ATurnInTheCoverFlowKeepsTheItemUnderTheOffsetCentred)
{
    linkAndOwn();
    giveClippings(6);
    open();
    ASSERT_TRUE(until([&] { return types().size() == 20; }));
    browser->collectionView()->setContentOffset({3 * 512 + 100, 0});
    ui::testing::turnDevice(ns::Device::Orientation::Portrait);
    // Still untouched at 0.09; the next step reaches 0.11, by which time the correction must have
    // run.
    app.advance(0.09);
    EXPECT_EQ(browser->collectionView()->contentOffset().x, 3 * 512 + 100);
    app.advance(0.02);
    EXPECT_EQ(browser->collectionView()->contentOffset().x, 3 * 512) << "item 3 is centred again";
    const ui::Rect bar = browser->customNavBar()->frame();
    // The bar is 512 wide and centred, with its left edge rounded down to a whole point: a view
    // 768 wide gives 128.
    EXPECT_EQ(bar.minX(), std::floor((browser->view()->bounds().width() - 512) / 2));
}

TEST_F(ClipboardBrowserFlows, TapsBesideTheCoverFlowCloseAndInTheWaterfallOnlyTheBackdropDoes)
{
    linkAndOwn();
    giveClippings(1);
    open();
    ASSERT_TRUE(until([&] { return cellAt(0) && browser->clipboardItems()[0]->hasDeviceLink(); }));
    ui::testing::TouchDriver touches(window);
    // Measured in window coordinates, which the touches use, and before the layout changes: the
    // waterfall's list has its own frame, and this one is needed again for the cover flow tap at
    // the end.
    const ui::Rect list = browser->collectionView()->convertRectToView(browser->collectionView()->bounds(), nullptr);

    // Waterfall: beside the columns inside the list nothing happens; the backdrop closes.
    browser->waterfallLayoutSelected();
    settle();
    const ui::Rect narrow = browser->collectionView()->convertRectToView(browser->collectionView()->bounds(), nullptr);
    // Twelve points in from the bottom right corner is still inside the list, while 30 points past
    // its right edge, as tapped next, is the backdrop.
    touches.tap({narrow.maxX() - 12, narrow.maxY() - 12});
    settle();
    EXPECT_EQ(host->dismissals, 0);
    touches.tap({narrow.maxX() + 30, narrow.minY() + 40});
    settle();
    EXPECT_EQ(host->dismissals, 1);

    // Cover flow: beside the cards inside the list closes.
    open();
    // The layout survives a reopening, so the cover flow has to be chosen again after the
    // waterfall part.
    browser->selectCoverFlowLayout();
    settle();
    touches.tap({list.minX() + 20, list.minY() + list.height() / 2});
    settle();
    EXPECT_EQ(host->dismissals, 2);
}

// The screen here is 1024 by 768. Under 7.1 a landscape orientation swaps the two sides, giving
// 768 by 1024, and portrait leaves them alone; under 8.0 landscape no longer swaps. Each size is
// recalculated after the version or orientation changes, since the browser keeps the last result.
TEST_F(ClipboardBrowserFlows, BeforeSystemEightALandscapeScreenIsReportedTurned)
{
    ns::Device::setSystemVersion("7.1");
    browser->calculateContentSize(ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(browser->maxWidth(), 768);
    EXPECT_EQ(browser->maxHeight(), 1024);
    browser->calculateContentSize(ui::InterfaceOrientation::Portrait);
    EXPECT_EQ(browser->maxWidth(), 1024);
    ns::Device::setSystemVersion("8.0");
    browser->calculateContentSize(ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(browser->maxWidth(), 1024);
    EXPECT_EQ(browser->maxHeight(), 768);
}
