#include "kit/utils/TWKOrderedCache.h"

#include <algorithm>

void TWKOrderedCache::setCacheSize(std::size_t capacity)
{
    capacity_ = capacity;
    if (capacity == 0 && !overflow_) {
        keys_.clear();
        objects_.clear();
        return;
    }
    while (keys_.size() > capacity_)
        dropLeastRecent();
}

void TWKOrderedCache::dropLeastRecent()
{
    std::string key = keys_.back();
    keys_.pop_back();
    objects_.erase(key);
    if (overflow_)
        overflow_(key);
}

void TWKOrderedCache::put(Object object, const std::string& key)
{
    if (!object || capacity_ == 0)
        return;
    if (auto it = std::find(keys_.begin(), keys_.end(), key); it != keys_.end()) {
        keys_.erase(it);
        objects_.erase(key);
    }
    if (keys_.size() >= capacity_)
        dropLeastRecent();
    if (reinsertAtBottom_)
        keys_.push_back(key);
    else
        keys_.insert(keys_.begin(), key);
    objects_[key] = std::move(object);
}

TWKOrderedCache::Object TWKOrderedCache::objectForKey(const std::string& key) const
{
    auto it = objects_.find(key);
    return it == objects_.end() ? nullptr : it->second;
}

void TWKOrderedCache::flushCache()
{
    std::size_t capacity = capacity_;
    setCacheSize(0);
    setCacheSize(capacity);
}

std::shared_ptr<TWKImageCache> TWKImageCache::instance()
{
    static auto cache = std::make_shared<TWKImageCache>();
    return cache;
}
