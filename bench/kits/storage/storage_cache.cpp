// The shared cache at 10,000 items of 1 KiB: memory gets and puts against an unordered_map, disk gets
// against read() of the same item files and disk puts against a plain write-and-rename; one eviction pass
// over 10,000 recorded files against ordering the same dates and deleting ten files of the same size; and eight threads
// on two caches through the one registry lock against one thread.
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/foundation/testing/FileRoots.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The loops step through the indexes by 7919, which shares no factor with 10,000. The order 0,
// 7919, 5838, 3757 and so on therefore visits every item once before it repeats, without running
// through neighbours.
constexpr int kItems = 10000;
constexpr std::size_t kItemSize = 1024;
constexpr const char* kMemory = "com.voruza.qj.bench.memory";
constexpr const char* kDisk = "com.voruza.qj.bench.disk";
constexpr const char* kMemory2 = "com.voruza.qj.bench.memory2";
constexpr const char* kEviction = "com.voruza.qj.bench.eviction";

// Spreads the items over 100 guids with 100 keys each. Item 1234, for example, is guid34 with
// key1234; the key alone is already unique.
std::string guidOf(int i)
{
    return "guid" + std::to_string(i % 100);
}
std::string keyOf(int i)
{
    return "key" + std::to_string(i);
}

// Fixture for all benchmarks here: four filled caches and a hash map with the same keys and item
// size, all built before any timing.
struct World {
    World()
    {
        char tmpl[] = "/tmp/pelloc-cache-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        // The roots are switched before the shared cache is first asked for, so its setup already
        // sees the temporary folder.
        ns::testing::FileRoots::use(dir);
        cache = VoruzaCommonCache::sharedCache();
        for (const char* name : {kMemory, kMemory2, kDisk, kEviction}) {
            if (!cache->configureCache(name, 128 << 20, 1 << 30, 9))
                std::abort();
        }
        const ns::Data item(std::vector<std::uint8_t>(kItemSize, 'c'));
        for (int i = 0; i < kItems; ++i) {
            if (!cache->addData(item, guidOf(i), keyOf(i), 1, kMemory))
                std::abort();
            if (!cache->addData(item, guidOf(i), keyOf(i), 1, kMemory2))
                std::abort();
            if (!cache->addData(item, guidOf(i), keyOf(i), 2, kDisk))
                std::abort();
            if (!cache->addData(item, guidOf(i), keyOf(i), 2, kEviction))
                std::abort();
            // Guid and key are joined with a slash, the same form as the item paths below and the
            // keys in eviction order.
            map.emplace(guidOf(i) + "/" + keyOf(i),
                        item.bytes() ? std::vector<std::uint8_t>(kItemSize, 'c') : std::vector<std::uint8_t>());
        }
        // Kept so the plain file benchmarks can reach the cache's own item files without going
        // through the cache.
        diskDir = cache->cacheInstance(kDisk)->cacheDir();
    }
    ~World()
    {
        // The shared instance is dropped before its folder is removed. The error code overload
        // keeps the removal from throwing out of a destructor.
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
    std::string diskDir;
    std::shared_ptr<VoruzaCommonCache> cache;
    std::unordered_map<std::string, std::vector<std::uint8_t>> map;
};

// The first caller builds the fixture and later ones share it. Initialisation of a local static is
// thread-safe, which matters when eight threads arrive together. Puts replace items with others of
// the same size, so the benchmarks leave the fixture usable for each other.
World& world()
{
    static World w;
    return w;
}

void BM_MemoryGet(benchmark::State& state)
{
    auto& w = world();
    int i = 0;
    for (auto _ : state) {
        // Building guid and key strings is inside the timing here and in the map lookup, so it
        // weighs on both sides.
        auto data = w.cache->getDataFromGUID(guidOf(i), keyOf(i), 1, kMemory);
        benchmark::DoNotOptimize(data);
        i = (i + 7919) % kItems;
    }
}
BENCHMARK(BM_MemoryGet);

void BM_UnorderedMapLookup(benchmark::State& state)
{
    auto& w = world();
    int i = 0;
    for (auto _ : state) {
        // The result is used without a check, since the fixture inserted every index below kItems.
        auto it = w.map.find(guidOf(i) + "/" + keyOf(i));
        auto copy = it->second; // the cache hands out a copy of the bytes too
        benchmark::DoNotOptimize(copy);
        i = (i + 7919) % kItems;
    }
}
BENCHMARK(BM_UnorderedMapLookup);

// Every key is already present after the fixture's fill, so this measures replacing items, not
// growing the cache.
void BM_MemoryPut(benchmark::State& state)
{
    auto& w = world();
    const ns::Data item(std::vector<std::uint8_t>(kItemSize, 'p'));
    int i = 0;
    for (auto _ : state) {
        if (!w.cache->addData(item, guidOf(i), keyOf(i), 1, kMemory))
            std::abort();
        i = (i + 7919) % kItems;
    }
}
BENCHMARK(BM_MemoryPut);

void BM_UnorderedMapInsert(benchmark::State& state)
{
    auto& w = world();
    const std::vector<std::uint8_t> item(kItemSize, 'p');
    int i = 0;
    for (auto _ : state) {
        // The assignment overwrites an existing entry of the same size, matching the replacement
        // done by the cache's put.
        w.map[guidOf(i) + "/" + keyOf(i)] = item;
        i = (i + 7919) % kItems;
    }
}
BENCHMARK(BM_UnorderedMapInsert);

void BM_DiskGet(benchmark::State& state)
{
    auto& w = world();
    int i = 0;
    for (auto _ : state) {
        auto data = w.cache->getDataFromGUID(guidOf(i), keyOf(i), 0, kDisk);
        benchmark::DoNotOptimize(data);
        i = (i + 7919) % kItems;
    }
}
BENCHMARK(BM_DiskGet);

void BM_ReadSameFile(benchmark::State& state)
{
    auto& w = world();
    std::vector<std::uint8_t> buffer(kItemSize);
    int i = 0;
    for (auto _ : state) {
        // Follows the cache's layout on disk, one folder per guid and one file per key. Item 1234
        // is read from guid34/key1234.
        const std::string path = w.diskDir + "/" + guidOf(i) + "/" + keyOf(i);
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
        ::close(fd);
        i = (i + 7919) % kItems;
    }
}
BENCHMARK(BM_ReadSameFile);

// Replaces files that already exist, so the guid folders are in place for this benchmark as well
// as for the plain write.
void BM_DiskPut(benchmark::State& state)
{
    auto& w = world();
    const ns::Data item(std::vector<std::uint8_t>(kItemSize, 'w'));
    int i = 0;
    for (auto _ : state) {
        if (!w.cache->addData(item, guidOf(i), keyOf(i), 2, kDisk))
            std::abort();
        i = (i + 7919) % kItems;
    }
}
BENCHMARK(BM_DiskPut);

// The atomic write the cache does, without the cache: a flushed temporary file renamed over the item.
void BM_WriteAndRenameSameFile(benchmark::State& state)
{
    auto& w = world();
    const std::vector<std::uint8_t> item(kItemSize, 'w');
    int i = 0;
    for (auto _ : state) {
        const std::string path = w.diskDir + "/" + guidOf(i) + "/" + keyOf(i);
        // The temporary file lies beside its target, because a rename is atomic only within one
        // file system.
        const std::string tmp = path + ".tmp";
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        benchmark::DoNotOptimize(::write(fd, item.data(), item.size()));
        ::fsync(fd);
        ::close(fd);
        ::rename(tmp.c_str(), path.c_str());
        i = (i + 7919) % kItems;
    }
}
BENCHMARK(BM_WriteAndRenameSameFile);

// One critical pass: order 10,000 access dates, delete ten files. The ten are written back untimed.
void BM_EvictionPass(benchmark::State& state)
{
    auto& w = world();
    auto instance = w.cache->cacheInstance(kEviction);
    const ns::Data item(std::vector<std::uint8_t>(kItemSize, 'e'));
    for (auto _ : state) {
        state.PauseTiming();
        // The order is taken before the pass, while the keys about to go are still listed;
        // afterwards there would be no way to tell what to write back. Listing is untimed.
        const auto victims = instance->keysInEvictionOrder();
        state.ResumeTiming();
        instance->LRUEviction(1);
        state.PauseTiming();
        for (std::size_t v = 0; v < 10 && v < victims.size(); ++v) {
            // Splits at the first slash: "guid34/key1234" gives "guid34" and "key1234", the two
            // parts addData takes.
            const auto slash = victims[v].find('/');
            if (!w.cache->addData(item, victims[v].substr(0, slash), victims[v].substr(slash + 1), 2, kEviction))
                std::abort();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EvictionPass)->Unit(benchmark::kMicrosecond);

void BM_SortDatesAndDeleteTen(benchmark::State& state)
{
    auto& w = world();
    std::vector<std::pair<double, std::string>> dates;
    for (int i = 0; i < kItems; ++i) {
        // Since 7919 and 10,000 share no factor, the products give each value from 0 to 9999 once.
        // The dates are thus distinct and scrambled, and the sort has real work to do.
        dates.emplace_back(double((i * 7919) % kItems), guidOf(i) + "/" + keyOf(i));
    }
    const std::string scratch = w.dir + "/scratch";
    std::filesystem::create_directories(scratch);
    for (auto _ : state) {
        state.PauseTiming();
        // Each round deletes these ten files, so they are made again with the clock paused.
        for (int f = 0; f < 10; ++f) {
            int fd = ::open((scratch + "/" + std::to_string(f)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            std::vector<char> kib(kItemSize, 'e');
            benchmark::DoNotOptimize(::write(fd, kib.data(), kib.size()));
            ::close(fd);
        }
        // The sort reorders its input, so every round needs a fresh copy of the scrambled dates;
        // copying is not timed.
        auto copy = dates;
        state.ResumeTiming();
        // Only the ten earliest dates are put in order, which is all that choosing ten files needs
        // and costs less than a full sort.
        std::partial_sort(copy.begin(), copy.begin() + 10, copy.end());
        for (int f = 0; f < 10; ++f) {
            ::unlink((scratch + "/" + std::to_string(f)).c_str());
        }
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_SortDatesAndDeleteTen)->Unit(benchmark::kMicrosecond);

// Memory hits on two caches: every forwarded call takes the one registry lock, whichever cache it is for.
void BM_RegistryLockTwoCaches(benchmark::State& state)
{
    auto& w = world();
    // Threads start 131 items apart, thread 7 at 917, so they don't ask for the same key in step.
    int i = state.thread_index() * 131;
    for (auto _ : state) {
        // The step is odd and the item count even, so the index changes parity each time and every
        // thread alternates between the two caches.
        auto data = w.cache->getDataFromGUID(guidOf(i), keyOf(i), 1, i % 2 == 0 ? kMemory : kMemory2);
        benchmark::DoNotOptimize(data);
        i = (i + 7919) % kItems;
    }
    state.SetItemsProcessed(state.iterations());
}
// Real time is needed to compare one thread with eight: waiting for the lock uses little processor
// time but shows in the wall clock.
BENCHMARK(BM_RegistryLockTwoCaches)->Threads(1)->Threads(8)->UseRealTime();

} // namespace
