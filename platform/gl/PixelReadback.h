#pragma once

#include <cstddef>

namespace gles {

// Byte order of 8-bit pixels in CPU memory. CPU-visible buffers of this program are BGRA premultiplied
// (as cairo's ARGB32 on little-endian hosts); RGBA is the order GL uploads textures in.
enum class PixelOrder { RGBA, BGRA };

// Reads width×height pixels at (x, y) of the bound read framebuffer into `destination`, rows in GL
// order (row y first). `bytesPerRow` is a multiple of 4 and at least 4·width. False when the
// framebuffer is incomplete, the arguments are bad or GL reports an error.
bool readPixels(int x, int y, int width, int height, PixelOrder order, void* destination, std::size_t bytesPerRow);

// Reads level 0 of the 2D texture `texture` (width×height from its origin) through a framebuffer of
// its own; the framebuffer bindings are left as they were.
bool readTexturePixels(unsigned texture, int width, int height, PixelOrder order, void* destination,
                       std::size_t bytesPerRow);

} // namespace gles
