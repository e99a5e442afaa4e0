#include "PhotoTransfersSupport.h"
#include "platform/net/URLError.h"

#include "model/network/base/VoruzaKitResources.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/Progress.h"

using namespace phototest;
using Asset = VoruzaPhotoAsset;
using voruza::testing::PhotoAnswer;

namespace {

PhotoAnswer heldAnswer()
{
    PhotoAnswer answer;
    answer.held = true;
    return answer;
}

} // namespace

using PhotoTransfers = PhotoTransferTest;

// Master or proxy data a photo never read fails at once, before any cache or network step.
TEST_F(PhotoTransfers, MissingDataFailsAtOnceWithTheBundlesText)
{
    auto asset = Asset::initWithName(std::string("lake.jpg"), std::nullopt, catalog);
    auto bundle = VoruzaKitResources::photoBrowserBundle();
    ASSERT_TRUE(bundle) << "PhotoBrowser.bundle inside the kit's resources";
    struct Case {
        const char* key;
        const char* details;
        std::function<void(Heard&)> start;
    };
    for (const Case& c : {
             Case{
                 "PHOTOS_MASTER_DATA_NOT_PRESENT_ERROR_MESSAGE", "The master data does not exist for this asset.",
                 [&](Heard& h) { asset->downloadMasterData(0, nullptr, h.onData(), h.onCancellation(), h.onError()); }},
             Case{"PHOTOS_PROXY_DATA_NOT_PRESENT_ERROR_MESSAGE", "The proxy data does not exist for this asset.",
                  [&](Heard& h) { asset->downloadProxyData(0, nullptr, h.onData(), h.onCancellation(), h.onError()); }},
             Case{"PHOTOS_MASTER_DATA_NOT_PRESENT_ERROR_MESSAGE", "The master data does not exist for this asset.",
                  [&](Heard& h) {
                      asset->downloadMasterDataToFile(dir + "/m", 0, nullptr, h.onAsset(), h.onCancellation(),
                                                      h.onError());
                  }},
         }) {
        Heard heard;
        c.start(heard);
        EXPECT_EQ(heard.errors, 1) << "told inside the call: " << c.key;
        ASSERT_TRUE(heard.error);
        EXPECT_EQ(heard.error->domain(), VoruzaNetworkErrorDomain);
        EXPECT_EQ(heard.error->code(), 7);
        const std::string text = bundle->localizedString(c.key);
        EXPECT_NE(text, c.key) << "the bundle has our English for it";
        EXPECT_EQ(infoOf(heard.error, ns::kLocalizedDescriptionKey).stringOr(), text);
        EXPECT_EQ(detailsOf(heard.error), c.details);
        ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
        EXPECT_EQ(heard.ends(), 1);
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(asset->downloadRequest());

    // With the data there, a file download without a path is the caller's fault.
    asset->setMasterDataExists(true);
    Heard heard;
    EXPECT_THROW(asset->downloadMasterDataToFile(std::nullopt, 0, nullptr, heard.onAsset(), heard.onCancellation(),
                                                 heard.onError()),
                 ns::InvalidArgumentException);
    EXPECT_EQ(heard.ends(), 0);
    // No rendition: network code 0, at once.
    asset->downloadRendition(nullptr, 0, nullptr, heard.onData(), heard.onCancellation(), heard.onError());
    EXPECT_EQ(heard.errors, 1);
    EXPECT_EQ(heard.error->code(), 0);
}

// A rendition is fetched once: the second ask comes from the cache. Progress reaches the main thread, rising to
// 1.0, and a photo without a revision keys with "0".
TEST_F(PhotoTransfers, RenditionsComeFromTheCacheTheSecondTime)
{
    auto asset = serverPhoto("p1", {24, 16, 10, 200, 30});
    auto thumbnail = asset->renditionNamed(VoruzaPhotoAssetRenditionImageThumbnail2x);
    ASSERT_TRUE(thumbnail);
    const std::string path = revisionPath("p1") + "/renditions/thumbnail2x";
    Heard first;
    asset->downloadRendition(thumbnail, 0, first.onProgress(), first.onData(), first.onCancellation(), first.onError());
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return first.ends() > 0; }));
    // Progress is posted on its own from the HTTP service's thread: what it posted before the end runs too.
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    ASSERT_EQ(first.completions, 1) << (first.error ? first.error->description() : "");
    ASSERT_TRUE(first.data);
    EXPECT_EQ(first.data->toString(), server.picturePNG(kTransferCatalog, "p1"));
    EXPECT_FALSE(first.fromCache);
    EXPECT_FALSE(first.offMainThread);
    ASSERT_FALSE(first.progress.empty());
    EXPECT_TRUE(std::is_sorted(first.progress.begin(), first.progress.end()));
    EXPECT_DOUBLE_EQ(first.progress.back(), 1.0);
    EXPECT_EQ(requestsTo(path), 1u);
    EXPECT_FALSE(asset->downloadRequest()) << "the end empties the slot";

    Heard second;
    asset->downloadRendition(thumbnail, 0, nullptr, second.onData(), second.onCancellation(), second.onError());
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return second.ends() > 0; }));
    EXPECT_EQ(second.completions, 1);
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(second.data, first.data);
    EXPECT_EQ(requestsTo(path), 1u) << "no second request";

    // Keys: the rendition's GUID, the revision's ("0" without one) and the type.
    auto plain = Asset::initWithName(std::nullopt, std::string("p1"), catalog);
    EXPECT_EQ(asset->renditionCacheKey(*thumbnail), "thumbnail2x_revp1-5");
    EXPECT_EQ(plain->renditionCacheKey(*thumbnail), "thumbnail2x_0-5");
    EXPECT_EQ(plain->masterCacheKey(), "0-master");
    EXPECT_EQ(asset->proxyCacheKey(), "revp1-proxy");
    Heard keyed;
    plain->downloadRendition(thumbnail, 0, nullptr, keyed.onData(), keyed.onCancellation(), keyed.onError());
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return keyed.ends() > 0; }));
    EXPECT_FALSE(keyed.fromCache) << "another key";
    EXPECT_TRUE(VoruzaCommonCache::sharedCache()->containsItemWithGUID("p1", std::string("thumbnail2x_0-5"),
                                                                       VoruzaPhotoSessionCacheID));
}

// A rendition answered with status 200 and an HTML page or a cut picture is the download's failure and is kept
// nowhere; a kept rendition that no longer decodes is removed and fetched again.
TEST_F(PhotoTransfers, ARenditionThatIsNoPictureFailsAndIsNotKept)
{
    struct Case {
        const char* name;
        PhotoAnswer::Body body;
    };
    const Case cases[] = {{"an HTML page", PhotoAnswer::Body::NonJSON}, {"a cut PNG", PhotoAnswer::Body::CutShort}};
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "spoilt" + std::to_string(index++);
        auto asset = serverPhoto(id);
        auto thumbnail = asset->renditionNamed(VoruzaPhotoAssetRenditionImageThumbnail2x);
        ASSERT_TRUE(thumbnail);
        const std::string path = revisionPath(id) + "/renditions/thumbnail2x";
        server.setAnswer(path, PhotoAnswer::of(200, c.body));
        Heard spoilt;
        asset->downloadRendition(thumbnail, 0, nullptr, spoilt.onData(), spoilt.onCancellation(), spoilt.onError());
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return spoilt.ends() > 0; }));
        EXPECT_EQ(spoilt.completions, 0);
        ASSERT_EQ(spoilt.errors, 1);
        EXPECT_EQ(spoilt.error->code(), ns::kURLErrorCannotDecodeContentData);
        EXPECT_FALSE(VoruzaCommonCache::sharedCache()->containsItemWithGUID(id, asset->renditionCacheKey(*thumbnail),
                                                                            VoruzaPhotoSessionCacheID));
        server.clearAnswers();
        Heard whole;
        asset->downloadRendition(thumbnail, 0, nullptr, whole.onData(), whole.onCancellation(), whole.onError());
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return whole.ends() > 0; }));
        EXPECT_EQ(whole.completions, 1);
        EXPECT_FALSE(whole.fromCache) << "asked of the service again";
        // Its picture is in memory now; spoilt again, the answer is still no picture and kept nowhere.
        ASSERT_TRUE(VoruzaCommonCache::sharedCache()->removeItemWithGUID(id, asset->renditionCacheKey(*thumbnail),
                                                                         VoruzaPhotoSessionCacheID));
        server.setAnswer(path, PhotoAnswer::of(200, c.body));
        Heard again;
        asset->downloadRendition(thumbnail, 0, nullptr, again.onData(), again.onCancellation(), again.onError());
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return again.ends() > 0; }));
        EXPECT_EQ(again.completions, 0);
        EXPECT_EQ(again.errors, 1);
        EXPECT_FALSE(VoruzaCommonCache::sharedCache()->containsItemWithGUID(id, asset->renditionCacheKey(*thumbnail),
                                                                            VoruzaPhotoSessionCacheID));
        server.clearAnswers();
    }

    // What an earlier version kept, or a disk cut short: the entry goes and the service answers.
    auto asset = serverPhoto("stale");
    auto thumbnail = asset->renditionNamed(VoruzaPhotoAssetRenditionImageThumbnail2x);
    const std::string key = asset->renditionCacheKey(*thumbnail);
    const std::string page = "<html>cached error page</html>";
    ASSERT_TRUE(VoruzaCommonCache::sharedCache()->addData(
        ns::Data(reinterpret_cast<const std::uint8_t*>(page.data()), page.size()), "stale", key,
        VoruzaCommonCacheOptionMemory | VoruzaCommonCacheOptionDisk, VoruzaPhotoSessionCacheID));
    Heard fresh;
    asset->downloadRendition(thumbnail, 0, nullptr, fresh.onData(), fresh.onCancellation(), fresh.onError());
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return fresh.ends() > 0; }));
    ASSERT_EQ(fresh.completions, 1) << (fresh.error ? fresh.error->description() : "");
    EXPECT_FALSE(fresh.fromCache);
    ASSERT_TRUE(fresh.data);
    EXPECT_EQ(fresh.data->toString(), server.picturePNG(kTransferCatalog, "stale"));
    EXPECT_EQ(requestsTo(revisionPath("stale") + "/renditions/thumbnail2x"), 1u);
}

// A cancelled download ends with one cancellation or nothing, and keeps nothing; empty data completes without data.
TEST_F(PhotoTransfers, CancellingEndsWithOneCallbackOrNone)
{
    auto asset = serverPhoto("p2");
    auto rendition = asset->renditionNamed(VoruzaPhotoAssetRenditionImage1024);
    const std::string path = revisionPath("p2") + "/renditions/1024";
    server.setAnswer(path, heldAnswer());
    Heard cancelled;
    asset->downloadRendition(rendition, 0, cancelled.onProgress(), cancelled.onData(), cancelled.onCancellation(),
                             cancelled.onError());
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return asset->downloadRequest() != nullptr; }));
    ASSERT_TRUE(server.waitUntilHeld());
    asset->cancelDownloadRequest();
    asset->cancelDownloadRequest(); // harmless
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return cancelled.ends() > 0; }));
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_EQ(cancelled.cancellations, 1);
    EXPECT_EQ(cancelled.ends(), 1);
    EXPECT_FALSE(asset->downloadRequest());
    asset->cancelDownloadRequest(); // after the end: nothing to cancel
    server.release();
    server.clearAnswers();

    // The answer came before the cancel: nothing is told and nothing kept.
    Heard late;
    asset->downloadRendition(rendition, 0, nullptr, late.onData(), late.onCancellation(), late.onError());
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return asset->downloadRequest() != nullptr; }));
    auto request = asset->downloadRequest();
    ASSERT_TRUE(waitWithoutMain([&] { return request->isFinished(); }));
    asset->cancelDownloadRequest();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return !asset->downloadRequest(); }));
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_EQ(late.ends(), 0);
    EXPECT_FALSE(VoruzaCommonCache::sharedCache()->containsItemWithGUID("p2", asset->renditionCacheKey(*rendition),
                                                                        VoruzaPhotoSessionCacheID));

    // Empty data: no data, not from the cache, nothing kept.
    server.setAnswer(path, PhotoAnswer::of(200, PhotoAnswer::Body::Absent));
    Heard empty;
    asset->downloadRendition(rendition, 0, nullptr, empty.onData(), empty.onCancellation(), empty.onError());
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return empty.ends() > 0; }));
    EXPECT_EQ(empty.completions, 1);
    EXPECT_FALSE(empty.data);
    EXPECT_FALSE(empty.fromCache);
    EXPECT_FALSE(VoruzaCommonCache::sharedCache()->containsItemWithGUID("p2", asset->renditionCacheKey(*rendition),
                                                                        VoruzaPhotoSessionCacheID));
}

// A transfer cancelled and asked again at once: the old end leaves the new request in the slot, where a
// second cancel reaches it.
TEST_F(PhotoTransfers, AReAskAfterACancelStaysCancellable)
{
    auto asset = serverPhoto("p3");
    server.setAnswer(revisionPath("p3") + "/master", heldAnswer());
    Heard old, again;
    asset->downloadMasterDataToFile(dir + "/old.jpg", 0, nullptr, old.onAsset(), old.onCancellation(), old.onError());
    auto first = asset->downloadRequest();
    ASSERT_TRUE(first);
    ASSERT_TRUE(server.waitUntilHeld());
    asset->cancelDownloadRequest();
    asset->downloadMasterDataToFile(dir + "/again.jpg", -4, nullptr, again.onAsset(), again.onCancellation(),
                                    again.onError());
    auto second = asset->downloadRequest();
    ASSERT_TRUE(second);
    ASSERT_NE(second, first);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return old.ends() > 0; }));
    EXPECT_EQ(old.cancellations, 1);
    EXPECT_EQ(asset->downloadRequest(), second) << "the old end leaves the re-ask in its slot";
    EXPECT_EQ(second->priority(), -4);
    asset->cancelDownloadRequest();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return again.ends() > 0; }));
    EXPECT_EQ(again.cancellations, 1);
    EXPECT_EQ(again.completions, 0);
    EXPECT_FALSE(asset->downloadRequest());
    EXPECT_FALSE(std::filesystem::exists(dir + "/again.jpg"));
}

// A store that fails after the download: the caller hears the completion only, and the log says why.
TEST_F(PhotoTransfers, AFailedStoreGivesTheCompletionOnly)
{
    auto asset = serverPhoto("p4");
    auto rendition = asset->renditionNamed(VoruzaPhotoAssetRenditionImage2048);
    server.setAnswer(revisionPath("p4") + "/renditions/2048", heldAnswer());
    std::vector<std::string> lines;
    ns::LogCapture capture([&](ns::LogLevel, std::string_view line) { lines.emplace_back(line); },
                           ns::LogLevel::Warning);
    Heard heard;
    asset->downloadRendition(rendition, 0, nullptr, heard.onData(), heard.onCancellation(), heard.onError());
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return asset->downloadRequest() != nullptr; }));
    // The cache goes while the answer is on its way: the store fails.
    ASSERT_TRUE(VoruzaCommonCache::sharedCache()->removeCache(VoruzaPhotoSessionCacheID));
    server.release();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return heard.ends() > 0; }));
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_EQ(heard.completions, 1);
    EXPECT_EQ(heard.errors, 0);
    ASSERT_TRUE(heard.data);
    EXPECT_EQ(heard.data->toString(), server.picturePNG(kTransferCatalog, "p4"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("not cached"), std::string::npos) << lines[0];

    // With no cache at all the lookup cannot start: the error block hears it, and nothing is sent.
    Heard uncached;
    const std::size_t sent = server.requests().size();
    asset->downloadRendition(rendition, 0, nullptr, uncached.onData(), uncached.onCancellation(), uncached.onError());
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_EQ(uncached.errors, 1);
    EXPECT_EQ(server.requests().size(), sent);
}

// Creation, uploads and downloads to a file through the photo, in the upload and download slots.
TEST_F(PhotoTransfers, CreationUploadsAndFileDownloads)
{
    server.addAlbum(kTransferCatalog, "a1", "One");
    auto album = VoruzaPhotoCollection::initWithName(std::string("One"), std::string("a1"), catalog);
    const std::string file = dir + "/lake.jpg";
    std::ofstream(file, std::ios::binary) << "lake bytes";
    Heard created;
    auto asset = Asset::create(std::string("lake.jpg"), album, file, std::string("image/jpeg"), created.onProgress(),
                               created.onAsset(), created.onCancellation(), created.onError());
    ASSERT_TRUE(asset);
    EXPECT_TRUE(asset->uploadRequest()) << "cancellable while it runs";
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return created.ends() > 0; }));
    ASSERT_EQ(created.completions, 1) << (created.error ? created.error->description() : "");
    EXPECT_EQ(created.asset, asset);
    EXPECT_TRUE(asset->masterDataExists());
    EXPECT_EQ(asset->size(), 10);
    EXPECT_FALSE(asset->uploadRequest());
    EXPECT_EQ(server.albumMembers(kTransferCatalog, "a1"), std::vector<std::string>{*asset->GUID()});

    // Into a file: the completion gets the photo, and the file the master's bytes.
    Heard saved;
    asset->downloadMasterDataToFile(dir + "/copy.jpg", 0, nullptr, saved.onAsset(), saved.onCancellation(),
                                    saved.onError());
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return saved.ends() > 0; }));
    EXPECT_EQ(saved.asset, asset);
    EXPECT_EQ(ns::Data::dataWithContentsOfFile(dir + "/copy.jpg")->toString(),
              server.picturePNG(kTransferCatalog, *asset->GUID()));

    // A child revision reads the photo again before it completes.
    server.clearRequests();
    bool revised = false;
    asset->createChildRevisionWithObject(
        ns::Value(std::string("v")), std::string("k"), 0, [&] { revised = true; },
        [](const ns::ErrorPtr& e) { ADD_FAILURE() << e->description(); });
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return revised; }));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].path, photoPath(*asset->GUID()));

    // Generation: the photo's renditions become those of the answer.
    Heard generated;
    asset->generateRenditions({"2048"}, 0, generated.onAsset(), generated.onError());
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return generated.ends() > 0; }));
    EXPECT_EQ(generated.asset, asset);
    ASSERT_EQ(asset->renditions().size(), 1u);
    EXPECT_EQ(asset->renditions()[0].first, "2048");

    // Signed out: creation and uploads refuse at once, once.
    auth.signOut();
    Heard refused;
    EXPECT_FALSE(Asset::create(std::string("x.jpg"), album, file, std::string("image/jpeg"), nullptr, refused.onAsset(),
                               refused.onCancellation(), refused.onError()));
    EXPECT_EQ(refused.errors, 1);
    EXPECT_EQ(refused.error->code(), 8);
    EXPECT_EQ(detailsOf(refused.error), "Create requires an authenticated user.");
    asset->uploadMasterDataFromPath(file, 0, VoruzaPhotoRenditionGeneration::None, nullptr, refused.onAsset(),
                                    refused.onCancellation(), refused.onError());
    EXPECT_EQ(detailsOf(refused.error), "Upload requires an authenticated user.");
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_EQ(refused.ends(), 2);
    EXPECT_EQ(server.requests().size(), 3u);
}
