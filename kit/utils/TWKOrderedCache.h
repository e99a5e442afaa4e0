#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A capacity-bounded cache of objects by key, most recent first, holding its objects strongly.
class TWKOrderedCache {
public:
    using Object = std::shared_ptr<const void>;

    static std::shared_ptr<TWKOrderedCache> create() { return std::make_shared<TWKOrderedCache>(); }

    std::size_t cacheSize() const { return capacity_; }
    // Lowering the capacity drops keys from the least recent end, telling the overflow block of each.
    void setCacheSize(std::size_t capacity);
    void setReinsertDuplicateKeysAtBottom(bool value) { reinsertAtBottom_ = value; }
    void setOverflowBlock(std::function<void(const std::string& key)> block) { overflow_ = std::move(block); }

    void put(Object object, const std::string& key);
    Object objectForKey(const std::string& key) const;
    // Most recent first.
    const std::vector<std::string>& keys() const { return keys_; }
    void flushCache();

private:
    void dropLeastRecent();

    std::size_t capacity_ = 100;
    bool reinsertAtBottom_ = false;
    std::function<void(const std::string&)> overflow_;
    std::vector<std::string> keys_;
    std::map<std::string, Object> objects_;
};

// The shared image caches: page thumbnails and previews.
class TWKImageCache {
public:
    static std::shared_ptr<TWKImageCache> instance();

    const std::shared_ptr<TWKOrderedCache>& thumbnailImageCache() const { return thumbnails_; }
    const std::shared_ptr<TWKOrderedCache>& previewImageCache() const { return previews_; }

private:
    std::shared_ptr<TWKOrderedCache> thumbnails_ = TWKOrderedCache::create();
    std::shared_ptr<TWKOrderedCache> previews_ = TWKOrderedCache::create();
};
