/*
 * Holds the backend-independent helpers: reading shader text, decoding image files into RGBA
 * blocks, and packing floats into 16-bit halves. Failures come back as empty text or a null block,
 * not as exceptions of their own, so callers must test the result.
 */
#include "engine/gpu/RenderContext.h"

#include "engine/base/images/AppleImageUtils.h"
#include "engine/base/files/PellocBundle.h"
#include "platform/gl/ImageFile.h"
#include "platform/graphics/Image.h"

#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace gpu {
namespace {

// Largest side loadTextureImage decodes; GL refuses bigger textures anyway.
constexpr int kMaxImageSide = 16384;

} // namespace

void RenderContext::destroy(std::shared_ptr<RenderContext>& context)
{
    if (context) {
        context->destroy();
    }
    context.reset();
}

std::string shaderResourcePath(const std::string& resource)
{
    return base::pathForResource(resource);
}

std::string loadShader(const std::string& resource)
{
    const std::string path = base::pathForResource(resource);
    if (path.empty()) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    // A read error drops the partial text, so Program::load sees an empty source instead of a
    // truncated shader.
    return in.bad() ? std::string() : text.str();
}

// Tries PNG first, then the platform's image decoder. The output parameters are written only on
// success.
unsigned char* loadTextureImage(const std::string& path, unsigned& width, unsigned& height, unsigned& bytesPerPixel,
                                bool premultiply)
{
    // PNG decodes to straight or premultiplied RGBA as asked; every other format arrives premultiplied.
    if (auto png = gles::decodePNGFile(path, premultiply, kMaxImageSide)) {
        const std::size_t count = std::size_t(png->width) * png->height;
        auto* block = new unsigned char[count * 4];
        if (png->channels == 4) {
            std::memcpy(block, png->pixels.data(), count * 4);
        } else {
            // Grey is spread over the three colours: grey 80 with alpha 128 becomes 80, 80, 80,
            // 128, and without an alpha channel the pixel is opaque.
            for (std::size_t i = 0; i < count; ++i) {
                const unsigned char g = png->pixels[i * png->channels];
                block[i * 4] = block[i * 4 + 1] = block[i * 4 + 2] = g;
                block[i * 4 + 3] = png->channels == 2 ? png->pixels[i * 2 + 1] : 255;
            }
        }
        width = png->width;
        height = png->height;
        bytesPerPixel = 4;
        return block;
    }
    auto image = base::AppleImageUtils::toCGImage(base::AppleImageUtils::imageWithContentsOfFile(path));
    if (!image || image->isNull()) {
        return nullptr;
    }
    const cg::Image rgba = image->converted(cg::PixelFormat::RGBA8Premultiplied);
    const std::size_t rowBytes = std::size_t(rgba.width()) * 4;
    auto* block = new unsigned char[rowBytes * rgba.height()];
    // Copying row by row keeps the block tightly packed whatever the spacing of the image's rows.
    for (int y = 0; y < rgba.height(); ++y) {
        std::memcpy(block + y * rowBytes, rgba.row(y), rowBytes);
    }
    width = rgba.width();
    height = rgba.height();
    bytesPerPixel = 4;
    return block;
}

// Rounds to nearest, ties to even.
void convertFto16F(const float* source, unsigned short* destination, unsigned count)
{
    for (unsigned i = 0; i < count; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &source[i], 4);
        const std::uint32_t sign = (bits >> 16) & 0x8000u;
        // Moves the exponent from bias 127 to bias 15: 1.0 has 127, which becomes 15 and gives
        // 0x3c00.
        const std::int32_t exponent = std::int32_t((bits >> 23) & 0xff) - 127 + 15;
        std::uint32_t mantissa = bits & 0x7fffffu;
        unsigned short half;
        if (((bits >> 23) & 0xff) == 0xff) { // infinity or NaN
            // A NaN keeps a nonzero mantissa, or it would turn into infinity.
            half = static_cast<unsigned short>(sign | 0x7c00u | (mantissa ? 0x200u : 0u));
        } else if (exponent >= 31) {
            half = static_cast<unsigned short>(sign | 0x7c00u);
        } else if (exponent <= 0) {
            // Below 2^-25, less than half the smallest half-float step, only the sign survives.
            if (exponent < -10) {
                half = static_cast<unsigned short>(sign);
            } else {
                mantissa |= 0x800000u;
                // Subnormals count steps of 2^-24, so the implicit leading 1 is made explicit and
                // shifted down. 2^-15 has exponent 0 and shift 14, giving 0x200.
                const int shift = 14 - exponent;
                std::uint32_t value = mantissa >> shift;
                const std::uint32_t rest = mantissa & ((1u << shift) - 1);
                const std::uint32_t halfway = 1u << (shift - 1);
                if (rest > halfway || (rest == halfway && (value & 1))) {
                    ++value;
                }
                half = static_cast<unsigned short>(sign | value);
            }
        } else {
            std::uint32_t value = (std::uint32_t(exponent) << 10) | (mantissa >> 13);
            const std::uint32_t rest = mantissa & 0x1fffu;
            if (rest > 0x1000u || (rest == 0x1000u && (value & 1))) {
                // 65520 sits halfway above 0x7bff, which is odd, so it rounds up to 0x7c00,
                // infinity.
                ++value; // may carry into the exponent, up to infinity, as rounding should
            }
            half = static_cast<unsigned short>(sign | value);
        }
        destination[i] = half;
    }
}

} // namespace gpu
