#pragma once

#include "platform/graphics/Image.h"

#include <array>
#include <cstdint>

namespace cg {

// An inclusive range of one colour component, 0 to 255.
struct ComponentRange {
    std::uint8_t low = 0;
    std::uint8_t high = 255;
};

// The image with every pixel whose red, green and blue all lie in their ranges made transparent; the others
// keep their colour, opaque. As the platform's colour masking, it reads the colour of an image without alpha
// (an image with alpha is read as its colour over black).
Image imageByMaskingColors(const Image& image, const std::array<ComponentRange, 3>& ranges);

} // namespace cg
