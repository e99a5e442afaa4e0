/*
 * Empties the shared thumbnail and preview image caches; a memory warning takes the same path as a
 * direct flush.
 */
#include "app/core/MemoryCommands.h"

#include "kit/utils/TWKImageCache.h"

void MemoryCommands::respondToMemoryWarning() { flushCaches(); }

void MemoryCommands::flushCaches()
{
    auto images = TWKImageCache::instance();
    images->thumbnailImageCache()->flushCache();
    images->previewImageCache()->flushCache();
}
