#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

// A capacity-bounded cache of objects by key, most recent first, holding its objects strongly.
class TWKOrderedCache {
public:
    using OverflowBlock = std::function<void(const std::string& key)>;

    TWKOrderedCache() = default;

    std::size_t cacheSize() const { return capacity_; }
    // Lowering the capacity drops keys from the least recent end, telling the overflow block of each.
    void setCacheSize(std::size_t capacity);
    bool reinsertDuplicateKeysAtBottom() const { return reinsertAtBottom_; }
    // Off: a key that is put again goes to the top.
    void setReinsertDuplicateKeysAtBottom(bool atBottom) { reinsertAtBottom_ = atBottom; }
    void setOverflowBlock(OverflowBlock block) { overflow_ = std::move(block); }

    // Nothing for an empty object or a capacity of 0.
    void put(std::any object, const std::string& key);
    // Empty when the key is not cached.
    std::any objectForKey(const std::string& key) const;
    void removeObjectForKey(const std::string& key);
    // Most recent first.
    std::vector<std::string> keys() const { return {order_.begin(), order_.end()}; }
    std::size_t count() const { return order_.size(); }
    // Empties the cache and keeps its capacity.
    void flushCache();

private:
    std::size_t capacity_ = 0;
    bool reinsertAtBottom_ = false;
    OverflowBlock overflow_;
    std::list<std::string> order_;
    std::map<std::string, std::pair<std::any, std::list<std::string>::iterator>> objects_;
};
