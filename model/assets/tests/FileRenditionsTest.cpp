#include "model/assets/testing/AssetsTestSupport.h"

#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/dates/ClockDate.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/security/Digest.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace {

using namespace assetstest;

class FileRenditionsTest : public CloudAssetsTest {
protected:
    FileRenditionsTest()
    {
        storage.serveRenditions([this](std::uint64_t longest, const std::string& type) {
            switch (Served(served.load())) {
            case Served::Picture:
                return renditionPicture(longest, type);
            case Served::HTMLPage:
                return std::string("<!DOCTYPE html><html><body>Sign in to the network</body></html>");
            case Served::CutPicture: {
                const std::string whole = renditionPicture(longest, type);
                return whole.substr(0, whole.size() / 2);
            }
            }
            return std::string();
        });
    }

    // What storage renders: a picture that says what was asked (its width one more than the longest side, its
    // height 1 for PNG and 2 for JPEG), or what a portal or a cut connection gives with success.
    enum class Served { Picture, HTMLPage, CutPicture };
    std::atomic<int> served{int(Served::Picture)};
    static std::string renditionPicture(std::uint64_t longest, const std::string& type)
    {
        const auto bytes = cg::encodeImage(
            cg::Image::create(int(longest) + 1, type == "image/jpeg" ? 2 : 1, cg::PixelFormat::RGBA8Premultiplied),
            cg::ImageType::PNG);
        return {bytes.begin(), bytes.end()};
    }

    // The root's files by name, once the listed videos' extended-metadata fetches have ended.
    std::map<std::string, VoruzaAssetFile::Ptr> listedFiles()
    {
        std::map<std::string, VoruzaAssetFile::Ptr> found;
        bool done = false;
        VoruzaAssetFolder::getRoot()->getNextPage(
            0,
            [&](const VoruzaAssetFolder::Records& records, std::size_t) {
                for (const auto& record : records)
                    if (auto file = std::dynamic_pointer_cast<VoruzaAssetFile>(record))
                        found[file->name()] = file;
                done = true;
            },
            [&](const ns::ErrorPtr&) { done = true; });
        EXPECT_TRUE(settle([&] { return done; }));
        for (const auto& [name, file] : found) {
            if (file->isVideo()) {
                EXPECT_TRUE(settle([&, file = file] { return hasVideoEntry(file); })) << name;
            }
        }
        return found;
    }
    VoruzaAssetFile::Ptr listed(const std::string& name) { return listedFiles()[name]; }

    static bool hasVideoEntry(const VoruzaAssetFile::Ptr& file)
    {
        return file->optionalMetadata() && file->optionalMetadata()->objectForKey("video").dictionary();
    }

    Outcome rendition(const VoruzaAssetFile::Ptr& file, int type, cg::Size size, std::uint64_t page = 0)
    {
        Outcome outcome;
        file->getRenditionWithType(type, size, page, 0, nullptr, outcome.bytes(), outcome.cancelled(),
                                   outcome.failed());
        EXPECT_TRUE(settle([&] { return outcome.ends() > 0; }));
        return outcome;
    }

    std::size_t renditionsAsked() const { return storage.renditionRequests().size(); }

    std::size_t videoRequests() const
    {
        std::size_t n = 0;
        for (const auto& r : storage.requests())
            n += r.header("accept") == std::optional<std::string>(kVoruzaMimeTypeVideoMetadata);
        return n;
    }

    // A rendition as what was asked ("image/png 300"); other bytes as their text.
    static std::string text(const std::optional<ns::Data>& data)
    {
        if (!data)
            return "nil";
        try {
            const cg::Image picture = cg::decodeImage(data->bytes(), data->length());
            return std::string(picture.height() == 2 ? "image/jpeg " : "image/png ") +
                   std::to_string(picture.width() - 1);
        } catch (const cg::ImageError&) {
            return data->toString();
        }
    }
};

TEST_F(FileRenditionsTest, ARenditionComesFromStorageOnceAndThenFromTheCacheWhileTheDigestHolds)
{
    storage.storeFile("/files/pic.png", "pixels v1", kVoruzaMimeTypePNG, "{}");
    auto file = listed("pic.png");
    ASSERT_TRUE(file && file->md5Hash());
    EXPECT_EQ(VoruzaAssetFile::cacheKey(1, {100, 100}, 0), "1_200-200-0");
    EXPECT_EQ(VoruzaAssetFile::cacheKey(7, {150.7, 80.2}, 3), "7_301-160-3");
    EXPECT_EQ(file->renditionImageKey(1, {150.7, 80.2}, 3), "file-rendition:" + file->GUID().value_or("") + ":" +
                                                                file->cacheGUID() + ":" + *file->md5Hash() +
                                                                ":1_301-160-3");

    auto first = rendition(file, 1, {150, 80});
    ASSERT_EQ(first.completions, 1) << detailsOf(first.error);
    EXPECT_FALSE(first.fromCache);
    EXPECT_TRUE(first.onMain);
    EXPECT_EQ(text(first.data), "image/png 300");
    ASSERT_EQ(renditionsAsked(), 1u);
    EXPECT_EQ(storage.renditionRequests()[0].longestSide, 300u);
    EXPECT_EQ(storage.renditionRequests()[0].type, "image/png");

    auto second = rendition(file, 1, {150, 80});
    ASSERT_EQ(second.completions, 1) << detailsOf(second.error);
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(text(second.data), "image/png 300");
    EXPECT_EQ(renditionsAsked(), 1u);
    EXPECT_TRUE(file->isCached(1, {150, 80}, 0));

    // Format 7 is JPEG, kept under its own number.
    auto odd = rendition(file, 7, {100, 100});
    EXPECT_EQ(text(odd.data), "image/jpeg 200");
    EXPECT_TRUE(file->isCached(7, {100, 100}, 0));
    EXPECT_FALSE(file->isCached(0, {100, 100}, 0));

    // The named formats, as callers ask them, reach storage as their own types under the numbers the cache keeps.
    for (const auto& [type, mime, number] : {std::tuple{VoruzaAssetFileRenditionTypeJPEG, kVoruzaMimeTypeJPEG, "0"},
                                             std::tuple{VoruzaAssetFileRenditionTypePNG, kVoruzaMimeTypePNG, "1"},
                                             std::tuple{VoruzaAssetFileRenditionTypePDF, kVoruzaMimeTypePDF, "2"}}) {
        SCOPED_TRACE(mime);
        rendition(file, type, {60, 40});
        ASSERT_FALSE(storage.renditionRequests().empty());
        EXPECT_EQ(storage.renditionRequests().back().type, mime);
        EXPECT_EQ(storage.renditionRequests().back().longestSide, 120u);
        EXPECT_EQ(VoruzaAssetFile::cacheKey(type, {60, 40}, 0), std::string(number) + "_120-80-0");
    }
}

// A fetched rendition is cached where its answer comes, not on the main thread: every cached file is synced, and a
// busy disk made a grid's burst of thumbnails hold the main thread, and every later ask behind it, for as long. The
// main loop stands still here while the answer comes; it is cached all the same, and told once the loop turns.
TEST_F(FileRenditionsTest, AFetchedRenditionIsCachedWithoutTheMainThreadAndThenTold)
{
    storage.storeFile("/files/pic.png", "pixels v1", kVoruzaMimeTypePNG, "{}");
    auto file = listed("pic.png");
    ASSERT_TRUE(file && file->md5Hash());
    Outcome outcome;
    file->getRenditionWithType(1, {150, 80}, 0, 0, nullptr, outcome.bytes(), outcome.cancelled(), outcome.failed());
    // The cache's miss comes back through the main queue, which sends the request.
    ASSERT_TRUE(settle([&] { return renditionsAsked() == 1; }));
    // 20 s bounds only a failure: the answer is stored within milliseconds of coming.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!file->isCached(1, {150, 80}, 0) && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    EXPECT_TRUE(file->isCached(1, {150, 80}, 0));
    EXPECT_EQ(outcome.ends(), 0);

    ASSERT_TRUE(settle([&] { return outcome.ends() > 0; }));
    ASSERT_EQ(outcome.completions, 1) << detailsOf(outcome.error);
    EXPECT_TRUE(outcome.onMain);
    EXPECT_EQ(text(outcome.data), "image/png 300");
    // Its validation record came with it: the next ask is answered from the cache.
    auto again = rendition(file, 1, {150, 80});
    EXPECT_TRUE(again.fromCache);
    EXPECT_EQ(renditionsAsked(), 1u);
}

// A fetched rendition that cannot be kept, with its validation record, is still delivered; the cache's failure then
// reaches the error block, after the result: the storage cache went (a sign-out, say) while storage held the answer.
TEST_F(FileRenditionsTest, AFailedStoreReachesTheErrorBlockAfterTheRendition)
{
    storage.storeFile("/files/pic.png", "pixels v1", kVoruzaMimeTypePNG, "{}");
    auto file = listed("pic.png");
    ASSERT_TRUE(file && file->md5Hash());
    storage.holdRenditions();
    std::vector<std::string> heard;
    ns::ErrorPtr storeError;
    file->getRenditionWithType(
        1, {150, 80}, 0, 0, nullptr,
        [&](const std::optional<ns::Data>& data, bool) { heard.push_back("rendition " + text(data)); },
        [&] { heard.push_back("cancelled"); },
        [&](const ns::ErrorPtr& error) {
            heard.push_back("error");
            storeError = error;
        });
    // The cache's miss comes back through the main queue, which sends the request.
    ASSERT_TRUE(settle([&] { return storage.waitForHeld(1, std::chrono::milliseconds(0)); }))
        << "storage holds the answer";
    ASSERT_TRUE(VoruzaCommonCache::sharedCache()->removeCache(VoruzaStorageSessionCacheID));
    storage.releaseHeld();
    ASSERT_TRUE(settle([&] { return heard.size() >= 2; }));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"rendition image/png 300", "error"})) << "one error, after the result";
    ASSERT_TRUE(storeError);
    EXPECT_FALSE(file->isCached(1, {150, 80}, 0));
}

// The cache is looked in on its own queue: a request cancelled meanwhile, as a grid does to ask again at another
// priority, ends there and asks no server; the ask made after it does.
TEST_F(FileRenditionsTest, ARequestCancelledWhileItsAskIsInTheCacheEndsThereAndTheNextAskReachesStorage)
{
    storage.storeFile("/files/pic.png", "pixels v1", kVoruzaMimeTypePNG, "{}");
    auto file = listed("pic.png");
    ASSERT_TRUE(file);
    Outcome cancelled;
    file->getRenditionWithType(1, {150, 80}, 0, 0, nullptr, cancelled.bytes(), cancelled.cancelled(),
                               cancelled.failed());
    file->cancelRenditionRequest();
    ASSERT_TRUE(settle([&] { return cancelled.ends() > 0; }));
    EXPECT_EQ(cancelled.cancellations, 1);
    EXPECT_EQ(cancelled.completions, 0);
    EXPECT_TRUE(cancelled.onMain);
    EXPECT_FALSE(file->renditionRequest());
    EXPECT_EQ(renditionsAsked(), 0u);

    Outcome again;
    file->getRenditionWithType(1, {150, 80}, 0, -8, nullptr, again.bytes(), again.cancelled(), again.failed());
    ASSERT_TRUE(settle([&] { return again.ends() > 0; }));
    ASSERT_EQ(again.completions, 1) << detailsOf(again.error);
    EXPECT_EQ(text(again.data), "image/png 300");
    EXPECT_EQ(renditionsAsked(), 1u);
}

TEST_F(FileRenditionsTest, ANewDigestDropsEveryCachedEntryOfTheFile)
{
    storage.storeFile("/files/clip.mov", "movie v1", kVoruzaMimeTypeQuicktime, "{}");
    storage.serveVideoMetadata("/files/clip.mov", R"({"hls_playlist": "https://cdn.test/clip.m3u8"})");
    auto file = listed("clip.mov");
    ASSERT_TRUE(file);
    const std::string guid = file->cacheGUID();
    auto cache = VoruzaCommonCache::sharedCache();
    ASSERT_TRUE(cache->containsItemWithGUID(guid, std::string("video-data"), VoruzaStorageSessionCacheID));
    for (const auto& [type, size, page] : {std::tuple{1, cg::Size{100, 100}, 0}, std::tuple{0, cg::Size{50, 50}, 0},
                                           std::tuple{1, cg::Size{100, 100}, 2}})
        EXPECT_EQ(rendition(file, type, size, std::uint64_t(page)).completions, 1);
    EXPECT_EQ(renditionsAsked(), 3u);

    storage.storeFile("/files/clip.mov", "movie v2", kVoruzaMimeTypeQuicktime, "{}");
    const auto oldDigest = file->md5Hash();
    Outcome refreshed;
    file->refresh(refreshed.file(), refreshed.failed());
    ASSERT_TRUE(settle([&] { return refreshed.ends() > 0; }));
    ASSERT_EQ(refreshed.completions, 1) << detailsOf(refreshed.error);
    ASSERT_NE(file->md5Hash(), oldDigest);
    // The refresh's own extended-metadata fetch reads the entry still there.
    ASSERT_TRUE(settle([&] { return hasVideoEntry(file); }));

    auto fresh = rendition(file, 1, {100, 100});
    EXPECT_FALSE(fresh.fromCache);
    EXPECT_EQ(renditionsAsked(), 4u);
    EXPECT_FALSE(file->isCached(0, {50, 50}, 0));
    EXPECT_FALSE(file->isCached(1, {100, 100}, 2));
    EXPECT_FALSE(cache->containsItemWithGUID(guid, std::string("video-data"), VoruzaStorageSessionCacheID));
    EXPECT_FALSE(rendition(file, 1, {100, 100}, 2).fromCache);
    EXPECT_EQ(renditionsAsked(), 5u);
}

// A rendition storage sends as an HTML page or cut short is no picture: the asker hears there is none and nothing is
// kept; a kept one that no longer decodes is dropped and asked of storage again.
TEST_F(FileRenditionsTest, ARenditionThatIsNoPictureIsNoneAndIsNotKept)
{
    storage.storeFile("/files/pic.png", "pixels v1", kVoruzaMimeTypePNG, "{}");
    auto file = listed("pic.png");
    ASSERT_TRUE(file);
    for (const auto& [name, kind] : {std::pair{"an HTML page", Served::HTMLPage}, {"a cut PNG", Served::CutPicture}}) {
        SCOPED_TRACE(name);
        served = int(kind);
        auto spoilt = rendition(file, 1, {150, 80});
        EXPECT_EQ(spoilt.completions, 1) << detailsOf(spoilt.error);
        EXPECT_FALSE(spoilt.data);
        EXPECT_FALSE(file->isCached(1, {150, 80}, 0));
    }
    served = int(Served::Picture);
    auto whole = rendition(file, 1, {150, 80});
    EXPECT_EQ(text(whole.data), "image/png 300");
    const std::size_t asked = renditionsAsked();

    const std::string page = "<html>an error page an earlier version kept</html>";
    ASSERT_TRUE(VoruzaCommonCache::sharedCache()->addData(
        ns::Data(reinterpret_cast<const std::uint8_t*>(page.data()), page.size()), file->cacheGUID(),
        VoruzaAssetFile::cacheKey(1, {150, 80}, 0), VoruzaCommonCacheOptionMemory | VoruzaCommonCacheOptionDisk,
        VoruzaStorageSessionCacheID));
    ns::ImageDownloadCache::shared().purgeMemory(); // no picture decoded before answers for the spoilt entry
    auto fresh = rendition(file, 1, {150, 80});
    ASSERT_EQ(fresh.completions, 1) << detailsOf(fresh.error);
    EXPECT_FALSE(fresh.fromCache);
    EXPECT_EQ(text(fresh.data), "image/png 300");
    EXPECT_EQ(renditionsAsked(), asked + 1);
}

TEST_F(FileRenditionsTest, AFileStorageCannotRenderHasNoPictureAndAsksNothing)
{
    storage.storeFile("/files/notes.txt", "words", "text/plain", R"({"renderable": false})");
    auto file = listed("notes.txt");
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->isRenderable());
    const std::size_t sent = storage.count();
    auto outcome = rendition(file, 1, {100, 100});
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.errors, 0);
    EXPECT_FALSE(outcome.data);
    EXPECT_FALSE(outcome.fromCache);
    EXPECT_EQ(storage.count(), sent);

    // Storage refusing the type (415) is the same: nothing to show.
    storage.storeFile("/files/odd.png", "odd", kVoruzaMimeTypePNG, "{}");
    storage.failRenditions(400, 415);
    auto refused = rendition(listed("odd.png"), 1, {200, 200});
    EXPECT_EQ(refused.completions, 1) << detailsOf(refused.error);
    EXPECT_FALSE(refused.data);
}

TEST_F(FileRenditionsTest, BytesComeIntoMemoryAndAnUploadSourceIsLeftAlone)
{
    const std::string local = dir.write("source.png", "the user's own picture");
    const auto digest = sec::md5(std::string("the user's own picture"));
    Outcome uploaded;
    auto file = VoruzaAssetFile::create("source.png", VoruzaAssetFolder::getRoot(), local, kVoruzaMimeTypePNG, nullptr,
                                        uploaded.file(), uploaded.cancelled(), uploaded.failed());
    ASSERT_TRUE(settle([&] { return uploaded.ends() > 0; }));
    ASSERT_EQ(uploaded.completions, 1) << detailsOf(uploaded.error);
    ns::RunLoop::main().runUntilIdle();

    storage.storeFile("/files/source.png", "changed on the server", kVoruzaMimeTypePNG, "{}");
    for (int page : {0, 3}) {
        Outcome bytes;
        if (page == 0)
            file->getData(0, nullptr, bytes.bytes(), bytes.cancelled(), bytes.failed());
        else
            file->getDataForPage(std::uint64_t(page), 0, nullptr, bytes.bytes(), bytes.cancelled(), bytes.failed());
        ASSERT_TRUE(settle([&] { return bytes.ends() > 0; }));
        ASSERT_EQ(bytes.completions, 1) << detailsOf(bytes.error);
        EXPECT_EQ(text(bytes.data), "changed on the server");
        EXPECT_FALSE(bytes.fromCache);
    }
    // A record whose item holds bytes of its own and storage's etag still reads in full: a conditional read would
    // be answered 304, with nothing to hand on.
    auto current = listed("source.png");
    ASSERT_TRUE(current && current->resourceItem()->etag());
    current->resourceItem()->setData(ns::Data("kept", 4));
    Outcome again;
    current->getData(0, nullptr, again.bytes(), again.cancelled(), again.failed());
    ASSERT_TRUE(settle([&] { return again.ends() > 0; }));
    ASSERT_EQ(again.completions, 1) << detailsOf(again.error);
    EXPECT_EQ(text(again.data), "changed on the server");

    auto rendered = rendition(file, 1, {10, 10});
    EXPECT_EQ(text(rendered.data), "image/png 20");
    EXPECT_EQ(sec::md5(ns::Data::dataWithContentsOfFile(local)->toString()), digest);

    const std::string target = dir / "downloaded.png";
    Outcome downloaded;
    file->downloadToPath(target, 0, nullptr, downloaded.file(), downloaded.cancelled(), downloaded.failed());
    ASSERT_TRUE(settle([&] { return downloaded.ends() > 0; }));
    ASSERT_EQ(downloaded.completions, 1) << detailsOf(downloaded.error);
    EXPECT_EQ(ns::Data::dataWithContentsOfFile(target)->toString(), "changed on the server");

    try {
        file->downloadToPath(std::nullopt, 0, nullptr, nullptr, nullptr, nullptr);
        ADD_FAILURE() << "a nil path went through";
    } catch (const ns::InvalidArgumentException& e) {
        EXPECT_STREQ(e.what(), "Argument 'The 'filePath' parameter should not be nil.' must not be nil.");
    }
}

TEST_F(FileRenditionsTest, AVideoPlaylistIsCachedUntilItsAddressExpires)
{
    const long expiry = long(ns::clockDate().timeIntervalSince1970()) + 100;
    const std::string playlist = "https://cdn.test/clip.m3u8?token=~exp=" + std::to_string(expiry) + "~acl=x";
    storage.storeFile("/files/clip.mov", "movie", kVoruzaMimeTypeQuicktime, "{}");
    storage.serveVideoMetadata("/files/clip.mov", R"({"hls_playlist": ")" + playlist + R"("})");
    auto file = listed("clip.mov");
    ASSERT_TRUE(file);
    // The listing's own extended-metadata fetch asked once and set the playlist.
    EXPECT_EQ(videoRequests(), 1u);
    EXPECT_EQ(file->hlsHref(), std::optional<std::string>(playlist));
    EXPECT_TRUE(file->canStreamVideo());
    ASSERT_TRUE(file->optionalMetadata());
    EXPECT_TRUE(file->optionalMetadata()->objectForKey("video").dictionary());

    auto ask = [&] {
        Outcome outcome;
        ns::DictionaryPtr metadata;
        file->videoMetadataWithPriority(
            0,
            [&](const ns::DictionaryPtr& m, bool cached) {
                metadata = m;
                outcome.fromCache = cached;
                ++outcome.completions;
            },
            outcome.failed());
        EXPECT_TRUE(settle([&] { return outcome.ends() > 0; }));
        EXPECT_TRUE(metadata);
        return outcome;
    };
    EXPECT_TRUE(ask().fromCache);
    EXPECT_EQ(videoRequests(), 1u);

    clock.advance(std::chrono::seconds(100));
    const std::string renewed = "https://cdn.test/clip.m3u8?token=~EXP=" + std::to_string(expiry + 3600) + "~";
    storage.serveVideoMetadata("/files/clip.mov", R"({"hls_playlist": ")" + renewed + R"("})");
    EXPECT_FALSE(ask().fromCache);
    EXPECT_EQ(file->hlsHref(), std::optional<std::string>(renewed));
    EXPECT_EQ(videoRequests(), 2u);
    EXPECT_TRUE(ask().fromCache) << "the new answer is cached again";
    EXPECT_EQ(videoRequests(), 2u);
}

TEST_F(FileRenditionsTest, OnlyVideosAskForMetadataAndOnlyWebPlaylistsAreKept)
{
    storage.storeFile("/files/pic.png", "pixels", kVoruzaMimeTypePNG, "{}");
    storage.storeFile("/files/local.mp4", "movie", kVoruzaMimeTypeMP4, "{}");
    storage.serveVideoMetadata("/files/local.mp4", R"({"hls_playlist": "file:///etc/passwd"})");
    auto files = listedFiles();
    auto picture = files["pic.png"];
    auto movie = files["local.mp4"];
    ASSERT_TRUE(picture && movie);
    const std::size_t sent = storage.count();
    int answers = 0;
    picture->videoMetadataWithPriority(
        0,
        [&](const ns::DictionaryPtr& metadata, bool cached) {
            EXPECT_FALSE(metadata);
            EXPECT_FALSE(cached);
            ++answers;
        },
        nullptr);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(storage.count(), sent);

    EXPECT_EQ(videoRequests(), 1u);
    EXPECT_FALSE(movie->hlsHref());
    EXPECT_FALSE(movie->canStreamVideo());
}

} // namespace
