#pragma once

#include "kit/TWKOrderedCache.h"

#include <map>
#include <memory>
#include <string>

class PageRendition;
class TWKDocumentAsset;
class TWKProjectAsset;

// Hands out one rendition per page: held weakly by key, and strongly while among the most recently
// requested (25, or 100 with the large cache). Main thread only.
class PageRenditionManager {
public:
    static std::shared_ptr<PageRenditionManager> create() { return std::make_shared<PageRenditionManager>(); }
    PageRenditionManager();
    virtual ~PageRenditionManager() = default;

    std::shared_ptr<PageRendition> getRendition(const std::shared_ptr<TWKDocumentAsset>& document);
    bool useLargeCache() const { return useLargeCache_; }
    void setUseLargeCache(bool large);
    void clearRenditionsForProject(const std::shared_ptr<TWKProjectAsset>& project);
    void clearAllRenditions();
    // Drops the renditions kept in memory only by the cache.
    virtual void flushCache();

private:
    std::map<std::string, std::weak_ptr<PageRendition>> renditions_;
    TWKOrderedCache renditionsOrderedCache_;
    bool useLargeCache_ = false;
};
