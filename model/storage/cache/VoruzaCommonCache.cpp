/*
 * Keeps a registry of named caches and passes item calls to the instance registered under the
 * given name. Such a call goes through withCache, which looks the name up under lock_ and then
 * runs the operation on the instance; an unknown name gives false and error code 1. configureCache
 * has to register a name before items can be added or read under it. Beside this, a repeating
 * timer queues scrubs on one serial background queue, and a scrub deletes old offline folders from
 * the root cache folder while the caches are frozen. lock_ guards the registry, timerMutex_ the
 * timer.
 */
#include "model/storage/cache/VoruzaCommonCache.h"

#include "model/auth/base/VoruzaAuthKeychain.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/files/UserDefaults.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace {

// Upper limits that configureCache applies without an error: 128 * 1024 * 1024 and 1024 * 1024 *
// 1024. A request for 200000000 in memory is cut to 134217728.
constexpr std::int64_t kMaxMemCacheSize = 134217728;
constexpr std::int64_t kMaxDiskCacheSize = 1073741824;
constexpr const char* kConfigureDescription = "Cannot configure cache";
constexpr const char* kAccessDescription = "Cannot access cache";

std::atomic<bool> gVerboseLogging{false};

void fail(ns::ErrorPtr* error, const std::string& description, const std::string& cause, long code)
{
    if (error) {
        *error = VoruzaCommonCache::createCacheError(description, cause, code);
    }
}

// An offline cache's per-user folder: 32 hex digits of the digest and "7".
bool isOfflineUserFolderName(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // The length test comes first and guards the access to name[32]. Names of 32 or 34 characters
    // fail, and so does one of 33 that ends in another digit than 7. Uppercase hexadecimal digits
    // pass, as the name was folded to lower case above.
    if (name.size() != 33 || name[32] != '7') {
        return false;
    }
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace

ns::SharedSlot<VoruzaCommonCache>& VoruzaCommonCache::sharedSlot()
{
    static auto* slot = new ns::SharedSlot<VoruzaCommonCache>; // reached by workers that may outlive main()
    return *slot;
}

// startUp is kept apart from the constructor because it uses shared_from_this and weak_from_this,
// which work only once a shared_ptr owns the object.
std::shared_ptr<VoruzaCommonCache> VoruzaCommonCache::sharedCache()
{
    return sharedSlot().get([] {
        auto cache = std::make_shared<VoruzaCommonCache>();
        cache->startUp();
        return cache;
    });
}

void VoruzaCommonCache::stopShared()
{
    // The next sharedCache() starts afresh, reading the folders and the defaults again.
    stopScrubbingTimer();
    // The order matters. With the timer gone it queues no new scrub, and waiting then drains one
    // already queued along with the instances' own background work. Emptying the registry earlier
    // would hide those instances from waitUntilIdle.
    waitUntilIdle();
    {
        std::lock_guard lock(lock_);
        cacheInstances_.clear();
    }
    gVerboseLogging = false;
}

VoruzaCommonCache::VoruzaCommonCache() : backgroundSerialQueue_(ns::dispatch::createSerialQueue("com.voruza.qj.cache"))
{
}

// Cancels the timer directly instead of calling stopScrubbingTimer. A queued scrub holds a
// shared_ptr to the cache, so the last reference may go on the background queue itself, and a
// synchronous call to that queue from there would wait for itself.
VoruzaCommonCache::~VoruzaCommonCache()
{
    std::lock_guard lock(timerMutex_);
    if (scrubbingTimer_) {
        scrubbingTimer_->cancel();
    }
}

void VoruzaCommonCache::startUp()
{
    auto fm = ns::FileManager::defaultManager();
    // Set before anything else uses it: removeAllCaches and scrub return at once while the path is
    // empty.
    rootCacheDir_ = ns::path::appendingComponent(fm->cachesDirectory(), ns::Bundle::mainBundle()->bundleIdentifier());
    gVerboseLogging = false;
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // Any difference counts, a higher stored version as well as a lower one, and wipes the root
    // folder.
    if (defaults->integerForKey(kStoreVersionKey) != kCurrentStoreVersion) {
        removeAllCaches();
        // Stored whether or not the wipe worked, so a stubborn folder is not retried at every start.
        defaults->setInteger(long(kCurrentStoreVersion), kStoreVersionKey);
        defaults->synchronize();
    }
    // Both are in seconds: offline folders may reach an age of one day, and the timer fires each
    // half hour. They have to be set before the two calls below, which read them.
    scrubAge_ = 86400;
    scrubPeriod_ = 1800;
    // The first scrub is queued right away, since the timer doesn't fire until a full period has
    // passed.
    removeDiskCachesOlderThan(scrubAge_);
    startScrubbingTimer();
}

ns::ErrorPtr VoruzaCommonCache::createCacheError(const std::string& description, const std::string& cause, long code)
{
    return ns::Error::create(VoruzaCommonCacheErrorDomain, code,
                             ns::Dictionary::create({{ns::kLocalizedDescriptionKey, ns::Value(description)},
                                                     {ns::kLocalizedFailureReasonErrorKey, ns::Value(cause)}}));
}

void VoruzaCommonCache::useVerboseLogging(bool verbose)
{
    gVerboseLogging = verbose;
}

bool VoruzaCommonCache::isVerboseLogging() const
{
    return gVerboseLogging;
}

bool VoruzaCommonCache::isVerboseLoggingOn()
{
    return gVerboseLogging;
}

// Configuration and management.

bool VoruzaCommonCache::configureCache(const std::string& name, std::int64_t memCacheSize, std::int64_t diskCacheSize,
                                       VoruzaCommonCachePolicies policies, ns::ErrorPtr* error)
{
    // The arguments are checked before the registry is touched, so a refused call leaves the
    // existing caches unchanged. The first failed check decides the error: an empty name together
    // with a negative size reports the missing name.
    if (name.empty()) {
        fail(error, kConfigureDescription, "Cannot configure a cache without a name", 0);
        return false;
    }
    if (policies == 0) {
        fail(error, kConfigureDescription, "Must specify cache policies", 0);
        return false;
    }
    const std::int64_t eviction = evictionPolicy(policies);
    const bool offline = availabilityMode(policies) != 0;
    std::string voruzaID;
    // An offline cache gets a fixed ID and needs no login; an online one belongs to the ID from
    // the keychain, and a missing or empty ID is refused.
    if (offline) {
        voruzaID = kOfflineVoruzaID;
    } else {
        voruzaID = VoruzaAuthKeychain::sharedKeychain()->voruzaID().value_or("");
        if (voruzaID.empty()) {
            fail(error, kConfigureDescription, "Cannot configure an online cache before logging in", 0);
            return false;
        }
    }
    if (memCacheSize < 0) {
        fail(error, kConfigureDescription, ns::format("Illegal memCacheSize value: %ld", {long(memCacheSize)}), 0);
        return false;
    }
    if (diskCacheSize < 0) {
        fail(error, kConfigureDescription, ns::format("Illegal diskCacheSize value: %ld", {long(diskCacheSize)}), 0);
        return false;
    }
    std::shared_ptr<VoruzaCommonCacheInstance> instance;
    {
        std::lock_guard lock(lock_);
        auto it = cacheInstances_.find(name);
        if (it != cacheInstances_.end()) {
            // A registered name stays bound to its ID. Configuring it again with the same ID
            // reuses the instance and hands it the new sizes and policies; for another ID the name
            // must leave the registry first, for example through removeCache.
            if (it->second->cacheVoruzaID() != voruzaID) {
                fail(error, kConfigureDescription,
                     ns::format("Attempt to reconfigure cache %@ with different VoruzaID: %@ vs %@",
                                {name, voruzaID, it->second->cacheVoruzaID()}),
                     0);
                return false;
            }
            instance = it->second;
        } else {
            instance = VoruzaCommonCacheInstance::create();
            cacheInstances_[name] = instance;
        }
    }
    // Outside the lock: the rebuild of the disk record walks the cache folder.
    instance->configureCache(name, voruzaID, rootCacheDir_, std::min(memCacheSize, kMaxMemCacheSize),
                             std::min(diskCacheSize, kMaxDiskCacheSize), eviction, offline);
    return true;
}

// Runs `body` at most once and before returning, which is what lets callers capture their
// arguments by reference and move handlers out of them. The result tells whether the name is
// registered, not how the operation went.
template <class Body> bool VoruzaCommonCache::withCache(const std::string& name, ns::ErrorPtr* error, Body&& body)
{
    std::shared_ptr<VoruzaCommonCacheInstance> instance;
    {
        std::lock_guard lock(lock_);
        auto it = cacheInstances_.find(name);
        if (it == cacheInstances_.end()) {
            fail(error, kAccessDescription, ns::format("Non-existent cache named %@", {name}), 1);
            return false;
        }
        instance = it->second; // kept alive even if it is unregistered meanwhile
    }
    // Outside the registry's lock: an item call may wait for the disk (every file it writes is synced first), and
    // under the lock every other call, the main thread's lookups among them, waited for that disk too. The instance
    // guards its own state.
    body(*instance);
    return true;
}

bool VoruzaCommonCache::doesCacheExist(const std::string& name)
{
    std::lock_guard lock(lock_);
    return cacheInstances_.count(name) != 0;
}

// Null for an unknown name. Otherwise the shared_ptr keeps the instance alive for the caller even
// after removeCache has taken it out of the registry.
std::shared_ptr<VoruzaCommonCacheInstance> VoruzaCommonCache::cacheInstance(const std::string& name)
{
    std::lock_guard lock(lock_);
    auto it = cacheInstances_.find(name);
    return it == cacheInstances_.end() ? nullptr : it->second;
}

bool VoruzaCommonCache::clearCache(const std::string& name, ns::ErrorPtr* error)
{
    return withCache(name, error, [](VoruzaCommonCacheInstance& cache) { cache.clearCache(); });
}

bool VoruzaCommonCache::removeCache(const std::string& name, ns::ErrorPtr* error)
{
    // Held across clearing and erasing, so no other thread can look the cache up between the two
    // steps. withCache locks the same mutex again on this thread, which requires lock_ to be
    // recursive.
    std::lock_guard lock(lock_);
    return withCache(name, error, [&](VoruzaCommonCacheInstance& cache) {
        cache.clearCache();
        // `cache` stays valid after the erase, since withCache still holds its own shared_ptr.
        cacheInstances_.erase(name);
    });
}

// Holds the registry lock for the whole loop, so lookups from other threads wait until the last
// cache is cleared. The entries stay registered.
void VoruzaCommonCache::clearAllCaches()
{
    std::lock_guard lock(lock_);
    for (auto& [name, cache] : cacheInstances_) {
        cache->clearCache();
    }
}

void VoruzaCommonCache::clearAllUserDataCaches()
{
    std::lock_guard lock(lock_);
    for (auto& [name, cache] : cacheInstances_) {
        if (name != VoruzaViverorezevUessionCacheID) {
            cache->clearCache();
        }
    }
}

bool VoruzaCommonCache::freezeCache(const std::string& name, bool freeze, ns::ErrorPtr* error)
{
    return withCache(name, error, [freeze](VoruzaCommonCacheInstance& cache) { cache.freezeCache(freeze); });
}

// Goes further than freezeCache by also turning disk caching off, and on again when called with
// false. scrub puts such a pair of calls around its deletions.
void VoruzaCommonCache::freezeAllCaches(bool freeze)
{
    std::lock_guard lock(lock_);
    for (auto& [name, cache] : cacheInstances_) {
        cache->freezeCache(freeze);
        cache->setUseDiskCaching(!freeze);
    }
}

// Disabling freezes the cache and then clears it; enabling only unfreezes, so the old content
// isn't brought back. For an unknown name the freeze fails, the clear is skipped and false is
// returned.
bool VoruzaCommonCache::enableCache(const std::string& name, bool enable, ns::ErrorPtr* error)
{
    const bool frozen = freezeCache(name, !enable, error);
    if (frozen && !enable) {
        return clearCache(name, error);
    }
    return frozen;
}

// Deletes the folder on disk first and then clears and drops the instances, so a cache has to be
// configured again before further use. If there is no folder, or it can't be removed, the
// registered instances stay as they are.
void VoruzaCommonCache::removeAllCaches()
{
    auto fm = ns::FileManager::defaultManager();
    if (rootCacheDir_.empty() || !fm->fileExistsAtPath(rootCacheDir_)) {
        return;
    }
    if (!fm->removeItemAtPath(rootCacheDir_)) {
        return;
    }
    std::lock_guard lock(lock_);
    for (auto& [name, cache] : cacheInstances_) {
        cache->clearCache();
    }
    cacheInstances_.clear();
}

// Scrubbing.

void VoruzaCommonCache::removeDiskCachesOlderThan(std::int64_t age)
{
    // The block holds a shared_ptr, so the cache lives until the scrub has run. The serial queue
    // keeps two scrubs from overlapping, where the first to end would unfreeze the caches under
    // the other.
    ns::dispatch::async(backgroundSerialQueue_, [self = shared_from_this(), age] { self->scrub(age); });
}

void VoruzaCommonCache::scrub(std::int64_t age)
{
    auto fm = ns::FileManager::defaultManager();
    bool isDirectory = false;
    if (rootCacheDir_.empty() || !fm->fileExistsAtPath(rootCacheDir_, &isDirectory) || !isDirectory) {
        return;
    }
    auto names = fm->contentsOfDirectoryAtPath(rootCacheDir_);
    if (!names) {
        return;
    }
    // Freezing starts only after the early returns, and the loop skips entries with `continue`, so
    // a scrub that froze the caches also reaches the unfreeze at the end.
    freezeAllCaches(true);
    const ns::Date now = ns::Date::now();
    for (const std::string& name : *names) {
        // Only offline user folders are candidates; other entries in the root folder are left
        // alone whatever their age.
        if (name.empty() || name.front() == '.' || !isOfflineUserFolderName(name)) {
            continue;
        }
        const std::string path = ns::path::appendingComponent(rootCacheDir_, name);
        auto attributes = fm->attributesOfItemAtPath(path);
        if (!attributes) {
            continue;
        }
        // Whole seconds with the fraction cut off, and the limit itself is still allowed: with an
        // age of 86400, a folder last modified 86400.9 seconds ago stays and one of 86401 goes. A
        // modification date in the future never counts as too old for that limit.
        const auto entryAge = std::int64_t(now.timeIntervalSinceDate(attributes->modificationDate));
        if (entryAge > age && fm->fileExistsAtPath(path)) {
            fm->removeItemOrLog(path);
        }
    }
    freezeAllCaches(false);
}

void VoruzaCommonCache::startScrubbingTimer()
{
    // Set up where it is asked, under the timer's own lock, without waiting for the background queue: the first
    // sharedCache() starts the cache holding the shared slot, and a rendition worker that made it would wait there
    // for a worker of the pool that the others, waiting on the slot, had all taken.
    std::lock_guard lock(timerMutex_);
    // A second start replaces the running timer, so that two of them don't queue scrubs side by
    // side.
    if (scrubbingTimer_) {
        scrubbingTimer_->cancel();
    }
    const auto period = std::chrono::seconds(scrubPeriod_);
    scrubbingTimer_ = ns::dispatch::TimerSource::create(backgroundSerialQueue_);
    // The cache owns the timer and the timer its handler, so a strong pointer here would keep the
    // cache alive for as long as the timer has that handler.
    std::weak_ptr<VoruzaCommonCache> weak = weak_from_this();
    scrubbingTimer_->setEventHandler([weak] {
        if (auto self = weak.lock()) {
            self->periodicScrubbing();
        }
    });
    scrubbingTimer_->setTimer(ns::Clock::current()->now() + period, period);
    scrubbingTimer_->resume();
}

// Runs on the serial queue behind the work already there and returns once it is done, which is why
// capturing the raw `this` is enough. It must not be called from that queue, where it would wait
// for itself.
void VoruzaCommonCache::stopScrubbingTimer()
{
    ns::dispatch::sync(backgroundSerialQueue_, [this] {
        std::lock_guard lock(timerMutex_);
        if (scrubbingTimer_) {
            scrubbingTimer_->cancel();
        }
        scrubbingTimer_.reset();
    });
}

void VoruzaCommonCache::periodicScrubbing()
{
    removeDiskCachesOlderThan(scrubAge_);
}

ns::dispatch::TimerSourcePtr VoruzaCommonCache::scrubbingTimer()
{
    std::lock_guard lock(timerMutex_);
    return scrubbingTimer_;
}

void VoruzaCommonCache::waitUntilIdle()
{
    // The empty block gets its turn only after the blocks queued before it, so a pending scrub has
    // finished when this returns.
    ns::dispatch::sync(backgroundSerialQueue_, [] {});
    // The instances are copied out so that this function doesn't hold lock_ during the wait and
    // other callers can go on using the registry.
    std::vector<std::shared_ptr<VoruzaCommonCacheInstance>> caches;
    {
        std::lock_guard lock(lock_);
        for (auto& [name, cache] : cacheInstances_) {
            caches.push_back(cache);
        }
    }
    for (auto& cache : caches) {
        cache->waitForBackgroundWork();
    }
}

// Item operations.

bool VoruzaCommonCache::addImage(const cg::Image& image, const std::string& guid, const VoruzaCommonCacheKey& key,
                                 VoruzaCommonCacheOptions options, const std::string& toCache, ns::ErrorPtr* error)
{
    // True means that the cache is registered; nothing is passed on about whether the instance
    // stored the item. The same holds for the other add functions below.
    return withCache(toCache, error, [&](VoruzaCommonCacheInstance& c) { c.addImage(image, guid, key, options); });
}

bool VoruzaCommonCache::addDictionary(const ns::DictionaryPtr& dictionary, const std::string& guid,
                                      const VoruzaCommonCacheKey& key, VoruzaCommonCacheOptions options,
                                      const std::string& toCache, ns::ErrorPtr* error)
{
    return withCache(toCache, error,
                     [&](VoruzaCommonCacheInstance& c) { c.addDictionary(dictionary, guid, key, options); });
}

bool VoruzaCommonCache::addArray(const ns::ArrayPtr& array, const std::string& guid, const VoruzaCommonCacheKey& key,
                                 VoruzaCommonCacheOptions options, const std::string& toCache, ns::ErrorPtr* error)
{
    return withCache(toCache, error, [&](VoruzaCommonCacheInstance& c) { c.addArray(array, guid, key, options); });
}

bool VoruzaCommonCache::addData(const std::optional<ns::Data>& data, const std::string& guid,
                                const VoruzaCommonCacheKey& key, VoruzaCommonCacheOptions options,
                                const std::string& toCache, ns::ErrorPtr* error)
{
    return withCache(toCache, error, [&](VoruzaCommonCacheInstance& c) { c.addData(data, guid, key, options); });
}

bool VoruzaCommonCache::addObject(const ns::Archivable& object, const std::string& guid,
                                  const VoruzaCommonCacheKey& key, VoruzaCommonCacheOptions options,
                                  const std::string& toCache, ns::ErrorPtr* error)
{
    return withCache(toCache, error, [&](VoruzaCommonCacheInstance& c) { c.addObject(object, guid, key, options); });
}

bool VoruzaCommonCache::containsItemWithGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                             const std::string& inCache, ns::ErrorPtr* error)
{
    // Starts as false, so a missing cache and a missing item give the same result; only `error`
    // tells them apart.
    bool contains = false;
    // A cache that is not registered holds nothing; `error` says why.
    (void)withCache(inCache, error,
                    [&](VoruzaCommonCacheInstance& c) { contains = c.containsItemWithGUID(guid, key); });
    return contains;
}

bool VoruzaCommonCache::removeItemWithGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                           const std::string& fromCache, ns::ErrorPtr* error)
{
    return withCache(fromCache, error, [&](VoruzaCommonCacheInstance& c) { c.removeItemWithGUID(guid, key); });
}

bool VoruzaCommonCache::removeSetWithGUID(const std::string& guid, const std::string& fromCache, ns::ErrorPtr* error)
{
    return withCache(fromCache, error, [&](VoruzaCommonCacheInstance& c) { c.removeSetWithGUID(guid); });
}

// The caller can't tell an unknown cache from a miss here, since this overload has no error to
// pass out. The one with handlers below reports the difference.
std::optional<cg::Image> VoruzaCommonCache::getImageFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                                             VoruzaCommonCacheOptions options,
                                                             const std::string& fromCache)
{
    std::optional<cg::Image> image;
    // A cache that is not registered holds nothing: no image.
    (void)withCache(fromCache, nullptr,
                    [&](VoruzaCommonCacheInstance& c) { image = c.getImageFromGUID(guid, key, options); });
    return image;
}

std::optional<ns::Data> VoruzaCommonCache::getDataFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                                           VoruzaCommonCacheOptions options,
                                                           const std::string& fromCache)
{
    std::optional<ns::Data> data;
    // A cache that is not registered holds nothing: no data.
    (void)withCache(fromCache, nullptr,
                    [&](VoruzaCommonCacheInstance& c) { data = c.getDataFromGUID(guid, key, options); });
    return data;
}

bool VoruzaCommonCache::getImageFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                         VoruzaCommonCacheOptions options, const std::string& fromCache,
                                         VoruzaCommonCacheImageHitHandler onHit, VoruzaCommonCacheQueue hitQueue,
                                         VoruzaCommonCacheMissHandler onMiss, VoruzaCommonCacheQueue missQueue,
                                         ns::ErrorPtr* error)
{
    // The result only says whether the cache was found. Handlers and queues are handed to the
    // instance for reporting a hit or a miss; for an unknown cache neither handler is called, so a
    // caller that waits for one must check the result. The getters below follow the same rule.
    return withCache(fromCache, error, [&](VoruzaCommonCacheInstance& c) {
        c.getImageFromGUID(guid, key, options, std::move(onHit), std::move(hitQueue), std::move(onMiss),
                           std::move(missQueue));
    });
}

bool VoruzaCommonCache::getDictionaryFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                              VoruzaCommonCacheOptions options, const std::string& fromCache,
                                              VoruzaCommonCacheDictionaryHitHandler onHit,
                                              VoruzaCommonCacheQueue hitQueue, VoruzaCommonCacheMissHandler onMiss,
                                              VoruzaCommonCacheQueue missQueue, ns::ErrorPtr* error)
{
    return withCache(fromCache, error, [&](VoruzaCommonCacheInstance& c) {
        c.getDictionaryFromGUID(guid, key, options, std::move(onHit), std::move(hitQueue), std::move(onMiss),
                                std::move(missQueue));
    });
}

bool VoruzaCommonCache::getArrayFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                         VoruzaCommonCacheOptions options, const std::string& fromCache,
                                         VoruzaCommonCacheArrayHitHandler onHit, VoruzaCommonCacheQueue hitQueue,
                                         VoruzaCommonCacheMissHandler onMiss, VoruzaCommonCacheQueue missQueue,
                                         ns::ErrorPtr* error)
{
    return withCache(fromCache, error, [&](VoruzaCommonCacheInstance& c) {
        c.getArrayFromGUID(guid, key, options, std::move(onHit), std::move(hitQueue), std::move(onMiss),
                           std::move(missQueue));
    });
}

bool VoruzaCommonCache::getDataFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                        VoruzaCommonCacheOptions options, const std::string& fromCache,
                                        VoruzaCommonCacheDataHitHandler onHit, VoruzaCommonCacheQueue hitQueue,
                                        VoruzaCommonCacheMissHandler onMiss, VoruzaCommonCacheQueue missQueue,
                                        ns::ErrorPtr* error)
{
    return withCache(fromCache, error, [&](VoruzaCommonCacheInstance& c) {
        c.getDataFromGUID(guid, key, options, std::move(onHit), std::move(hitQueue), std::move(onMiss),
                          std::move(missQueue));
    });
}

bool VoruzaCommonCache::getObjectFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                          VoruzaCommonCacheOptions options, const std::string& fromCache,
                                          VoruzaCommonCacheObjectHitHandler onHit, VoruzaCommonCacheQueue hitQueue,
                                          VoruzaCommonCacheMissHandler onMiss, VoruzaCommonCacheQueue missQueue,
                                          ns::ErrorPtr* error)
{
    return withCache(fromCache, error, [&](VoruzaCommonCacheInstance& c) {
        c.getObjectFromGUID(guid, key, options, std::move(onHit), std::move(hitQueue), std::move(onMiss),
                            std::move(missQueue));
    });
}

std::optional<ns::Date> VoruzaCommonCache::timestampForGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                                            const std::string& cache)
{
    std::optional<ns::Date> date;
    // A cache that is not registered holds nothing: no date.
    (void)withCache(cache, nullptr, [&](VoruzaCommonCacheInstance& c) { date = c.timestampForGUID(guid, key); });
    return date;
}

bool VoruzaCommonCache::printStatistics(const std::string& name, ns::ErrorPtr* error)
{
    return withCache(name, error, [](VoruzaCommonCacheInstance& c) { c.printStatistics(); });
}

// The latency is handed on as it comes, without a conversion or a range check, so its unit has to
// be the one the instance works with.
bool VoruzaCommonCache::logCacheMiss(const std::string& key, double latency, const std::string& forCache,
                                     ns::ErrorPtr* error)
{
    return withCache(forCache, error, [&](VoruzaCommonCacheInstance& c) { c.logCacheMiss(key, latency); });
}
