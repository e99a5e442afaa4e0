#pragma once

#include "platform/net/ImageDownloadCache.h"

#include <optional>
#include <string>

namespace ns {
class URL;
}

namespace ui {

class ImageView;

// Loads `url` into the view through the image download cache: the view's previous load is cancelled; a picture
// the memory store holds goes in at once, otherwise the placeholder shows at once and, on success, the image is
// put into the view, on the main thread, before the completion runs (a failure leaves the placeholder).
// Callbacks hold the view weakly. No URL cancels the load and empties the view, whatever the placeholder. The
// shared cache's memory store goes on the application's memory warning.
void setImageWithURL(ImageView& view, const std::optional<ns::URL>& url, const cg::Image& placeholder = {},
                     ns::ImageDownloadOptions options = ns::ImageDownloadOptions::None,
                     ns::ImageDownloadProgress progress = {}, ns::ImageDownloadCompletion completion = {},
                     ns::ImageDownloadCache& cache = ns::ImageDownloadCache::shared());
// The same for an address given as text: a picture the memory store holds is found by the text itself, unparsed
// (the store is keyed by addresses' text). A text that is no address cancels the view's load, shows the
// placeholder, calls nothing back and answers false.
[[nodiscard]] bool setImageWithURLString(ImageView& view, const std::string& address, const cg::Image& placeholder,
                                         ns::ImageDownloadOptions options, ns::ImageDownloadProgress progress,
                                         ns::ImageDownloadCompletion completion,
                                         ns::ImageDownloadCache& cache = ns::ImageDownloadCache::shared());
void cancelCurrentImageLoad(ImageView& view);

} // namespace ui
