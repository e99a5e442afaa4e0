#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

// A capacity-bounded cache of values by key, newest at the top, evicting from the bottom. No lock of its own:
// one thread at a time.
class TWKOrderedCache {
public:
    using OverflowBlock = std::function<void(const std::string& key)>;

    TWKOrderedCache() = default;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    std::size_t cacheSize() const { return capacity_; }
    // Lowering the capacity drops keys from the bottom, telling the overflow block of each; to 0 without a
    // block it empties at once.
    void setCacheSize(std::size_t capacity);
    bool reinsertDuplicateKeysAtBottom() const { return reinsertAtBottom_; }
    // Off: a key that is put again goes to the top.
    void setReinsertDuplicateKeysAtBottom(bool atBottom) { reinsertAtBottom_ = atBottom; }
    const OverflowBlock& onCacheOverflowed() const { return overflow_; }
    void setOnCacheOverflowed(OverflowBlock block) { overflow_ = std::move(block); }
    // Raised by every put that stores, every remove, removeObjects and flushCache.
    std::uint64_t modified() const { return modified_; }

    // Nothing for an empty value or a capacity of 0.
    void put(std::any value, const std::string& key);
    // Empty when the key is not cached; the order is not touched.
    std::any get(const std::string& key) const;
    void remove(const std::string& key);
    // Evicts n keys from the bottom (all of them when n exceeds the count).
    void removeObjects(std::size_t n);
    // Empties the cache (through the overflow block when there is one) and keeps its capacity.
    void flushCache();
    std::any getFromTop() const;
    std::any getFromBottom() const;
    // Bottom first.
    std::vector<std::any> allValues() const;
    // Top (newest) first.
    std::vector<std::string> keys() const { return {order_.begin(), order_.end()}; }
    std::size_t count() const { return order_.size(); }

private:
    void evictBottom();

    std::string name_;
    std::size_t capacity_ = 100;
    bool reinsertAtBottom_ = true;
    OverflowBlock overflow_;
    std::uint64_t modified_ = 0;
    std::list<std::string> order_;
    std::map<std::string, std::pair<std::any, std::list<std::string>::iterator>> values_;
};
