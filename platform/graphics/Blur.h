#pragma once

#include "platform/graphics/Image.h"

namespace cg {

// The platform's Gaussian blur filter: the radius is the standard deviation in pixels, the picture is taken as
// transparent outside its bounds, and the result is cropped to the input's bounds (so its edges fade).
// Images with alpha keep their format; the others come back as premultiplied RGBA.
Image gaussianBlur(const Image& image, double radius);

} // namespace cg
