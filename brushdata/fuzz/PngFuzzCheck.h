#pragma once

#include "brushdata/PNG.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Shared by the fuzz target and the suite's run over mutated files: any bytes either give no image or a
// whole one whose every pixel can be read.
namespace brushdata::fuzz {

inline void checkPNG(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFFFFFu)
        return;
    plume_png* png = plume_png_init(data, static_cast<std::uint32_t>(size), size % 2 == 0);
    if (!png)
        return;
    const std::uint32_t w = plume_png_buffer_width(png), h = plume_png_buffer_height(png);
    const std::uint64_t stride = plume_png_buffer_stride(png);
    if (w == 0 || h == 0 || stride < 4ull * w || stride % 16 != 0 || stride * h > plume::PNG::kMaxBufferBytes)
        std::abort();
    const std::uint8_t* pixels = plume_png_buffer(png);
    unsigned sum = 0;
    for (std::uint64_t y = 0; y < h; ++y) {
        for (std::uint64_t x = 0; x < 4ull * w; x += 4) {
            const std::uint8_t* p = pixels + y * stride + x;
            // A transparent pixel is all zero.
            if (p[3] == 0 && (p[0] | p[1] | p[2]) != 0)
                std::abort();
            sum += p[0];
        }
    }
    plume_png_close(png);
    (void)sum;
}

} // namespace brushdata::fuzz
