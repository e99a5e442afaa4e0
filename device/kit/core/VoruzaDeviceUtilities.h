#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"

#include <optional>

// Icon recolouring.
struct VoruzaDeviceUtilities {
    // Every pixel in `color` with the image's own alpha (premultiplied RGBA at scale 1); the image itself
    // for no colour or a size that truncates to nothing.
    static cg::Image replaceWithColor(const cg::Image& image, const std::optional<cg::Color>& color);
};
