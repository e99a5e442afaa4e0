/*
 * Recolours an image by redrawing it into a known pixel layout and overwriting the colour bytes.
 */
#include "device/kit/core/VoruzaDeviceUtilities.h"

#include <cstdint>

cg::Image VoruzaDeviceUtilities::replaceWithColor(const cg::Image& image, const std::optional<cg::Color>& color)
{
    auto size = image.size();
    int w = int(size.width), h = int(size.height);
    if (!color || w <= 0 || h <= 0 || image.isNull())
        return image;
    auto context = cg::BitmapContext::create(w, h, cg::PixelFormat::RGBA8Premultiplied, cg::Origin::TopLeft, 1.0);
    context->drawImage(image, cg::Rect(0, 0, w, h));
    auto drawn = context->makeImage();
    // The pixels are copied out so that they can be changed, then moved into the new image.
    std::vector<std::uint8_t> pixels(drawn.data(), drawn.data() + drawn.byteCount());
    const int r = int(255 * color->red), g = int(255 * color->green), b = int(255 * color->blue);
    // The row length comes from the drawn image, as rows may be longer than w * 4.
    const std::size_t rowBytes = drawn.byteCount() / std::size_t(h);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* p = pixels.data() + std::size_t(y) * rowBytes;
        for (int x = 0; x < w; ++x, p += 4) {
            int a = p[3];
            // Premultiplied colour is scaled by alpha: red 0.5 gives r = 127, and with a = 128 the
            // byte is 127 * 128 / 255 = 63. p[3] stays as drawn, and the alpha of color itself is
            // not used.
            p[0] = std::uint8_t(r * a / 255);
            p[1] = std::uint8_t(g * a / 255);
            p[2] = std::uint8_t(b * a / 255);
        }
    }
    return cg::Image::create(w, h, cg::PixelFormat::RGBA8Premultiplied, std::move(pixels), rowBytes);
}
