#pragma once

#include "platform/graphics/Image.h"

namespace voruzacolor {

// The wheel picker's picture: the artistic wheel at full brightness as `VoruzaColorWheelUtil` maps it, a disc
// of radius diameter / 2 − 17.5 centred in a square of the diameter, so that the colour under a point is the
// colour a tap there gives. Made once per diameter and scale, on the main thread.
cg::Image colorWheelPicture(double diameter, double scale);

// The inset of the colour disc inside the picture, which leaves room for the markers' rings.
constexpr double kWheelInset = 17.5;

} // namespace voruzacolor
