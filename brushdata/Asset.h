#pragma once

#include "platform/foundation/objects/Value.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace brushdata {

class ResolverCache;

// The current reading of the monotonic tick counter that orders asset purges (the run loop's clock).
std::uint64_t currentTicks();

// The base of every brush asset: an identity over one metadata object in the resolver cache.
class Asset : public std::enable_shared_from_this<Asset> {
public:
    Asset(ResolverCache* cache, std::string guid);
    virtual ~Asset();
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    const std::string& GUID() const { return guid_; }
    // The base of the asset's file names.
    virtual std::string URLBase() const = 0;
    virtual void PurgeData() {}
    virtual std::size_t DataSize() const { return 0; }

    std::uint64_t lastAccess() const { return lastAccess_.load(std::memory_order_relaxed); }
    // Set by the store once it has filled the data from a file, so the cache may drop it again.
    bool isLoadedFromFile() const { return loadedFromFile_.load(std::memory_order_relaxed); }
    void setLoadedFromFile(bool loaded) { loadedFromFile_.store(loaded, std::memory_order_relaxed); }

protected:
    // The metadata object of this asset, or null. The caller holds the cache's lock.
    ns::DictionaryPtr definition() const;
    ResolverCache* cache() const { return cache_; }
    void touch() const { lastAccess_.store(currentTicks(), std::memory_order_relaxed); }
    void setNewGUID(std::string guid) { guid_ = std::move(guid); }

private:
    mutable std::atomic<std::uint64_t> lastAccess_;
    std::atomic<bool> loadedFromFile_{false};
    ResolverCache* cache_;
    std::string guid_;
};

} // namespace brushdata
