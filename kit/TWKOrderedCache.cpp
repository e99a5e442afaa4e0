#include "kit/TWKOrderedCache.h"

void TWKOrderedCache::evictBottom()
{
    std::string key = order_.back();
    order_.pop_back();
    values_.erase(key);
    if (overflow_)
        overflow_(key);
}

void TWKOrderedCache::setCacheSize(std::size_t capacity)
{
    if (capacity >= capacity_) {
        capacity_ = capacity;
        return;
    }
    if (capacity == 0 && !overflow_) {
        order_.clear();
        values_.clear();
        capacity_ = 0;
        return;
    }
    while (order_.size() > capacity)
        evictBottom();
    capacity_ = capacity;
}

void TWKOrderedCache::put(std::any value, const std::string& key)
{
    if (!value.has_value() || capacity_ == 0)
        return;
    bool bottom = false;
    if (auto it = values_.find(key); it != values_.end()) {
        order_.erase(it->second.second);
        values_.erase(it);
        bottom = reinsertAtBottom_;
    }
    if (!order_.empty() && order_.size() >= capacity_)
        evictBottom();
    auto position = bottom ? order_.insert(order_.end(), key) : order_.insert(order_.begin(), key);
    values_[key] = {std::move(value), position};
    ++modified_;
}

std::any TWKOrderedCache::get(const std::string& key) const
{
    auto it = values_.find(key);
    return it == values_.end() ? std::any() : it->second.first;
}

void TWKOrderedCache::remove(const std::string& key)
{
    if (auto it = values_.find(key); it != values_.end()) {
        order_.erase(it->second.second);
        values_.erase(it);
    }
    ++modified_;
}

void TWKOrderedCache::removeObjects(std::size_t n)
{
    std::size_t capacity = capacity_;
    setCacheSize(n > order_.size() ? 0 : order_.size() - n);
    // Restores the capacity however far it went down.
    capacity_ = capacity;
    ++modified_;
}

void TWKOrderedCache::flushCache()
{
    std::size_t capacity = capacity_;
    setCacheSize(0);
    capacity_ = capacity;
    ++modified_;
}

std::any TWKOrderedCache::getFromTop() const
{
    return order_.empty() ? std::any() : get(order_.front());
}

std::any TWKOrderedCache::getFromBottom() const
{
    return order_.empty() ? std::any() : get(order_.back());
}

std::vector<std::any> TWKOrderedCache::allValues() const
{
    std::vector<std::any> all;
    all.reserve(order_.size());
    for (auto it = order_.rbegin(); it != order_.rend(); ++it)
        all.push_back(values_.at(*it).first);
    return all;
}
