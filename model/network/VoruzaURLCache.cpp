#include "model/network/VoruzaURLCache.h"

#include <strings.h>

std::shared_ptr<VoruzaURLCache> VoruzaURLCache::initWithCache(std::shared_ptr<ns::URLCache> cache)
{
    return std::make_shared<VoruzaURLCache>(std::move(cache));
}

VoruzaURLCache::VoruzaURLCache(std::shared_ptr<ns::URLCache> cache)
    : ns::URLCache(cache ? cache->memoryCapacity() : 0), cache_(std::move(cache))
{
}

ns::CachedURLResponsePtr VoruzaURLCache::cachedResponseForRequest(const ns::URLRequest& request)
{
    return cache_ ? cache_->cachedResponseForRequest(request) : nullptr;
}

void VoruzaURLCache::storeCachedResponse(ns::CachedURLResponsePtr response, const ns::URLRequest& forRequest)
{
    if (!cache_ || !response)
        return;
    // Every answer here is an HTTP one.
    if (response->response().statusCode() == 200 && strcasecmp(forRequest.HTTPMethod().c_str(), "GET") == 0)
        cache_->storeCachedResponse(std::move(response), forRequest);
}
