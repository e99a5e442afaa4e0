/*
 * Implements one named cache with a memory level and a folder of files on disk. A get looks in
 * memory first, then reads the file and may copy the item up to memory. Successful file writes and
 * reads go through recordUse, which refreshes the size and time tables kept under one metadata
 * mutex. When the total size passes the eviction threshold, a background pass deletes files in
 * policy order and a timer repeats the check until the total is down. configureCache has to run
 * before the disk level is used, since it sets the folder.
 */
#include "model/storage/cache/VoruzaCommonCacheInstance.h"

#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/FileTimes.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/graphics/ImageIO.h"
#include "platform/security/Digest.h"

#include <algorithm>
#include <filesystem>

namespace {

// Upper bounds that configureCache puts on the requested sizes, 128 MiB for memory and 1 GiB for
// disk.
constexpr std::int64_t kCacheInstanceMaxMemCacheSize = 134217728;
constexpr std::int64_t kCacheInstanceMaxDiskCacheSize = 1073741824;
// The number of files one eviction pass tries to delete: three normally, ten once the total is
// above the critical threshold.
constexpr std::int64_t kNormalBatch = 3;
constexpr std::int64_t kCriticalBatch = 10;
// Serves both as the delay before the timer's first event and as the gap between events.
constexpr auto kEvictionInterval = std::chrono::seconds(5);
// clearCache compares its counter with <=, so a counter starting at 0 allows five retries after
// the first try.
constexpr int kMaxClearAttempts = 4;
// The one file whose record a set removal leaves for eviction to drop.
constexpr const char* kModifiedDataName = "modified-data";

// Gives the policy label carried by the disk eviction notice. Values outside the two named cases
// read as LRU, in line with the fallback in cacheEviction and sortedKeys.
const char* policyText(std::int64_t policy)
{
    switch (policy) {
    case VoruzaCommonCacheEvictionFIFO:
        return "FIFO";
    case VoruzaCommonCacheEvictionLargeObjectFirst:
        return "LSF";
    default:
        return "LRU";
    }
}

std::string dateText(ns::Date date)
{
    return ns::Value(date).description();
}

// The value an eviction notice can carry; images and coded objects have no property-list form.
ns::Value noticeValue(const std::any& object)
{
    // any_cast on a pointer returns null for another type instead of throwing, so the casts can be
    // tried in turn. A null dictionary or array becomes an empty value.
    if (auto* d = std::any_cast<ns::DictionaryPtr>(&object)) {
        return *d ? ns::Value(*d) : ns::Value();
    }
    if (auto* a = std::any_cast<ns::ArrayPtr>(&object)) {
        return *a ? ns::Value(*a) : ns::Value();
    }
    if (auto* data = std::any_cast<ns::Data>(&object)) {
        return ns::Value(*data);
    }
    if (auto* archivable = std::any_cast<ns::Archivable>(&object)) {
        return archivable->isObject() ? ns::Value() : archivable->value();
    }
    return ns::Value();
}

// Reading and writing each item type's file.
template <class Item> struct ItemFile;

// An empty result from a reader means a damaged file, which the caller then deletes along with its
// record. The image decoder reports a bad file by throwing, so the exception is turned into that
// result here.
template <> struct ItemFile<cg::Image> {
    static std::optional<cg::Image> read(const std::string& path)
    {
        try {
            return cg::decodeImageFile(path);
        } catch (const std::exception& e) {
            ns::logDebug("Cached image " + path + " not readable: " + e.what());
            return std::nullopt;
        }
    }
};

// Tests the type as well as the decoding. A sound archive that holds an array or a wrapped object
// also gives no result and is dropped as damaged, so an item must be read back as the type it was
// added with.
template <> struct ItemFile<ns::DictionaryPtr> {
    static std::optional<ns::DictionaryPtr> read(const std::string& path)
    {
        auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithFile(path);
        if (!decoded || decoded->isObject() || !decoded->value().isDictionary()) {
            return std::nullopt;
        }
        return decoded->value().dictionary();
    }
};

// The same rule for arrays: a sound archive of a dictionary is refused.
template <> struct ItemFile<ns::ArrayPtr> {
    static std::optional<ns::ArrayPtr> read(const std::string& path)
    {
        auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithFile(path);
        if (!decoded || decoded->isObject() || !decoded->value().isArray()) {
            return std::nullopt;
        }
        return decoded->value().array();
    }
};

// Plain bytes carry no type, so a file written for another item type can also be read as data.
template <> struct ItemFile<ns::Data> {
    static std::optional<ns::Data> read(const std::string& path)
    {
        return ns::FileManager::defaultManager()->contentsAtPath(path);
    }
};

// Accepts a plain value as well as a wrapped object, so dictionary and array files can be read
// this way too.
template <> struct ItemFile<ns::Archivable> {
    static std::optional<ns::Archivable> read(const std::string& path)
    {
        return ns::KeyedUnarchiver::unarchiveObjectWithFile(path);
    }
};

// Hands the handler to its queue, the main queue when none is named.
template <class Item, class Handler>
void callHitHandler(const Handler& onHit, const VoruzaCommonCacheQueue& queue, const Item& item,
                    VoruzaCommonCacheHitLocation location)
{
    // The handler is optional. The item has been found and, for a disk read, recorded as used
    // either way.
    if (!onHit) {
        return;
    }
    auto target = queue ? queue : ns::OperationQueue::mainQueue();
    // The block owns copies of the handler and the item, so it can run after the caller's own
    // variables are gone.
    target->addOperationWithBlock([onHit, item, location] { onHit(item, location); });
}

// A missing key is fine, because the guid alone then forms the address. A key that is given must
// pass the same test as the guid.
bool acceptable(const std::string& guid, const VoruzaCommonCacheKey& key)
{
    return VoruzaCommonCacheInstance::isAcceptableName(guid) &&
           (!key || VoruzaCommonCacheInstance::isAcceptableName(*key));
}

// Keys may contain slashes. For guid "a" and key "b/c" the folder a exists by the time of a write,
// but a/b does not until this call. The writers ignore the result, since a missing folder shows up
// as a failed write.
bool makeParentFolder(const std::string& path)
{
    return ns::FileManager::defaultManager()->createDirectoryAtPath(ns::path::deletingLastComponent(path), true);
}

} // namespace

std::shared_ptr<VoruzaCommonCacheInstance> VoruzaCommonCacheInstance::create()
{
    auto instance = std::make_shared<VoruzaCommonCacheInstance>();
    // The memory cache refers to its delegate weakly, and weak_from_this yields a usable pointer
    // only once a shared_ptr owns the instance. The delegate is therefore set here and not in the
    // constructor.
    instance->memCache_->setDelegate(instance->weak_from_this());
    return instance;
}

VoruzaCommonCacheInstance::VoruzaCommonCacheInstance()
    : memCache_(ns::Cache::create()), fm_(ns::FileManager::defaultManager()),
      backgroundWork_(ns::dispatch::Group::create())
{
}

// No shared owner is left at this point, so shared_from_this would throw. clearMemCache does not
// use it and detaches the delegate before it empties the memory cache.
VoruzaCommonCacheInstance::~VoruzaCommonCacheInstance()
{
    clearMemCache();
}

// The order matters: names and folder come first, because the notice sent by clearMemCache carries
// the name and the disk scan at the end needs the folder.
void VoruzaCommonCacheInstance::configureCache(const std::string& name, const std::string& voruzaID,
                                               const std::string& rootDir, std::int64_t memCacheSize,
                                               std::int64_t diskCacheSize, std::int64_t evictionPolicy, bool offlineUse)
{
    cacheName_ = name;
    cacheVoruzaID_ = voruzaID;
    // Set before the disk scan, because a scan that finds too much on disk queues an eviction that
    // reads the policy.
    evictionPolicy_ = evictionPolicy;
    allowOfflineUse_ = offlineUse;
    // The folder name is the 32 hex digits of an MD5 over name and id, plus one digit for the
    // offline setting. The same cache name with another id, or with the other setting, therefore
    // gets a separate folder.
    voruzaIDPath_ = sec::hexString(sec::md5(name + voruzaID)) + (offlineUse ? "7" : "8");
    cacheDir_ = ns::path::appendingComponent(ns::path::appendingComponent(rootDir, voruzaIDPath_), name);
    // A request for 209715200 bytes is cut to 134217728, while smaller sizes and zero pass
    // unchanged. Adds skip a level whose size is not above zero.
    memCacheSize_ = std::min(memCacheSize, kCacheInstanceMaxMemCacheSize);
    memCache_->setTotalCostLimit(memCacheSize_);
    diskCacheSize_ = std::min(diskCacheSize, kCacheInstanceMaxDiskCacheSize);
    // Gives clearCache its full number of retries again.
    attemptToClearCache_ = 0;
    clearMemCache();
    // clearMemCache has just detached the delegate. Without this line memory evictions would send
    // no notices.
    memCache_->setDelegate(weak_from_this());
    // Takes files left in the folder by earlier use into the tables, so they count towards the
    // size and can be evicted.
    initDiskCacheMetadata();
    if (VoruzaCommonCache::isVerboseLoggingOn()) {
        printDiskCacheMetadata();
    }
}

// Builds a new dictionary on each call, so the eviction notices can add their own entries to it.
ns::DictionaryPtr VoruzaCommonCacheInstance::noticeInfo() const
{
    return ns::Dictionary::create({{"cacheName", ns::Value(cacheName_)}, {"voruzaID", ns::Value(cacheVoruzaID_)}});
}

void VoruzaCommonCacheInstance::clearMemCache()
{
    // Detached first, so the bulk removal is no eviction.
    memCache_->setDelegate(std::weak_ptr<ns::CacheDelegate>());
    memCache_->removeAllObjects();
    // Sent on each clear, even when the memory level was already empty.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaCommonCacheClearMemCacheNotification, this,
                                                                 noticeInfo());
}

void VoruzaCommonCacheInstance::clearCache()
{
    // The frozen flag is not consulted here. It holds back adds and item removals, while a clear
    // goes through regardless.
    clearMemCache();
    if (repeatingTimer()) {
        // Besides ending the periodic checks, this releases the reference through which a running
        // timer keeps the cache alive.
        stopRepeatingTimer();
    }
    if (!cacheDir_.empty() && fm_->fileExistsAtPath(cacheDir_)) {
        ns::ErrorPtr error;
        // Only a permission error is retried, by running the whole method again. The counter
        // passes this test at 0 through 4, so five retries can follow the first try. Other
        // failures fall through and the tables are emptied all the same.
        if (!fm_->removeItemAtPath(cacheDir_, &error) && error && error->domain() == ns::kCocoaErrorDomain &&
            error->code() == ns::kFileWriteNoPermissionError && attemptToClearCache_ <= kMaxClearAttempts) {
            ++attemptToClearCache_;
            clearCache();
        }
    }
    {
        // The total and the three tables change under one lock, so another thread cannot see a
        // total that disagrees with them.
        std::lock_guard lock(diskCacheMetadataMutex_);
        currentDiskCacheSize_ = 0;
        diskCacheCreateTimes_.clear();
        diskCacheAccessTimes_.clear();
        diskCacheObjectSizes_.clear();
    }
    resetCounters();
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaCommonCacheClearDiskCacheNotification, this,
                                                                 noticeInfo());
}

// Addressing.

bool VoruzaCommonCacheInstance::isAcceptableName(const std::string& name)
{
    // Names become parts of a path below the cache folder. An empty name, a leading slash or an
    // embedded NUL cannot serve as such a part and is refused at once.
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) {
        return false;
    }
    // Looks at each part between slashes by itself. "a/../b" is refused for its middle part, while
    // "a/b", "..a" and "a//b" pass.
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        const std::string_view component(name.data() + start, end - start);
        if (component == "." || component == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// The same string keys the memory level and the metadata tables, and it equals the file's path
// below cacheDir_. Guid "a/b" with key "c" and guid "a" with key "b/c" both give "a/b/c" and share
// one file, so they name the same item.
std::string VoruzaCommonCacheInstance::getCacheKeyForGUID(const std::string& guid, const VoruzaCommonCacheKey& key)
{
    return key ? guid + "/" + *key : guid;
}

// An empty result means a refused guid, a cache without a folder yet, or a folder that could not
// be made. Callers treat it as having no disk location.
std::string VoruzaCommonCacheInstance::getCacheDirectoryForGUID(const std::string& guid)
{
    if (!isAcceptableName(guid) || cacheDir_.empty()) {
        return {};
    }
    std::string dir = ns::path::appendingComponent(cacheDir_, guid);
    // The folder is made on demand, by lookups as well as by writes.
    if (!fm_->fileExistsAtPath(dir) && !fm_->createDirectoryAtPath(dir, true))
        return {};
    return dir;
}

std::string VoruzaCommonCacheInstance::getCacheLocationForGUID(const std::string& guid, const VoruzaCommonCacheKey& key)
{
    // Tested before the guid's folder is resolved, so a refused key does not leave a new folder
    // behind.
    if (key && !isAcceptableName(*key)) {
        return {};
    }
    std::string dir = getCacheDirectoryForGUID(guid);
    if (dir.empty()) {
        return {};
    }
    return key ? ns::path::appendingComponent(dir, *key) : dir;
}

// Adds.

template <class Item> void VoruzaCommonCacheInstance::storeInMemory(const Item& item, const std::string& cacheKey)
{
    // The any remembers the exact item type. A later get for a different type does not count as a
    // memory hit.
    memCache_->setObject(std::any(item), cacheKey);
}

// Each level has its own option bit and its own size test. The memory copy is in place on return,
// while the file is written later by a background job.
void VoruzaCommonCacheInstance::addImage(const cg::Image& image, const std::string& guid,
                                         const VoruzaCommonCacheKey& key, VoruzaCommonCacheOptions options)
{
    // The item is dropped without an error when the cache is frozen or a name is refused.
    if (cacheFrozen_ || !acceptable(guid, key)) {
        return;
    }
    if ((options & VoruzaCommonCacheOptionMemory) && memCacheSize_ > 0) {
        storeInMemory(image, getCacheKeyForGUID(guid, key)); // a null image is the missing-image marker
    }
    if ((options & VoruzaCommonCacheOptionDisk) && diskCacheSize_ > 0) {
        setImageToDisk(image, guid, key);
    }
}

// The file is written on the calling thread, so the call takes as long as the write. A null
// dictionary can enter memory, but the disk writer skips it.
void VoruzaCommonCacheInstance::addDictionary(const ns::DictionaryPtr& dictionary, const std::string& guid,
                                              const VoruzaCommonCacheKey& key, VoruzaCommonCacheOptions options)
{
    if (cacheFrozen_ || !acceptable(guid, key)) {
        return;
    }
    if ((options & VoruzaCommonCacheOptionMemory) && memCacheSize_ > 0) {
        storeInMemory(dictionary, getCacheKeyForGUID(guid, key));
    }
    if ((options & VoruzaCommonCacheOptionDisk) && diskCacheSize_ > 0) {
        setDictionaryToDisk(dictionary, guid, key);
    }
}

// Works as for dictionaries, with the write on the calling thread and a null array kept out of the
// disk level.
void VoruzaCommonCacheInstance::addArray(const ns::ArrayPtr& array, const std::string& guid,
                                         const VoruzaCommonCacheKey& key, VoruzaCommonCacheOptions options)
{
    if (cacheFrozen_ || !acceptable(guid, key)) {
        return;
    }
    if ((options & VoruzaCommonCacheOptionMemory) && memCacheSize_ > 0) {
        storeInMemory(array, getCacheKeyForGUID(guid, key));
    }
    if ((options & VoruzaCommonCacheOptionDisk) && diskCacheSize_ > 0) {
        setArrayToDisk(array, guid, key);
    }
}

// An empty optional is refused for both levels. The other adds let a null item into memory, this
// one does not.
void VoruzaCommonCacheInstance::addData(const std::optional<ns::Data>& data, const std::string& guid,
                                        const VoruzaCommonCacheKey& key, VoruzaCommonCacheOptions options)
{
    if (cacheFrozen_ || !data || !acceptable(guid, key)) {
        return;
    }
    if ((options & VoruzaCommonCacheOptionMemory) && memCacheSize_ > 0) {
        storeInMemory(*data, getCacheKeyForGUID(guid, key));
    }
    if ((options & VoruzaCommonCacheOptionDisk) && diskCacheSize_ > 0) {
        setDataToDisk(data, guid, key);
    }
}

// Memory receives the object at once, and a background job archives a copy of it to the file.
void VoruzaCommonCacheInstance::addObject(const ns::Archivable& object, const std::string& guid,
                                          const VoruzaCommonCacheKey& key, VoruzaCommonCacheOptions options)
{
    if (cacheFrozen_ || !acceptable(guid, key)) {
        return;
    }
    if ((options & VoruzaCommonCacheOptionMemory) && memCacheSize_ > 0) {
        storeInMemory(object, getCacheKeyForGUID(guid, key));
    }
    if ((options & VoruzaCommonCacheOptionDisk) && diskCacheSize_ > 0) {
        setObjectToDisk(object, guid, key);
    }
}

// Disk writers.

void VoruzaCommonCacheInstance::recordUse(const std::string& path, const std::string& cacheKey)
{
    // Access dates are not kept by relatime or noatime mounts: each use is written to the file itself.
    ns::setFileAccessDate(path, ns::Date::now());
    // This reads the times back from the file, so it must follow the line that sets the access
    // date. In the other order the table would hold the old date, and LRU could evict an item that
    // was just used.
    addEntryToCacheMetadata(path, cacheKey);
}

// Jobs join backgroundWork_ so that waitForBackgroundWork can wait for them. The jobs passed in
// capture a shared_ptr to the cache, which keeps it alive until they have run.
void VoruzaCommonCacheInstance::handOff(ns::dispatch::Priority priority, std::function<void()> job)
{
    ns::dispatch::async(backgroundWork_, ns::dispatch::globalQueue(priority), std::move(job));
}

// A null image remains a marker in memory and gets no file. The path is worked out here, while
// encoding and writing happen in the job.
void VoruzaCommonCacheInstance::setImageToDisk(const cg::Image& image, const std::string& guid,
                                               const VoruzaCommonCacheKey& key)
{
    if (cacheFrozen_ || image.isNull() || !useDiskCaching_) {
        return;
    }
    const std::string path = getCacheLocationForGUID(guid, key);
    if (path.empty()) {
        return;
    }
    const std::string cacheKey = getCacheKeyForGUID(guid, key);
    std::lock_guard lock(imageMutex_);
    handOff(ns::dispatch::Priority::Background, [self = shared_from_this(), image, path, cacheKey] {
        // Tested again, because the cache may have been frozen while the job waited in the queue.
        if (self->cacheFrozen_) {
            return;
        }
        try {
            cg::ImageWriteOptions options;
            options.jpegQuality = 1.0;
            // JPEG is lossy even at full quality, so an image read back from disk can differ
            // slightly from the one held in memory.
            const auto bytes = cg::encodeImage(image, cg::ImageType::JPEG, options);
            // The folder existed when the path was worked out, but a clear or a removal may have
            // deleted it before the job ran.
            makeParentFolder(path);
            // A record is made only for a file that was written. After a failed write the tables
            // stay as they were.
            if (self->fm_->writeData(ns::Data(bytes), path, true)) {
                self->recordUse(path, cacheKey);
            }
        } catch (const std::exception&) {
            // An image that cannot be encoded is simply not cached.
        }
    });
}

void VoruzaCommonCacheInstance::setDictionaryToDisk(const ns::DictionaryPtr& dictionary, const std::string& guid,
                                                    const VoruzaCommonCacheKey& key)
{
    if (cacheFrozen_ || !dictionary || !useDiskCaching_) {
        return;
    }
    const std::string path = getCacheLocationForGUID(guid, key);
    if (path.empty()) {
        return;
    }
    // One dictionary is written at a time in this cache. recordUse stays under the same lock, so
    // no other dictionary write can come between the file and its record.
    std::lock_guard lock(dictionaryMutex_);
    makeParentFolder(path);
    if (ns::KeyedArchiver::archiveRootObject(ns::Value(dictionary), path)) {
        recordUse(path, getCacheKeyForGUID(guid, key));
    }
}

void VoruzaCommonCacheInstance::setArrayToDisk(const ns::ArrayPtr& array, const std::string& guid,
                                               const VoruzaCommonCacheKey& key)
{
    if (cacheFrozen_ || !array || !useDiskCaching_) {
        return;
    }
    const std::string path = getCacheLocationForGUID(guid, key);
    if (path.empty()) {
        return;
    }
    // Arrays have their own mutex, so an array and a dictionary can be written side by side.
    std::lock_guard lock(arrayMutex_);
    makeParentFolder(path);
    if (ns::KeyedArchiver::archiveRootObject(ns::Value(array), path)) {
        recordUse(path, getCacheKeyForGUID(guid, key));
    }
}

void VoruzaCommonCacheInstance::setDataToDisk(const std::optional<ns::Data>& data, const std::string& guid,
                                              const VoruzaCommonCacheKey& key)
{
    if (cacheFrozen_ || !data || !useDiskCaching_) {
        return;
    }
    const std::string path = getCacheLocationForGUID(guid, key);
    if (path.empty()) {
        return;
    }
    std::lock_guard lock(dataMutex_);
    makeParentFolder(path);
    // The bytes go to the file without an archive around them, which is why the matching reader
    // returns the plain contents.
    if (fm_->writeData(*data, path, true)) {
        recordUse(path, getCacheKeyForGUID(guid, key));
    }
}

// The null test here avoids queueing a job that would have nothing to write. The caller returns
// before the file exists.
void VoruzaCommonCacheInstance::setObjectToDisk(const ns::Archivable& object, const std::string& guid,
                                                const VoruzaCommonCacheKey& key)
{
    if (cacheFrozen_ || object.isNull() || !useDiskCaching_) {
        return;
    }
    const std::string path = getCacheLocationForGUID(guid, key);
    if (path.empty()) {
        return;
    }
    const std::string cacheKey = getCacheKeyForGUID(guid, key);
    handOff(ns::dispatch::Priority::Background, [self = shared_from_this(), object, path, cacheKey] {
        // Copied before objectMutex_ is taken, so a slow copy does not hold up the writing of
        // other objects.
        const ns::Archivable copy = object.copy();
        std::lock_guard lock(self->objectMutex_);
        // A copy can itself come out null, and then no file is written.
        if (copy.isNull()) {
            return;
        }
        makeParentFolder(path);
        if (ns::KeyedArchiver::archiveRootObject(copy, path)) {
            self->recordUse(path, cacheKey);
        }
    });
}

// Gets.

void VoruzaCommonCacheInstance::dropDamaged(const std::string& path, const std::string& cacheKey)
{
    // Clears the item from disk, tables and memory together. The next get is then a plain miss
    // instead of another failed decoding.
    fm_->removeItemOrLog(path);
    removeEntryFromCacheMetadata(cacheKey);
    memCache_->removeObjectForKey(cacheKey);
}

// The disk half of the getters that return a value, run on the caller's thread. The options do not
// decide whether the disk is read, only whether the item is copied up to memory afterwards.
template <class Item>
std::optional<Item> VoruzaCommonCacheInstance::readFromDisk(const std::string& guid, const VoruzaCommonCacheKey& key,
                                                            VoruzaCommonCacheOptions options)
{
    if (!useDiskCaching_) {
        return std::nullopt;
    }
    const std::string path = getCacheLocationForGUID(guid, key);
    bool isDirectory = false;
    // A folder is not an item. A guid without a key can name the folder that holds a whole set,
    // and that counts as a miss and must not reach the reader.
    if (path.empty() || !fm_->fileExistsAtPath(path, &isDirectory) || isDirectory) {
        return std::nullopt;
    }
    const std::string cacheKey = getCacheKeyForGUID(guid, key);
    auto item = ItemFile<Item>::read(path);
    if (!item) {
        dropDamaged(path, cacheKey);
        return std::nullopt;
    }
    // Done before the cost lookup below, so the size table holds the present size of this file.
    recordUse(path, cacheKey);
    if ((options & VoruzaCommonCacheOptionMemory) && memCacheSize_ > 0) {
        std::int64_t cost = 0;
        {
            // The lock covers just the lookup. The memory cache, which may call its delegate when
            // it makes room, is entered without it.
            std::lock_guard lock(diskCacheMetadataMutex_);
            auto it = diskCacheObjectSizes_.find(cacheKey);
            cost = it == diskCacheObjectSizes_.end() ? 0 : it->second;
        }
        // The cost is the file's size on disk, or 0 when there is no record, and it counts towards
        // the limit set in configureCache.
        memCache_->setObject(std::any(*item), cacheKey, cost);
    }
    return item;
}

// A result that is present can hold a null image, the marker that addImage stores. Callers must
// test the image as well as the optional.
std::optional<cg::Image> VoruzaCommonCacheInstance::getImageFromGUID(const std::string& guid,
                                                                     const VoruzaCommonCacheKey& key,
                                                                     VoruzaCommonCacheOptions options)
{
    // The guid needs no test here. Adds refuse a bad guid, so memory holds nothing under it, and
    // the disk path comes out empty.
    if (key && !isAcceptableName(*key)) {
        return std::nullopt;
    }
    std::any hit = memCache_->objectForKey(getCacheKeyForGUID(guid, key));
    if (auto* image = std::any_cast<cg::Image>(&hit)) {
        return *image;
    }
    return readFromDisk<cg::Image>(guid, key, options);
}

// If memory holds an item of another type under this address, the call goes on to disk and returns
// the bytes of that item's file, when there is one.
std::optional<ns::Data> VoruzaCommonCacheInstance::getDataFromGUID(const std::string& guid,
                                                                   const VoruzaCommonCacheKey& key,
                                                                   VoruzaCommonCacheOptions options)
{
    if (key && !isAcceptableName(*key)) {
        return std::nullopt;
    }
    std::any hit = memCache_->objectForKey(getCacheKeyForGUID(guid, key));
    if (auto* data = std::any_cast<ns::Data>(&hit)) {
        return *data;
    }
    return readFromDisk<ns::Data>(guid, key, options);
}

// Shared body of the getters that answer through handlers. A memory hit ends the call here, and
// everything else, a stored item of another type included, goes on to getFromDisk.
template <class Item, class Handler>
void VoruzaCommonCacheInstance::getFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                            VoruzaCommonCacheOptions options, Handler onHit,
                                            VoruzaCommonCacheQueue hitQueue, VoruzaCommonCacheMissHandler onMiss,
                                            VoruzaCommonCacheQueue missQueue)
{
    // A refused name is not looked up in memory. It still goes on to getFromDisk and ends in the
    // miss handler, so the caller gets an answer.
    const bool acceptable = isAcceptableName(guid) && (!key || isAcceptableName(*key));
    std::any hit = acceptable ? memCache_->objectForKey(getCacheKeyForGUID(guid, key)) : std::any();
    if (auto* item = std::any_cast<Item>(&hit)) {
        // If the main queue was asked for and this is the main thread, the handler runs before the
        // call returns. With no queue named it is posted to the main queue and runs later, even
        // when called from the main thread.
        if (hitQueue && hitQueue == ns::OperationQueue::mainQueue() && ns::RunLoop::isMainThread()) {
            if (onHit) {
                onHit(*item, VoruzaCommonCacheHitLocationMemory);
            }
        } else {
            callHitHandler(onHit, hitQueue, *item, VoruzaCommonCacheHitLocationMemory);
        }
        return;
    }
    getFromDisk<Item>(guid, key, options, std::move(onHit), std::move(hitQueue), std::move(onMiss),
                      std::move(missQueue));
}

// Tells the caller the outcome of the disk lookup, with the file work done in a background job. As
// in readFromDisk, the options only control the copy to memory.
template <class Item, class Handler>
void VoruzaCommonCacheInstance::getFromDisk(const std::string& guid, const VoruzaCommonCacheKey& key,
                                            VoruzaCommonCacheOptions options, Handler onHit,
                                            VoruzaCommonCacheQueue hitQueue, VoruzaCommonCacheMissHandler onMiss,
                                            VoruzaCommonCacheQueue missQueue)
{
    // With the disk level off the miss is reported right away, and without a queue the handler
    // runs before this call returns.
    if (!useDiskCaching_) {
        callMissHandler(onMiss, missQueue);
        return;
    }
    // The job holds its own copies of the handlers and queues, and self keeps the cache alive
    // until it has finished.
    handOff(ns::dispatch::Priority::Default,
            [self = shared_from_this(), guid, key, options, onHit, hitQueue, onMiss, missQueue] {
                const std::string path = self->getCacheLocationForGUID(guid, key);
                bool isDirectory = false;
                if (path.empty() || !self->fm_->fileExistsAtPath(path, &isDirectory) || isDirectory) {
                    self->callMissHandler(onMiss, missQueue);
                    return;
                }
                const std::string cacheKey = getCacheKeyForGUID(guid, key);
                auto item = ItemFile<Item>::read(path);
                if (!item) {
                    // The caller sees an unreadable file as an ordinary miss, after the file and
                    // its record have been dropped.
                    self->dropDamaged(path, cacheKey);
                    self->callMissHandler(onMiss, missQueue);
                    return;
                }
                self->recordUse(path, cacheKey);
                std::int64_t cost = 0;
                {
                    std::lock_guard lock(self->diskCacheMetadataMutex_);
                    auto it = self->diskCacheObjectSizes_.find(cacheKey);
                    cost = it == self->diskCacheObjectSizes_.end() ? 0 : it->second;
                }
                // The handler is queued before the item goes into memory. A handler that asks for
                // the same item at once may therefore be answered from disk again.
                callHitHandler(onHit, hitQueue, *item, VoruzaCommonCacheHitLocationDisk);
                if ((options & VoruzaCommonCacheOptionMemory) && self->memCacheSize_ > 0) {
                    self->memCache_->setObject(std::any(*item), cacheKey, cost);
                }
            });
}

// The handler getters from here on differ only in the Item type they fix. It decides both the type
// expected in memory and the ItemFile reader used for the file.
void VoruzaCommonCacheInstance::getImageFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                                 VoruzaCommonCacheOptions options,
                                                 VoruzaCommonCacheImageHitHandler onHit,
                                                 VoruzaCommonCacheQueue hitQueue, VoruzaCommonCacheMissHandler onMiss,
                                                 VoruzaCommonCacheQueue missQueue)
{
    getFromGUID<cg::Image>(guid, key, options, std::move(onHit), std::move(hitQueue), std::move(onMiss),
                           std::move(missQueue));
}

void VoruzaCommonCacheInstance::getDictionaryFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                                      VoruzaCommonCacheOptions options,
                                                      VoruzaCommonCacheDictionaryHitHandler onHit,
                                                      VoruzaCommonCacheQueue hitQueue,
                                                      VoruzaCommonCacheMissHandler onMiss,
                                                      VoruzaCommonCacheQueue missQueue)
{
    getFromGUID<ns::DictionaryPtr>(guid, key, options, std::move(onHit), std::move(hitQueue), std::move(onMiss),
                                   std::move(missQueue));
}

void VoruzaCommonCacheInstance::getArrayFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                                 VoruzaCommonCacheOptions options,
                                                 VoruzaCommonCacheArrayHitHandler onHit,
                                                 VoruzaCommonCacheQueue hitQueue, VoruzaCommonCacheMissHandler onMiss,
                                                 VoruzaCommonCacheQueue missQueue)
{
    getFromGUID<ns::ArrayPtr>(guid, key, options, std::move(onHit), std::move(hitQueue), std::move(onMiss),
                              std::move(missQueue));
}

void VoruzaCommonCacheInstance::getDataFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                                VoruzaCommonCacheOptions options, VoruzaCommonCacheDataHitHandler onHit,
                                                VoruzaCommonCacheQueue hitQueue, VoruzaCommonCacheMissHandler onMiss,
                                                VoruzaCommonCacheQueue missQueue)
{
    getFromGUID<ns::Data>(guid, key, options, std::move(onHit), std::move(hitQueue), std::move(onMiss),
                          std::move(missQueue));
}

void VoruzaCommonCacheInstance::getObjectFromGUID(const std::string& guid, const VoruzaCommonCacheKey& key,
                                                  VoruzaCommonCacheOptions options,
                                                  VoruzaCommonCacheObjectHitHandler onHit,
                                                  VoruzaCommonCacheQueue hitQueue, VoruzaCommonCacheMissHandler onMiss,
                                                  VoruzaCommonCacheQueue missQueue)
{
    getFromGUID<ns::Archivable>(guid, key, options, std::move(onHit), std::move(hitQueue), std::move(onMiss),
                                std::move(missQueue));
}

// Without a queue the handler runs at once on the current thread, which is a background thread
// when the disk job calls this. Hits behave differently and go to the main queue when none is
// named.
void VoruzaCommonCacheInstance::callMissHandler(const VoruzaCommonCacheMissHandler& onMiss,
                                                const VoruzaCommonCacheQueue& queue)
{
    if (!onMiss) {
        return;
    }
    if (queue) {
        queue->addOperationWithBlock(onMiss);
    } else {
        onMiss();
    }
}

// Presence, removal, timestamps.

bool VoruzaCommonCacheInstance::containsItemWithGUID(const std::string& guid, const VoruzaCommonCacheKey& key)
{
    if (!isAcceptableName(guid) || (key && !isAcceptableName(*key))) {
        return false;
    }
    // The type is not looked at, and a null image marker counts as present. This can answer yes
    // where a get for another type misses.
    if (memCache_->objectForKey(getCacheKeyForGUID(guid, key)).has_value()) {
        return true;
    }
    // The file is neither read nor recorded as used, so asking does not move the item in the LRU
    // order.
    const std::string path = getCacheLocationForGUID(guid, key);
    return !path.empty() && fm_->fileExistsAtPath(path);
}

void VoruzaCommonCacheInstance::removeItemWithGUID(const std::string& guid, const VoruzaCommonCacheKey& key)
{
    // Ignored without an error while the cache is frozen.
    if (cacheFrozen_) {
        return;
    }
    const std::string path = getCacheLocationForGUID(guid, key);
    if (path.empty()) {
        return;
    }
    // With a key, one item goes. The memory copy is dropped even when there is no file, for items
    // that were added to memory alone.
    if (key) {
        const std::string cacheKey = getCacheKeyForGUID(guid, key);
        memCache_->removeObjectForKey(cacheKey);
        if (fm_->fileExistsAtPath(path)) {
            fm_->removeItemOrLog(path);
            removeEntryFromCacheMetadata(cacheKey);
        }
        return;
    }
    // Without a key the address stands for the whole guid. Its items can sit in memory under
    // longer keys such as "g/k", so the memory level is emptied as a whole.
    clearMemCache();
    if (fm_->fileExistsAtPath(path)) {
        fm_->removeItemOrLog(path);
    }
}

void VoruzaCommonCacheInstance::removeSetWithGUID(const std::string& guid)
{
    if (cacheFrozen_) {
        return;
    }
    const std::string dir = getCacheDirectoryForGUID(guid);
    if (dir.empty()) {
        return;
    }
    // As for a removal without a key, the memory level is emptied entirely and not just for this
    // guid.
    clearMemCache();
    bool isDirectory = false;
    if (!fm_->fileExistsAtPath(dir, &isDirectory) || !isDirectory) {
        return;
    }
    // The names must be read before the folder is deleted, because they are needed to find the
    // records. Guid "g" and file "k" give the record key "g/k".
    if (auto names = fm_->contentsOfDirectoryAtPath(dir)) {
        for (const std::string& name : *names) {
            if (name.empty() || name.front() == '.' || name == kModifiedDataName) {
                continue;
            }
            bool entryIsDirectory = false;
            if (fm_->fileExistsAtPath(ns::path::appendingComponent(dir, name), &entryIsDirectory) &&
                !entryIsDirectory) {
                removeEntryFromCacheMetadata(getCacheKeyForGUID(guid, name));
            }
        }
    }
    // Deletes the folder with everything in it, including the files passed over in the loop.
    fm_->removeItemOrLog(dir);
}

// Returns the modification date of the file, without recording a use.
std::optional<ns::Date> VoruzaCommonCacheInstance::timestampForGUID(const std::string& guid,
                                                                    const VoruzaCommonCacheKey& key)
{
    const std::string path = getCacheLocationForGUID(guid, key);
    if (path.empty()) {
        return std::nullopt;
    }
    auto attributes = fm_->attributesOfItemAtPath(path);
    if (!attributes) {
        return std::nullopt;
    }
    return attributes->modificationDate;
}

// The memory cache calls this as its delegate when it pushes an object out. The file on disk is
// left alone, so the item can still be served from there.
void VoruzaCommonCacheInstance::cacheWillEvictObject(ns::Cache&, const std::any& object)
{
    auto info = noticeInfo();
    const ns::Value evicted = noticeValue(object);
    // The entry is left out when the object has no plain value, so observers must expect it to be
    // missing.
    if (!evicted.isNull()) {
        info->setObject(evicted, "evicted object");
    }
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaCommonCacheMemCacheEvictionNotification, this,
                                                                 info);
}

// Disk metadata.

void VoruzaCommonCacheInstance::initDiskCacheMetadata()
{
    namespace fs = std::filesystem;
    // With an error code the file system calls report a missing or unreadable folder instead of
    // throwing, and the tables just gain no entries.
    std::error_code ec;
    if (cacheDir_.empty() || !fs::is_directory(cacheDir_, ec)) {
        return;
    }
    fs::recursive_directory_iterator it(cacheDir_, fs::directory_options::skip_permission_denied, ec);
    const fs::recursive_directory_iterator end;
    // The walk is finished before a record is added, because adding can start an eviction that
    // deletes files in the folder being walked.
    std::vector<std::pair<std::string, std::string>> files;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name.front() == '.') {
            if (it->is_directory(ec)) {
                // Keeps the walk out of hidden folders, so nothing below them is counted or
                // evicted.
                it.disable_recursion_pending();
            }
            continue;
        }
        if (it->is_directory(ec)) {
            continue;
        }
        const std::string path = it->path().string();
        // Cuts the cache folder and the slash after it off the path. With the folder "/r/x7/img"
        // of 9 characters, "/r/x7/img/g/k" from position 10 is "g/k", the same string
        // getCacheKeyForGUID builds for guid "g" and key "k".
        files.emplace_back(path, path.substr(cacheDir_.size() + 1));
    }
    for (const auto& [path, cacheKey] : files) {
        addEntryToCacheMetadata(path, cacheKey);
    }
}

// Used for new, rewritten and merely read files alike. The size and times are taken from the file
// itself, and a file that has vanished leaves the tables unchanged.
void VoruzaCommonCacheInstance::addEntryToCacheMetadata(const std::string& path, const std::string& cacheKey)
{
    auto times = ns::fileTimesAtPath(path);
    if (!times) {
        return;
    }
    std::int64_t total = 0;
    {
        std::lock_guard lock(diskCacheMetadataMutex_);
        const std::int64_t size = std::int64_t(times->size);
        auto it = diskCacheObjectSizes_.find(cacheKey);
        // A known file adds only its change in size. One that grows from 100 to 150 bytes adds 50,
        // where a new file of 150 bytes adds all of it.
        currentDiskCacheSize_ += it == diskCacheObjectSizes_.end() ? size : size - it->second;
        diskCacheAccessTimes_[cacheKey] = times->access;
        diskCacheCreateTimes_[cacheKey] = times->creation;
        diskCacheObjectSizes_[cacheKey] = size;
        total = currentDiskCacheSize_;
    }
    // Works on a copy of the total, after the lock is released, so that logging and starting the
    // eviction do not hold up other threads.
    if (total > evictionThreshold()) {
        cacheLog("===== Sync eviction event at %@", {ns::Value(ns::Date::now())});
        cacheEviction();
        // One pass deletes ten files at most, which may not be enough. The timer checks again
        // until the total is down.
        if (!repeatingTimer()) {
            startRepeatingTimer();
        }
    }
}

void VoruzaCommonCacheInstance::removeEntryFromCacheMetadata(const std::string& cacheKey)
{
    std::int64_t total = 0;
    {
        std::lock_guard lock(diskCacheMetadataMutex_);
        auto it = diskCacheObjectSizes_.find(cacheKey);
        // A key without a record takes nothing off the total, so dropping the same record twice
        // does not distort it.
        currentDiskCacheSize_ -= it == diskCacheObjectSizes_.end() ? 0 : it->second;
        diskCacheObjectSizes_.erase(cacheKey);
        diskCacheAccessTimes_.erase(cacheKey);
        diskCacheCreateTimes_.erase(cacheKey);
        total = currentDiskCacheSize_;
    }
    // A total exactly at the threshold neither starts nor stops the timer, since adding tests with
    // > and this with <. During an eviction pass the metadata mutex is still held here and
    // timerMutex_ is taken inside it. Code that took the two in the opposite order could deadlock.
    if (total < evictionThreshold() && repeatingTimer()) {
        cacheLog("===== Sync stop timer at %@", {ns::Value(ns::Date::now())});
        cacheLog("Stopping eviction timer: %ld < %ld", {total, evictionThreshold()});
        stopRepeatingTimer();
    }
}

// Adds up the size table, whereas currentDiskCacheSize returns the running total. cacheEviction
// uses this sum to set the running total afresh after a pass.
std::int64_t VoruzaCommonCacheInstance::getCurrentDiskCacheSize()
{
    std::lock_guard lock(diskCacheMetadataMutex_);
    std::int64_t sum = 0;
    for (const auto& [key, size] : diskCacheObjectSizes_) {
        sum += size;
    }
    return sum;
}

std::int64_t VoruzaCommonCacheInstance::currentDiskCacheSize()
{
    std::lock_guard lock(diskCacheMetadataMutex_);
    return currentDiskCacheSize_;
}

// Eviction.

void VoruzaCommonCacheInstance::cacheEviction()
{
    handOff(ns::dispatch::Priority::Default, [self = shared_from_this()] {
        // Held for the whole pass. evictionPass, sortedKeys and getCurrentDiskCacheSize take it
        // again on the same thread, so this mutex has to be re-entrant.
        std::lock_guard lock(self->diskCacheMetadataMutex_);
        // Judged when the job runs, not when it was queued, because other threads may have added
        // or removed files in between.
        const bool critical = self->currentDiskCacheSize_ > self->criticalThreshold();
        const std::int64_t threshold = critical ? self->criticalThreshold() : self->evictionThreshold();
        const char* mode = critical ? "Critical" : "Normal";
        self->cacheLog("%@ eviction: %ld > %ld", {mode, self->currentDiskCacheSize_, threshold});
        const std::int64_t flag = critical ? 1 : 0;
        switch (self->evictionPolicy_) {
        case VoruzaCommonCacheEvictionLargeObjectFirst:
            self->LargeObjectFirstEviction(flag);
            break;
        case VoruzaCommonCacheEvictionFIFO:
            self->FIFOEviction(flag);
            break;
        default:
            self->LRUEviction(flag);
            break;
        }
        self->currentDiskCacheSize_ = self->getCurrentDiskCacheSize();
        self->cacheLog("After eviction: %ld - %ld are %@",
                       {self->currentDiskCacheSize_, threshold,
                        self->currentDiskCacheSize_ > threshold ? "UNORDERED" : "in order"});
    });
}

// Returns up to `count` keys, the first to be evicted in front. The order comes from one of the
// three tables: sizes, creation times or access times.
std::vector<std::string> VoruzaCommonCacheInstance::sortedKeys(int policy, std::size_t count)
{
    std::lock_guard lock(diskCacheMetadataMutex_);
    std::vector<std::string> keys;
    // Pointers into the table are ordered, and only the first `count` of them: a pass needs ten at most.
    const auto ordered = [&](auto& order, auto before) {
        // With sizes 10, 50, 30 and 40 and a count of 3, the front becomes 50, 40, 30 and the rest
        // stays unsorted. The min keeps the range within a table that has fewer entries than asked
        // for.
        const std::size_t n = std::min(count, order.size());
        std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(n), order.end(), before);
        keys.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            // The key text is copied, because evictionPass erases table entries while it works
            // through the result, and a pointer to an erased key would dangle.
            keys.push_back(*order[i].second);
        }
    };
    if (policy == VoruzaCommonCacheEvictionLargeObjectFirst) {
        std::vector<std::pair<std::int64_t, const std::string*>> order;
        order.reserve(diskCacheObjectSizes_.size());
        for (const auto& [key, size] : diskCacheObjectSizes_) {
            order.emplace_back(size, &key);
        }
        ordered(order, [](const auto& a, const auto& b) { return a.first > b.first; });
        return keys;
    }
    // Policies other than FIFO end up with the access times, so an unknown value behaves as LRU.
    // Both time tables are sorted with the oldest date first.
    const auto& table = policy == VoruzaCommonCacheEvictionFIFO ? diskCacheCreateTimes_ : diskCacheAccessTimes_;
    std::vector<std::pair<ns::Date, const std::string*>> order;
    order.reserve(table.size());
    for (const auto& [key, date] : table) {
        order.emplace_back(date, &key);
    }
    ordered(order, [](const auto& a, const auto& b) { return a.first < b.first; });
    return keys;
}

std::vector<std::string> VoruzaCommonCacheInstance::keysInEvictionOrder()
{
    // Maps unknown policy values to LRU, as the switch in cacheEviction does, so the order shown
    // matches the order used.
    const int policy =
        evictionPolicy_ == VoruzaCommonCacheEvictionFIFO || evictionPolicy_ == VoruzaCommonCacheEvictionLargeObjectFirst
            ? int(evictionPolicy_)
            : int(VoruzaCommonCacheEvictionLRU);
    return sortedKeys(policy);
}

// Deletes up to one batch of files and does not stop early when the total falls below the
// threshold. The notices go out with the metadata mutex still held.
void VoruzaCommonCacheInstance::evictionPass(int policy, std::int64_t critical)
{
    // Covers both the choice of keys and the removal of their records, so the tables cannot change
    // in between.
    std::lock_guard lock(diskCacheMetadataMutex_);
    const std::int64_t batch = critical == 1 ? kCriticalBatch : kNormalBatch;
    const std::vector<std::string> keys = sortedKeys(policy, std::size_t(batch));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string& key = keys[i];
        const std::string path = ns::path::appendingComponent(cacheDir_, key);
        // A file that cannot be deleted but still exists keeps its record. Its size goes on
        // counting, and a later pass can try it again.
        if (fm_->removeItemAtPath(path)) {
            removeEntryFromCacheMetadata(key);
            diskCacheEvictionNotification(key, policyText(policy));
        } else if (!fm_->fileExistsAtPath(path)) {
            removeEntryFromCacheMetadata(key); // gone from outside: a stale record
        }
    }
}

// The flag is 1 for a critical pass and 0 for a normal one, and only 1 selects the larger batch.
// The same holds for the two methods below.
void VoruzaCommonCacheInstance::LRUEviction(std::int64_t critical)
{
    evictionPass(VoruzaCommonCacheEvictionLRU, critical);
}

void VoruzaCommonCacheInstance::FIFOEviction(std::int64_t critical)
{
    evictionPass(VoruzaCommonCacheEvictionFIFO, critical);
}

void VoruzaCommonCacheInstance::LargeObjectFirstEviction(std::int64_t critical)
{
    evictionPass(VoruzaCommonCacheEvictionLargeObjectFirst, critical);
}

// Returns a timer only while it exists and has not been cancelled, so callers use the result as a
// test for a running timer.
ns::dispatch::TimerSourcePtr VoruzaCommonCacheInstance::repeatingTimer()
{
    std::lock_guard lock(timerMutex_);
    auto timer = repeatingTimer_.lock();
    return timer && !timer->isCancelled() ? timer : nullptr;
}

void VoruzaCommonCacheInstance::startRepeatingTimer()
{
    auto timer = ns::dispatch::TimerSource::create(ns::dispatch::globalQueue());
    // The running timer holds the cache; the cache holds the timer only weakly.
    timer->setEventHandler([self = shared_from_this()] { self->periodicEviction(); });
    const auto start = ns::Clock::current()->now() + kEvictionInterval;
    // The first event comes five seconds from now, not at once, as the add that starts the timer
    // has already queued a pass.
    timer->setTimer(start, kEvictionInterval);
    std::shared_ptr<ns::dispatch::TimerSource> previous;
    {
        std::lock_guard lock(timerMutex_);
        // Two threads can both find no timer and each start one. The later one takes over the
        // pointer and the earlier one is cancelled, so a single timer goes on running.
        previous = repeatingTimer_.lock();
        repeatingTimer_ = timer;
    }
    if (previous) {
        previous->cancel();
    }
    // A dispatch timer delivers no events before it is resumed, so the handler and the times are
    // in place by then.
    timer->resume();
}

void VoruzaCommonCacheInstance::stopRepeatingTimer()
{
    std::shared_ptr<ns::dispatch::TimerSource> timer;
    {
        std::lock_guard lock(timerMutex_);
        // Taken out and reset under the lock, then cancelled outside it. A second caller finds the
        // pointer empty and does nothing.
        timer = repeatingTimer_.lock();
        repeatingTimer_.reset();
    }
    if (timer) {
        timer->cancel();
    }
}

void VoruzaCommonCacheInstance::periodicEviction()
{
    // The timer event only queues this job, so the check counts as background work that
    // waitForBackgroundWork covers.
    handOff(ns::dispatch::Priority::Default, [self = shared_from_this()] {
        self->cacheLog("***** Async eviction event at %@", {ns::Value(ns::Date::now())});
        const std::int64_t total = self->currentDiskCacheSize();
        if (total > self->evictionThreshold()) {
            self->cacheEviction();
        } else {
            self->cacheLog("Stopping eviction timer: %ld < %ld", {total, self->evictionThreshold()});
            if (self->repeatingTimer()) {
                self->stopRepeatingTimer();
            }
        }
    });
}

// Carries the cache key under the same "evicted object" entry that a memory eviction uses for the
// item's value, plus the name of the policy.
void VoruzaCommonCacheInstance::diskCacheEvictionNotification(const std::string& cacheKey, const std::string& policy)
{
    auto info = noticeInfo();
    info->setObject(ns::Value(cacheKey), "evicted object");
    info->setObject(ns::Value(policy), "policy");
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaCommonCacheDiskCacheEvictionNotification, this,
                                                                 info);
}

// Statistics and diagnostics.

void VoruzaCommonCacheInstance::logMemCacheHit(const std::string& guid, const std::string& key, double latency)
{
    // Counts and latency sums are kept whether or not verbose logging is on. printStatistics later
    // divides the sums by the counts.
    ++memCacheHits_;
    memCacheLatency_ += latency;
    cacheLog("MemCacheHit: %@-%@. Latency: %.3f ms.  Cache Size: %ld", {guid, key, latency, currentDiskCacheSize()});
}

void VoruzaCommonCacheInstance::logDiskCacheHit(const std::string& guid, const std::string& key, double latency)
{
    ++diskCacheHits_;
    diskCacheLatency_ += latency;
    cacheLog("DiskCacheHit: %@-%@. Latency: %.3f ms.  Cache Size: %ld", {guid, key, latency, currentDiskCacheSize()});
}

void VoruzaCommonCacheInstance::logCacheMiss(const std::string& key, double latency)
{
    ++cacheMisses_;
    // This sum holds the latencies of misses, and printStatistics reports it as the miss average.
    qjStoreLatency_ += latency;
    cacheLog("CacheMiss: %@. Latency: %.3f ms.  Cache Size: %ld", {key, latency, currentDiskCacheSize()});
}

// clearCache calls this, so the statistics cover the time since the last clear.
void VoruzaCommonCacheInstance::resetCounters()
{
    memCacheHits_ = 0;
    diskCacheHits_ = 0;
    cacheMisses_ = 0;
    memCacheLatency_ = 0;
    diskCacheLatency_ = 0;
    qjStoreLatency_ = 0;
}

void VoruzaCommonCacheInstance::cacheLog(std::string_view format, std::initializer_list<ns::FormatArg> args)
{
    // Saves the formatting when logging is off. The arguments are still worked out by the caller,
    // so a call that passes currentDiskCacheSize() takes the metadata mutex in either case.
    if (!VoruzaCommonCache::isVerboseLoggingOn()) {
        return;
    }
    auto line = ns::formatChecked(format, args);
    // A line that cannot be formatted is left out without a message.
    if (line) {
        ns::logInfo(*line);
    }
}

void VoruzaCommonCacheInstance::printStatistics()
{
    if (!VoruzaCommonCache::isVerboseLoggingOn()) {
        return;
    }
    // Read once into locals, so the rates and the total below come from the same numbers.
    const std::int64_t h = memCacheHits_, g = diskCacheHits_, m = cacheMisses_;
    const std::int64_t s = h + g + m;
    // With 6 memory hits, 3 disk hits and 1 miss the rates are 60, 30 and 10 percent. With no
    // requests yet the result is 0 instead of a division by zero.
    const auto rate = [s](std::int64_t n) { return s == 0 ? 0.0 : double(n) * 100.0 / double(s); };
    const auto average = [](double sum, std::int64_t n) { return n == 0 ? 0.0 : sum / double(n); };
    const std::string rule(53, '=');
    cacheLog("");
    cacheLog("%@", {rule});
    cacheLog("Cache Stats:");
    cacheLog("");
    cacheLog("%@  %6.2f%%  %6d", {"Memory cache hit rate:", rate(h), h});
    cacheLog("%@  %6.2f%%  %6d", {"Disk cache hit rate:  ", rate(g), g});
    cacheLog("%@  %6.2f%%  %6d", {"Cache miss rate:      ", rate(m), m});
    cacheLog("%@  %6.2f%%  %6d", {"Total:                ", rate(h) + rate(g) + rate(m), s});
    cacheLog("");
    const double memLatency = memCacheLatency_, diskLatency = diskCacheLatency_, missLatency = qjStoreLatency_;
    cacheLog("%@  %9.3f ms", {"Memory cache avg. latency:", average(memLatency, h)});
    cacheLog("%@  %9.3f ms", {"Disk cache avg. latency:  ", average(diskLatency, g)});
    cacheLog("%@  %9.3f ms", {"Cache miss avg. latency:  ", average(missLatency, m)});
    // Divides the sum of the latencies by the number of requests, which is not the mean of the
    // three averages. Six hits at 1 ms, three at 2 ms and one miss at 18 ms give 30 / 10 = 3 ms.
    cacheLog("%@  %9.3f ms", {"Overall avg. latency:     ", average(memLatency + diskLatency + missLatency, s)});
    cacheLog("");
    const std::int64_t total = currentDiskCacheSize();
    // A cache without a disk level uses none of it.
    const double usage = diskCacheSize_ > 0 ? double(total) * 100.0 / double(diskCacheSize_) : 0.0;
    cacheLog("Disk Cache Usage: %6.2f%%  %d bytes", {usage, total});
    cacheLog("");
    cacheLog("%@", {rule});
    cacheLog("");
}

void VoruzaCommonCacheInstance::printDiskCacheMetadata()
{
    if (!VoruzaCommonCache::isVerboseLoggingOn()) {
        return;
    }
    cacheLog("%@", {std::string(44, '=')});
    cacheLog("Disk Cache Size: %d", {currentDiskCacheSize()});
    cacheLog("Disk Cache Location: %@", {cacheDir_});
    cacheLog(" ");
    // Held while a table is printed. The lookups below use operator[], which would insert an entry
    // for a missing key if another thread erased it after sortedKeys returned.
    std::lock_guard lock(diskCacheMetadataMutex_);
    const auto printTable = [this](int policy, auto valueText) {
        for (const std::string& key : sortedKeys(policy)) {
            cacheLog("  %@: \t\t%@", {valueText(key), key});
        }
    };
    switch (evictionPolicy_) {
    case VoruzaCommonCacheEvictionLargeObjectFirst:
        cacheLog("Eviction Policy: Large Size First");
        cacheLog("Sorted Object Size Dictionary");
        printTable(VoruzaCommonCacheEvictionLargeObjectFirst,
                   [this](const std::string& key) { return std::to_string(diskCacheObjectSizes_[key]); });
        break;
    case VoruzaCommonCacheEvictionLRU:
        cacheLog("Eviction Policy: Least Recently Used");
        cacheLog("Sorted Access Times Dictionary");
        printTable(VoruzaCommonCacheEvictionLRU,
                   [this](const std::string& key) { return dateText(diskCacheAccessTimes_[key]); });
        break;
    case VoruzaCommonCacheEvictionFIFO:
        cacheLog("Eviction Policy: First In First Out");
        cacheLog("Sorted Creation Times Dictionary");
        printTable(VoruzaCommonCacheEvictionFIFO,
                   [this](const std::string& key) { return dateText(diskCacheCreateTimes_[key]); });
        break;
    // A policy value outside the three cases prints no table, although eviction would treat it as
    // LRU.
    default:
        break;
    }
    cacheLog(" ");
}

void VoruzaCommonCacheInstance::waitForBackgroundWork()
{
    // Covers jobs queued by other jobs too, such as the pass that periodicEviction starts, because
    // they join the group before the first job leaves it. Handlers posted to operation queues are
    // not part of the group and may still be waiting. A job of this cache must not call this, as
    // it would wait for itself.
    backgroundWork_->wait();
}
