#pragma once

#include <png.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace cg::testing {

// A PNG file read back by libpng itself as straight RGBA rows, so tests check what we write against the
// reference reader rather than our own.
struct PngPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    static PngPixels read(const std::string& path)
    {
        PngPixels out;
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) {
            return out;
        }
        image.format = PNG_FORMAT_RGBA;
        out.rgba.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
            out.rgba.clear();
            return out;
        }
        out.width = static_cast<int>(image.width);
        out.height = static_cast<int>(image.height);
        return out;
    }

    std::array<int, 4> at(int x, int y) const
    {
        const std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

} // namespace cg::testing
