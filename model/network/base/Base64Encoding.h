#pragma once

#include "platform/foundation/text/Data.h"

#include <optional>
#include <string>
#include <string_view>

// Standard Base64 (RFC 4648, "+" and "/", "=" padding, no line breaks).
class Base64Encoding {
public:
    Base64Encoding() = delete;
    static std::string encode(const ns::Data& data);
    // Characters outside the alphabet (white space, line breaks) are skipped; nullopt when the rest is not
    // Base64.
    static std::optional<ns::Data> decode(std::string_view text);
};

// Base64 for file names and URLs: "-" for "+", "_" for "/", no padding.
class ModifiedBase64FilenameEncoding {
public:
    ModifiedBase64FilenameEncoding() = delete;
    static std::string encode(const ns::Data& data);
    static std::optional<ns::Data> decode(std::string_view text);
};

namespace voruza::base64 {
// The one decoder behind both: whole groups of four, "=" only at the end. Strict decoding refuses any
// character outside the alphabet instead of skipping it.
std::optional<ns::Data> decode(std::string_view text, bool skipUnknownCharacters);
} // namespace voruza::base64
