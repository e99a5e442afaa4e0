#include "platform/net/ImageDownloadCache.h"

#include "platform/foundation/StringEncoding.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/SynchronousRequest.h"
#include "platform/net/URLError.h"

namespace ns {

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
