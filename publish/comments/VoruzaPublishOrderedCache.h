#pragma once

#include "kit/TWKOrderedCache.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A bounded store of objects by key, newest at the top, evicting from the bottom: the comment widgets' caches and
// request queues. The application kit's ordered cache under the widgets' name, with the platform's nil rules: a
// nil object or key stores nothing, removing a nil key does nothing. No lock of its own.
class VoruzaPublishOrderedCache {
public:
    using OverflowBlock = TWKOrderedCache::OverflowBlock;

    // Capacity 100, a key put again goes to the bottom.
    static std::shared_ptr<VoruzaPublishOrderedCache> init() { return std::make_shared<VoruzaPublishOrderedCache>(); }

    void put(std::any object, const std::optional<std::string>& key);
    // Empty when absent; reading never reorders.
    [[nodiscard]] std::any get(const std::optional<std::string>& key) const;
    template <class T> [[nodiscard]] T getAs(const std::optional<std::string>& key) const
    {
        std::any found = get(key);
        const T* value = std::any_cast<T>(&found);
        return value ? *value : T{};
    }
    // Raises `modified` whether or not the key was there.
    void remove(const std::optional<std::string>& key);
    void removeObjects(std::uint64_t count) { cache_.removeObjects(count); }
    void flushCache() { cache_.flushCache(); }
    [[nodiscard]] std::any getFromTop() const { return cache_.getFromTop(); }
    [[nodiscard]] std::any getFromBottom() const { return cache_.getFromBottom(); }
    // Oldest first.
    [[nodiscard]] std::vector<std::any> allValues() const { return cache_.allValues(); }
    // Top (newest) first.
    [[nodiscard]] std::vector<std::string> keys() const { return cache_.keys(); }
    [[nodiscard]] std::uint64_t count() const { return cache_.count(); }
    [[nodiscard]] std::uint64_t cacheSize() const { return cache_.cacheSize(); }
    void setCacheSize(std::uint64_t size) { cache_.setCacheSize(size); }
    [[nodiscard]] bool reinsertDuplicateKeysAtBottom() const { return cache_.reinsertDuplicateKeysAtBottom(); }
    void setReinsertDuplicateKeysAtBottom(bool atBottom) { cache_.setReinsertDuplicateKeysAtBottom(atBottom); }
    void setOnCacheOverflowed(OverflowBlock block) { cache_.setOnCacheOverflowed(std::move(block)); }
    [[nodiscard]] std::uint64_t modified() const { return cache_.modified(); }
    [[nodiscard]] const std::string& name() const { return cache_.name(); }
    void setName(std::string name) { cache_.setName(std::move(name)); }

private:
    TWKOrderedCache cache_;
};
using VoruzaPublishOrderedCachePtr = std::shared_ptr<VoruzaPublishOrderedCache>;
