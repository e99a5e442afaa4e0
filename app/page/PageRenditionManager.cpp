/*
 * Keeps one live rendition per page in two structures that share a key of project GUID, slash and
 * page GUID. A request looks in the weak map first, makes the rendition on a miss, then puts it in
 * the ordered cache, whose strong references keep recent ones alive. Clearing a project also
 * removes its rendition folders on disk.
 */
#include "app/page/PageRenditionManager.h"

#include "app/page/PageRendition.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"

#include <filesystem>

namespace {
constexpr std::size_t kCacheSize = 25;
constexpr std::size_t kLargeCacheSize = 100;
} // namespace

PageRenditionManager::PageRenditionManager()
{
    renditionsOrderedCache_.setCacheSize(kCacheSize);
    renditionsOrderedCache_.setReinsertDuplicateKeysAtBottom(false);
}

std::shared_ptr<PageRendition> PageRenditionManager::getRendition(const std::shared_ptr<TWKDocumentAsset>& document)
{
    if (!document)
        return nullptr;
    auto project = document->parentProject();
    const std::string key = (project ? project->guid() : std::string()) + "/" + document->guid();
    auto rendition = renditions_[key].lock();
    // A rendition pushed out of the ordered cache is still found here while a caller holds it, so
    // two callers share one object.
    if (!rendition) {
        rendition = PageRendition::initForDocument(document);
        // The local pointer keeps the new rendition alive through the sweep below, which would
        // otherwise erase this entry as expired.
        renditions_[key] = rendition;
    }
    // Entries of renditions nobody holds any more are dropped as we go.
    for (auto it = renditions_.begin(); it != renditions_.end();)
        it = it->second.expired() ? renditions_.erase(it) : std::next(it);
    renditionsOrderedCache_.put(std::any(rendition), key);
    return rendition;
}

void PageRenditionManager::setUseLargeCache(bool large)
{
    if (large == useLargeCache_)
        return;
    useLargeCache_ = large;
    renditionsOrderedCache_.setCacheSize(large ? kLargeCacheSize : kCacheSize);
}

void PageRenditionManager::clearRenditionsForProject(const std::shared_ptr<TWKProjectAsset>& project)
{
    if (!project)
        return;
    const std::string prefix = project->guid();
    for (auto it = renditions_.begin(); it != renditions_.end();)
        it = it->first.starts_with(prefix) ? renditions_.erase(it) : std::next(it);
    if (!project->parentCollection())
        return;
    auto folder = project->privateDataFolderPath();
    if (!folder)
        return;
    for (const char* name : {"blurredRenditions", "renditions", "heroRenditions", "smallRenditions"}) {
        // The error_code overload doesn't throw, so after a missing folder or a failed delete the
        // loop goes on to the next name.
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(*folder) / name, ec);
    }
}

void PageRenditionManager::clearAllRenditions()
{
    renditions_.clear();
    renditionsOrderedCache_.flushCache();
}

void PageRenditionManager::flushCache()
{
    renditionsOrderedCache_.flushCache();
}
