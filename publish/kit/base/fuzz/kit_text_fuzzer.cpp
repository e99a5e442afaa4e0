// The kit's readers of outside text: a query as it comes in a reply URL, its unescaping, merging it into a URL
// and building it again, a hex colour and an SQL date. The input is the text itself; the first byte picks
// nothing, so every reader sees every input.
#include "platform/foundation/urls/URL.h"
#include "publish/kit/base/GXColorUtilities.h"
#include "publish/kit/base/GXDateUtilities.h"
#include "publish/kit/base/GXStringUtilities.h"
#include "publish/kit/base/GXURLUtilities.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Every pair read back out of a built query is the pair that went in.
    auto parameters = GXURLUtilities::paramsDictionaryFromQuery(text);
    const std::string built = GXURLUtilities::queryStringFromParamsDictionary(*parameters);
    auto again = GXURLUtilities::paramsDictionaryFromQuery(built);
    if (!(*again == *parameters))
        std::abort();
    (void)GXURLUtilities::unescapeURLArgument(text);
    (void)GXStringUtilities::decodeUrlString(text);
    (void)GXStringUtilities::isWhitespaceAndNewlinesString(text);
    (void)GXStringUtilities::stringByTrimmingString(text);
    (void)GXURLUtilities::rangeOfQueryForURLString(text);
    // An escaped text unescapes to itself.
    if (GXURLUtilities::unescapeURLArgument(GXURLUtilities::escapeURLArgument(text)).value_or(text) != text)
        std::abort();

    if (auto url = ns::URL::URLWithString(text)) {
        (void)GXURLUtilities::paramsDictionaryFromURL(*url);
        (void)GXURLUtilities::URLbyDeletingQueryString(*url);
        auto merged = GXURLUtilities::URLbyMergingParameters(*parameters, *url);
        // What was merged in is in the merged URL's query.
        if (merged) {
            auto read = GXURLUtilities::paramsDictionaryFromURL(*merged);
            for (const auto& [key, value] : *parameters)
                if (!(read->objectForKey(key) == value))
                    std::abort();
        }
    }
    if (auto colour = GXColorUtilities::colorFromHexString(text)) {
        for (double c : {colour->red, colour->green, colour->blue, colour->alpha})
            if (!(c >= 0 && c <= 1))
                std::abort();
    }
    (void)GXDateUtilities::dateFromSqlString(text);
    return 0;
}
