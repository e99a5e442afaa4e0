#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"

#include <optional>
#include <string>
#include <string_view>

// Header, query and URL helpers of the kit's HTTP layer. None reports an error: each gives its input
// back unchanged when the input does not have the shape it handles.
class VoruzaNetworkUtils {
public:
    VoruzaNetworkUtils() = delete;

    // Every key lower-cased (full Unicode); values unchanged. Of keys that become equal, the first in the
    // dictionary's order keeps its value.
    static ns::DictionaryPtr lowerCaseKeyedCopyOfDictionary(const ns::DictionaryPtr& dictionary);
    // Decodes a value that is exactly one UTF-8 encoded word in Base64 ("=?utf-8?b?...?="); a "q" word
    // loses only its markers. Anything else comes back as it is.
    static std::string rfc2047DecodeValue(const std::string& value);
    // Encodes the non-ASCII parameter of an "x-device-id..." header value ("id;name=param") as
    // "id;name*=utf-8''<escaped>". Anything else comes back as it is.
    static std::string rfc5987EncodeValue(const std::string& value, const std::string& forKey);
    // Same keys; every text value through rfc2047DecodeValue.
    static ns::DictionaryPtr decodeResponseHeaders(const ns::DictionaryPtr& headers);
    // Same keys; every text value through rfc5987EncodeValue with its own key.
    static ns::DictionaryPtr encodeRequestHeaders(const ns::DictionaryPtr& headers);
    // Reads the header lines of a raw block ("\r\n" between lines; continuation lines; repeated names joined
    // with ","), lower-cases the names and decodes the values. Lines without a colon are ignored.
    static ns::DictionaryPtr parseAndDecodeHTTPHeadersFromString(std::string_view text);
    // Percent-escapes every UTF-8 byte except letters, digits and - . _ ~ (so "%" is escaped again).
    static std::string encodeQueryParameterForURLWithString(std::string_view text);
    // Whether `url` points at the endpoint's host, scheme and port (80 and 443 standing in for missing
    // ports of http and https). A relative URL belongs to any endpoint with a host. Null is nil.
    static bool isURL(const ns::URL* url, const ns::URL* compatibleWithServiceEndpointAtURL);
    // The URL when requests may go there: https, or plain http to this machine only (the loopback test
    // services); none otherwise.
    static std::optional<ns::URL> sendableBaseURL(const std::optional<ns::URL>& url);
};
