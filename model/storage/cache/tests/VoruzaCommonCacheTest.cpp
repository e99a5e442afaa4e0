/*
 * Runs the cache registry against real files and checks both what its calls answer and what is
 * left on disk. A test signs a user in through the fixture's keychain where the cache needs one,
 * configures a cache by name, works on it through registry(), and uses instance() to look at that
 * cache's paths and settings. Work may still be running on background queues when a call returns,
 * so idle() comes before a look at its effects. The later tests put the registry under load from
 * many threads, a blocked disk read and odd GUIDs, and the last one reads the printed statistics.
 */
#include "CacheFixture.h"

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/DispatchPool.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/testing/SharedInstance.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <latch>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace cachetest;
namespace fs = std::filesystem;

namespace {

using RegistryTest = CacheTest;

// The digest comes from a separate implementation, so the expected folder names do not depend on
// the code under test. The text is placed between single quotes in a shell command and must
// therefore contain none itself.
std::string pythonMD5(const std::string& text)
{
    std::string out =
        run("python3 -c 'import hashlib,sys; print(hashlib.md5(sys.argv[1].encode()).hexdigest())' '" + text + "'");
    // Python's print ends with a newline, which would otherwise become part of the expected folder
    // name.
    while (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

// Follows one root through two starts: the first finds no version and empties it, the second finds
// version 8 in the defaults and keeps the files.
TEST_F(RegistryTest, LayoutAndStoreVersion)
{
    // A stale store from an older version sits in the root before the first start.
    fs::create_directories(root() + "/old");
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before the first start looks at the root.
    std::ofstream(root() + "/old/file") << "stale";

    // The sign-in has to come first: a cache with policy 1 is refused while nobody is signed in.
    keychain_.signIn(kUser);
    configure(1000, 1);
    configure(1000, 9, 1 << 20, "com.voruza.qj.offline");
    EXPECT_FALSE(fs::exists(root() + "/old")) << "the first start wipes a store without a version";
    EXPECT_EQ(registry()->rootCacheDir(), root());

    auto online = instance();
    auto offline = instance("com.voruza.qj.offline");
    // A folder name is the MD5 of cache name and VoruzaID run together, plus one digit. The digit
    // is 8 for a cache bound to the signed-in user and 7 for one that may be used offline, which
    // takes a fixed ID in place of the user's.
    EXPECT_EQ(online->voruzaIDPath(), pythonMD5(std::string(kName) + kUser) + "8");
    EXPECT_EQ(offline->voruzaIDPath(),
              pythonMD5(std::string("com.voruza.qj.offline") + "000000000000000000000000@VoruzaID") + "7");
    EXPECT_EQ(online->cacheDir(), root() + "/" + online->voruzaIDPath() + "/" + kName);

    ASSERT_TRUE(registry()->addData(bytes(5), "a1", "thumb", 2, kName));
    EXPECT_TRUE(fs::is_regular_file(online->cacheDir() + "/a1/thumb"));
    // The cache key doubles as the path below the cache folder: "a1" and "thumb" give "a1/thumb",
    // the file checked just above.
    EXPECT_EQ(VoruzaCommonCacheInstance::getCacheKeyForGUID("a1", "thumb"), "a1/thumb");
    EXPECT_EQ(VoruzaCommonCacheInstance::getCacheKeyForGUID("a1", std::nullopt), "a1");

    // The version is in the defaults file, where python's plistlib finds it.
    const std::string defaultsPath = ns::UserDefaults::standardUserDefaults()->path();
    // Reading the file from another process shows that the version has reached the disk and is not
    // merely held by the defaults object in memory.
    EXPECT_EQ(
        run("python3 -c 'import plistlib,sys; print(plistlib.load(open(sys.argv[1],\"rb\"))[\"QJCache.version\"])' '" +
            defaultsPath + "'"),
        "8\n");

    // The next start deletes nothing.
    restart();
    keychain_.signIn(kUser);
    configure(1000, 1);
    EXPECT_TRUE(fs::is_regular_file(instance()->cacheDir() + "/a1/thumb"));
    EXPECT_TRUE(registry()->containsItemWithGUID("a1", "thumb", kName));
}

// Goes through the refusals first, then the size limits, then a change of user. Nobody is signed
// in while the table runs, which its third row depends on.
TEST_F(RegistryTest, ConfigurationRulesAndReasons)
{
    struct Case {
        std::string name;
        std::int64_t mem, disk;
        VoruzaCommonCachePolicies policies;
        std::string reason; // empty: succeeds
    };
    // Rows run in order against one registry. The rows with a negative size use policy 9, since
    // with policy 1 the missing sign-in could be the reason for the refusal instead of the size.
    const std::vector<Case> cases = {
        {"", 10, 10, 1, "Cannot configure a cache without a name"},
        {kName, 10, 10, 0, "Must specify cache policies"},
        {kName, 10, 10, 1, "Cannot configure an online cache before logging in"},
        {kName, 10, 10, 9, ""},
        {"com.voruza.qj.eight", 10, 10, 8, ""},
        {"com.voruza.qj.neg", -1, 10, 9, "Illegal memCacheSize value: -1"},
        {"com.voruza.qj.neg", 10, -1, 9, "Illegal diskCacheSize value: -1"},
    };
    for (const auto& c : cases) {
        ns::ErrorPtr error;
        const bool ok = registry()->configureCache(c.name, c.mem, c.disk, c.policies, &error);
        EXPECT_EQ(ok, c.reason.empty()) << c.reason;
        if (!c.reason.empty()) {
            // An assertion rather than an expectation, because the lines below dereference the
            // error.
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain(), "VoruzaCommonCacheErrorDomain");
            EXPECT_EQ(error->code(), 0);
            EXPECT_EQ(error->localizedDescription(), "Cannot configure cache");
            EXPECT_EQ(error->localizedFailureReason(), c.reason);
            EXPECT_EQ(error->userInfo()->count(), 2u);
        }
    }
    // Both rows with a negative size share this name, so one check shows that neither refusal left
    // a registration behind.
    EXPECT_FALSE(registry()->doesCacheExist("com.voruza.qj.neg"));
    EXPECT_TRUE(instance()->allowOfflineUse());
    EXPECT_EQ(instance()->voruzaIDPath().back(), '7');
    EXPECT_EQ(instance("com.voruza.qj.eight")->evictionPolicy(), 0);
    // A policy value is an eviction part plus an availability bit of 8: 13 splits into 5 and 8, 9
    // into 1 and 8, and a plain 8 leaves eviction at 0.
    EXPECT_EQ(VoruzaCommonCache::evictionPolicy(13), 5);
    EXPECT_EQ(VoruzaCommonCache::availabilityMode(13), 8);

    // The fixture's configure() takes the disk size first and the memory size third, while
    // configureCache() takes memory before disk. Here 2000000000 for disk is cut to 1073741824
    // (2^30) and 200000000 for memory to 134217728 (2^27).
    configure(2000000000, 9, 200000000, "com.voruza.qj.big");
    EXPECT_EQ(instance("com.voruza.qj.big")->memCacheSize(), 134217728);
    EXPECT_EQ(instance("com.voruza.qj.big")->diskCacheSize(), 1073741824);

    // Another user may not take over a registered cache; the first user's cache goes on working.
    keychain_.signIn("first@VoruzaID");
    configure(1000, 1, 100, "com.voruza.qj.user");
    ASSERT_TRUE(registry()->addData(bytes(3), "g", "k", 3, "com.voruza.qj.user"));
    keychain_.signIn("second@VoruzaID");
    ns::ErrorPtr error;
    // Sizes and policy equal those of the first registration (memory 100, disk 1000), so the
    // VoruzaID is the one difference that can cause the refusal.
    EXPECT_FALSE(registry()->configureCache("com.voruza.qj.user", 100, 1000, 1, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedFailureReason(),
              "Attempt to reconfigure cache com.voruza.qj.user with different VoruzaID: second@VoruzaID vs "
              "first@VoruzaID");
    EXPECT_EQ(instance("com.voruza.qj.user")->cacheVoruzaID(), "first@VoruzaID");
    // Location 0 is a hit in memory: the refused call has not replaced the first user's instance.
    EXPECT_EQ(fetchData("g", "k", 1, "com.voruza.qj.user").first, 0);
    // The same user again keeps the registration and its files.
    keychain_.signIn("first@VoruzaID");
    configure(1000, 1, 100, "com.voruza.qj.user");
    // Location 1 is a hit on disk: configuring again has emptied the memory side, while the file
    // stayed.
    EXPECT_EQ(fetchData("g", "k", 1, "com.voruza.qj.user").first, 1);
}

TEST_F(RegistryTest, UnregisteredNamesFailWithCodeOneAndRunNoHandler)
{
    const std::string name = "com.voruza.qj.nobody";
    // The error is taken by reference. C++ does not fix whether the registry call or e is
    // evaluated first, but binding e reads nothing yet, so the body sees what the call stored.
    const auto expectMissing = [&](bool ok, const ns::ErrorPtr& error) {
        EXPECT_FALSE(ok);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), 1);
        EXPECT_EQ(error->localizedDescription(), "Cannot access cache");
        EXPECT_EQ(error->localizedFailureReason(), "Non-existent cache named com.voruza.qj.nobody");
    };
    ns::ErrorPtr e;
    expectMissing(registry()->addData(bytes(1), "g", "k", 3, name, &e), e);
    // Cleared between calls, so that a call which sets no error cannot pass on the one left by its
    // predecessor.
    e = nullptr;
    expectMissing(registry()->addDictionary(ns::Dictionary::create(), "g", "k", 3, name, &e), e);
    e = nullptr;
    expectMissing(registry()->containsItemWithGUID("g", "k", name, &e), e);
    e = nullptr;
    expectMissing(registry()->removeSetWithGUID("g", name, &e), e);
    e = nullptr;
    expectMissing(registry()->clearCache(name, &e), e);
    e = nullptr;
    expectMissing(registry()->freezeCache(name, true, &e), e);
    e = nullptr;
    expectMissing(registry()->logCacheMiss("k", 1.0, name, &e), e);

    bool ran = false;
    e = nullptr;
    expectMissing(registry()->getDictionaryFromGUID(
                      "g", "k", 1, name, [&](const ns::DictionaryPtr&, VoruzaCommonCacheHitLocation) { ran = true; },
                      nullptr, [&] { ran = true; }, nullptr, &e),
                  e);
    // A handler might be queued rather than called directly, so the flag is read only after the
    // queues have run dry.
    idle();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(registry()->getDataFromGUID("g", "k", 1, name).has_value());
    EXPECT_FALSE(registry()->timestampForGUID("g", "k", name).has_value());
}

TEST_F(RegistryTest, EnableClearRemoveAndUserDataCaches)
{
    configure(1000, 9);
    configure(1000, 9, 1 << 20, VoruzaViverorezevUessionCacheID);
    ASSERT_TRUE(registry()->addData(bytes(4), "g", "k", 3, kName));
    ASSERT_TRUE(registry()->addData(bytes(4), "p", "profile", 3, VoruzaViverorezevUessionCacheID));
    // Empties the user's cache but spares the one registered under the special ID, so "p" outlives
    // "g".
    registry()->clearAllUserDataCaches();
    EXPECT_FALSE(registry()->containsItemWithGUID("g", "k", kName));
    EXPECT_TRUE(registry()->containsItemWithGUID("p", "profile", VoruzaViverorezevUessionCacheID));

    // Stored again because the clearing above took it; the steps below need something to lose.
    ASSERT_TRUE(registry()->addData(bytes(4), "g", "k", 3, kName));
    EXPECT_TRUE(registry()->enableCache(kName, true));
    EXPECT_FALSE(instance()->isCacheFrozen());
    EXPECT_TRUE(registry()->containsItemWithGUID("g", "k", kName));
    // Disabling does two things at once: it freezes the cache and drops its contents. Enabling a
    // cache that is already enabled, as above, changes neither.
    EXPECT_TRUE(registry()->enableCache(kName, false));
    EXPECT_TRUE(instance()->isCacheFrozen());
    EXPECT_FALSE(registry()->containsItemWithGUID("g", "k", kName));

    EXPECT_TRUE(registry()->removeCache(kName));
    EXPECT_FALSE(registry()->doesCacheExist(kName));
    registry()->removeAllCaches();
    // The root folder itself goes, not just the folders of the caches still registered.
    EXPECT_FALSE(fs::exists(root()));
    EXPECT_FALSE(registry()->doesCacheExist(VoruzaViverorezevUessionCacheID));
}

TEST_F(RegistryTest, ScrubbingRemovesOnlyOldOfflineUserFolders)
{
    configure(1000, 9);
    // Frozen beforehand so that the last check can tell that the scrubbing pass itself lifts the
    // freeze.
    ASSERT_TRUE(registry()->freezeCache(kName, true));
    const std::string hex = "0123456789abcdef0123456789abcdef";
    std::string upper = hex;
    for (auto& c : upper) {
        // toupper() is defined for unsigned char values and EOF only, so a char that may be
        // negative is converted first.
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    // With the same first digit the two names would differ in case alone and be one folder on a
    // file system that ignores case.
    upper[0] = '9'; // a distinct name
    const ns::Date twoDaysAgo = ns::Date::now().dateByAddingTimeInterval(-2 * 86400);
    const ns::Date anHourAgo = ns::Date::now().dateByAddingTimeInterval(-3600);
    struct Entry {
        std::string name;
        ns::Date date;
        bool stays;
    };
    // A folder is removed only if its name is 32 hex digits in either case followed by 7, and its
    // date is past the limit. Each row that stays breaks one condition: the ending 8, the length,
    // a "g" among the digits, or an age of one hour.
    const std::vector<Entry> entries = {
        {hex + "7", twoDaysAgo, false},
        {upper + "7", twoDaysAgo, false},
        {hex + "8", twoDaysAgo, true},
        {hex.substr(1) + "7", twoDaysAgo, true}, // 32 characters
        {hex + "07", twoDaysAgo, true},          // 34 characters
        {"a" + hex.substr(2) + "g7", twoDaysAgo, true},
        {"f" + hex.substr(1) + "7", anHourAgo, true},
    };
    auto fm = ns::FileManager::defaultManager();
    for (const auto& e : entries) {
        fs::create_directories(root() + "/" + e.name + "/inner");
        // The date is set last, because creating "inner" renews the modification date of the
        // folder around it.
        ASSERT_TRUE(fm->setModificationDate(root() + "/" + e.name, e.date));
    }
    registry()->removeDiskCachesOlderThan(86400);
    idle();
    for (const auto& e : entries) {
        EXPECT_EQ(fs::exists(root() + "/" + e.name), e.stays) << e.name;
    }
    EXPECT_FALSE(instance()->isCacheFrozen()) << "every cache is unfrozen after a pass";
    EXPECT_TRUE(instance()->useDiskCaching());
}

TEST_F(RegistryTest, ScrubbingTimerRunsEveryHalfHourOnTheClock)
{
    configure(1000, 9);
    auto timer = registry()->scrubbingTimer();
    ASSERT_TRUE(timer);
    // The start's own scrub runs on the background queue; it is over before the old cache is made.
    idle();
    const std::string old = root() + "/0123456789abcdef0123456789abcdef7";
    fs::create_directories(old);
    ASSERT_TRUE(ns::FileManager::defaultManager()->setModificationDate(
        old, ns::Date::now().dateByAddingTimeInterval(-2 * 86400)));
    // One second short of the 1800 that make half an hour, so the old folder must still be there;
    // the single second added later completes the interval.
    clock_.advance(std::chrono::seconds(1799));
    ASSERT_TRUE(timer->waitForFiringsThrough(clock_.clock().now()));
    idle();
    EXPECT_TRUE(fs::exists(old));
    clock_.advance(std::chrono::seconds(1));
    ASSERT_TRUE(timer->waitForFiringsThrough(clock_.clock().now()));
    idle();
    EXPECT_FALSE(fs::exists(old));
}

// As many workers as the pool's default priority holds, each asking for the shared cache at the same moment while
// none is made (rendition answers finishing as a grid's cells come): the one that makes it starts it holding the
// shared slot, the others waiting there, so its start may wait for no other worker of the pool.
TEST_F(RegistryTest, EveryWorkerOfThePoolAskingForTheSharedCacheAtOnceGetsIt)
{
    ns::testing::SharedInstance<VoruzaCommonCache>::drop();
    struct Asked {
        // Counts one arrival for each task, so no task passes until all of them hold a worker at
        // once, and the calls to sharedCache() then collide.
        std::latch ready{ns::dispatch::kMaximumThreadsPerPriority};
        std::atomic<int> got{0};
        std::promise<void> all;
    };
    // Shared with the tasks, since a failed wait leaves the test while they may still be using the
    // latch and the promise.
    auto asked = std::make_shared<Asked>();
    auto done = asked->all.get_future();
    for (int i = 0; i < ns::dispatch::kMaximumThreadsPerPriority; ++i)
        ns::dispatch::async(ns::dispatch::globalQueue(), [asked] {
            asked->ready.arrive_and_wait();
            // The increment returns the new count, so exactly one task sees the maximum and sets
            // the promise, which may be set only once. A null cache is not counted.
            if (VoruzaCommonCache::sharedCache() && ++asked->got == ns::dispatch::kMaximumThreadsPerPriority)
                asked->all.set_value();
        });
    // A liveness bound: every worker gets the cache in a moment, or never once the pool is spent.
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready) << asked->got << " got it";
    EXPECT_TRUE(registry()->scrubbingTimer()) << "the cache made there started its scrubbing";
}

// A call that waits for the disk holds no other call up: its cache is found under the registry's lock and the call
// runs outside it. A FIFO in an item's place stands in for a disk others load: reading it waits for its writer.
TEST_F(RegistryTest, ACallWaitingForTheDiskHoldsNoOtherCallUp)
{
    configure(100000, 9);
    ASSERT_TRUE(registry()->addData(bytes(3), "kept", "item", 2, kName));
    const std::string slow = instance()->cacheDir() + "/g/k";
    fs::create_directories(instance()->cacheDir() + "/g");
    ASSERT_EQ(::mkfifo(slow.c_str(), 0600), 0);
    std::thread reader([&] { (void)registry()->getDataFromGUID("g", "k", 2, kName); });
    // The reader is in its read once a writer may open the FIFO; the writer's end stays open, so the read waits.
    // Real time bounds only a failure.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int writer = -1;
    // Opening a FIFO for writing without blocking fails until a reader has it open. A blocking
    // open would wait by itself, out of reach of the time limit.
    while ((writer = ::open(slow.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    auto other =
        std::async(std::launch::async, [&] { return registry()->containsItemWithGUID("kept", "item", kName); });
    const bool answered = writer >= 0 && other.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // Closing the only writer gives the reader its end of file. This must precede join(), which
    // would otherwise never return, and the fatal assertion comes after join(), since leaving with
    // a joinable thread ends the program.
    if (writer >= 0)
        ::close(writer); // the read ends
    reader.join();
    ASSERT_GE(writer, 0);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(other.get());
}

// GUIDs come from servers: none of these may reach outside the cache folder.
TEST_F(RegistryTest, HostileGuidsAndKeysTouchNothingOutsideTheCacheFolder)
{
    configure(100000, 9);
    auto cache = instance();
    ASSERT_TRUE(registry()->addData(bytes(3), "kept", "item", 2, kName));
    const std::string userFolder = root() + "/" + cache->voruzaIDPath();
    // Sits beside the cache folder, in the place a GUID of ".." would lead to: cacheDir/.. is the
    // user folder.
    std::ofstream(userFolder + "/sentinel") << "keep me";
    std::ofstream(dir_ + "/outside") << "keep me too";

    const auto snapshot = [&] {
        // A directory walk has no fixed order, so the paths go into a set and two snapshots can be
        // compared directly.
        std::set<std::string> files;
        for (auto& e : fs::recursive_directory_iterator(dir_)) {
            files.insert(e.path().string());
        }
        return files;
    };
    const auto before = snapshot();
    // The GUID with a NUL inside is built with its length, as a plain literal would end at the NUL
    // and become the harmless "g".
    const std::vector<std::pair<std::string, VoruzaCommonCacheKey>> hostile = {
        {"..", std::nullopt}, {"..", "x"},        {"../x", "y"}, {"/x/y", "z"},  {"", "k"},
        {"", std::nullopt},   {"g", "../../y"},   {"g", ""},     {"a/./b", "k"}, {std::string("g\0h", 3), "k"},
        {"g", "/etc/x"},      {"g", "a/../../b"},
    };
    for (const auto& [guid, key] : hostile) {
        // Refused or not, what counts is that nothing outside the cache moves.
        (void)registry()->addData(bytes(3), guid, key, 3, kName);
        (void)registry()->addDictionary(ns::Dictionary::create({{"a", ns::Value(1)}}), guid, key, 3, kName);
        EXPECT_FALSE(registry()->containsItemWithGUID(guid, key, kName));
        EXPECT_FALSE(registry()->timestampForGUID(guid, key, kName).has_value());
        EXPECT_EQ(fetchData(guid, key).first, -1);
        (void)registry()->removeItemWithGUID(guid, key, kName);
        (void)registry()->removeSetWithGUID(guid, kName);
    }
    // Queued writes or deletions have to finish first, or the second snapshot could miss their
    // effect.
    idle();
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(fs::exists(userFolder + "/sentinel"));
    EXPECT_TRUE(registry()->containsItemWithGUID("kept", "item", kName));

    // A key is a relative path by design: one with a "/" inside still works.
    ASSERT_TRUE(registry()->addData(bytes(2), "g", "sub/thumb", 2, kName));
    EXPECT_TRUE(fs::is_regular_file(cache->cacheDir() + "/g/sub/thumb"));
    EXPECT_EQ(fetchData("g", "sub/thumb").first, 1);
}

TEST_F(RegistryTest, VerboseStatisticsPrintTheirColumns)
{
    std::vector<std::string> lines;
    std::mutex mutex;
    // Declared after the vector and mutex its handler uses, so it is destroyed before them.
    ns::LogCapture capture([&](ns::LogLevel, std::string_view line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    });
    // A disk size of 0 and no lookups yet: the report must print 0.00% where dividing by the size
    // or the total has no result.
    configure(0, 9);
    registry()->useVerboseLogging(true);
    EXPECT_TRUE(registry()->isVerboseLogging());
    ASSERT_TRUE(registry()->printStatistics(kName));
    const auto has = [&](const std::string& text) {
        std::lock_guard lock(mutex);
        for (const auto& l : lines) {
            if (l.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    // Pads each column to a fixed width: 7 characters for the percentage, 6 for the count and 9
    // for a latency before " ms".
    EXPECT_TRUE(has(std::string("Memory cache hit rate:") + "  " + "  0.00%" + "  " + "     0"));
    EXPECT_TRUE(has(std::string("Overall avg. latency:     ") + "  " + "    0.000 ms"));
    EXPECT_TRUE(has("Disk Cache Usage:   0.00%  0 bytes"));
    EXPECT_TRUE(has(std::string(53, '=')));

    // One miss of 2 ms and one memory hit make two lookups: the hit rate is 1 of 2, or 50.00%, and
    // the miss average is 2.000 ms.
    registry()->logCacheMiss("k", 2.0, kName);
    instance()->logMemCacheHit("g", "k", 1.0);
    // Lines of the first report are dropped so that they cannot satisfy the checks on the second.
    lines.clear();
    ASSERT_TRUE(registry()->printStatistics(kName));
    EXPECT_TRUE(has(std::string("Memory cache hit rate:") + "  " + " 50.00%" + "  " + "     1"));
    EXPECT_TRUE(has(std::string("Cache miss avg. latency:  ") + "  " + "    2.000 ms"));
    EXPECT_TRUE(has(std::string("Total:                ") + "  " + "100.00%" + "  " + "     2"));

    registry()->useVerboseLogging(false);
    lines.clear();
    // With verbose logging off the call still succeeds; it just prints nothing.
    EXPECT_TRUE(registry()->printStatistics(kName));
    EXPECT_TRUE(lines.empty());
}

} // namespace
