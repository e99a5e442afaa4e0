/*
 * Checks the thumbnail cache against the loopback server by counting the requests a lookup costs:
 * 1 for a miss that is fetched and stored, 0 for a hit. The server's rendition override changes
 * between lookups, so the returned text also tells whether it came from the cache or the server.
 * Entries belong to the connected pen's cache name, so the tests also cover a pen that leaves and
 * comes back.
 */
#include "device/clipboard/VoruzaClipboardCacheService.h"
#include "device/clipboard/tests/ClipboardFixture.h"

namespace {

class ClipboardCache : public clipboard_testing::ClipboardFixture {
protected:
    // The thumbnail of `id` through the cache, with the rendition requests it cost (a reconnected pen also
    // matches its owner on its own).
    std::pair<std::string, std::size_t> thumbnail(std::int64_t type, const std::string& id, std::int64_t width)
    {
        // Cleared first so that the count below covers this lookup alone.
        server.clearLog();
        Outcome outcome;
        std::string got;
        VoruzaClipboardCacheService::getThumbnailWithPen(
            connectedPen(), service, type, id, width,
            [&](const ns::Data& data) {
                got = std::string(data.view());
                outcome.done = true;
            },
            failInto(outcome));
        EXPECT_TRUE(wait(outcome));
        const auto log = server.log();
        return {got, std::size_t(std::count_if(log.begin(), log.end(),
                                               [](const auto& r) { return r.path.starts_with("/device-links/"); }))};
    }
    // Links the pen first, as that step ends by clearing the log. "shared" has the same text as
    // name and as device link, so one entry can be reached by both request types; "fav.png" has a
    // link of its own.
    void SetUp() override
    {
        linkPen();
        server.addItem({"shared", "image/png", std::string(png(40, 20).view()), true, "shared"});
        server.addItem({"fav.png", "image/png", std::string(png(40, 20).view()), true, "link-fav"});
        service = VoruzaCloudClipboardDataService::create();
    }
    std::shared_ptr<VoruzaClipboardDataService> service;
};

TEST_F(ClipboardCache, OneEntryAnIdentifierWhateverTheWidthOrTheRequestType)
{
    server.renditionOverride = "first";
    EXPECT_EQ(thumbnail(0, "fav.png", 100), std::make_pair(std::string("first"), std::size_t(1)));
    server.renditionOverride = "second";
    // The server would now answer "second", so "first" with 0 requests proves a hit although the
    // width went from 100 to 300.
    EXPECT_EQ(thumbnail(0, "fav.png", 300), std::make_pair(std::string("first"), std::size_t(0)));
    EXPECT_TRUE(VoruzaClipboardCacheService::isCached("fav.png", "whatever"));
    // The second argument does not take part in finding the entry.
    EXPECT_TRUE(VoruzaClipboardCacheService::isCached("fav.png", ""));

    // A name equal to a device link is the same entry.
    EXPECT_EQ(thumbnail(1, "shared", 100), std::make_pair(std::string("second"), std::size_t(1)));
    // Asked by name this time, and answered by the entry that the request by device link stored.
    EXPECT_EQ(thumbnail(0, "shared", 100), std::make_pair(std::string("second"), std::size_t(0)));

    VoruzaClipboardCacheService::removeItem("shared");
    EXPECT_FALSE(VoruzaClipboardCacheService::isCached("shared", ""));
    EXPECT_TRUE(VoruzaClipboardCacheService::isCached("fav.png", ""));
}

TEST_F(ClipboardCache, WithoutAPenEveryLookupAsksAndTheSameCacheNameFindsTheOldEntries)
{
    server.renditionOverride = "thumb";
    EXPECT_EQ(thumbnail(0, "fav.png", 100).second, 1u);
    EXPECT_TRUE(VoruzaClipboardCacheService::isCached("fav.png", ""));
    const auto name = pen.manager->penCacheName();
    // Without this wait the pen could be gone before the thumbnail reached the disk, and the
    // lookup after the reconnection would not test what it means to.
    VoruzaCommonCache::sharedCache()->waitUntilIdle(); // the disk level is written in the background

    pen.disconnect();
    EXPECT_FALSE(pen.manager->penCacheName());
    EXPECT_FALSE(VoruzaClipboardCacheService::isCached("fav.png", ""));
    EXPECT_EQ(thumbnail(1, "link-fav", 100).second, 1u);
    // The same lookup again costs a request again: with no pen there is no cache name, so the
    // first answer was not stored.
    EXPECT_EQ(thumbnail(1, "link-fav", 100).second, 1u);

    // The same pen again keeps its cache name, and its thumbnails.
    pen.connect();
    app.advance(0.6);
    EXPECT_EQ(pen.manager->penCacheName(), name);
    EXPECT_TRUE(VoruzaClipboardCacheService::isCached("fav.png", ""));
    EXPECT_EQ(thumbnail(0, "fav.png", 100), std::make_pair(std::string("thumb"), std::size_t(0)));
    // The thumbnail fetched while no pen was connected did not turn up under the pen's cache
    // later.
    EXPECT_FALSE(VoruzaClipboardCacheService::isCached("link-fav", ""));

    // A lookup on its own whose cache is gone takes the miss.
    ASSERT_TRUE(VoruzaCommonCache::sharedCache()->removeCache(*name));
    bool missed = false;
    VoruzaClipboardCacheService::getDataFromCache(
        "fav.png", [](const ns::Data&) { ADD_FAILURE(); }, [&] { missed = true; });
    EXPECT_TRUE(ns::testing::runMainUntil([&] { return missed; }));
}

// The server has no item with this link and answers 404. The error must reach the failure block,
// and no entry may be left that a later lookup would take for a thumbnail.
TEST_F(ClipboardCache, AFailureReachesTheCallerAndStoresNothing)
{
    Outcome outcome;
    VoruzaClipboardCacheService::getThumbnailWithPen(
        connectedPen(), service, 1, "unknown-link", 100, [](const ns::Data&) { ADD_FAILURE(); }, failInto(outcome));
    ASSERT_TRUE(wait(outcome));
    EXPECT_FALSE(VoruzaClipboardCacheService::isCached("unknown-link", ""));
}

} // namespace
