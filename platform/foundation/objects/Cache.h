#pragma once

#include <any>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace ns {

class Cache;

// Hears the entries a cache drops on its own (over its cost limit, or under memory pressure); explicit
// removals are the caller's own doing and are not reported.
class CacheDelegate {
public:
    virtual ~CacheDelegate() = default;
    virtual void cacheWillEvictObject(Cache& cache, const std::any& object) = 0;
};

// The platform's memory cache (NSCache), keyed by string. Safe from any thread. Entries stored with a cost
// count toward the total cost limit, and when the total passes it the least recently used costed entries
// go; entries without a cost are never dropped by the limit. The application's memory warning empties every
// cache. The delegate is called with no lock held.
class Cache {
public:
    Cache();
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;
    static std::shared_ptr<Cache> create() { return std::make_shared<Cache>(); }

    // An empty any when the key is absent.
    std::any objectForKey(const std::string& key);
    void setObject(std::any object, const std::string& key, std::int64_t cost = 0);
    void removeObjectForKey(const std::string& key);
    void removeAllObjects();

    // 0: no limit.
    std::int64_t totalCostLimit() const;
    void setTotalCostLimit(std::int64_t limit);
    std::int64_t totalCost() const;
    std::size_t count() const;

    std::string name() const;
    void setName(std::string name);

    std::shared_ptr<CacheDelegate> delegate() const;
    void setDelegate(std::weak_ptr<CacheDelegate> delegate);

    // The application's memory warning (tests call it): every live cache drops all its entries, telling
    // its delegate of each.
    static void didReceiveMemoryWarning();

private:
    struct Entry {
        std::any object;
        std::int64_t cost = 0;
        std::list<std::string>::iterator recency; // valid only for costed entries
    };
    void evictAll();

    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    std::list<std::string> costedByRecency_; // least recently used first
    std::int64_t totalCost_ = 0;
    std::int64_t totalCostLimit_ = 0;
    std::string name_;
    std::weak_ptr<CacheDelegate> delegate_;
};

} // namespace ns
