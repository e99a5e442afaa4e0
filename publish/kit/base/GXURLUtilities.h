#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"

#include <optional>
#include <string>
#include <string_view>

// Query strings and percent escaping for the kit's screens and the portfolio client.
class GXURLUtilities {
public:
    GXURLUtilities() = delete;
    // The query's pairs, each key and value unescaped (one that does not unescape becomes ""); a piece without
    // "=" is a key with the empty value; a repeated key keeps its first value.
    [[nodiscard]] static ns::DictionaryPtr paramsDictionaryFromURL(const ns::URL& url);
    // The same, of the query component of a URL's text (the text after "?" and before "#").
    [[nodiscard]] static ns::DictionaryPtr paramsDictionaryFromQuery(std::string_view query);
    // "key=value" pairs, escaped, joined by "&", no leading "?"; values by their description.
    [[nodiscard]] static std::string queryStringFromParamsDictionary(const ns::Dictionary& parameters);
    // The query's range in the text, "?" included, up to the first "#"; a text without "?" is all query up
    // to its "#" when it holds an "=". Byte offsets (the texts here are ASCII where it matters).
    struct Range {
        std::size_t location = std::string::npos;
        std::size_t length = 0;
        bool found() const { return location != std::string::npos; }
    };
    [[nodiscard]] static Range rangeOfQueryForURLString(std::string_view text);
    [[nodiscard]] static Range rangeOfQueryForURL(const ns::URL& url)
    {
        return rangeOfQueryForURLString(url.absoluteString());
    }
    // None when the text left is no URL.
    [[nodiscard]] static std::optional<ns::URL> URLbyDeletingQueryString(const ns::URL& url);
    // The URL's parameters with the given ones set over them, as its one query; no "?" when there are none.
    [[nodiscard]] static std::optional<ns::URL> URLbyMergingParameters(const ns::Dictionary& parameters,
                                                                       const ns::URL& url);
    // UTF-8 bytes percent-encoded except letters, digits and "-._~"; a space is "%20".
    [[nodiscard]] static std::string escapeURLArgument(std::string_view text);
    // "+" as a space, then percent escapes as UTF-8; none when they do not decode.
    [[nodiscard]] static std::optional<std::string> unescapeURLArgument(std::string_view text);
    [[nodiscard]] static std::string escapedURLArgument(std::string text) { return text; }
};
