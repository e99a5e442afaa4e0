/*
 * Checks what the browser lists and how its thumbnails arrive. The pen's links or the server's
 * favourites listing decide the items, the items fetch thumbnails through the cache, and cells
 * show them while being reused during scrolling. Tests steer this path from its ends: links and
 * listing bodies go in, and queued faults fail or hold answers. Faults are used up by whichever
 * request comes next, so earlier traffic has to finish before they are queued.
 */
#include "device/clipboard/VoruzaClipboardCacheService.h"
#include "device/clipboard/ui/tests/ClipboardBrowserFixture.h"

#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewCoverFlowLayout.h"
#include "platform/graphics/testing/DecodeThreads.h"
#include "platform/ui/controls/ImageView.h"

#include <cstdio>

using namespace clipbrowser_testing;

namespace {

class ClipboardBrowserLists : public ClipboardBrowserTest {};

// A favourites listing as an independent writer makes it.
std::string pythonListing(const std::vector<std::string>& names)
{
    std::string list;
    // Each name becomes a quoted Python literal inside a double-quoted shell argument, so names
    // must be plain, without quotes. The comma after the last one is valid in a Python list, and
    // no names at all gives an empty list.
    for (const auto& name : names)
        list += "'" + name + "',";
    const std::string command =
        "python3 -c \"import json; print(json.dumps({'children': [{'name': n, 'type': 'image/png'} for n in [" + list +
        "]]}))\"";
    std::string out;
    // The result stays empty when the command cannot be started or prints nothing, which is why a
    // caller checks it before relying on it.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

} // namespace

TEST_F(ClipboardBrowserLists, TheListFollowsThePenItsLinksAndTheMode)
{
    // One row of the table: the state to set up, then the exact list expected from it.
    struct Case {
        const char* name;
        bool pen;
        bool linked;
        int links;
        bool favourites;
        std::vector<Type> list;
    };
    // The list is filled up to 20 entries: clippings first, then as many cards as still fit, then
    // blanks. So 18 links leave room for both cards, 19 for one and 20 for none; 23 links show
    // that 20 is a minimum and not a limit.
    const std::vector<Case> cases = {
        {"no pen, clippings", false, false, 0, false,
         join({Type::LinkPenCard, Type::CopyWithPenCard, Type::SaveAsFavoriteCard}, repeated(Type::Blank, 17))},
        {"no pen, favourites", false, false, 0, true, {Type::NoFavoritesCard}},
        {"linked, no links", true, true, 0, false,
         join({Type::CopyWithPenCard, Type::SaveAsFavoriteCard}, repeated(Type::Blank, 18))},
        {"18 links", true, true, 18, false,
         join(repeated(Type::Clipping, 18), {Type::CopyWithPenCard, Type::SaveAsFavoriteCard})},
        {"19 links", true, true, 19, false, join(repeated(Type::Clipping, 19), {Type::CopyWithPenCard})},
        {"20 links", true, true, 20, false, repeated(Type::Clipping, 20)},
        {"23 links", true, true, 23, false, repeated(Type::Clipping, 23)},
    };
    // The cases share one browser and one pen, and a link made in one lasts into the next. That is
    // why the cases without a pen come first and why connecting and linking are skipped once done.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pen && !connectedPen()) {
            pen.connect();
            app.advance(0.6);
        }
        if (c.linked && !connectedPen()->isPenCirraneAccountConfigured())
            linkPen();
        if (c.pen)
            giveClippings(c.links);
        if (!c.pen)
            pen.disconnect();
        open();
        if (c.favourites)
            browser->favoritesModeSelected();
        ASSERT_TRUE(until([&] { return types() == c.list; })) << testing::PrintToString(types().size());
        if (c.links > 0) {
            // The links land in the pen's order, index 0 first.
            const auto links = pen.plugin->clipboardLinks();
            // Links reach the items after the list has its shape, so the first and last are
            // awaited before all are compared. The null checks cover a list that is still too
            // short.
            ASSERT_TRUE(until([&] { return (itemAt(0) && itemAt(0)->hasDeviceLink()); }));
            ASSERT_TRUE(until([&] { return (itemAt(c.links - 1) && itemAt(c.links - 1)->hasDeviceLink()); }));
            for (int i = 0; i < c.links; ++i)
                EXPECT_EQ(browser->clipboardItems()[i]->deviceLink(), links[i]) << i;
        }
        closeByHost();
        // The next case starts from the same browser, so leftovers here could pass for its list.
        EXPECT_TRUE(until([&] { return browser->clipboardItems().empty(); })) << "closing empties every list";
    }
}

TEST_F(ClipboardBrowserLists, FavouritesComeInTheListingsOrderAndAFailedListingAsksToRetry)
{
    linkAndOwn();
    // Deliberately not in alphabetical order: a sorted list would begin with apple.png and fail
    // the comparison below.
    const std::vector<std::string> names = {"kiwi.png", "apple.png", "mango.png"};
    giveFavourites(names);
    server.favouritesBody = pythonListing(names);
    ASSERT_FALSE(server.favouritesBody->empty());
    open();
    browser->favoritesModeSelected();
    ASSERT_TRUE(until([&] { return browser->clipboardItems().size() == 3 && types()[0] == Type::Favorite; }));
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(browser->clipboardItems()[i]->name(), names[i]);
    EXPECT_EQ(browser->permanentItems().size(), 3u);
    // Their thumbnails are in first: the faults below are for the listings, and a thumbnail still on its way
    // would take one.
    ASSERT_TRUE(thumbnailsShown(3));

    // A listing that fails: alert 0; OK asks again, Cancel leaves the no-favourites card.
    server.queueFaults({clipboard_testing::ClipboardTestServer::Fault::ServerError,
                        clipboard_testing::ClipboardTestServer::Fault::ServerError});
    // Emptied after the faults are queued and before the mode changes, so the later count of 2 is
    // exactly the failed listing and its retry.
    server.clearLog();
    // Leaving favourites and coming back is what makes the browser list them again.
    browser->clippingsModeSelected();
    browser->favoritesModeSelected();
    ASSERT_TRUE(waitForAlert(ClipboardAlertListFailed));
    auto alert = alertWithTag(ClipboardAlertListFailed);
    EXPECT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Cancel");
    answerAlert(ClipboardAlertListFailed, 1);
    // The second fault makes the retry fail as well, so the alert must come back and its Cancel
    // can be tried.
    ASSERT_TRUE(waitForAlert(ClipboardAlertListFailed));
    EXPECT_EQ(requests("GET", "device-links").size(), 2u) << "OK listed again";
    answerAlert(ClipboardAlertListFailed, 0);
    EXPECT_TRUE(until([&] { return types() == std::vector<Type>{Type::NoFavoritesCard}; }));

    // A listing with no names: the card; in the waterfall it fills the list, which does not scroll.
    server.favouritesBody = pythonListing({});
    browser->waterfallLayoutSelected();
    browser->clippingsModeSelected();
    // Without this, the wait for a listing below would be met at once by the requests of the
    // earlier part.
    server.clearLog();
    browser->favoritesModeSelected();
    ASSERT_TRUE(until([&] { return !requests("GET", "device-links").empty(); }));
    // The card was already the whole list after the Cancel above, so the type alone proves little;
    // the cell's width shows that the waterfall has stretched it.
    ASSERT_TRUE(until([&] {
        return types() == std::vector<Type>{Type::NoFavoritesCard} && cellAt(0) && cellAt(0)->frame().width() > 158;
    }));
    EXPECT_FALSE(browser->collectionView()->isScrollEnabled());
    EXPECT_EQ(cellAt(0)->frame().width(), browser->customNavBar()->frame().width() - 20);
    EXPECT_EQ(cellAt(0)->frame().height(), browser->collectionView()->frame().height() - 20);
}

TEST_F(ClipboardBrowserLists, ThumbnailsAreAskedAt512OnceAndTheCacheAnswersAReopening)
{
    linkAndOwn();
    const auto links = giveClippings(3);
    // Counts decodes from here on, so it has to exist before the browser opens.
    cg::testing::DecodeThreads decodes;
    open();
    ASSERT_TRUE(until([&] { return types().size() == 20 && (itemAt(2) && itemAt(2)->hasDeviceLink()); }));
    ASSERT_TRUE(thumbnailsShown(3));
    // At least 3 rather than exactly 3, because other pictures may be decoded during the first
    // opening too.
    EXPECT_GE(decodes.offMainThread(), 3u) << "the thumbnails, decoded off the main thread";
    const auto renditions = requests("GET", ":rendition");
    ASSERT_FALSE(renditions.empty());
    // Requests are counted by path, so a thumbnail fetched twice shows up even when the total
    // looks plausible.
    std::map<std::string, int> asked;
    for (const auto& r : renditions) {
        EXPECT_NE(r.path.find(":rendition;size=512"), std::string::npos) << r.path;
        ++asked[r.path];
    }
    for (const auto& [path, times] : asked)
        EXPECT_EQ(times, 1) << path;
    // Badges for the owner, in clippings mode the favourite one.
    auto cell = cellAt(0);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->largeFavoriteButton()->isHidden());
    EXPECT_TRUE(cell->largeDeleteButton()->isHidden());

    closeByHost();
    server.clearLog();
    // Opened again, once the bundle's icons were read: the thumbnails come as decoded before, none decoded again,
    // and nothing at all on the main thread.
    decodes.reset();
    open();
    ASSERT_TRUE(until([&] { return types().size() == 20 && (itemAt(2) && itemAt(2)->hasDeviceLink()); }));
    ASSERT_TRUE(thumbnailsShown(3));
    EXPECT_TRUE(requests("GET", ":rendition").empty()) << "the pen's cache answers";
    EXPECT_EQ(decodes.onMainThread(), 0u) << "the list decodes no picture on the main thread";
    EXPECT_EQ(decodes.offMainThread(), 0u) << "each thumbnail decoded once";
}

// Two situations in which a cell and its picture part ways: an answer that comes after its cell
// has moved on to another item, and a thumbnail that failed and is asked for again by a tap.
TEST_F(ClipboardBrowserLists, ALateThumbnailStaysOutOfAReusedCellAndAFailedOneOffersARetry)
{
    linkAndOwn();
    open();
    browser->waterfallLayoutSelected();
    giveClippings(20);
    // Every thumbnail is held at the server, whatever order the requests come in.
    server.queueFaults(std::vector<clipboard_testing::ClipboardTestServer::Fault>(
        40, clipboard_testing::ClipboardTestServer::Fault::Hold));
    browser->clippingsModeSelected();
    // The scrolling must not start before this request is at the server, or there would be no
    // answer left to come late. Forty held answers are more than the 20 thumbnails need.
    ASSERT_TRUE(arrived("link-100/:rendition"));
    // Held by pointer, since after the reuse cellAt(0) no longer leads to this cell.
    auto first = cellAt(0);
    ASSERT_TRUE(first);

    // Scrolled to the end, the held cell is reused for another item before its answer comes.
    const double end = browser->collectionView()->maximumContentOffset().y;
    // Small steps with a layout after each let cells leave and be reused as in a real scroll.
    for (double y = 0; y <= end; y += 16) {
        browser->collectionView()->setContentOffset({0, y});
        window->layoutIfNeeded();
    }
    settle();
    ASSERT_FALSE(cellAt(0));
    ASSERT_NE(first->id(), std::optional<std::string>("link-100")) << "the cell went to another item";
    const auto reusedFor = first->id();
    server.release();
    // The cached thumbnail proves that the late answer really came. Without this wait, the next
    // checks could pass simply because nothing had arrived.
    ASSERT_TRUE(until([&] { return VoruzaClipboardCacheService::isCached("link-100", ""); }));
    settle(0.1);
    EXPECT_FALSE(browser->clipboardItems()[0]->imageIsLoaded()) << "the late answer is not shown";
    EXPECT_EQ(first->id(), reusedFor);

    // In the waterfall a tap on a failed thumbnail retries it instead of pasting.
    // A link the server does not know yet: its thumbnail fails until the item is there.
    browser->collectionView()->setContentOffset({0, 0});
    // Sets the link on the pen alone, leaving the server without the item; giveClippings(1, 30)
    // supplies link-130 later, so the same request can then succeed.
    pen.plugin->setClipboardLinks({"link-130"});
    browser->clippingsModeSelected();
    ASSERT_TRUE(until([&] { return (itemAt(0) && itemAt(0)->errorLoadingImage()) && cellAt(0); }));
    EXPECT_FALSE(cellAt(0)->noImageViewSmall()->isHidden()) << "the small failure panel";
    giveClippings(1, 30);
    server.clearLog();
    ui::testing::TouchDriver touches(window);
    touches.tap(cornerOf(*cellAt(0)));
    ASSERT_TRUE(until([&] { return (itemAt(0) && itemAt(0)->imageIsLoaded()); }));
    // One thumbnail request and no full picture: the tap was taken as a retry, since pasting would
    // have fetched the full image and closed the browser.
    EXPECT_EQ(requests("GET", ":rendition").size(), 1u);
    EXPECT_EQ(fullImageRequests(), 0u) << "nothing pasted";
    EXPECT_TRUE(delegate->items.empty());
    EXPECT_TRUE(isOpen());
}
