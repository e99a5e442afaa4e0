// 100 cached "thumbnail2x" renditions asked of their photos as the photo grid asks them (each photo's key, the
// cache lookup and the from-cache completion), as a ratio to the shared cache's own asynchronous lookups of the
// same 100 keys, in one run. Prints each run and the median; the goal is 1.3 or less.
#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "model/assets/photo/VoruzaPhotoCatalog.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/SharedInstance.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// With kRounds this sets the work of each timed half: 100 * 200 = 20000 requests. settle() waits
// for that same product, so both request loops must issue exactly that many.
constexpr int kPhotos = 100;
constexpr int kRounds = 200;
// An odd count gives the sorted ratios a true middle element: index 7 / 2 = 3 has three values on
// either side.
constexpr int kRuns = 7;

// Wraps an address as {"href": address}, the form each entry of the photo's "links" dictionary
// takes below.
ns::Value link(const std::string& href)
{
    return ns::Value(ns::Dictionary::create({{"href", ns::Value(href)}}));
}

} // namespace

// Fills the photo cache once, then runs seven rounds of two timed halves: renditions asked of the
// photos, then the same keys asked of the cache directly. Requests are only issued in the loops;
// their completions run while settle() pumps the main run loop, and each clock stops after the
// last one. Taking both halves back to back lets a slow moment on the machine weigh on both sides
// of a ratio.
int main()
{
    // Declared first, so it is destroyed after all the other locals of main().
    kittest::TempDir roots;
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    // Set before the shared cache is first asked for, so that the cache meets the temporary roots
    // from the start.
    ns::testing::FileRoots::use(roots.path());
    voruza::testing::AuthScope auth;
    auth.signIn("user@VoruzaID", "token-1");
    auto cache = VoruzaCommonCache::sharedCache();
    if (!cache->configureCache(VoruzaPhotoSessionCacheID, VoruzaPhotoSession::kMemoryCacheSize,
                               VoruzaPhotoSession::kDiskCacheSize, VoruzaCommonCacheEvictionLRU)) {
        std::fprintf(stderr, "no photo cache\n");
        return 1;
    }

    // 100 listed photos with their renditions, each thumbnail cached as a first fetch leaves it.
    auto catalog = VoruzaPhotoCatalog::initWithName(std::string("lumaro"), std::string("c0"), nullptr);
    // 24 KiB of noise from a fixed seed: every run of the program caches the same bytes, and all
    // 100 entries share this one picture.
    const auto pixels = [] {
        std::vector<std::uint8_t> bytes(24 * 1024);
        std::mt19937 random(5);
        for (auto& b : bytes)
            b = std::uint8_t(random());
        return bytes;
    }();
    const ns::Data picture(pixels.data(), pixels.size());
    std::vector<VoruzaPhotoAsset::Ptr> photos;
    // Parallel to photos: index i names the same photo in all three, which lets the direct lookups
    // ask for exactly what the photos ask for.
    std::vector<std::string> guids, keys;
    for (int i = 0; i < kPhotos; ++i) {
        const std::string guid = "photo" + std::to_string(i);
        auto photo = VoruzaPhotoAsset::initWithName(guid + ".jpg", guid, catalog);
        // For photo 7 this is /v1.0/catalogs/c0/assets/photo7/revisions/r7, and its thumbnail2x
        // link ends in /renditions/x7. The index in each link makes the renditions of different
        // photos distinct.
        const std::string revision = "/v1.0/catalogs/c0/assets/" + guid + "/revisions/r" + std::to_string(i);
        ns::ErrorPtr error;
        (void)photo->updateFromDictionary(
            ns::Dictionary::create(
                {{"links",
                  ns::Value(ns::Dictionary::create(
                      {{"self", link("/v1.0/catalogs/c0/assets/" + guid)},
                       {"/rels/latest_revision", link(revision)},
                       {"/rels/rendition_type/144h", link(revision + "/renditions/t" + std::to_string(i))},
                       {"/rels/rendition_type/thumbnail2x", link(revision + "/renditions/x" + std::to_string(i))},
                       {"/rels/rendition_type/2048", link(revision + "/renditions/l" + std::to_string(i))}}))}}),
            catalog, &error);
        // The key comes from the photo itself, after its links are set, so the entry is stored
        // under the name the photo gives for this rendition. The rendition is dereferenced
        // unchecked and must exist by now, which is why the dictionary above lists thumbnail2x.
        const std::string key =
            photo->renditionCacheKey(*photo->renditionNamed(VoruzaPhotoAssetRenditionImageThumbnail2x));
        // A failed store ends the program, since a missing entry would turn a cache timing into
        // something else.
        if (!cache->addData(picture, guid, key, VoruzaCommonCacheOptionMemory | VoruzaCommonCacheOptionDisk,
                            VoruzaPhotoSessionCacheID, &error)) {
            std::fprintf(stderr, "could not fill the cache\n");
            return 1;
        }
        photos.push_back(photo);
        guids.push_back(guid);
        keys.push_back(key);
    }
    const auto main = ns::OperationQueue::mainQueue();
    // Pumps the main run loop until every request has reported back. Each request must raise the
    // counter exactly once, on hit or failure, or this never returns. The counter is a plain int
    // taken by reference, so completions have to run on the thread that pumps.
    auto settle = [](const int& ended) {
        while (ended < kPhotos * kRounds)
            ns::RunLoop::main().runUntilIdle();
    };

    std::vector<double> ratios;
    // Spans all the runs: one rendition without data or from elsewhere than the cache turns it
    // false for good.
    bool allFromCache = true;
    for (int run = 0; run < kRuns; ++run) {
        // The completions hold a reference to this local, so settle() must see them all before the
        // run's scope ends.
        int ended = 0;
        auto start = Clock::now();
        for (int round = 0; round < kRounds; ++round)
            for (const auto& photo : photos)
                // The grid finds the rendition by name for every cell it shows.
                photo->downloadRendition(
                    photo->renditionNamed(VoruzaPhotoAssetRenditionImageThumbnail2x), 0, nullptr,
                    [&](const std::optional<ns::Data>& data, bool fromCache) {
                        allFromCache = allFromCache && fromCache && data;
                        ++ended;
                    },
                    nullptr, [&](const ns::ErrorPtr&) { ++ended; });
        settle(ended);
        const double records = std::chrono::duration<double>(Clock::now() - start).count();

        // A new counter for the second half, so completions of the first half cannot shorten this
        // wait.
        int looked = 0;
        start = Clock::now();
        for (int round = 0; round < kRounds; ++round)
            for (int i = 0; i < kPhotos; ++i) {
                ns::ErrorPtr error;
                (void)cache->getDataFromGUID(
                    guids[std::size_t(i)], keys[std::size_t(i)], VoruzaCommonCacheOptionMemory,
                    VoruzaPhotoSessionCacheID,
                    [&](const ns::Data& data, VoruzaCommonCacheHitLocation) {
                        // The bytes as the photos hand them over: a copy of the caller's own.
                        const std::optional<ns::Data> handed(data);
                        // An optional built from a Data holds a value, so each hit adds one.
                        // Reading it here also gives the copy a use.
                        looked += handed ? 1 : 0;
                    },
                    main, [&] { ++looked; }, main, &error);
            }
        settle(looked);
        const double lookups = std::chrono::duration<double>(Clock::now() - start).count();
        // Above 1 means the photos cost more than the bare lookups: 0.26 s against 0.20 s gives
        // 1.3, just within the goal.
        ratios.push_back(records / lookups);
        std::printf("run %d: %d photo renditions %.4f s, %d cache lookups %.4f s, ratio %.3f\n", run, kPhotos * kRounds,
                    records, kPhotos * kRounds, lookups, records / lookups);
    }
    // Sorting loses the run order, which is fine because each run has already been printed. The
    // median keeps one disturbed run from deciding the result.
    std::sort(ratios.begin(), ratios.end());
    std::printf("median ratio %.3f (goal <= 1.3), every rendition from the cache: %s\n", ratios[kRuns / 2],
                allFromCache ? "yes" : "no");
    // Taken down in the reverse order of the set-up: photos first, then the shared cache, and the
    // file roots last.
    photos.clear();
    ns::testing::SharedInstance<VoruzaCommonCache>::drop();
    ns::testing::FileRoots::use("");
    return 0;
}
