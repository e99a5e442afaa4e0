/*
 * Declares the calls through which callers reach a cache by its name. An item is addressed by a
 * guid and an optional key, and the options choose the memory level, the disk level or both. Adds
 * and removals report through a bool and an optional error. Gets come in two forms, one returning
 * an optional and one answering through hit and miss handlers on queues the caller picks. The
 * caches live in a map of shared pointers, and a name has to be configured before item calls on it
 * can succeed.
 */
#pragma once

#include "model/storage/cache/VoruzaCommonCacheInstance.h"
#include "model/storage/cache/VoruzaCommonCacheTypes.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/SharedSlot.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The process-wide registry of the kit's named two-level caches: the root folder and its layout, the store
// version, the scrubbing of old offline caches, the configuration rules and one re-entrant lock around
// every operation on any named cache. Item operations are forwarded to the named cache.
class VoruzaCommonCache : public std::enable_shared_from_this<VoruzaCommonCache> {
public:
    static constexpr std::int64_t kCurrentStoreVersion = 8;
    static constexpr const char* kStoreVersionKey = "QJCache.version";
    static constexpr const char* kOfflineVoruzaID = "000000000000000000000000@VoruzaID";

    // Made on first use, which wipes a store of another version and scrubs old offline caches.
    static std::shared_ptr<VoruzaCommonCache> sharedCache();

    // The class derives from enable_shared_from_this, so an instance has to be owned by a
    // shared_ptr before shared_from_this can be used on it.
    VoruzaCommonCache();
    ~VoruzaCommonCache();

    // The named cache cuts the sizes to 134217728 for memory and 1073741824 for disk. A size of 0
    // makes its adds skip that level. The policies value carries both the eviction policy and the
    // availability mode, split by the two helpers below.
    [[nodiscard]] bool configureCache(const std::string& name, std::int64_t memCacheSize, std::int64_t diskCacheSize,
                                      VoruzaCommonCachePolicies policies, ns::ErrorPtr* error = nullptr);
    bool doesCacheExist(const std::string& name);
    // In the named cache, a clear ignores the frozen flag, drops both levels and resets the hit
    // and miss counters.
    [[nodiscard]] bool clearCache(const std::string& name, ns::ErrorPtr* error = nullptr);
    [[nodiscard]] bool removeCache(const std::string& name, ns::ErrorPtr* error = nullptr);
    void clearAllCaches();
    void clearAllUserDataCaches();
    // A frozen cache silently ignores adds and removals of items and sets, but still answers gets.
    [[nodiscard]] bool freezeCache(const std::string& name, bool freeze, ns::ErrorPtr* error = nullptr);
    void freezeAllCaches(bool freeze);
    [[nodiscard]] bool enableCache(const std::string& name, bool enable, ns::ErrorPtr* error = nullptr);
    void removeAllCaches();
    void removeDiskCachesOlderThan(std::int64_t age);
    void startScrubbingTimer();
    void stopScrubbingTimer();
    void periodicScrubbing();

    // The low three bits hold the eviction policy and the next bit the availability mode. A value
    // of 9 splits into policy 1 here and 8 below.
    static std::int64_t evictionPolicy(VoruzaCommonCachePolicies policies) { return std::int64_t(policies & 7); }
    // Yields 0 or 8, not 0 or 1, so compare the result with zero.
    static std::int64_t availabilityMode(VoruzaCommonCachePolicies policies) { return std::int64_t(policies & 8); }
    static ns::ErrorPtr createCacheError(const std::string& description, const std::string& cause, long code);

    // The named caches test this switch before they write a log line, statistics included.
    void useVerboseLogging(bool verbose);
    bool isVerboseLogging() const;
    // The switch as the named caches read it, without making the registry.
    static bool isVerboseLoggingOn();

    const std::string& rootCacheDir() const { return rootCacheDir_; }
    std::int64_t scrubAge() const { return scrubAge_; }
    std::int64_t scrubPeriod() const { return scrubPeriod_; }
    // The registered cache of that name, or nullptr.
    std::shared_ptr<VoruzaCommonCacheInstance> cacheInstance(const std::string& name);
    ns::dispatch::TimerSourcePtr scrubbingTimer();
    // Tests: waits for queued scrubbing passes and for every cache's background work.
    void waitUntilIdle();

    // Items, forwarded under the registry's lock.
    [[nodiscard]] bool addImage(const cg::Image& image, const std::string& guid, const VoruzaCommonCacheKey& key,
                                VoruzaCommonCacheOptions options, const std::string& toCache,
                                ns::ErrorPtr* error = nullptr);
    // A null dictionary can be held in memory, but no file is written for it.
    [[nodiscard]] bool addDictionary(const ns::DictionaryPtr& dictionary, const std::string& guid,
                                     const VoruzaCommonCacheKey& key, VoruzaCommonCacheOptions options,
                                     const std::string& toCache, ns::ErrorPtr* error = nullptr);
    [[nodiscard]] bool addArray(const ns::ArrayPtr& array, const std::string& guid, const VoruzaCommonCacheKey& key,
                                VoruzaCommonCacheOptions options, const std::string& toCache,
                                ns::ErrorPtr* error = nullptr);
    // An empty optional is ignored by the named cache on both levels. Data of zero length is a
    // value and is kept.
    [[nodiscard]] bool addData(const std::optional<ns::Data>& data, const std::string& guid,
                               const VoruzaCommonCacheKey& key, VoruzaCommonCacheOptions options,
                               const std::string& toCache, ns::ErrorPtr* error = nullptr);
    [[nodiscard]] bool addObject(const ns::Archivable& object, const std::string& guid, const VoruzaCommonCacheKey& key,
                                 VoruzaCommonCacheOptions options, const std::string& toCache,
                                 ns::ErrorPtr* error = nullptr);
    // False can mean that the item is absent as well as that the call failed, and the error
    // parameter is there to tell the two apart.
    [[nodiscard]] bool containsItemWithGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                            const std::string& inCache, ns::ErrorPtr* error = nullptr);
    // Without a key this covers everything stored under the guid and also empties the whole memory
    // level of that cache.
    [[nodiscard]] bool removeItemWithGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                          const std::string& fromCache, ns::ErrorPtr* error = nullptr);
    [[nodiscard]] bool removeSetWithGUID(const std::string& guid, const std::string& fromCache,
                                         ns::ErrorPtr* error = nullptr);

    // There is no error parameter, so an empty result does not tell an unknown cache name from a
    // missing item. A result that is present may still hold a null image, the marker for an image
    // known to be missing.
    std::optional<cg::Image> getImageFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                              VoruzaCommonCacheOptions options, const std::string& fromCache);
    std::optional<ns::Data> getDataFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                            VoruzaCommonCacheOptions options, const std::string& fromCache);

    // The bool cannot tell a hit from a miss, because the named cache's getter returns nothing.
    // The outcome arrives through one of the two handlers.
    [[nodiscard]] bool getImageFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                        VoruzaCommonCacheOptions options, const std::string& fromCache,
                                        VoruzaCommonCacheImageHitHandler onHit, VoruzaCommonCacheQueue hitQueue,
                                        VoruzaCommonCacheMissHandler onMiss, VoruzaCommonCacheQueue missQueue,
                                        ns::ErrorPtr* error = nullptr);
    // Ask for the type the item was added with. A file that does not decode as a dictionary is
    // treated as damaged and deleted.
    [[nodiscard]] bool getDictionaryFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                             VoruzaCommonCacheOptions options, const std::string& fromCache,
                                             VoruzaCommonCacheDictionaryHitHandler onHit,
                                             VoruzaCommonCacheQueue hitQueue, VoruzaCommonCacheMissHandler onMiss,
                                             VoruzaCommonCacheQueue missQueue, ns::ErrorPtr* error = nullptr);
    [[nodiscard]] bool getArrayFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                        VoruzaCommonCacheOptions options, const std::string& fromCache,
                                        VoruzaCommonCacheArrayHitHandler onHit, VoruzaCommonCacheQueue hitQueue,
                                        VoruzaCommonCacheMissHandler onMiss, VoruzaCommonCacheQueue missQueue,
                                        ns::ErrorPtr* error = nullptr);
    [[nodiscard]] bool getDataFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                       VoruzaCommonCacheOptions options, const std::string& fromCache,
                                       VoruzaCommonCacheDataHitHandler onHit, VoruzaCommonCacheQueue hitQueue,
                                       VoruzaCommonCacheMissHandler onMiss, VoruzaCommonCacheQueue missQueue,
                                       ns::ErrorPtr* error = nullptr);
    [[nodiscard]] bool getObjectFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                         VoruzaCommonCacheOptions options, const std::string& fromCache,
                                         VoruzaCommonCacheObjectHitHandler onHit, VoruzaCommonCacheQueue hitQueue,
                                         VoruzaCommonCacheMissHandler onMiss, VoruzaCommonCacheQueue missQueue,
                                         ns::ErrorPtr* error = nullptr);
    // The date comes from the file system, so a keyed item held in memory alone has none.
    std::optional<ns::Date> timestampForGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                             const std::string& cache);
    // Prints nothing while verbose logging is off.
    [[nodiscard]] bool printStatistics(const std::string& name, ns::ErrorPtr* error = nullptr);
    // The latency is in milliseconds, as the log line and the statistics print it. The result may
    // be ignored here, unlike that of the neighbouring calls.
    bool logCacheMiss(const std::string& key, double latency, const std::string& forCache,
                      ns::ErrorPtr* error = nullptr);

private:
    // Gives the test helper access to the private slot and to stopShared.
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<VoruzaCommonCache>& sharedSlot();
    // What the shared instance stops once it has left its slot.
    void stopShared();

    void startUp();
    // Runs `body` on the named cache, found under the registry's lock and run outside it (unless the caller holds
    // it); false and code 1 when none is registered.
    template <class Body> [[nodiscard]] bool withCache(const std::string& name, ns::ErrorPtr* error, Body&& body);
    void scrub(std::int64_t age);

    std::recursive_mutex lock_; // guards cacheInstances_; re-entrant, since a registry-wide call runs bodies under it
    // Shared ownership lets a cache that a caller or a background job still uses outlive its entry
    // in this map.
    std::map<std::string, std::shared_ptr<VoruzaCommonCacheInstance>> cacheInstances_;
    std::string rootCacheDir_;
    ns::dispatch::QueuePtr backgroundSerialQueue_;
    std::int64_t scrubAge_ = 86400;
    std::int64_t scrubPeriod_ = 1800;
    std::mutex timerMutex_;
    // Held strongly here, while a named cache refers to its own eviction timer through a weak
    // pointer.
    ns::dispatch::TimerSourcePtr scrubbingTimer_;
};
