#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

// Scaled copies of images (the image category "Resize").
class UIImageResize {
public:
    UIImageResize() = delete;
    // A new image of that size (points) with the image drawn into the rectangle: opaque at scale 2 on a screen
    // of scale 2, otherwise with alpha at scale 1.
    [[nodiscard]] static cg::Image imageWithImageScaledToSizeInRect(const cg::Image& image, const cg::Size& size,
                                                                    const cg::Rect& inRect);
    // Fitted inside the size, proportions kept; unscaled when the size is larger both ways.
    [[nodiscard]] static cg::Image imageWithImageScaledToFitToSize(const cg::Image& image, const cg::Size& size);
    // Covering the size, proportions kept, centred and cut; unscaled when the size is larger both ways.
    [[nodiscard]] static cg::Image imageWithImageScaledToFillToSize(const cg::Image& image, const cg::Size& size);
};
