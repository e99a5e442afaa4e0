#pragma once

#include "engine/gpu/Texture.h"

#include <cstddef>
#include <memory>

namespace renderer {

// Adds box-filtered mipmap levels to another provider, made on demand into one buffer. Not thread-safe; the
// source must outlive the provider.
class MipMapTextureProvider final : public gpu::TextureProvider {
public:
    explicit MipMapTextureProvider(const gpu::TextureProvider& source) : source_(source) {}
    MipMapTextureProvider(const MipMapTextureProvider&) = delete;
    MipMapTextureProvider& operator=(const MipMapTextureProvider&) = delete;

    const char* name() const override { return source_.name(); }
    // As many levels as the consumer wants for power-of-two sizes, otherwise the source's level only.
    unsigned levels() const override;
    unsigned width() const override { return source_.width(); }
    unsigned height() const override { return source_.height(); }
    const void* data(unsigned level) const override;
    Format format() const override { return source_.format(); }
    Type type() const override { return source_.type(); }

    // Bytes per pixel of a format; 0 for one the reduction does not know.
    static unsigned bytesPerPixel(Format format);
    // Halves an image in each direction with truncated means of each byte; the destination may be the source.
    static void downsample2x2(const unsigned char* source, unsigned width, unsigned height, unsigned char* destination,
                              unsigned bytesPerPixel);

private:
    const gpu::TextureProvider& source_;
    mutable std::unique_ptr<unsigned char[]> buffer_;
    // The level the buffer holds (0: none yet) and that level's size.
    mutable unsigned level_ = 0;
    mutable unsigned levelWidth_ = 0;
    mutable unsigned levelHeight_ = 0;
};

} // namespace renderer
