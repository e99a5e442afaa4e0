#pragma once

#include "kit/TWKOrderedCache.h"

#include <memory>

// The shared image caches: page thumbnails and previews.
class TWKImageCache {
public:
    static std::shared_ptr<TWKImageCache> instance();

    const std::shared_ptr<TWKOrderedCache>& thumbnailImageCache() const { return thumbnails_; }
    const std::shared_ptr<TWKOrderedCache>& previewImageCache() const { return previews_; }

private:
    std::shared_ptr<TWKOrderedCache> thumbnails_ = std::make_shared<TWKOrderedCache>();
    std::shared_ptr<TWKOrderedCache> previews_ = std::make_shared<TWKOrderedCache>();
};
