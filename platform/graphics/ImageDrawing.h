#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace cg {

class BitmapContext;

// Draws an image into a rectangle as views do: a resizable image keeps its caps at their size (corners as
// they are, edges along their side, the centre both ways, tiled or stretched by its resizing mode); any
// other image is stretched over the rectangle.
void drawImageInRect(BitmapContext& context, const Image& image, const Rect& rect);

// The pixels of a part of an image (pixel coordinates), with the image's scale.
Image croppedImage(const Image& image, int x, int y, int width, int height);

} // namespace cg
