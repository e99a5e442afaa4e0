// 100 cached renditions asked of their file records as a grid asks them (the cache lookup and the MD5 validation
// of each), as a ratio to the shared cache's own asynchronous lookups of the same 100 keys, in one run. Prints each
// run and the median; the goal is 1.3 or less.
#include "model/assets/VoruzaAssetFile.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/ui/kernel/Screen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Each timed half issues kFiles * kRounds = 100 * 200 = 20,000 requests, and settle() waits for
// that same product. A change to either loop's bounds has to change the wait as well.
constexpr int kFiles = 100;
constexpr int kRounds = 200;
// An odd count, so after sorting ratios[7 / 2] = ratios[3] has three values on either side.
constexpr int kRuns = 7;

} // namespace

int main()
{
    kittest::TempDir roots;
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    ns::testing::FileRoots::use(roots.path());
    voruza::testing::AuthScope auth;
    auth.signIn("user@VoruzaID", "token-1");
    ui::Screen::mainScreen()->setScale(2);
    auto cache = VoruzaCommonCache::sharedCache();
    if (!cache->configureCache(VoruzaStorageSessionCacheID, VoruzaStorageSession::kCacheMemorySize,
                               VoruzaStorageSession::kCacheDiskSize, VoruzaCommonCacheEvictionLRU)) {
        std::fprintf(stderr, "no rendition cache\n");
        return 1;
    }

    // 100 listed files, each with its rendition and validation record cached as a first fetch leaves them.
    const cg::Size thumbnail{120, 90};
    // One key serves all 100 files because they ask for the same type and size; the GUID tells
    // their entries apart. The requests below pass the same three arguments, so both halves ask
    // for the entry stored here.
    const std::string key = VoruzaAssetFile::cacheKey(VoruzaAssetFileRenditionTypePNG, thumbnail, 0);
    std::vector<VoruzaAssetFile::Ptr> files;
    std::vector<std::string> guids;
    // A 240 by 180 photo as PNG, what a grid cell of 120 by 90 points shows at scale 2.
    const auto pixels = [] {
        // 65,536 pseudo-random bytes, the same on each start because the seed is fixed.
        std::vector<std::uint8_t> bytes(64 * 1024);
        std::mt19937 random(5);
        for (auto& b : bytes)
            b = std::uint8_t(random());
        return bytes;
    }();
    const ns::Data picture(pixels.data(), pixels.size());
    for (int i = 0; i < kFiles; ++i) {
        auto item = VoruzaStorageResourceItem::resourceFromHref("files/p" + std::to_string(i) + ".png");
        item->setInternalID("file-" + std::to_string(i));
        item->setType(std::string(kVoruzaMimeTypePNG));
        item->setMd5("md5-" + std::to_string(i));
        item->setModified(std::string("2026-01-01T00:00:00Z"));
        auto file = VoruzaAssetFile::initWithResourceItem(item, nullptr);
        const std::string guid = file->cacheGUID();
        // The record repeats the MD5 that the file itself reports, so the validation finds the two
        // equal. md5Hash() is dereferenced here, which is why setMd5() has to come before.
        auto record = ns::Dictionary::create({{"md5", ns::Value(*file->md5Hash())}});
        ns::ErrorPtr error;
        // The picture and its validation record share a GUID but sit under two keys. Both go to
        // memory and disk, while the plain lookups timed below name memory only.
        if (!cache->addData(picture, guid, key, VoruzaCommonCacheOptionMemory | VoruzaCommonCacheOptionDisk,
                            VoruzaStorageSessionCacheID, &error) ||
            !cache->addDictionary(record, guid, std::string(VoruzaAssetFileValidationKey),
                                  VoruzaCommonCacheOptionMemory | VoruzaCommonCacheOptionDisk,
                                  VoruzaStorageSessionCacheID, &error)) {
            std::fprintf(stderr, "could not fill the cache\n");
            return 1;
        }
        files.push_back(file);
        guids.push_back(guid);
    }
    const auto main = ns::OperationQueue::mainQueue();
    // The counter is taken by reference so that the loop sees the callbacks raise it while the run
    // loop turns. A request that ended in neither of its callbacks would keep this spinning
    // forever.
    auto settle = [](const int& ended) {
        while (ended < kFiles * kRounds)
            ns::RunLoop::main().runUntilIdle();
    };

    std::vector<double> ratios;
    bool allFromCache = true;
    for (int run = 0; run < kRuns; ++run) {
        // The callbacks hold references to this local, so settle() must see all 20,000 endings
        // before the run's scope closes.
        int ended = 0;
        auto start = Clock::now();
        for (int round = 0; round < kRounds; ++round)
            for (const auto& file : files)
                file->getRenditionWithType(
                    VoruzaAssetFileRenditionTypePNG, thumbnail, 0, nullptr,
                    [&](const std::optional<ns::Data>& data, bool fromCache) {
                        // Once false, the flag stays false for the remaining runs: one rendition
                        // without data or from elsewhere than the cache turns the last line's
                        // answer to "no".
                        allFromCache = allFromCache && fromCache && data;
                        ++ended;
                    },
                    nullptr, [&](const ns::ErrorPtr&) { ++ended; });
        settle(ended);
        // The clock is read after settle(), so the time covers both issuing the requests and
        // delivering their answers.
        const double records = std::chrono::duration<double>(Clock::now() - start).count();

        int looked = 0;
        start = Clock::now();
        for (int round = 0; round < kRounds; ++round)
            for (const auto& guid : guids) {
                ns::ErrorPtr error;
                (void)cache->getDataFromGUID(
                    guid, key, VoruzaCommonCacheOptionMemory, VoruzaStorageSessionCacheID,
                    [&](const ns::Data& data, VoruzaCommonCacheHitLocation) {
                        // The bytes as the records hand them over: a copy of the caller's own.
                        const std::optional<ns::Data> handed(data);
                        // The copy is made from a value, so the test holds and a hit adds one. The
                        // miss block adds one too, which lets settle() end either way.
                        looked += handed ? 1 : 0;
                    },
                    main, [&] { ++looked; }, main, &error);
            }
        settle(looked);
        const double lookups = std::chrono::duration<double>(Clock::now() - start).count();
        // For example, 0.026 s for the records over 0.020 s for the lookups gives 1.3, just at the
        // goal.
        ratios.push_back(records / lookups);
        std::printf("run %d: %d record renditions %.4f s, %d cache lookups %.4f s, ratio %.3f\n", run, kFiles * kRounds,
                    records, kFiles * kRounds, lookups, records / lookups);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("median ratio %.3f (goal <= 1.3), every rendition from the cache: %s\n", ratios[kRuns / 2],
                allFromCache ? "yes" : "no");
    // Teardown runs against the order of setup: the file records first, then the shared cache, and
    // the file roots last, so the cache is dropped while its roots are still set.
    files.clear();
    ns::testing::SharedInstance<VoruzaCommonCache>::drop();
    ns::testing::FileRoots::use("");
    return 0;
}
