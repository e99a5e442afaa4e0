#pragma once

#include "platform/graphics/Geometry.h"

#include <memory>

class VoruzaColor;

// The artistic colour wheel: its uneven spread of the HSV hues, and the colour at a point of a wheel of
// radius R drawn in a 2R square (y downwards, angle 0 at the right, angles counter-clockwise).
struct VoruzaColorWheelUtil {
    static double scientificToArtisticSmooth(double hue);
    static double artisticToScientificSmooth(double angle);
    static void colorToPointWithColor(VoruzaColor& color, cg::Point& point, double radius);
    // A point past the rim is moved onto it; the colour's value is 1 minus the darkness.
    static void pointToColorWithPoint(cg::Point& point, VoruzaColor& color, double radius, double darkness);
};
