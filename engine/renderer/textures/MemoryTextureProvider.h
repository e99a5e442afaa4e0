#pragma once

#include "engine/gpu/Texture.h"

#include <string>

namespace renderer {

// Pixels that already sit in memory; the provider does not own them, so they must outlive it.
class MemoryTextureProvider final : public gpu::TextureProvider {
public:
    static MemoryTextureProvider BGRA8(const std::string& name, unsigned width, unsigned height, const void* pixels);
    static MemoryTextureProvider LUMINANCE8(const std::string& name, unsigned width, unsigned height,
                                            const void* pixels);

    const char* name() const override { return name_.c_str(); }
    unsigned levels() const override { return 1; }
    unsigned width() const override { return width_; }
    unsigned height() const override { return height_; }
    // The same pixels whatever level is asked for.
    const void* data(unsigned) const override { return pixels_; }
    Format format() const override { return format_; }
    Type type() const override { return type_; }

private:
    MemoryTextureProvider(const std::string& name, unsigned width, unsigned height, Format format, const void* pixels)
        : name_(name), width_(width), height_(height), format_(format), pixels_(pixels)
    {
    }

    std::string name_;
    unsigned width_;
    unsigned height_;
    Format format_;
    Type type_ = Type::UnsignedByte;
    const void* pixels_;
};

} // namespace renderer
