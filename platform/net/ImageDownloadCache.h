#pragma once

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

#include <string>

namespace ns {

// The one image downloader of the program. So far it has its plain fetch: later users (image views,
// placeholders, back-off, a disk level) extend it rather than writing a second one.
class ImageDownloadCache {
public:
    // One GET of an http or https URL, waited for on the calling thread (never the session's delegate
    // queue), decoded into an image. A null image when the transfer fails (`error` set), or when the body
    // is not an image, whatever the status (`error` left empty). No retries, no cache.
    static cg::Image fetchImage(const std::string& url, ErrorPtr* error = nullptr);

    // The memory level: images kept by URL for the process, until a memory warning clears them all.
    static void storeImageInMemory(const std::string& url, cg::Image image);
    // A null image when none is kept.
    [[nodiscard]] static cg::Image imageFromMemoryCache(const std::string& url);
    static void clearMemory();
};

} // namespace ns
