/*
 * Serves level 0 straight from the source and computes smaller levels by halving repeatedly in a
 * single buffer. data keeps track of the level that buffer holds, steps forward from it when a
 * coarser one is asked for, and starts again from the source for a finer one. Asking for levels in
 * ascending order therefore costs one reduction each.
 */
#include "engine/renderer/textures/MipMapTextureProvider.h"

#include <cstring>

namespace renderer {

namespace {

bool isPowerOfTwo(unsigned n)
{
    // n & (n - 1) clears the lowest set bit: 8 & 7 is 0, but 6 & 5 is 4. Zero would pass that
    // test, hence the separate check.
    return n != 0 && (n & (n - 1)) == 0;
}

unsigned half(unsigned n)
{
    // Rounding up keeps a side of 1 at 1, so 8 × 2 goes to 4 × 1, 2 × 1 and 1 × 1.
    return (n + 1) / 2;
}

} // namespace

unsigned MipMapTextureProvider::levels() const
{
    return isPowerOfTwo(source_.width()) && isPowerOfTwo(source_.height()) ? 2147483647u : 1u;
}

unsigned MipMapTextureProvider::bytesPerPixel(Format format)
{
    switch (format) {
    case Format::Alpha:
        return 1;
    case Format::RGB:
        return 3;
    case Format::RGBA:
    case Format::BGRA:
        return 4;
    case Format::Luminance:
        return 1;
    case Format::LuminanceAlpha:
        return 2;
    }
    return 0;
}

void MipMapTextureProvider::downsample2x2(const unsigned char* source, unsigned width, unsigned height,
                                          unsigned char* destination, unsigned b)
{
    if (width == 0 || height == 0) {
        return;
    }
    if (width == 1 && height == 1) {
        std::memmove(destination, source, b);
        return;
    }
    if (width == 1 || height == 1) {
        // Pixels of a single row or column are contiguous, so one loop averages pairs along
        // either.
        const unsigned count = (width == 1 ? height : width) / 2;
        for (unsigned i = 0; i < count; ++i) {
            const unsigned char* p = source + std::size_t(2 * i) * b;
            for (unsigned k = 0; k < b; ++k) {
                destination[std::size_t(i) * b + k] = (unsigned(p[k]) + p[b + k]) / 2;
            }
        }
        return;
    }
    // Each destination pixel lies before the source pixels it is made of, so the reduction works in place.
    const std::size_t row = std::size_t(width) * b;
    for (unsigned y = 0; y < height / 2; ++y) {
        const unsigned char* top = source + 2 * y * row;
        const unsigned char* bottom = top + row;
        unsigned char* out = destination + std::size_t(y) * (width / 2) * b;
        for (unsigned x = 0; x < width / 2; ++x) {
            for (unsigned k = 0; k < b; ++k) {
                const std::size_t at = std::size_t(2 * x) * b + k;
                // The bytes 10, 11, 12 and 14 sum to 47 and give 11.
                out[std::size_t(x) * b + k] = (unsigned(top[at]) + top[at + b] + bottom[at] + bottom[at + b]) / 4;
            }
        }
    }
}

const void* MipMapTextureProvider::data(unsigned level) const
{
    if (level == 0) {
        return source_.data(0);
    }
    const unsigned b = bytesPerPixel(source_.format());
    if (!buffer_ || level_ == 0 || level_ > level) {
        const unsigned w = source_.width(), h = source_.height();
        if (!buffer_) {
            // Sized for level 1, the largest one stored; later levels fit in the same space.
            buffer_.reset(new unsigned char[std::size_t(b) * half(w) * half(h)]);
        }
        downsample2x2(static_cast<const unsigned char*>(source_.data(0)), w, h, buffer_.get(), b);
        level_ = 1;
        levelWidth_ = half(w);
        levelHeight_ = half(h);
    }
    while (level_ < level) {
        downsample2x2(buffer_.get(), levelWidth_, levelHeight_, buffer_.get(), b);
        levelWidth_ = half(levelWidth_);
        levelHeight_ = half(levelHeight_);
        ++level_;
    }
    // The pointer is the same for each reduced level, so a request for another one overwrites the
    // pixels returned before.
    return buffer_.get();
}

} // namespace renderer
