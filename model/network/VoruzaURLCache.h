#pragma once

#include "platform/net/URLCache.h"

#include <memory>

// The URL cache of every HTTP service's session: lookups go to the wrapped cache, and only a GET answer
// with status 200 is passed on to be stored.
class VoruzaURLCache : public ns::URLCache {
public:
    static std::shared_ptr<VoruzaURLCache> initWithCache(std::shared_ptr<ns::URLCache> cache);
    explicit VoruzaURLCache(std::shared_ptr<ns::URLCache> cache);

    ns::CachedURLResponsePtr cachedResponseForRequest(const ns::URLRequest& request) override;
    void storeCachedResponse(ns::CachedURLResponsePtr response, const ns::URLRequest& forRequest) override;

    const std::shared_ptr<ns::URLCache>& wrappedCache() const { return cache_; }

private:
    std::shared_ptr<ns::URLCache> cache_;
};
