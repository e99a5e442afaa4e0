#pragma once

#include "model/network/VoruzaEntitlementUtils.h"
#include "model/network/base/Base64Encoding.h"
#include "model/network/base/VoruzaNetworkErrorResponse.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/network/base/VoruzaNetworkUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "platform/foundation/objects/Error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

// Shared by the fuzz target and the test suite's run over mutated inputs: the cloud kit's readers of
// what servers send (header blocks, encoded header values, Base64, error bodies, guarded JSON). Nothing
// may crash or throw; a broken invariant aborts.
namespace kitfuzz {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

inline void checkBase64(const std::string& text)
{
    if (auto bytes = Base64Encoding::decode(text)) {
        std::string encoded = Base64Encoding::encode(*bytes);
        require(encoded.size() % 4 == 0);
        require(Base64Encoding::decode(encoded) == bytes);
    }
    if (auto bytes = ModifiedBase64FilenameEncoding::decode(text)) {
        std::string encoded = ModifiedBase64FilenameEncoding::encode(*bytes);
        require(encoded.find_first_of("+/=") == std::string::npos);
        require(ModifiedBase64FilenameEncoding::decode(encoded) == bytes);
    }
}

inline void checkHeaders(const std::string& text)
{
    auto headers = VoruzaNetworkUtils::parseAndDecodeHTTPHeadersFromString(text);
    require(headers != nullptr);
    for (const auto& [name, value] : *headers) {
        require(value.isString());
        require(name.find(':') == std::string::npos && !name.empty());
    }
    // A decoded value is never empty; an undecodable one comes back as it was.
    std::string decoded = VoruzaNetworkUtils::rfc2047DecodeValue(text);
    require(!decoded.empty() || text.empty());
    std::string encoded = VoruzaNetworkUtils::rfc5987EncodeValue(text, "X-Device-Id");
    if (encoded != text) {
        // What follows the marker is all escaped (the identifier before it is the caller's own).
        auto marker = encoded.rfind("*=utf-8''");
        require(marker != std::string::npos);
        for (unsigned char c : encoded.substr(marker))
            require(c < 0x80 && c > 0x20);
    }
    for (unsigned char c : VoruzaNetworkUtils::encodeQueryParameterForURLWithString(text))
        require(c < 0x80 && c > 0x20);
}

inline void checkBodies(const std::string& text)
{
    VoruzaNetworkHTTPResponse response;
    response.setStatusCode(400);
    response.setData(ns::Data::fromString(text));
    (void)response.description();

    VoruzaNetworkErrorResponse plain;
    plain.parseResponse(response);
    if (plain.erdDict())
        for (const auto& key : plain.erdDict()->allKeys())
            require(key == "reason" || key == "message");
    VoruzaNetworkErrorResponsePhoto photo;
    photo.parseResponse(response);
    if (photo.erdDict())
        for (const auto& key : photo.erdDict()->allKeys())
            require(std::set<std::string>{"description", "errors", "links", "code"}.count(key) == 1);

    for (int reader = 0; reader < 2; ++reader) {
        ns::ErrorPtr error;
        auto value = reader == 0 ? VoruzaEntitlementUtils::JSONObjectWithData(ns::Data::fromString(text), &error)
                                 : VoruzaStorageUtils::JSONObjectWithData(ns::Data::fromString(text), &error);
        require(value.has_value() != (error != nullptr));
    }
}

inline void checkInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkBase64(text);
    checkHeaders(text);
    checkBodies(text);
}

} // namespace kitfuzz
