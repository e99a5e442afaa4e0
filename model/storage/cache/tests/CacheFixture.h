/*
 * Gives each cache test a private world in a temporary folder, with helpers to drive the shared
 * registry inside it. A test calls configure() first, adds items through registry(), then reads
 * them back with the fetch helpers, which turn asynchronous handlers into a returned pair of
 * location and item. idle() is where the test meets the background work, so eviction results are
 * read after it. EvictionRecorder listens on the process-wide notification center and stores what
 * it hears under its own lock.
 */
#pragma once

#include "model/auth/testing/VoruzaAuthKeychainDouble.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/foundation/testing/FileRoots.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace cachetest {

using ns::testing::run;

// A fresh world for the registry: its own folders, defaults, bundle identifier, keychain and clock.
class CacheTest : public ::testing::Test {
protected:
    static constexpr const char* kName = "com.voruza.qj.storage";
    static constexpr const char* kUser = "F00DBEEF1234@VoruzaID";

    // clock_ and keychain_ are built before this body runs, so both are in place before a registry
    // can exist. EXPECT_TRUE is used below because ASSERT_TRUE returns from its function, which a
    // constructor does not allow.
    CacheTest()
    {
        // mkdtemp writes the unique part over the six X characters, so the template has to be a
        // writable array.
        char tmpl[] = "/tmp/pelloc-cache-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        ns::testing::FileRoots::use(dir_);
        ns::UserDefaults::resetStandardUserDefaults();
        const std::string bundle = dir_ + "/bundle";
        std::filesystem::create_directories(bundle);
        EXPECT_TRUE(ns::PropertyListSerialization::writePropertyList(
            ns::Value(ns::Dictionary::create({{"CFBundleIdentifier", ns::Value("com.pelloc.cachetests")}})),
            bundle + "/Info.plist", ns::PropertyListFormat::XML));
        ns::Bundle::setMainBundlePath(bundle);
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
    }

    ~CacheTest() override
    {
        // The registry goes first, while its folders exist and the file roots still point at them.
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::Bundle::setMainBundlePath("");
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(dir_, ec);
    }

    std::string root() const { return dir_ + "/cache/pelloc/com.pelloc.cachetests"; }
    std::shared_ptr<VoruzaCommonCache> registry() { return VoruzaCommonCache::sharedCache(); }
    std::shared_ptr<VoruzaCommonCacheInstance> instance(const std::string& name = kName)
    {
        return registry()->cacheInstance(name);
    }
    // The registry as it is after a restart of the program.
    void restart()
    {
        // dir_ and its files stay, so the next registry starts with an empty memory level and
        // whatever the old one left on disk. Tests call configure() again afterwards.
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::UserDefaults::resetStandardUserDefaults();
    }
    // A failed assertion leaves only this function, not the calling test, which then goes on with
    // an unconfigured cache.
    void configure(std::int64_t disk, VoruzaCommonCachePolicies policies, std::int64_t mem = 1 << 20,
                   const std::string& name = kName)
    {
        ns::ErrorPtr error;
        ASSERT_TRUE(registry()->configureCache(name, mem, disk, policies, &error))
            << (error ? error->localizedFailureReason() : "");
        // A registry's start queues a scrubbing pass, which freezes every registered cache while it runs (adds
        // ignored, disk reads missing): the tests begin once it is over.
        registry()->waitUntilIdle();
    }
    void idle()
    {
        // The registry is waited for first because its work posts handlers to queue_. In the other
        // order queue_ could be found empty just before a handler arrives.
        registry()->waitUntilIdle();
        queue_->waitUntilAllOperationsAreFinished();
    }
    static ns::Data bytes(std::size_t n, char fill = 'x') { return ns::Data(std::vector<std::uint8_t>(n, fill)); }

    // One asynchronous get, waited for: the location of a hit, or -1 for a miss, or -2 when no handler ran.
    template <class Item, class Get> std::pair<long, Item> fetch(Get get)
    {
        // Starts at -2, which is no hit location, so a get that calls neither handler stays
        // distinguishable from a miss. Both handlers share ownership of the pair.
        auto result = std::make_shared<std::pair<long, Item>>(-2, Item{});
        // The handlers hold a plain pointer to the fixture's mutex, so they must have finished
        // before the fixture dies; the idle() below sees to that.
        std::mutex* mutex = &mutex_;
        get(
            [result, mutex](const Item& item, VoruzaCommonCacheHitLocation location) {
                std::lock_guard lock(*mutex);
                *result = {long(location), item};
            },
            queue_,
            [result, mutex] {
                std::lock_guard lock(*mutex);
                // Only the location changes on a miss; the item stays default-constructed, so
                // callers check pointers before using them.
                result->first = -1;
            },
            nullptr);
        idle();
        std::lock_guard lock(mutex_);
        return *result;
    }
    std::pair<long, ns::Data> fetchData(const std::string& guid, const VoruzaCommonCacheKey& key,
                                        VoruzaCommonCacheOptions options = 1, const std::string& name = kName)
    {
        return fetch<ns::Data>([&](auto hit, auto hq, auto miss, auto mq) {
            EXPECT_TRUE(registry()->getDataFromGUID(guid, key, options, name, hit, hq, miss, mq));
        });
    }
    std::pair<long, ns::DictionaryPtr> fetchDictionary(const std::string& guid, const VoruzaCommonCacheKey& key,
                                                       VoruzaCommonCacheOptions options = 1)
    {
        return fetch<ns::DictionaryPtr>([&](auto hit, auto hq, auto miss, auto mq) {
            EXPECT_TRUE(registry()->getDictionaryFromGUID(guid, key, options, kName, hit, hq, miss, mq));
        });
    }

    std::string dir_;
    ns::testing::ManualClockScope clock_;
    voruza::testing::KeychainScope keychain_;
    std::shared_ptr<ns::OperationQueue> queue_ = ns::OperationQueue::create();
    std::mutex mutex_;
};

// Collects the disk eviction notices' keys, in order.
class EvictionRecorder {
public:
    EvictionRecorder()
    {
        // With a null sender the recorder hears every cache instance, which lets one recorder type
        // serve caches of different names.
        ns::NotificationCenter::defaultCenter().addObserver(
            this, VoruzaCommonCacheDiskCacheEvictionNotification, nullptr, [this](const ns::Notification& n) {
                std::lock_guard lock(mutex_);
                keys_.push_back(n.userInfo->objectForKey("evicted object").stringOr());
                policies_.push_back(n.userInfo->objectForKey("policy").stringOr());
            });
    }
    // The observer captures this, so it has to be gone before the mutex and the vectors are
    // destroyed.
    ~EvictionRecorder() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    std::vector<std::string> keys()
    {
        std::lock_guard lock(mutex_);
        return keys_;
    }
    std::vector<std::string> policies()
    {
        std::lock_guard lock(mutex_);
        return policies_;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        keys_.clear();
        policies_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<std::string> keys_;
    std::vector<std::string> policies_;
};

} // namespace cachetest
