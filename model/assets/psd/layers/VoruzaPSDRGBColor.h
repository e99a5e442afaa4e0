#pragma once

#include <memory>

// The colour of a solid fill layer, 0 to 255 a component.
class VoruzaPSDRGBColor {
public:
    // Raises ns::RangeException "RGB values out of range: r - g - b" when a component is above 255.
    VoruzaPSDRGBColor(unsigned red, unsigned green, unsigned blue);
    static std::shared_ptr<VoruzaPSDRGBColor> colorWithRed(unsigned red, unsigned green, unsigned blue);

    unsigned red() const { return red_; }
    unsigned green() const { return green_; }
    unsigned blue() const { return blue_; }
    bool operator==(const VoruzaPSDRGBColor&) const = default;

private:
    unsigned red_;
    unsigned green_;
    unsigned blue_;
};
