/*
 * Keeps answers to GET requests in memory under their absolute URL and evicts by recency once
 * their total cost passes the capacity. The map holds the answers, and each entry points at its
 * key in the recency list; map, list and total change together under one mutex. A lookup returns
 * an answer whether or not it has expired, so the caller has to ask isFresh.
 */
#include "platform/net/URLCache.h"

#include <algorithm>
#include <cctype>

namespace ns {

namespace {

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The seconds of "max-age" in a Cache-Control value; none when absent or "no-cache"/"no-store" is there.
std::optional<long long> maxAge(const std::string& value)
{
    // Lowercased so that directives match in any case: "Public, Max-Age=60" gives 60, and
    // "max-age=" without digits gives none.
    std::string text = lowered(value);
    if (text.find("no-cache") != std::string::npos || text.find("no-store") != std::string::npos)
        return std::nullopt;
    std::size_t at = text.find("max-age=");
    if (at == std::string::npos)
        return std::nullopt;
    at += 8;
    long long seconds = 0;
    std::size_t digits = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && digits < 12; ++at, ++digits)
        seconds = seconds * 10 + (text[at] - '0');
    return digits ? std::optional<long long>(seconds) : std::nullopt;
}

} // namespace

bool CachedURLResponse::isFresh(Clock::TimePoint now) const
{
    auto control = response_.valueForHTTPHeaderField("Cache-Control");
    if (!control)
        return false;
    auto age = maxAge(*control);
    // The limit itself is already stale: with max-age=60 an answer is fresh at 59 seconds but not
    // at 60.
    return age && now - stored_ < std::chrono::seconds(*age);
}

// No key means the method is not GET, and the callers then do nothing. Request headers are not
// part of the key, so requests that differ only in them share one entry.
std::optional<std::string> URLCache::keyFor(const URLRequest& request)
{
    std::string method = lowered(request.HTTPMethod());
    if (method != "get")
        return std::nullopt;
    return request.url().absoluteString();
}

CachedURLResponsePtr URLCache::cachedResponseForRequest(const URLRequest& request)
{
    auto key = keyFor(request);
    if (!key)
        return nullptr;
    std::lock_guard lock(mutex_);
    auto it = entries_.find(*key);
    if (it == entries_.end())
        return nullptr;
    // Moving the node to the front keeps the entry's `use` iterator valid.
    recency_.splice(recency_.begin(), recency_, it->second.use);
    return it->second.response;
}

void URLCache::storeCachedResponse(CachedURLResponsePtr response, const URLRequest& forRequest)
{
    auto key = keyFor(forRequest);
    if (!key || !response)
        return;
    std::size_t cost = response->data().length() + key->size();
    for (const auto& [name, value] : response->response().allHeaderFields())
        cost += name.size() + value.size();
    std::lock_guard lock(mutex_);
    // The older answer goes before the size check, so a new one too large to keep still displaces
    // it.
    if (auto it = entries_.find(*key); it != entries_.end())
        removeLocked(it);
    // An answer that would fill the whole cache is not kept at all.
    if (cost > capacity_)
        return;
    // Pushed first, because the entry stores the iterator to this node.
    recency_.push_front(*key);
    entries_.emplace(*key, Entry{std::move(response), cost, recency_.begin()});
    usage_ += cost;
    // The new key is at the front and fits alone, so the loop stops before reaching it. With
    // capacity 100, usage 80 and a new cost of 50, the oldest go until at least 30 is freed.
    while (usage_ > capacity_ && !recency_.empty())
        removeLocked(entries_.find(recency_.back()));
}

// The caller holds mutex_. The map entry goes last, since its cost and list iterator are read from
// it first.
void URLCache::removeLocked(std::map<std::string, Entry>::iterator it)
{
    usage_ -= it->second.cost;
    recency_.erase(it->second.use);
    entries_.erase(it);
}

void URLCache::removeCachedResponseForRequest(const URLRequest& request)
{
    auto key = keyFor(request);
    if (!key)
        return;
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(*key); it != entries_.end())
        removeLocked(it);
}

void URLCache::removeAllCachedResponses()
{
    std::lock_guard lock(mutex_);
    // Answers already handed out live on through their shared pointers.
    entries_.clear();
    recency_.clear();
    usage_ = 0;
}

std::size_t URLCache::currentMemoryUsage() const
{
    std::lock_guard lock(mutex_);
    return usage_;
}

} // namespace ns
