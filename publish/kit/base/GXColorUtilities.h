#pragma once

#include "platform/graphics/BitmapContext.h"

#include <cstddef>
#include <optional>
#include <string>

class GXColorUtilities {
public:
    // Hex colour text: every "#" dropped, then 6 digits (RRGGBB) or 3 (RGB, each digit doubled), opaque;
    // "transparent" in any case is the clear colour; any other length gives none.
    [[nodiscard]] static std::optional<cg::Color> colorFromHexString(const std::string& hexString);
    // The piece of `string` at `start` of `length` characters (doubled when it is not 2 long), read as the hex
    // digits it starts with, out of 255; 0 when it starts with none.
    [[nodiscard]] static double colorComponentFrom(const std::string& string, std::size_t start, std::size_t length);
};
