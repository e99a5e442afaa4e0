#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"

// Brush pictures made ready for a colour and tinted in it.
class BrushMenuUtils {
public:
    // A greyscale brush (not RGB) loses its transparency through JPEG and then its near-white paper
    // (all components 222 to 255); the result is drawn with multiply into a new clear bitmap.
    static cg::Image prepForColorization(const cg::Image& image, bool isRGB);
    // The picture, the colour laid over it (overlay for an RGB brush, screen otherwise), kept only where the
    // picture is opaque.
    static cg::Image colorizeBrushImage(const cg::Image& image, const cg::Color& color, bool isRGB);
};
