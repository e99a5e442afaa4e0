#pragma once

#include "platform/graphics/ImageIO.h"
#include "platform/graphics/JPEGExif.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Shared by the fuzz target and the suite's short replay: every decoder either gives an image of the size
// it claims or refuses with an ImageError; anything else aborts.
namespace cg::fuzz {

inline void checkDecoders(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    try {
        const Image image = decodeImage(bytes);
        if (image.width() <= 0 || image.height() <= 0) {
            std::fprintf(stderr, "decoded an empty image\n");
            std::abort();
        }
    } catch (const ImageError&) {
        // A refused image is a right answer; only a crash or a sanitizer report is a finding.
    }
    try {
        for (const ImageFrame& frame : decodeImageFrames(bytes))
            (void)frame.image.width();
    } catch (const ImageError&) {
        // A refused image is a right answer; only a crash or a sanitizer report is a finding.
    }
    // The orientation writer keeps a JPEG a JPEG: its own start, the rest read again as the decoders do.
    if (const auto tagged = jpegWithExifOrientation(bytes, 1 + int(size % 8))) {
        if (tagged->size() < 4 || (*tagged)[0] != 0xFF || (*tagged)[1] != 0xD8) {
            std::fprintf(stderr, "the orientation writer lost the JPEG's start\n");
            std::abort();
        }
        try {
            (void)decodeImage(*tagged).width();
        } catch (const ImageError&) {
            // The scan was the input's own; refusing it is a right answer.
        }
    }
}

} // namespace cg::fuzz
