#include "platform/net/ImageDownloadCache.h"

#include "platform/foundation/StringEncoding.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/SynchronousRequest.h"
#include "platform/net/URLError.h"

#include <map>
#include <mutex>

namespace ns {

namespace {

struct MemoryLevel {
    std::mutex mutex; // guards images: image views on any queue may ask
    std::map<std::string, cg::Image> images;
};

MemoryLevel& memoryLevel()
{
    static MemoryLevel level;
    return level;
}

} // namespace

void ImageDownloadCache::storeImageInMemory(const std::string& url, cg::Image image)
{
    auto& level = memoryLevel();
    std::lock_guard lock(level.mutex);
    level.images[url] = std::move(image);
}

cg::Image ImageDownloadCache::imageFromMemoryCache(const std::string& url)
{
    auto& level = memoryLevel();
    std::lock_guard lock(level.mutex);
    auto it = level.images.find(url);
    return it == level.images.end() ? cg::Image() : it->second;
}

void ImageDownloadCache::clearMemory()
{
    auto& level = memoryLevel();
    std::lock_guard lock(level.mutex);
    level.images.clear();
}

cg::Image ImageDownloadCache::fetchImage(const std::string& url, ErrorPtr* error)
{
    if (error)
        *error = nullptr;
    auto parsed = URL::URLWithString(url);
    std::string scheme = parsed ? lowercaseString(parsed->scheme()) : "";
    if (scheme != "http" && scheme != "https") {
        if (error)
            *error = Error::create(kURLErrorDomain, kURLErrorUnsupportedURL);
        return {};
    }
    SynchronousResponse answer = sendSynchronousRequest(URLRequest(*parsed));
    if (answer.error) {
        if (error)
            *error = answer.error;
        return {};
    }
    try {
        return cg::decodeImage(answer.body.vector());
    } catch (const cg::ImageError&) {
        // A body that is no image is a null image with no error, as the header says: the transfer worked.
        return {};
    }
}

} // namespace ns
