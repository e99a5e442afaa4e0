/*
 * Converts device colours between red, green, blue and hue, saturation, brightness in both
 * directions; alpha passes through unchanged.
 */
#include "platform/graphics/HSB.h"

#include <algorithm>
#include <cmath>

namespace cg {

HSB hsbFromColor(const Color& c)
{
    double max = std::max({c.red, c.green, c.blue}), min = std::min({c.red, c.green, c.blue});
    double delta = max - min;
    HSB out;
    out.alpha = c.alpha;
    out.brightness = max;
    out.saturation = max > 0 ? delta / max : 0;
    if (delta > 0) {
        double h;
        if (max == c.red)
            h = (c.green - c.blue) / delta;
        else if (max == c.green)
            h = 2 + (c.blue - c.red) / delta;
        else
            h = 4 + (c.red - c.green) / delta;
        h /= 6;
        // Hue goes negative when red is largest and blue exceeds green: (1, 0, 0.5) gives -0.5 /
        // 6, which wraps to about 0.917.
        out.hue = h < 0 ? h + 1 : h;
    }
    return out;
}

Color colorFromHSB(const HSB& hsb)
{
    // Hue wraps instead of clamping, so 1 becomes 0 and -0.25 becomes 0.75.
    double h = hsb.hue - std::floor(hsb.hue), s = std::clamp(hsb.saturation, 0.0, 1.0),
           v = std::clamp(hsb.brightness, 0.0, 1.0);
    double sector = h * 6;
    // A tiny negative hue can round up to a full turn, sector 6; the remainder brings it back to
    // 0.
    int i = int(sector) % 6;
    double f = sector - std::floor(sector);
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0:
        return {v, t, p, hsb.alpha};
    case 1:
        return {q, v, p, hsb.alpha};
    case 2:
        return {p, v, t, hsb.alpha};
    case 3:
        return {p, q, v, hsb.alpha};
    case 4:
        return {t, p, v, hsb.alpha};
    default:
        return {v, p, q, hsb.alpha};
    }
}

} // namespace cg
