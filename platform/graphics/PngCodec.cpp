#include "platform/graphics/CodecSupport.h"

#include <png.h>

#include <cstring>

namespace cg::detail {

namespace {

struct PngReader {
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t pos = 0;
    std::string error;
};

void pngError(png_structp png, png_const_charp message)
{
    static_cast<PngReader*>(png_get_error_ptr(png))->error = message ? message : "bad PNG data";
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, png_size_t count)
{
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (count > r->size - r->pos)
        png_error(png, "PNG data is truncated");
    std::memcpy(out, r->bytes + r->pos, count);
    r->pos += count;
}

// (v·a + 127) / 255 for 8-bit v and a, by shifts; checked for every pair below.
constexpr std::uint8_t pngPremultiplied(unsigned v, unsigned a)
{
    const unsigned t = v * a + 128;
    return std::uint8_t((t + (t >> 8)) >> 8);
}

constexpr bool pngPremultipliesLikeDividing()
{
    for (unsigned v = 0; v < 256; ++v)
        for (unsigned a = 0; a < 256; ++a)
            if (pngPremultiplied(v, a) != (v * a + 127) / 255)
                return false;
    return true;
}
static_assert(pngPremultipliesLikeDividing());

// Read state that must survive a longjmp lives outside the function that calls setjmp.
struct PngDecode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    ~PngDecode() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

} // namespace

Image decodePNG(const std::uint8_t* bytes, std::size_t size)
{
    PngReader reader{bytes, size, 0, {}};
    PngDecode d;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, pngError, pngWarning);
    if (!d.png)
        throw std::bad_alloc();
    d.info = png_create_info_struct(d.png);
    if (!d.info)
        throw std::bad_alloc();
    png_uint_32 width = 0, height = 0;
    PixelFormat format = PixelFormat::RGBA8Premultiplied;
    if (setjmp(png_jmpbuf(d.png)))
        badData("bad PNG image: " + reader.error);
    png_set_read_fn(d.png, &reader, pngRead);
    png_set_user_limits(d.png, kMaxImageSide, kMaxImageSide);
    png_read_info(d.png, d.info);
    int depth = 0, colorType = 0;
    png_get_IHDR(d.png, d.info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    if (std::uint64_t(width) * height > kMaxImagePixels)
        png_error(d.png, "image is too large");
    {
        // The filtered rows the compressed data must hold: a filter byte and the packed samples each.
        const int channels = png_get_channels(d.png, d.info);
        const std::uint64_t rowBytes =
            1 + (std::uint64_t(width) * std::uint64_t(channels) * std::uint64_t(depth) + 7) / 8;
        if (rowBytes * height / kDeflateRatio > size)
            png_error(d.png, "PNG file is too small for the image size it claims");
    }

    if (depth == 16)
        png_set_strip_16(d.png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(d.png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(d.png);
    bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(d.png, d.info, PNG_INFO_tRNS);
    if (png_get_valid(d.png, d.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(d.png);
    bool gray = !(colorType & PNG_COLOR_MASK_COLOR);
    if (alpha) {
        if (gray)
            png_set_gray_to_rgb(d.png);
        format = PixelFormat::RGBA8Premultiplied;
    } else {
        format = gray ? PixelFormat::Gray8 : PixelFormat::RGB8;
    }
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    std::size_t stride = png_get_rowbytes(d.png, d.info);
    if (stride != std::size_t(width) * bytesPerPixel(format))
        png_error(d.png, "unexpected PNG row layout");
    d.pixels.resize(stride * height);
    d.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        d.rows[y] = d.pixels.data() + y * stride;
    png_read_image(d.png, d.rows.data());
    png_read_end(d.png, nullptr);

    if (alpha) {
        // Opaque pixels, most of a picture, stay as they are; the rest are rounded v·a/255 without a division.
        for (std::size_t i = 0; i < d.pixels.size(); i += 4) {
            const unsigned a = d.pixels[i + 3];
            if (a == 255)
                continue;
            for (int c = 0; c < 3; ++c)
                d.pixels[i + c] = pngPremultiplied(d.pixels[i + c], a);
        }
    }
    return Image::create(int(width), int(height), format, std::move(d.pixels), stride);
}

namespace {

struct PngWriter {
    std::vector<std::uint8_t> out;
    std::string error;
};

void pngWrite(png_structp png, png_bytep data, png_size_t count)
{
    auto* w = static_cast<PngWriter*>(png_get_io_ptr(png));
    w->out.insert(w->out.end(), data, data + count);
}

void pngFlush(png_structp) {}

void pngWriteError(png_structp png, png_const_charp message)
{
    static_cast<PngWriter*>(png_get_error_ptr(png))->error = message ? message : "PNG encoder failed";
    png_longjmp(png, 1);
}

struct PngEncode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    int colorType = 0;
    ~PngEncode() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

} // namespace

std::vector<std::uint8_t> encodePNG(const Image& image)
{
    PngWriter writer;
    PngEncode e;
    e.colorType = image.format() == PixelFormat::Gray8 ? PNG_COLOR_TYPE_GRAY
                  : hasAlpha(image.format())           ? PNG_COLOR_TYPE_RGB_ALPHA
                                                       : PNG_COLOR_TYPE_RGB;
    std::size_t stride = 0;
    switch (image.format()) {
    case PixelFormat::Gray8:
        stride = image.width();
        for (int y = 0; y < image.height(); ++y)
            e.pixels.insert(e.pixels.end(), image.row(y), image.row(y) + stride);
        break;
    case PixelFormat::RGB8:
    case PixelFormat::CMYK8: {
        Image rgb = image.converted(PixelFormat::RGB8);
        stride = std::size_t(image.width()) * 3;
        for (int y = 0; y < rgb.height(); ++y)
            e.pixels.insert(e.pixels.end(), rgb.row(y), rgb.row(y) + stride);
        break;
    }
    case PixelFormat::RGBA8Premultiplied:
    case PixelFormat::BGRA8Premultiplied:
        e.pixels = straightRGBA(image);
        stride = std::size_t(image.width()) * 4;
        break;
    }
    e.rows.resize(image.height());
    for (int y = 0; y < image.height(); ++y)
        e.rows[y] = e.pixels.data() + y * stride;

    e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, pngWriteError, pngWarning);
    if (!e.png)
        throw std::bad_alloc();
    e.info = png_create_info_struct(e.png);
    if (!e.info)
        throw std::bad_alloc();
    if (setjmp(png_jmpbuf(e.png)))
        throw ImageError(ImageError::Kind::IO, "PNG encoder failed: " + writer.error);
    png_set_write_fn(e.png, &writer, pngWrite, pngFlush);
    png_set_IHDR(e.png, e.info, png_uint_32(image.width()), png_uint_32(image.height()), 8, e.colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(e.png, e.info);
    png_write_image(e.png, e.rows.data());
    png_write_end(e.png, nullptr);
    return std::move(writer.out);
}

} // namespace cg::detail
