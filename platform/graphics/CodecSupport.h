#pragma once

// Internal to platform/graphics: the codec back ends.
#include "platform/graphics/ImageIO.h"

namespace cg::detail {

// Row y of the image as straight (unpremultiplied) RGBA, width × 4 bytes into `out`, for writers of formats that
// keep alpha apart.
void straightRGBARow(const Image& image, int y, std::uint8_t* out);

Image decodePNG(const std::uint8_t* bytes, std::size_t size);
Image decodeJPEG(const std::uint8_t* bytes, std::size_t size);
Image decodeTIFF(const std::uint8_t* bytes, std::size_t size);
std::vector<ImageFrame> decodeGIF(const std::uint8_t* bytes, std::size_t size, bool firstOnly);

std::vector<std::uint8_t> encodePNG(const Image& image, PNGCompression compression);
std::vector<std::uint8_t> encodeJPEG(const Image& image, double quality);
std::vector<std::uint8_t> encodeTIFF(const Image& image, TIFFCompression compression);

[[noreturn]] inline void badData(const std::string& what)
{
    throw ImageError(ImageError::Kind::BadData, what);
}

// Refuses a header whose image could not come out of a file this small: a coder packs at most `ratio`
// bytes of image into one byte of file, so the canvas is never allocated for a size the data cannot fill.
inline void checkFileCanHold(std::uint64_t imageBytes, std::size_t fileSize, std::uint64_t ratio, const char* format)
{
    if (imageBytes / ratio > fileSize)
        badData(std::string(format) + " file is too small for the image size it claims");
}

// Deflate (PNG, TIFF) expands at most 1032 times; LZW (GIF, TIFF) at most about 2730 times.
constexpr std::uint64_t kDeflateRatio = 1100;
constexpr std::uint64_t kLZWRatio = 3000;

} // namespace cg::detail
