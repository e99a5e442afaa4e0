#pragma once

#include "model/storage/cache/VoruzaCommonCacheTypes.h"
#include "platform/foundation/objects/Cache.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/text/Format.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class FileManager;
}

// One named two-level cache of the registry: items addressed by GUID and key, in a memory level and in one
// file per item below the cache folder, with a record of the files' dates and sizes that keeps the disk
// level under its size by the cache's eviction policy. Reached only through VoruzaCommonCache.
class VoruzaCommonCacheInstance : public ns::CacheDelegate,
                                  public std::enable_shared_from_this<VoruzaCommonCacheInstance> {
public:
    static std::shared_ptr<VoruzaCommonCacheInstance> create();
    VoruzaCommonCacheInstance();
    ~VoruzaCommonCacheInstance() override;

    void configureCache(const std::string& name, const std::string& voruzaID, const std::string& rootDir,
                        std::int64_t memCacheSize, std::int64_t diskCacheSize, std::int64_t evictionPolicy,
                        bool offlineUse);
    void freezeCache(bool freeze) { cacheFrozen_ = freeze; }
    bool isCacheFrozen() const { return cacheFrozen_; }
    void setUseDiskCaching(bool use) { useDiskCaching_ = use; }
    bool useDiskCaching() const { return useDiskCaching_; }
    void clearMemCache();
    void clearCache();

    const std::string& cacheName() const { return cacheName_; }
    const std::string& cacheVoruzaID() const { return cacheVoruzaID_; }
    const std::string& voruzaIDPath() const { return voruzaIDPath_; }
    const std::string& cacheDir() const { return cacheDir_; }
    std::int64_t memCacheSize() const { return memCacheSize_; }
    std::int64_t diskCacheSize() const { return diskCacheSize_; }
    std::int64_t evictionPolicy() const { return evictionPolicy_; }
    bool allowOfflineUse() const { return allowOfflineUse_; }

    // Items.
    void addImage(const cg::Image& image, const std::string& guid, const VoruzaCommonCacheKey& key,
                  VoruzaCommonCacheOptions options);
    void addDictionary(const ns::DictionaryPtr& dictionary, const std::string& guid, const VoruzaCommonCacheKey& key,
                       VoruzaCommonCacheOptions options);
    void addArray(const ns::ArrayPtr& array, const std::string& guid, const VoruzaCommonCacheKey& key,
                  VoruzaCommonCacheOptions options);
    void addData(const std::optional<ns::Data>& data, const std::string& guid, const VoruzaCommonCacheKey& key,
                 VoruzaCommonCacheOptions options);
    void addObject(const ns::Archivable& object, const std::string& guid, const VoruzaCommonCacheKey& key,
                   VoruzaCommonCacheOptions options);

    void setImageToDisk(const cg::Image& image, const std::string& guid, const VoruzaCommonCacheKey& key);
    void setDictionaryToDisk(const ns::DictionaryPtr& dictionary, const std::string& guid,
                             const VoruzaCommonCacheKey& key);
    void setArrayToDisk(const ns::ArrayPtr& array, const std::string& guid, const VoruzaCommonCacheKey& key);
    void setDataToDisk(const std::optional<ns::Data>& data, const std::string& guid, const VoruzaCommonCacheKey& key);
    void setObjectToDisk(const ns::Archivable& object, const std::string& guid, const VoruzaCommonCacheKey& key);

    // Synchronous gets: memory first, then the disk on the caller's thread.
    std::optional<cg::Image> getImageFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                              VoruzaCommonCacheOptions options);
    std::optional<ns::Data> getDataFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                            VoruzaCommonCacheOptions options);

    // Asynchronous gets: exactly one of the handlers runs (when given).
    void getImageFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key, VoruzaCommonCacheOptions options,
                          VoruzaCommonCacheImageHitHandler onHit, VoruzaCommonCacheQueue hitQueue,
                          VoruzaCommonCacheMissHandler onMiss, VoruzaCommonCacheQueue missQueue);
    void getDictionaryFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                               VoruzaCommonCacheOptions options, VoruzaCommonCacheDictionaryHitHandler onHit,
                               VoruzaCommonCacheQueue hitQueue, VoruzaCommonCacheMissHandler onMiss,
                               VoruzaCommonCacheQueue missQueue);
    void getArrayFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key, VoruzaCommonCacheOptions options,
                          VoruzaCommonCacheArrayHitHandler onHit, VoruzaCommonCacheQueue hitQueue,
                          VoruzaCommonCacheMissHandler onMiss, VoruzaCommonCacheQueue missQueue);
    void getDataFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key, VoruzaCommonCacheOptions options,
                         VoruzaCommonCacheDataHitHandler onHit, VoruzaCommonCacheQueue hitQueue,
                         VoruzaCommonCacheMissHandler onMiss, VoruzaCommonCacheQueue missQueue);
    void getObjectFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key, VoruzaCommonCacheOptions options,
                           VoruzaCommonCacheObjectHitHandler onHit, VoruzaCommonCacheQueue hitQueue,
                           VoruzaCommonCacheMissHandler onMiss, VoruzaCommonCacheQueue missQueue);

    void callMissHandler(const VoruzaCommonCacheMissHandler& onMiss, const VoruzaCommonCacheQueue& queue);
    bool containsItemWithGUID(const std::string& guid, const VoruzaCommonCacheKey& key);
    void removeItemWithGUID(const std::string& guid, const VoruzaCommonCacheKey& key);
    void removeSetWithGUID(const std::string& guid);
    std::optional<ns::Date> timestampForGUID(const std::string& guid, const VoruzaCommonCacheKey& key);

    static std::string getCacheKeyForGUID(const std::string& guid, const VoruzaCommonCacheKey& key);
    // Made when missing. Empty for a GUID that would leave the cache folder.
    std::string getCacheDirectoryForGUID(const std::string& guid);
    // The item file's path; empty for a GUID or key that would leave the cache folder.
    std::string getCacheLocationForGUID(const std::string& guid, const VoruzaCommonCacheKey& key);
    // GUIDs come from servers and keys are relative paths: refused when empty, absolute, holding NUL or
    // holding a "." or ".." component, so no name reaches outside the cache folder.
    static bool isAcceptableName(const std::string& name);

    // Disk metadata and eviction.
    void initDiskCacheMetadata();
    void addEntryToCacheMetadata(const std::string& path, const std::string& cacheKey);
    void removeEntryFromCacheMetadata(const std::string& cacheKey);
    std::int64_t getCurrentDiskCacheSize();
    std::int64_t currentDiskCacheSize();
    void cacheEviction();
    void LRUEviction(std::int64_t critical);
    void FIFOEviction(std::int64_t critical);
    void LargeObjectFirstEviction(std::int64_t critical);
    void startRepeatingTimer();
    void stopRepeatingTimer();
    void periodicEviction();
    // The running eviction timer, or nullptr.
    ns::dispatch::TimerSourcePtr repeatingTimer();
    void diskCacheEvictionNotification(const std::string& cacheKey, const std::string& policy);
    std::int64_t evictionThreshold() const { return std::int64_t(0.85 * double(diskCacheSize_)); }
    std::int64_t criticalThreshold() const { return std::int64_t(0.95 * double(diskCacheSize_)); }
    // The recorded keys in the order the cache's policy would evict them.
    std::vector<std::string> keysInEvictionOrder();

    // Statistics reported by the cache's users.
    void logMemCacheHit(const std::string& guid, const std::string& key, double latency);
    void logDiskCacheHit(const std::string& guid, const std::string& key, double latency);
    void logCacheMiss(const std::string& key, double latency);
    void resetCounters();
    void printStatistics();
    void printDiskCacheMetadata();
    void cacheLog(std::string_view format, std::initializer_list<ns::FormatArg> args = {});
    std::int64_t memCacheHits() const { return memCacheHits_; }
    std::int64_t diskCacheHits() const { return diskCacheHits_; }
    std::int64_t cacheMisses() const { return cacheMisses_; }

    // Tests: waits until the background writes, reads and eviction passes handed out so far have ended.
    void waitForBackgroundWork();

    void cacheWillEvictObject(ns::Cache& cache, const std::any& object) override;

private:
    template <class Item, class Handler>
    void getFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key, VoruzaCommonCacheOptions options,
                     Handler onHit, VoruzaCommonCacheQueue hitQueue, VoruzaCommonCacheMissHandler onMiss,
                     VoruzaCommonCacheQueue missQueue);
    template <class Item, class Handler>
    void getFromDisk(const std::string& guid, const VoruzaCommonCacheKey& key, VoruzaCommonCacheOptions options,
                     Handler onHit, VoruzaCommonCacheQueue hitQueue, VoruzaCommonCacheMissHandler onMiss,
                     VoruzaCommonCacheQueue missQueue);
    template <class Item>
    std::optional<Item> readFromDisk(const std::string& guid, const VoruzaCommonCacheKey& key,
                                     VoruzaCommonCacheOptions options);
    template <class Item> void storeInMemory(const Item& item, const std::string& cacheKey);
    void recordUse(const std::string& path, const std::string& cacheKey);
    void dropDamaged(const std::string& path, const std::string& cacheKey);
    void handOff(ns::dispatch::Priority priority, std::function<void()> job);
    std::vector<std::string> sortedKeys(int policy, std::size_t count = SIZE_MAX);
    void evictionPass(int policy, std::int64_t critical);
    ns::DictionaryPtr noticeInfo() const;

    std::string cacheName_;
    std::string cacheVoruzaID_;
    std::string voruzaIDPath_;
    std::string cacheDir_;
    std::shared_ptr<ns::Cache> memCache_;
    std::int64_t memCacheSize_ = 0;
    std::int64_t diskCacheSize_ = 0;
    std::int64_t evictionPolicy_ = 0;
    bool allowOfflineUse_ = false;
    std::atomic<bool> useDiskCaching_{true};
    std::atomic<bool> cacheFrozen_{false};
    std::atomic<std::int64_t> attemptToClearCache_{0};
    std::mutex arrayMutex_, dataMutex_, dictionaryMutex_, imageMutex_, objectMutex_;
    std::shared_ptr<ns::FileManager> fm_;

    std::recursive_mutex diskCacheMetadataMutex_;
    std::int64_t currentDiskCacheSize_ = 0;
    std::map<std::string, ns::Date> diskCacheCreateTimes_;
    std::map<std::string, ns::Date> diskCacheAccessTimes_;
    std::map<std::string, std::int64_t> diskCacheObjectSizes_;

    std::mutex timerMutex_;
    std::weak_ptr<ns::dispatch::TimerSource> repeatingTimer_;

    std::atomic<std::int64_t> memCacheHits_{0}, diskCacheHits_{0}, cacheMisses_{0};
    std::atomic<double> memCacheLatency_{0}, diskCacheLatency_{0}, qjStoreLatency_{0};

    ns::dispatch::GroupPtr backgroundWork_;
};
