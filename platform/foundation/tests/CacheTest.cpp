/*
 * Tests the cache's cost limit, its eviction notices, the memory warning and use from several
 * threads. A Recorder set as delegate collects the objects the cache drops by itself, which lets a
 * test tell such drops from removals it asked for. The objects are strings that mostly repeat
 * their key, so the recorded list reads as a list of entries.
 */
#include "platform/foundation/objects/Cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Recorder : ns::CacheDelegate {
    std::mutex mutex;
    std::vector<std::string> evicted;
    // The any_cast throws for any type but std::string, so tests with a Recorder must store
    // std::string and not a literal.
    void cacheWillEvictObject(ns::Cache&, const std::any& object) override
    {
        std::lock_guard lock(mutex);
        evicted.push_back(std::any_cast<std::string>(object));
    }
};

TEST(CacheTest, CostLimitDropsLeastRecentlyUsedCostedEntriesOnly)
{
    auto cache = ns::Cache::create();
    auto recorder = std::make_shared<Recorder>();
    cache->setDelegate(recorder);
    cache->setTotalCostLimit(100);
    // Stored without a cost, so it adds nothing to the total and the limit never drops it.
    cache->setObject(std::string("free"), "free");
    cache->setObject(std::string("a"), "a", 40);
    cache->setObject(std::string("b"), "b", 40);
    ASSERT_TRUE(cache->objectForKey("a").has_value()); // a is now the most recent
    cache->setObject(std::string("c"), "c", 40);       // 120 > 100: b goes
    EXPECT_EQ(recorder->evicted, std::vector<std::string>{"b"});
    EXPECT_FALSE(cache->objectForKey("b").has_value());
    EXPECT_EQ(cache->totalCost(), 80);

    // a and c hold 80, so this makes 580. Dropping them still leaves 500, so the new entry goes as
    // well and only "free" stays.
    cache->setObject(std::string("big"), "big", 500); // over the limit by itself: everything costed goes
    EXPECT_TRUE(cache->objectForKey("free").has_value());
    EXPECT_EQ(cache->totalCost(), 0);
    EXPECT_EQ(cache->count(), 1u);

    // Replacing and removing are no drops.
    recorder->evicted.clear();
    cache->setObject(std::string("x"), "x", 10);
    // The same key again: the cost 10 gives way to 20 without a notice for the object replaced.
    cache->setObject(std::string("y"), "x", 20);
    cache->removeObjectForKey("x");
    cache->removeAllObjects();
    EXPECT_TRUE(recorder->evicted.empty());
    EXPECT_EQ(cache->totalCost(), 0);
}

TEST(CacheTest, MemoryWarningEmptiesEveryCacheWithNotices)
{
    auto first = ns::Cache::create();
    auto second = ns::Cache::create();
    auto recorder = std::make_shared<Recorder>();
    first->setDelegate(recorder);
    first->setObject(std::string("one"), "1");
    first->setObject(std::string("two"), "2", 5);
    second->setObject(std::string("three"), "3");
    ns::Cache::didReceiveMemoryWarning();
    EXPECT_EQ(first->count(), 0u);
    EXPECT_EQ(second->count(), 0u);
    // Sorted because the order of the notices is not part of what is checked.
    std::sort(recorder->evicted.begin(), recorder->evicted.end());
    EXPECT_EQ(recorder->evicted, (std::vector<std::string>{"one", "two"}));

    // A delegate that has gone is not called.
    recorder.reset();
    first->setObject(std::string("one"), "1");
    ns::Cache::didReceiveMemoryWarning();
}

TEST(CacheTest, ConcurrentUseKeepsTheCostTotalExact)
{
    auto cache = ns::Cache::create();
    cache->setTotalCostLimit(1000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // Threads start 7 keys apart on the same 300 keys, so they replace and remove each
                // other's entries. Costs run from 1 to 9, about 1500 for a full set, so the limit
                // of 1000 comes into play too.
                const std::string key = std::to_string((t * 7 + i) % 300);
                cache->setObject(key, key, 1 + i % 9);
                cache->objectForKey(std::to_string(i % 300));
                if (i % 13 == 0) {
                    cache->removeObjectForKey(key);
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_LE(cache->totalCost(), 1000);
    // Removes every key the threads could have used. A cost counted twice or not taken off would
    // remain in the total.
    for (int i = 0; i < 300; ++i) {
        cache->removeObjectForKey(std::to_string(i));
    }
    EXPECT_EQ(cache->totalCost(), 0);
    EXPECT_EQ(cache->count(), 0u);
}

} // namespace
