#include "kit/TWKOrderedCache.h"

void TWKOrderedCache::setCacheSize(std::size_t capacity)
{
    capacity_ = capacity;
    if (capacity == 0 && !overflow_) {
        order_.clear();
        objects_.clear();
        return;
    }
    while (order_.size() > capacity_) {
        std::string key = order_.back();
        order_.pop_back();
        objects_.erase(key);
        if (overflow_)
            overflow_(key);
    }
}

void TWKOrderedCache::put(std::any object, const std::string& key)
{
    if (!object.has_value() || capacity_ == 0)
        return;
    bool duplicate = false;
    if (auto it = objects_.find(key); it != objects_.end()) {
        order_.erase(it->second.second);
        objects_.erase(it);
        duplicate = true;
    }
    if (order_.size() >= capacity_) {
        objects_.erase(order_.back());
        order_.pop_back();
    }
    auto position = duplicate && reinsertAtBottom_ ? order_.insert(order_.end(), key) : order_.insert(order_.begin(), key);
    objects_[key] = {std::move(object), position};
}

std::any TWKOrderedCache::objectForKey(const std::string& key) const
{
    auto it = objects_.find(key);
    return it == objects_.end() ? std::any() : it->second.first;
}

void TWKOrderedCache::removeObjectForKey(const std::string& key)
{
    if (auto it = objects_.find(key); it != objects_.end()) {
        order_.erase(it->second.second);
        objects_.erase(it);
    }
}

void TWKOrderedCache::flushCache()
{
    std::size_t capacity = capacity_;
    setCacheSize(0);
    setCacheSize(capacity);
}
