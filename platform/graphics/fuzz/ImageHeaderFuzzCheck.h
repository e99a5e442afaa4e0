#pragma once

#include "platform/graphics/ImageHeader.h"
#include "platform/graphics/ImageIO.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Shared by the header fuzz target and the suite's short replay: the header reader answers none or a size with
// two sides, never reads outside the bytes, and agrees with the decoders wherever they decode a JPEG or a PNG.
namespace cg::fuzz {

inline void checkHeaderReader(const std::uint8_t* data, std::size_t size)
{
    const auto header = imagePixelSizeFromHeader(data, size);
    if (header && (header->width == 0 || header->height == 0)) {
        std::fprintf(stderr, "the header reader answered a zero side\n");
        std::abort();
    }
    const std::vector<std::uint8_t> bytes(data, data + size);
    try {
        const ImageType type = detectImageType(bytes.data(), bytes.size());
        if (type != ImageType::JPEG && type != ImageType::PNG)
            return;
        const Image image = decodeImage(bytes);
        if (!header || int(header->width) != image.width() || int(header->height) != image.height()) {
            std::fprintf(stderr, "the header reader (%d x %d) and the decoder (%d x %d) disagree on the size\n",
                         header ? int(header->width) : -1, header ? int(header->height) : -1, image.width(),
                         image.height());
            std::abort();
        }
    } catch (const ImageError&) {
        // Refused by the decoder: the header alone may still state a size, which is all the reader promises.
    }
}

} // namespace cg::fuzz
