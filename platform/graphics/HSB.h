#pragma once

#include "platform/graphics/BitmapContext.h"

namespace cg {

// Hue (0 to 1, a full turn), saturation, brightness and alpha of a device RGB colour, as the platform's
// getHue:saturation:brightness:alpha: gives them; grey has hue 0.
struct HSB {
    double hue = 0, saturation = 0, brightness = 0, alpha = 1;
};

HSB hsbFromColor(const Color& color);
Color colorFromHSB(const HSB& hsb);

} // namespace cg
