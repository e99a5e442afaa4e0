/*
 * Keeps objects by key in entries_, with the keys of costed entries also in costedByRecency_, so
 * the entry to drop next is at its front. Lookups move a costed key to the back, and setObject
 * drops from the front while the total is over the limit. Live caches are listed in a process-wide
 * registry, through which a memory warning empties each one. Dropped objects are moved out under
 * mutex_ and reported to the delegate after it is released.
 */
#include "platform/foundation/objects/Cache.h"

#include <set>
#include <utility>
#include <vector>

namespace ns {

namespace {

// Live caches, for the memory warning.
struct Registry {
    std::mutex mutex;
    std::set<Cache*> caches;
};

Registry& registry()
{
    static auto* r = new Registry; // never destroyed: caches may die during static destruction
    return *r;
}

} // namespace

Cache::Cache()
{
    std::lock_guard lock(registry().mutex);
    registry().caches.insert(this);
}

Cache::~Cache()
{
    std::lock_guard lock(registry().mutex);
    registry().caches.erase(this);
}

std::any Cache::objectForKey(const std::string& key)
{
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        return {};
    }
    // Entries without a cost have no node in the list, so their recency must not be used. splice
    // moves the node itself, which keeps the stored iterator valid.
    if (it->second.cost > 0) {
        costedByRecency_.splice(costedByRecency_.end(), costedByRecency_, it->second.recency);
    }
    return it->second.object;
}

void Cache::setObject(std::any object, const std::string& key, std::int64_t cost)
{
    // A negative cost counts as none; it would otherwise lower the total.
    if (cost < 0) {
        cost = 0;
    }
    std::vector<std::any> evicted;
    std::any replaced; // released outside the lock
    std::shared_ptr<CacheDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        if (it != entries_.end()) {
            replaced = std::move(it->second.object);
            // The old cost leaves the total before the new one is added: replacing a cost of 4
            // with 6 in a total of 10 gives 12, not 16.
            if (it->second.cost > 0) {
                totalCost_ -= it->second.cost;
                costedByRecency_.erase(it->second.recency);
            }
            entries_.erase(it);
        }
        Entry entry{std::move(object), cost, {}};
        if (cost > 0) {
            entry.recency = costedByRecency_.insert(costedByRecency_.end(), key);
            totalCost_ += cost;
        }
        entries_.emplace(key, std::move(entry));
        // With a limit of 10, adding b at cost 5 to a at cost 6 makes 11, so a goes and 5 remains.
        // An entry that alone costs more than the limit drops everything costed, itself included.
        while (totalCostLimit_ > 0 && totalCost_ > totalCostLimit_ && !costedByRecency_.empty()) {
            // Always found, since each key in the list has its entry in the map; the two must
            // change together.
            auto victim = entries_.find(costedByRecency_.front());
            costedByRecency_.pop_front();
            totalCost_ -= victim->second.cost;
            evicted.push_back(std::move(victim->second.object));
            entries_.erase(victim);
        }
        if (!evicted.empty()) {
            // The strong reference keeps the delegate alive through the calls below.
            delegate = delegate_.lock();
        }
    }
    if (delegate) {
        for (const auto& object : evicted) {
            delegate->cacheWillEvictObject(*this, object);
        }
    }
}

void Cache::removeObjectForKey(const std::string& key)
{
    // Declared before the lock and so destroyed after it: the object's destructor runs with mutex_
    // free and may use this cache.
    std::any removed;
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        return;
    }
    removed = std::move(it->second.object);
    if (it->second.cost > 0) {
        totalCost_ -= it->second.cost;
        costedByRecency_.erase(it->second.recency);
    }
    entries_.erase(it);
}

void Cache::removeAllObjects()
{
    // Outlives the lock for the same reason as in removeObjectForKey.
    std::map<std::string, Entry> removed;
    std::lock_guard lock(mutex_);
    removed.swap(entries_);
    costedByRecency_.clear();
    totalCost_ = 0;
}

void Cache::evictAll()
{
    std::map<std::string, Entry> evicted;
    std::shared_ptr<CacheDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        // Takes the entries without a cost too, unlike the limit in setObject.
        evicted.swap(entries_);
        costedByRecency_.clear();
        totalCost_ = 0;
        delegate = delegate_.lock();
    }
    if (delegate) {
        for (const auto& [key, entry] : evicted) {
            delegate->cacheWillEvictObject(*this, entry.object);
        }
    }
}

std::int64_t Cache::totalCostLimit() const
{
    std::lock_guard lock(mutex_);
    return totalCostLimit_;
}

void Cache::setTotalCostLimit(std::int64_t limit)
{
    std::lock_guard lock(mutex_);
    // A lower limit drops nothing here; it is applied by the next setObject.
    totalCostLimit_ = limit > 0 ? limit : 0;
}

std::int64_t Cache::totalCost() const
{
    std::lock_guard lock(mutex_);
    return totalCost_;
}

std::size_t Cache::count() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::string Cache::name() const
{
    std::lock_guard lock(mutex_);
    return name_;
}

void Cache::setName(std::string name)
{
    std::lock_guard lock(mutex_);
    name_ = std::move(name);
}

std::shared_ptr<CacheDelegate> Cache::delegate() const
{
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void Cache::setDelegate(std::weak_ptr<CacheDelegate> delegate)
{
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

void Cache::didReceiveMemoryWarning()
{
    // The registry lock is held while caches empty, so none can be destroyed meanwhile; a delegate must
    // not make or destroy a cache from its notice.
    std::lock_guard lock(registry().mutex);
    for (Cache* cache : registry().caches) {
        // Takes each cache's mutex_ under the registry lock, so code holding a mutex_ must not go
        // for the registry.
        cache->evictAll();
    }
}

} // namespace ns
