#pragma once

#include "platform/graphics/Text.h"

#include <optional>
#include <string>

struct VoruzaDeviceString {
    // The size the text takes on one line in the font; an absent text measures zero, an absent font is the
    // system font.
    static cg::Size sizeUsingFont(const std::optional<std::string>& text, const std::optional<cg::Font>& font);
};
