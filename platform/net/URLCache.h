#pragma once

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/text/Data.h"
#include "platform/net/URLRequest.h"

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ns {

// A stored answer: the response, its body and when it was stored (on the process clock).
class CachedURLResponse {
public:
    CachedURLResponse(HTTPURLResponse response, Data data, Clock::TimePoint stored = Clock::current()->now())
        : response_(std::move(response)), data_(std::move(data)), stored_(stored)
    {
    }
    const HTTPURLResponse& response() const { return response_; }
    const Data& data() const { return data_; }
    Clock::TimePoint storedAt() const { return stored_; }
    // Whether the response may still answer a request without asking the server: only an explicit
    // "max-age" that has not run out, and never "no-cache".
    bool isFresh(Clock::TimePoint now = Clock::current()->now()) const;

private:
    HTTPURLResponse response_;
    Data data_;
    Clock::TimePoint stored_;
};
using CachedURLResponsePtr = std::shared_ptr<const CachedURLResponse>;

// A memory URL cache (NSURLCache without a disk part): answers by URL for GET requests, and drops the
// least recently used answers once their cost (body and header bytes) passes the capacity. Thread-safe,
// since sessions store from their I/O threads.
class URLCache {
public:
    explicit URLCache(std::size_t memoryCapacity) : capacity_(memoryCapacity) {}
    virtual ~URLCache() = default;

    virtual CachedURLResponsePtr cachedResponseForRequest(const URLRequest& request);
    virtual void storeCachedResponse(CachedURLResponsePtr response, const URLRequest& forRequest);
    void removeCachedResponseForRequest(const URLRequest& request);
    void removeAllCachedResponses();

    std::size_t memoryCapacity() const { return capacity_; }
    std::size_t currentMemoryUsage() const;

private:
    struct Entry {
        CachedURLResponsePtr response;
        std::size_t cost;
        std::list<std::string>::iterator use;
    };
    static std::optional<std::string> keyFor(const URLRequest& request);
    void removeLocked(std::map<std::string, Entry>::iterator it);

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::size_t usage_ = 0;
    std::map<std::string, Entry> entries_;
    std::list<std::string> recency_; // most recent first
};

} // namespace ns
