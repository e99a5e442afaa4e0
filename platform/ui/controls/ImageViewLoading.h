#pragma once

#include "platform/net/ImageDownloadCache.h"

#include <optional>

namespace ns {
class URL;
}

namespace ui {

class ImageView;

// Loads `url` into the view through the image download cache: the view's previous load is cancelled and the
// placeholder shown at once; on success the image is put into the view, on the main thread, before the
// completion runs (a failure leaves the placeholder). Callbacks hold the view weakly. No URL cancels the load
// and empties the view, whatever the placeholder. The shared cache's memory store goes on the application's memory
// warning.
void setImageWithURL(ImageView& view, const std::optional<ns::URL>& url, const cg::Image& placeholder = {},
                     ns::ImageDownloadOptions options = ns::ImageDownloadOptions::None,
                     ns::ImageDownloadProgress progress = {}, ns::ImageDownloadCompletion completion = {},
                     ns::ImageDownloadCache& cache = ns::ImageDownloadCache::shared());
void cancelCurrentImageLoad(ImageView& view);

} // namespace ui
