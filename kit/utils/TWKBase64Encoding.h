#pragma once

#include "platform/foundation/text/Data.h"

#include <optional>
#include <string>
#include <string_view>

// Base64 in the standard alphabet, the last group filled up with "=" and no line breaks.
class TWKBase64Encoding {
public:
    static std::string encode(const ns::Data& bytes);
    // Skips every character outside the alphabet; none when what remains is not Base64.
    static std::optional<ns::Data> decode(std::string_view text);
};

// Base64 with "-" and "_" for "+" and "/" and no closing "=", safe in a file name.
class TWKModifiedBase64FilenameEncoding {
public:
    static std::string encode(const ns::Data& bytes);
    static std::optional<ns::Data> decode(std::string_view text);
};
