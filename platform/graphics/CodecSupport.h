#pragma once

// Internal to platform/graphics: the codec back ends.
#include "platform/graphics/ImageIO.h"

namespace cg::detail {

std::vector<std::uint8_t> straightRGBA(const Image& image);

Image decodePNG(const std::uint8_t* bytes, std::size_t size);
Image decodeJPEG(const std::uint8_t* bytes, std::size_t size);
Image decodeTIFF(const std::uint8_t* bytes, std::size_t size);
std::vector<ImageFrame> decodeGIF(const std::uint8_t* bytes, std::size_t size, bool firstOnly);

std::vector<std::uint8_t> encodePNG(const Image& image);
std::vector<std::uint8_t> encodeJPEG(const Image& image, double quality);
std::vector<std::uint8_t> encodeTIFF(const Image& image, TIFFCompression compression);

[[noreturn]] inline void badData(const std::string& what)
{
    throw ImageError(ImageError::Kind::BadData, what);
}

} // namespace cg::detail
