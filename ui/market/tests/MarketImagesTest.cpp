/*
 * Drives a market record and its creator against a test server and checks how their links become
 * pictures: which URL and cache key a request gets, what the server is asked, which block is
 * called and what the market cache holds afterwards. The tests share one pattern: start a download
 * with the blocks of a Heard, let it settle, then read its counters, the server's request log and
 * the cache. A null handle from a download means no request was started by that call, which covers
 * a cache hit and an immediate failure alike. Server answers have to be set before the download
 * that should meet them.
 */
#include "model/network/base/VoruzaNetworkError.h"

#include "MarketTestSupport.h"
#include "model/network/base/VoruzaNetworkError.h"

#include "model/assets/VoruzaAssetAsyncRequest.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/URLError.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/market/browser/VoruzaMarketCreator.h"

using namespace markettest;
using voruza::testing::MarketAnswer;
using Dimension = VoruzaMarketRenditionDimension;
using Type = VoruzaMarketRenditionType;

namespace {

// The screen's scale for one test.
struct ScaleScope {
    // The destructor writes 2, not the scale it found. The other tests in this file count on that
    // value: their 300 points are expected as 600 pixels.
    explicit ScaleScope(double scale) { ui::Screen::mainScreen()->setScale(scale); }
    ~ScaleScope() { ui::Screen::mainScreen()->setScale(2); }
};

// An answer the server keeps back until release(). Tests pair it with waitUntilHeld(), so that a
// cancel meets a request which has reached the server and is still open.
MarketAnswer heldAnswer()
{
    MarketAnswer answer;
    answer.held = true;
    return answer;
}

} // namespace

// The template filled by format, side and pixel size (points at the screen's scale, 1024 at most).
TEST_F(MarketRecordTest, RenditionLinksFillTheTemplate)
{
    // {size} stands in the template twice, so replacing just its first occurrence would fail the
    // comparison.
    auto asset = assetFrom(R"({"id": "a", "_links": {"renditions": [
        {"name": "custom", "href": "/r/{format}/{dimension}/{size}?again={size}"}]}})");
    // A link without placeholders has to come back unchanged, whatever the side, size and type.
    auto plain = assetFrom(R"({"id": "b", "_links": {"renditions": [{"name": "custom", "href": "/r/fixed.png"}]}})");
    // Side and type are plain numbers here and cast at the call, so that a row can hold a value
    // outside the enumeration, such as side 7.
    struct Case {
        double scale;
        std::uint64_t points;
        long dimension;
        long type;
        const char* url;
        const char* key;
    };
    // Points are multiplied by the scale, cut to a whole number, then capped: 2 x 300 gives 600,
    // 1.5 x 301 = 451.5 gives 451, and 2 x 600 = 1200 gives 1024. Side 0 is the width, while 1 and
    // the unknown 7 both read as height. Type 1 gives png, 0 and 2 give jpg. The key carries the
    // size alone, so two formats of one size share "custom_300" and are told apart by their URL.
    for (const Case& c : {
             Case{2, 300, 0, 1, "/r/png/width/600?again=600", "custom_600"},
             Case{2, 600, 0, 1, "/r/png/width/1024?again=1024", "custom_1024"},
             Case{2, 512, 1, 1, "/r/png/height/1024?again=1024", "custom_1024"},
             Case{1, 1024, 0, 1, "/r/png/width/1024?again=1024", "custom_1024"},
             Case{1, 300, 0, 1, "/r/png/width/300?again=300", "custom_300"},
             Case{1, 5000, 0, 1, "/r/png/width/1024?again=1024", "custom_1024"},
             Case{1, 300, 0, 0, "/r/jpg/width/300?again=300", "custom_300"},
             Case{1, 300, 0, 2, "/r/jpg/width/300?again=300", "custom_300"},
             Case{1, 300, 1, 1, "/r/png/height/300?again=300", "custom_300"},
             Case{1, 300, 7, 1, "/r/png/height/300?again=300", "custom_300"},
             Case{1.5, 301, 0, 1, "/r/png/width/451?again=451", "custom_451"},
         }) {
        SCOPED_TRACE(std::to_string(c.scale) + " " + std::to_string(c.points));
        // Must stand before renditionLink(), which works out the pixels from the scale in force at
        // the call. It ends with the iteration, so the next row starts from 2 again.
        ScaleScope scale(c.scale);
        auto link = asset->renditionLink(Dimension(c.dimension), c.points, Type(c.type));
        ASSERT_TRUE(link);
        EXPECT_EQ(link->url, c.url);
        EXPECT_EQ(link->cacheKey, c.key);
        EXPECT_EQ(plain->renditionLink(Dimension(c.dimension), c.points, Type(c.type))->url, "/r/fixed.png");
    }
}

// The first request fetches and stores; the second is the cache's, with no request at all.
TEST_F(MarketRecordTest, RenditionsComeCacheFirst)
{
    auto asset = servedAsset(9);
    Heard first;
    // The handle is non-null because nothing is cached yet and a request has to go out.
    auto handle = asset->downloadRenditionWithDimension(Dimension::Width, 300, Type::PNG, 0, first.onProgress(),
                                                        first.onRendition(), first.onCancel(), first.onError());
    ASSERT_TRUE(handle);
    ASSERT_TRUE(first.settle());
    ASSERT_EQ(first.completions, 1);
    EXPECT_FALSE(first.fromCache);
    const auto sent = server.lastRequest("/api/v1/market/assets/asset-9/rendition");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->rawQuery, "format=png&dimension=width&size=600");
    // The stored form is the encoded picture, so the test decodes it itself: 300 points at scale 2
    // are 600 pixels.
    const cg::Image image = cg::decodeImage(first.data->vector());
    EXPECT_EQ(image.width(), 600);
    const auto link = asset->renditionLink(Dimension::Width, 300, Type::PNG);
    // The cache entry is found by the link's URL together with its size key, the same pair a later
    // download looks up.
    EXPECT_TRUE(cached(link->url, "custom_600"));

    // Counted after the first download has settled, so a request made by the second one would
    // raise the number.
    const std::size_t asked = server.requests().size();
    Heard second;
    // The same side, size and type as before, hence the same URL and key. The handle is null, yet
    // the picture still arrives through the rendition block.
    EXPECT_FALSE(asset->downloadRenditionWithDimension(Dimension::Width, 300, Type::PNG, 0, nullptr,
                                                       second.onRendition(), second.onCancel(), second.onError()));
    ASSERT_TRUE(second.settle());
    EXPECT_EQ(second.completions, 1);
    // One call in total: a cache hit must not be followed by an error, a cancellation or a second
    // completion.
    EXPECT_EQ(second.calls(), 1);
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(*second.data, *first.data);
    EXPECT_EQ(server.requests().size(), asked);
    EXPECT_FALSE(asset->renditionRequest()) << "a cache hit leaves the slot as it was";

    // The image form decodes; a JPEG at the other side is an entry of its own.
    Heard decoded;
    // 100 points of height become 200 pixels. Both URL and key differ from the entry above, so
    // this goes to the server although the asset already has a stored picture.
    EXPECT_TRUE(asset->downloadRenditionWithDimensionWithSize(
        Dimension::Height, 100, Type::JPEG, 0, nullptr, decoded.onImage(), decoded.onCancel(), decoded.onError()));
    ASSERT_TRUE(decoded.settle());
    EXPECT_EQ(decoded.image.height(), 200);
    EXPECT_EQ(server.lastRequest("/api/v1/market/assets/asset-9/rendition")->rawQuery,
              "format=jpg&dimension=height&size=200");

    // Without a template nothing is asked.
    auto bare = assetFrom(R"({"id": "bare"})");
    // The log is emptied first so that the check for no requests speaks of the next call alone.
    server.clearRequests();
    Heard none;
    // The handle is null here just as for a cache hit. What tells the two apart is the block
    // called: here it is the error block.
    EXPECT_FALSE(bare->downloadRenditionWithDimension(Dimension::Width, 300, Type::PNG, 0, nullptr, none.onRendition(),
                                                      none.onCancel(), none.onError()));
    ASSERT_TRUE(none.settle());
    EXPECT_EQ(none.errors, 1);
    EXPECT_EQ(none.error->domain(), VoruzaAssetErrorDomain);
    EXPECT_EQ(none.error->code(), 2);
    EXPECT_TRUE(server.requests().empty());
}

// Thumbnails and previews share the rendition slot; a cancel reaches only its own request and stores nothing.
TEST_F(MarketRecordTest, TheRenditionSlotHoldsTheLatestFetch)
{
    auto asset = servedAsset(11);
    // Both paths are held before anything is asked, so that the two requests are open at the same
    // time when the slot is examined.
    server.setAnswer("/api/v1/market/assets/asset-11/renditions/thumb", heldAnswer());
    server.setAnswer("/api/v1/market/assets/asset-11/rendition", heldAnswer());
    Heard thumb, rendition;
    auto thumbHandle = asset->downloadThumbnailWithDimension(Dimension::Width, 64, 0, nullptr, thumb.onImage(),
                                                             thumb.onCancel(), thumb.onError());
    auto renditionHandle =
        asset->downloadRenditionWithDimension(Dimension::Width, 300, Type::PNG, 0, nullptr, rendition.onRendition(),
                                              rendition.onCancel(), rendition.onError());
    ASSERT_TRUE(thumbHandle && renditionHandle);
    // Waits for both, since a cancel sent earlier could stop a request before the server had seen
    // it and would then test something else.
    ASSERT_TRUE(server.waitUntilHeld(2));
    // The rendition was started second and has taken the slot over from the thumbnail, whose
    // request goes on without it.
    EXPECT_EQ(asset->renditionRequest(), renditionHandle->request());

    // Cancels through the slot, not through a handle, so it can reach the rendition and nothing
    // else.
    asset->cancelRenditionRequest();
    ASSERT_TRUE(rendition.settle());
    EXPECT_EQ(rendition.cancellations, 1);
    EXPECT_EQ(rendition.calls(), 1);
    EXPECT_EQ(thumb.calls(), 0) << "the earlier fetch runs on";

    // The thumbnail has left the slot, so its own handle is what still reaches it.
    thumbHandle->cancel();
    ASSERT_TRUE(thumb.settle());
    EXPECT_EQ(thumb.cancellations, 1);
    EXPECT_EQ(thumb.calls(), 1);
    // The answers are let go after both cancels, and the run loop is then emptied. A late block or
    // a late store would show in the checks below, where the sum stays at one cancellation for
    // each of the two.
    server.release();
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_EQ(rendition.calls() + thumb.calls(), 2);
    EXPECT_FALSE(cached(asset->renditionLink(Dimension::Width, 300, Type::PNG)->url, "custom_600"));
    EXPECT_FALSE(cached(*asset->hrefThumbnail(), "thumbnail_64"));
    EXPECT_FALSE(asset->renditionRequest());

    // Previews of two sizes are two entries under the asset's id, keyed unscaled.
    for (std::uint64_t size : {200u, 400u}) {
        // The number in the key is the one passed in: 200 gives "preview_200", although the scale
        // of 2 would turn a rendition of 200 points into "custom_400".
        Heard preview;
        EXPECT_TRUE(asset->downloadPreviewWithDimension(Dimension::Width, size, 0, nullptr, preview.onImage(),
                                                        preview.onCancel(), preview.onError()));
        ASSERT_TRUE(preview.settle());
        EXPECT_EQ(preview.completions, 1);
        EXPECT_FALSE(preview.fromCache);
        EXPECT_FALSE(preview.image.isNull());
    }
    EXPECT_TRUE(cached("asset-11", "preview_200"));
    EXPECT_TRUE(cached("asset-11", "preview_400"));
    Heard again;
    // Size 400 was stored by the loop, so no handle comes back. The image block is still handed a
    // decoded picture.
    EXPECT_FALSE(asset->downloadPreviewWithDimension(Dimension::Width, 400, 0, nullptr, again.onImage(),
                                                     again.onCancel(), again.onError()));
    ASSERT_TRUE(again.settle());
    EXPECT_TRUE(again.fromCache);
    EXPECT_FALSE(again.image.isNull());
}

// Avatars: fetched at low priority and stored, then served by the cache; a cancel stores nothing.
TEST_F(MarketRecordTest, AvatarsComeCacheFirst)
{
    auto creator = servedAsset(1)->creator();
    ASSERT_TRUE(creator);
    using Size = VoruzaMarketCreatorAvatarSize;
    Heard first;
    auto handle = creator->avatarImageForSize(Size::Small, nullptr, first.onImage(), first.onCancel(), first.onError());
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->priority(), -4);
    ASSERT_TRUE(first.settle());
    EXPECT_EQ(first.completions, 1);
    EXPECT_FALSE(first.fromCache);
    EXPECT_FALSE(first.image.isNull());
    EXPECT_TRUE(server.lastRequest("/api/v1/market/creators/creator-1/avatar"));
    // The key ends in the number of the size: Small is 0 here, and Large is 2 further down.
    EXPECT_TRUE(cached(*creator->hrefAvatarSmall(), "avatar_0"));

    const std::size_t asked = server.requests().size();
    Heard second;
    EXPECT_FALSE(
        creator->avatarImageForSize(Size::Small, nullptr, second.onImage(), second.onCancel(), second.onError()));
    ASSERT_TRUE(second.settle());
    EXPECT_EQ(second.completions, 1);
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(second.image.width(), first.image.width());
    EXPECT_EQ(server.requests().size(), asked);

    // The small and the large avatar are asked for at the same path, so this answer catches the
    // large one. It has not been stored yet and therefore does go to the server.
    server.setAnswer("/api/v1/market/creators/creator-1/avatar", heldAnswer());
    Heard cancelled;
    auto large = creator->avatarImageForSize(Size::Large, nullptr, cancelled.onImage(), cancelled.onCancel(),
                                             cancelled.onError());
    ASSERT_TRUE(large && server.waitUntilHeld(1));
    large->cancel();
    ASSERT_TRUE(cancelled.settle());
    EXPECT_EQ(cancelled.cancellations, 1);
    EXPECT_EQ(cancelled.calls(), 1);
    server.release();
    EXPECT_FALSE(cached(*creator->hrefAvatarLarge(), "avatar_2"));

    // A size outside the three fails at once, asking nothing.
    server.clearRequests();
    Heard odd;
    // There is no settle() after this call: the error block has to have run by the time the call
    // returns.
    EXPECT_FALSE(creator->avatarImageForSize(Size(5), nullptr, odd.onImage(), odd.onCancel(), odd.onError()));
    EXPECT_EQ(odd.errors, 1);
    EXPECT_EQ(odd.error->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(odd.error->code(), 0);
    EXPECT_TRUE(server.requests().empty());
}

namespace {

// What a server gives with status 200 in place of a picture. An empty body is the session's failure (an answer
// without data); the others reach the decoder, which refuses them.
struct NoPictureCase {
    // The flag decides how closely the error is checked: the decoder's domain and code are
    // compared when it is true, otherwise just that one error came.
    const char* name;
    MarketAnswer::Body body;
    bool refusedByTheDecoder;
};
// A row's position is used as well as its content: row i takes asset 20 + i and avatar size i.
// Three rows match the three sizes, and a fourth would ask for a size that does not exist.
const NoPictureCase kNoPictures[] = {{"an HTML page", MarketAnswer::Body::HTMLPage, true},
                                     {"an empty body", MarketAnswer::Body::Absent, false},
                                     {"a cut PNG", MarketAnswer::Body::CutShort, true}};

} // namespace

// Every image of a record fed bytes that are no picture: the error block with the decoder's error, no completion,
// nothing stored; once the server answers whole, the same image is fetched and stored.
TEST_F(MarketRecordTest, BytesThatAreNoPictureReachTheErrorBlockAndAreNotStored)
{
    using Size = VoruzaMarketCreatorAvatarSize;
    for (std::size_t i = 0; i < std::size(kNoPictures); ++i) {
        const auto& answer = kNoPictures[i];
        SCOPED_TRACE(answer.name);
        // A separate asset for each row (20, 21, 22), so pictures stored at the end of one row
        // cannot answer the next from the cache.
        const int index = 20 + int(i);
        auto asset = servedAsset(index);
        auto creator = asset->creator();
        ASSERT_TRUE(creator);
        // Row 0 takes the small avatar, 1 the medium and 2 the large. Rows therefore use different
        // avatar entries even if two assets should have the same creator.
        const Size avatarSize = Size(long(i));
        const std::string avatarPath = "/api/v1/market/creators/" + *creator->creatorID() + "/avatar";
        // One way of getting a picture: how to ask for it, and how to look up the cache entry it
        // would leave. Both have to name the same link and size.
        struct Image {
            const char* name;
            std::function<void(Heard&)> ask;
            std::function<bool()> stored;
        };
        // The two renditions differ in side and size, 300 points of width against 90 of height, so
        // their entries are "custom_600" and "custom_180". They must not share one, or the second
        // would be a cache hit where a fresh fetch is expected. The lambdas capture the asset and
        // creator by reference, which holds because the list lives no longer than the iteration.
        const std::vector<Image> images = {
            {"the sized rendition",
             [&](Heard& heard) {
                 (void)asset->downloadRenditionWithDimension(Dimension::Width, 300, Type::PNG, 0, nullptr,
                                                             heard.onRendition(), heard.onCancel(), heard.onError());
             },
             [&] { return cached(asset->renditionLink(Dimension::Width, 300, Type::PNG)->url, "custom_600"); }},
            {"the rendition's image form",
             [&](Heard& heard) {
                 (void)asset->downloadRenditionWithDimensionWithSize(
                     Dimension::Height, 90, Type::PNG, 0, nullptr, heard.onImage(), heard.onCancel(), heard.onError());
             },
             [&] { return cached(asset->renditionLink(Dimension::Height, 90, Type::PNG)->url, "custom_180"); }},
            {"the thumbnail",
             [&](Heard& heard) {
                 (void)asset->downloadThumbnailWithDimension(Dimension::Width, 64, 0, nullptr, heard.onImage(),
                                                             heard.onCancel(), heard.onError());
             },
             [&] { return cached(*asset->hrefThumbnail(), "thumbnail_64"); }},
            {"the preview",
             [&](Heard& heard) {
                 (void)asset->downloadPreviewWithDimension(Dimension::Width, 200, 0, nullptr, heard.onImage(),
                                                           heard.onCancel(), heard.onError());
             },
             [&] { return cached(*asset->assetID(), "preview_200"); }},
            {"the creator's avatar",
             [&](Heard& heard) {
                 (void)creator->avatarImageForSize(avatarSize, nullptr, heard.onImage(), heard.onCancel(),
                                                   heard.onError());
             },
             [&] {
                 const auto link = avatarSize == Size::Small    ? creator->hrefAvatarSmall()
                                   : avatarSize == Size::Medium ? creator->hrefAvatarMedium()
                                                                : creator->hrefAvatarLarge();
                 return cached(*link, "avatar_" + std::to_string(long(avatarSize)));
             }},
        };
        // Covers the asset's own pictures by index. The avatar belongs to the creator and needs
        // its answer set at its path.
        server.setPictureAnswer(index, answer.body);
        server.setAnswer(avatarPath, MarketAnswer::of(200, answer.body));
        for (const auto& image : images) {
            SCOPED_TRACE(image.name);
            Heard spoilt;
            image.ask(spoilt);
            ASSERT_TRUE(spoilt.settle());
            EXPECT_EQ(spoilt.completions, 0);
            ASSERT_EQ(spoilt.errors, 1);
            ASSERT_TRUE(spoilt.error);
            // The row with an empty body never gets as far as the decoder, so its domain and code
            // are left open.
            if (answer.refusedByTheDecoder) {
                EXPECT_EQ(spoilt.error->domain(), ns::kURLErrorDomain);
                EXPECT_EQ(spoilt.error->code(), ns::kURLErrorCannotDecodeContentData);
            }
            EXPECT_FALSE(image.stored()) << "nothing is kept that did not decode";
        }
        // Both settings have to be undone before asking again: the asset's pictures through the
        // first call, the avatar's answer through the second.
        server.setPictureAnswer(index, MarketAnswer::Body::Served);
        server.clearAnswers();
        for (const auto& image : images) {
            SCOPED_TRACE(std::string(image.name) + ", served whole");
            Heard whole;
            image.ask(whole);
            ASSERT_TRUE(whole.settle());
            EXPECT_EQ(whole.completions, 1);
            // A cache hit at this point would mean that the earlier unusable bytes had been kept
            // after all.
            EXPECT_FALSE(whole.fromCache) << "asked of the service again";
            // The sized rendition hands over data and the other four hand over an image, so either
            // will do.
            EXPECT_TRUE(whole.data || whole.image);
            EXPECT_TRUE(image.stored());
        }
        // Asked once more, each comes from the market cache and says so.
        const std::size_t sent = server.requests().size();
        for (const auto& image : images) {
            SCOPED_TRACE(std::string(image.name) + ", kept");
            Heard kept;
            image.ask(kept);
            ASSERT_TRUE(kept.settle());
            EXPECT_EQ(kept.completions, 1);
            EXPECT_TRUE(kept.fromCache);
        }
        // Five more downloads without a single new request.
        EXPECT_EQ(server.requests().size(), sent);
    }
}

// An entry kept in the market cache that no longer decodes (written by an earlier version, cut by the disk) is
// removed and fetched again, not handed on at every launch.
TEST_F(MarketRecordTest, ACachedEntryThatNoLongerDecodesIsDroppedAndFetchedAgain)
{
    auto asset = servedAsset(33);
    const auto link = asset->renditionLink(Dimension::Width, 300, Type::PNG);
    const std::string spoilt = "<html><body>cached error page</body></html>";
    // Puts the bytes directly under the URL and key the download will look up, in the session's
    // own cache and on disk. With another key the download would simply miss and the test would
    // pass for the wrong reason.
    ASSERT_TRUE(VoruzaCommonCache::sharedCache()->addData(
        ns::Data(reinterpret_cast<const std::uint8_t*>(spoilt.data()), spoilt.size()), link->url, link->cacheKey,
        VoruzaCommonCacheOptionDisk, VoruzaMarketSessionCacheID));
    // Makes sure the entry is really there before the download is tried.
    ASSERT_TRUE(cached(link->url, link->cacheKey));
    server.clearRequests();
    Heard heard;
    // The handle stays null although a request does follow: the fetch starts after the cache entry
    // has been found useless, when the call has already chosen the cache.
    EXPECT_FALSE(asset->downloadRenditionWithDimensionWithSize(Dimension::Width, 300, Type::PNG, 0, nullptr,
                                                               heard.onImage(), heard.onCancel(), heard.onError()))
        << "the cache held an entry: its read started";
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return heard.calls() > 0; }));
    EXPECT_EQ(heard.errors, 0);
    ASSERT_EQ(heard.completions, 1);
    // The completion has to belong to the fetch, so it must not claim to come from the cache.
    EXPECT_FALSE(heard.fromCache);
    EXPECT_EQ(heard.image.width(), 600);
    EXPECT_TRUE(server.lastRequest("/api/v1/market/assets/asset-33/rendition"));
    // Reads the entry back as stored bytes, since a successful download alone would not show that
    // the old entry was overwritten.
    const auto kept = VoruzaCommonCache::sharedCache()->getDataFromGUID(
        link->url, link->cacheKey, VoruzaCommonCacheOptionDisk, VoruzaMarketSessionCacheID);
    ASSERT_TRUE(kept);
    EXPECT_EQ(cg::decodeImage(kept->vector()).width(), 600) << "the fresh picture replaced the spoilt entry";
}
