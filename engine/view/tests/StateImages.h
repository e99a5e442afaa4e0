#pragma once

#include "engine/base/streams/DataProvider.h"
#include "engine/base/images/ImageDataProvider.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace view::testing {

// An RGBA image of 8-bit channels whose bytes are a pattern of the seed, owned by the image.
inline std::shared_ptr<base::ImageDataProvider> patternImage(std::uint64_t width, std::uint64_t height, int seed)
{
    const std::uint64_t stride = width * 4, size = stride * height;
    auto* bytes = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    for (std::uint64_t y = 0; y < height; ++y)
        for (std::uint64_t x = 0; x < stride; ++x)
            bytes[y * stride + x] = static_cast<unsigned char>((x * 7 + y * 13 + seed * 31) & 0xff);
    auto data = std::make_shared<base::MemoryDataProvider>(bytes, size, true);
    return base::ImageDataProvider::create(width, height, 4, 4, stride, 8, false, data);
}

// A copy of the image with one 128-by-128 cell (column i, row j) filled with the value.
inline std::shared_ptr<base::ImageDataProvider> withCell(const std::shared_ptr<base::ImageDataProvider>& image,
                                                         std::uint64_t i, std::uint64_t j, unsigned char value)
{
    const std::uint64_t width = image->xsize(), height = image->ysize(), stride = width * 4, size = stride * height;
    auto* bytes = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    auto source = std::dynamic_pointer_cast<base::RandomAccessDataProvider>(image->data());
    std::memcpy(bytes, source->data(), size);
    for (std::uint64_t y = j * 128; y < std::min(height, j * 128 + 128); ++y)
        for (std::uint64_t x = i * 128; x < std::min(width, i * 128 + 128); ++x)
            std::memset(bytes + y * stride + x * 4, value, 4);
    auto data = std::make_shared<base::MemoryDataProvider>(bytes, size, true);
    return base::ImageDataProvider::create(width, height, 4, 4, stride, 8, false, data);
}

} // namespace view::testing
