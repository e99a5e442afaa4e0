#include "kit/utils/TWKImageCache.h"

std::shared_ptr<TWKImageCache> TWKImageCache::instance()
{
    static auto cache = [] {
        auto c = std::make_shared<TWKImageCache>();
        c->thumbnailImageCache()->setCacheSize(100);
        c->previewImageCache()->setCacheSize(20);
        return c;
    }();
    return cache;
}
