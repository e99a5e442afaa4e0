/*
 * Empties the shared thumbnail and preview image caches, then the page renditions of the current
 * model.
 */
#include "app/core/base/MemoryCommands.h"

#include "app/model/Model.h"
#include "app/page/PageRenditionManager.h"
#include "kit/utils/TWKImageCache.h"

void MemoryCommands::respondToMemoryWarning()
{
    flushCaches();
}

void MemoryCommands::flushCaches()
{
    auto images = TWKImageCache::instance();
    images->thumbnailImageCache()->flushCache();
    images->previewImageCache()->flushCache();
    // Without a model or its renditions, the image caches above are still flushed.
    if (auto model = Model::instance(); model && model->pageRenditions())
        model->pageRenditions()->flushCache();
}
