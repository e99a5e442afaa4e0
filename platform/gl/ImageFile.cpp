/*
 * Decodes a PNG file into packed 8-bit pixels through libpng's simplified API. The header is read
 * first, so size and format are settled before pixel memory is allocated; then the pixels are
 * decoded and, on request, premultiplied.
 */
#include "platform/gl/ImageFile.h"

#include <png.h>

#include <cstring>
#include <new>

namespace gles {
namespace {

std::optional<ImageData> fail(std::string* error, std::string message)
{
    if (error)
        *error = std::move(message);
    return std::nullopt;
}

} // namespace

std::optional<ImageData> decodePNGFile(const std::string& path, bool premultiply, int maxSide, std::string* error)
{
    // libpng needs the struct zeroed and its version set before the first call.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return fail(error, "cannot read PNG file " + path + ": " + image.message);

    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(maxSide) ||
        image.height > static_cast<png_uint_32>(maxSide)) {
        // Leaving before png_image_finish_read means freeing libpng's state here; that call frees
        // it itself. The width and height fields stay readable afterwards.
        png_image_free(&image);
        return fail(error, "PNG file " + path + " is " + std::to_string(image.width) + "x" +
                               std::to_string(image.height) + ", larger than " + std::to_string(maxSide));
    }

    // Untagged 16-bit files are as a rule sRGB, like 8-bit ones; libpng would take them as linear.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    // The format still describes the file here, so it must be tested before the next line replaces
    // it with the wanted output format.
    const bool grey = !(image.format & PNG_FORMAT_FLAG_COLOR) && !(image.format & PNG_FORMAT_FLAG_ALPHA);
    image.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGBA;

    ImageData result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.channels = grey ? 1 : 4;
    try {
        // Starting with size_t keeps the product from being computed in 32 bits where size_t is
        // wider: 40000 x 40000 x 4 is 6.4 billion bytes.
        result.pixels.resize(std::size_t{image.width} * image.height * static_cast<std::size_t>(result.channels));
    } catch (const std::bad_alloc&) {
        png_image_free(&image);
        return fail(error, "no memory for PNG file " + path);
    }
    // A row stride of 0 means tightly packed rows. No background colour is needed, since alpha is
    // kept wherever the file has it.
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr))
        return fail(error, "cannot decode PNG file " + path + ": " + image.message);

    if (premultiply && !grey) {
        std::uint8_t* p = result.pixels.data();
        for (std::size_t i = 0, n = result.pixels.size() / 4; i < n; ++i, p += 4) {
            const unsigned a = p[3];
            // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100. Alpha 255
            // leaves a colour unchanged and alpha 0 clears it.
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>((p[c] * a + 127) / 255);
        }
        result.premultiplied = true;
    }
    return result;
}

} // namespace gles
