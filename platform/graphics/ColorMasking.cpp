/*
 * Tests each pixel against three inclusive colour ranges and writes only those that fall outside
 * at least one.
 */
#include "platform/graphics/ColorMasking.h"

namespace cg {

Image imageByMaskingColors(const Image& image, const std::array<ComponentRange, 3>& ranges)
{
    if (!image)
        return image;
    const Image source = image.converted(PixelFormat::RGBA8Premultiplied);
    Image out = Image::create(source.width(), source.height(), PixelFormat::RGBA8Premultiplied);
    std::uint8_t* rows = out.mutableData();
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* in = source.row(y);
        std::uint8_t* px = rows + std::size_t(y) * out.bytesPerRow();
        for (int x = 0; x < source.width(); ++x, in += 4, px += 4) {
            bool masked = true;
            // One component out of range keeps the pixel: with all ranges 250 to 255, (255, 252,
            // 249) stays. A low above its high matches nothing.
            for (int c = 0; c < 3; ++c)
                masked = masked && in[c] >= ranges[c].low && in[c] <= ranges[c].high;
            if (masked)
                continue; // stays transparent black
            px[0] = in[0];
            px[1] = in[1];
            px[2] = in[2];
            px[3] = 255;
        }
    }
    // The new image was created from size and format alone, so the input's scale and orientation
    // are reapplied.
    return out.withScale(image.scale(), image.orientation());
}

} // namespace cg
