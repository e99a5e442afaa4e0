/*
 * Creates, copies, pads and resamples pixel blocks, and keeps their reference counts. The
 * operations that return an ImageRef build a separate Image, size it through ResizeImage and then
 * write each byte, since fresh storage is uninitialised. Image only stores its count; ImageRef
 * raises and lowers it, and the last reference to let go deletes the image. The count is a plain
 * integer, so threads that copy or drop references to one image must be synchronised by their
 * callers.
 */
#include "engine/brushengine/Image.h"

#include <cstring>
#include <new>

namespace BrushEngine {

namespace {

// A wrapped product would give a buffer smaller than the loops that fill it, so overflow throws
// instead.
std::size_t checkedProduct(std::size_t a, std::size_t b)
{
    std::size_t product;
    if (__builtin_mul_overflow(a, b, &product)) {
        throw std::bad_alloc();
    }
    return product;
}

// The generator behind the noise texture and the splat jitter.
constexpr std::uint64_t kNoiseM = 0x576310184f6fa45ull;
constexpr std::uint64_t kNoiseA = 0x255992d382208b61ull;

} // namespace

std::size_t Image::ByteCount(std::uint32_t width, std::uint32_t height, std::uint32_t channels)
{
    return checkedProduct(checkedProduct(width, height), channels);
}

// Changes the shape without carrying pixels over. An unchanged shape keeps its old bytes; after
// any other call the bytes are uninitialised and the caller has to write them all.
void Image::ResizeImage(std::uint32_t newWidth, std::uint32_t newHeight, std::uint32_t newChannels)
{
    if (newWidth == width && newHeight == height && newChannels == channels) {
        return;
    }
    // Computed before the old pixels are released, so a size that overflows throws with the image
    // still unchanged.
    const std::size_t bytes = ByteCount(newWidth, newHeight, newChannels);
    pixels.reset();
    if (bytes) {
        pixels = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    }
    width = newWidth;
    height = newHeight;
    channels = newChannels;
}

void Image::InitConstantColor32(std::uint32_t newWidth, std::uint32_t newHeight, ColorRGBA8 color)
{
    ResizeImage(newWidth, newHeight, 4);
    const std::size_t count = ByteCount() / 4;
    const std::uint8_t bytes[4] = {color.r, color.g, color.b, color.a};
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(pixels.get() + i * 4, bytes, 4);
    }
}

std::unique_ptr<Image> Image::Clone() const
{
    auto copy = std::make_unique<Image>();
    copy->ResizeImage(width, height, channels);
    if (const std::size_t bytes = ByteCount()) {
        std::memcpy(copy->pixels.get(), pixels.get(), bytes);
    }
    return copy;
}

// The clone starts with a count of 0 and the ImageRef raises it to 1, so the result shares nothing
// with this image.
ImageRef Image::CloneDeep() const
{
    return ImageRef(Clone());
}

// Widens each grey byte to four, so 90 becomes 90, 90, 90, 255. The image changes in place, which
// every holder of a reference to it sees. Any other channel count is left alone and gives false.
bool Image::ConvertLuminance8toRGBA32()
{
    if (channels != 1) {
        return false;
    }
    const std::size_t count = ByteCount();
    const std::size_t bytes = checkedProduct(count, 4);
    std::unique_ptr<std::uint8_t[]> rgba;
    if (bytes) {
        rgba = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t l = pixels[i];
        rgba[i * 4] = l;
        rgba[i * 4 + 1] = l;
        rgba[i * 4 + 2] = l;
        rgba[i * 4 + 3] = 255;
    }
    pixels = std::move(rgba);
    channels = 4;
    return true;
}

// Adds rows at the end and keeps the existing ones. When there is nothing to add, the result is a
// new 0 × 0 image, not a copy of this one, so callers must test its size; empty() is false for it.
ImageRef Image::PadYClear(std::uint32_t newHeight) const
{
    if (width == 0 || height == 0 || height >= newHeight) {
        return ImageRef();
    }
    auto padded = std::make_unique<Image>();
    padded->ResizeImage(width, newHeight, channels);
    const std::size_t kept = ByteCount();
    std::memcpy(padded->pixels.get(), pixels.get(), kept);
    // Rows lie one after another, so the added ones form a single run behind the kept bytes.
    // One-channel images are filled with 255, others with 0.
    std::memset(padded->pixels.get() + kept, channels == 1 ? 255 : 0, padded->ByteCount() - kept);
    return ImageRef(std::move(padded));
}

// Steps and weights in 14-bit fixed point with 8-bit weights; the integer arithmetic is what brush files
// were drawn with, so it is kept exactly.
ImageRef Image::ResampleBilinearYOnly(std::uint32_t newHeight) const
{
    if (width == 0 || height == 0 || newHeight == 0) {
        return ImageRef();
    }
    auto out = std::make_unique<Image>();
    out->ResizeImage(width, newHeight, channels);
    const std::size_t stride = checkedProduct(width, channels);
    // Growing 2 rows to 4 gives a step of 16384 / 4 = 4096, a quarter row. Output rows then sit at
    // 0, 0.25, 0.5 and 0.75 with weights 0, 64, 128 and 192.
    const std::uint64_t stepY = ((std::uint64_t(height) * 16384 - 16384) / newHeight);
    std::uint8_t* dst = out->pixels.get();
    for (std::uint32_t r = 0; r < newHeight; ++r) {
        const std::uint64_t y = std::uint64_t(r) * stepY;
        const std::size_t row = std::size_t(y >> 14);
        // The bits above the 14 fraction bits pick the source row, and the top 8 fraction bits
        // become the weight. The row below is clamped so that a one-row image blends with itself.
        const std::size_t next = row + 1 < height ? row + 1 : row;
        const unsigned wy = unsigned(y >> 6) & 255;
        const std::uint8_t* p0 = pixels.get() + row * stride;
        const std::uint8_t* p1 = pixels.get() + next * stride;
        for (std::size_t i = 0; i < stride; ++i) {
            *dst++ = std::uint8_t(((255 - wy) * p0[i] + wy * p1[i]) / 255);
        }
    }
    return ImageRef(std::move(out));
}

ImageRef Image::ResampleBilinear(std::uint32_t newWidth, std::uint32_t newHeight) const
{
    // An unchanged width needs no blending across columns, so the vertical version handles it,
    // including its zero-size checks.
    if (newWidth == width) {
        return ResampleBilinearYOnly(newHeight);
    }
    if (width == 0 || height == 0 || newWidth == 0 || newHeight == 0) {
        return ImageRef();
    }
    auto out = std::make_unique<Image>();
    out->ResizeImage(newWidth, newHeight, channels);
    const std::size_t stride = checkedProduct(width, channels);
    const std::uint64_t stepY = ((std::uint64_t(height) * 16384 - 16384) / newHeight);
    const std::uint64_t stepX = ((std::uint64_t(width) * 16384 - 16384) / newWidth);
    std::uint8_t* dst = out->pixels.get();
    for (std::uint32_t r = 0; r < newHeight; ++r) {
        const std::uint64_t y = std::uint64_t(r) * stepY;
        const std::size_t row = std::size_t(y >> 14);
        const std::size_t nextRow = row + 1 < height ? row + 1 : row;
        const unsigned wy = unsigned(y >> 6) & 255;
        const std::uint8_t* r0 = pixels.get() + row * stride;
        const std::uint8_t* r1 = pixels.get() + nextRow * stride;
        for (std::uint32_t c = 0; c < newWidth; ++c) {
            const std::uint64_t x = std::uint64_t(c) * stepX;
            const std::size_t column = std::size_t(x >> 14);
            const std::size_t nextColumn = column + 1 < width ? column + 1 : column;
            const unsigned wx = unsigned(x >> 6) & 255;
            // The weights of each axis add up to 255, so the four products together weigh 255 ×
            // 255 = 65025, which the division takes out again. The largest sum, 255 × 65025, fits
            // in 32 bits.
            for (std::uint32_t k = 0; k < channels; ++k) {
                const unsigned p00 = r0[column * channels + k], p01 = r0[nextColumn * channels + k];
                const unsigned p10 = r1[column * channels + k], p11 = r1[nextColumn * channels + k];
                *dst++ = std::uint8_t(
                    ((255 - wy) * (p00 * (255 - wx) + p01 * wx) + wy * (p10 * (255 - wx) + p11 * wx)) / 65025);
            }
        }
    }
    return ImageRef(std::move(out));
}

ImageRef Image::MakeNoise(int size, bool rgba, std::uint32_t seed)
{
    ImageRef noise;
    if (size < 1) {
        return noise;
    }
    noise->ResizeImage(std::uint32_t(size), std::uint32_t(size), rgba ? 4 : 1);
    // The arithmetic wraps modulo 2^64 by design of unsigned types, so one seed gives the same
    // bytes on each run. The shift folds the high half into the low half before the first step.
    std::uint64_t s = ~std::uint64_t(seed) * kNoiseM + kNoiseA;
    s ^= s >> 32;
    const std::size_t bytes = noise->ByteCount();
    for (std::size_t i = 0; i < bytes; ++i) {
        s = s * kNoiseM + kNoiseA;
        // Takes bits 32 to 39, as the low bits of a generator with a power-of-two modulus repeat
        // after short periods.
        noise->pixels[i] = std::uint8_t(s >> 32);
    }
    return noise;
}

ImageRef::ImageRef() : ImageRef(std::make_unique<Image>()) {}

ImageRef::ImageRef(std::unique_ptr<Image> image) : m_image(image.release())
{
    if (m_image) {
        ++m_image->references;
    }
}

// The image must already be held by a reference that keeps it alive; otherwise this one becomes
// the sole owner and deletes it when dropped. The tag constructor avoids allocating an image that
// would be replaced at once.
ImageRef ImageRef::Share(Image* image)
{
    ImageRef ref{EmptyTag{}};
    ref.m_image = image;
    if (image) {
        ++image->references;
    }
    return ref;
}

ImageRef::ImageRef(const ImageRef& other) : m_image(other.m_image)
{
    if (m_image) {
        ++m_image->references;
    }
}

// The count moves over unchanged, and other is left empty, so its destructor releases nothing.
ImageRef::ImageRef(ImageRef&& other) noexcept : m_image(other.m_image)
{
    other.m_image = nullptr;
}

ImageRef& ImageRef::operator=(const ImageRef& other)
{
    if (other.m_image) {
        ++other.m_image->references;
    }
    SetInvalid();
    m_image = other.m_image;
    return *this;
}

ImageRef& ImageRef::operator=(ImageRef&& other) noexcept
{
    if (this != &other) {
        SetInvalid();
        m_image = other.m_image;
        other.m_image = nullptr;
    }
    return *this;
}

ImageRef::~ImageRef()
{
    SetInvalid();
}

// Clearing the pointer makes a second call harmless, which the destructor relies on after an
// explicit release.
void ImageRef::SetInvalid()
{
    if (m_image && --m_image->references == 0) {
        delete m_image;
    }
    m_image = nullptr;
}

} // namespace BrushEngine
