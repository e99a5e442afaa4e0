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

// libpng's own encoder with its defaults (adaptive row filters, default compression), or with no row filter at a
// given zlib level, on packed 8-bit rows of the given PNG colour type.
inline std::vector<std::uint8_t> libpngEncode(int width, int height, int colorType, int channels,
                                              const std::uint8_t* packed, int zlibLevel = -1)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> out;
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (zlibLevel >= 0) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, zlibLevel);
    }
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, packed + std::size_t(y) * width * channels);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace cg::testing
