/*
 * Range-checks a colour's three components as it is built, whether directly or through the
 * factory.
 */
#include "model/assets/psd/layers/VoruzaPSDRGBColor.h"

#include "platform/foundation/objects/Exception.h"

VoruzaPSDRGBColor::VoruzaPSDRGBColor(unsigned red, unsigned green, unsigned blue)
    : red_(red), green_(green), blue_(blue)
{
    // The components are unsigned, so a caller's -1 wraps to a huge value and is refused too.
    if (red > 255 || green > 255 || blue > 255)
        throw ns::RangeException("RGB values out of range: " + std::to_string(red) + " - " + std::to_string(green) +
                                 " - " + std::to_string(blue));
}

std::shared_ptr<VoruzaPSDRGBColor> VoruzaPSDRGBColor::colorWithRed(unsigned red, unsigned green, unsigned blue)
{
    return std::make_shared<VoruzaPSDRGBColor>(red, green, blue);
}
