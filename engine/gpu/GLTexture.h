#pragma once

#include "engine/gpu/GLAnyTexture.h"

namespace gpu {

// A texture with a GL name of its own and nothing on the CPU side.
class GLTexture : public GLAnyTexture {
public:
    ~GLTexture() override = default;

    // Adopts an existing GL name.
    bool create(unsigned width, unsigned height, unsigned name);
    bool create(unsigned width, unsigned height, const void* pixels);
    bool create(const TextureProvider& provider);

    void destroy() override;
    unsigned height() const override { return height_; }
    unsigned width() const override { return width_; }
    void generateMipMap(RenderContext& context) override;
    bool isShared() const override { return false; }
    void synchronize(RenderContext&) override {}
    std::uint8_t* lockPixels(RenderContext& context, std::size_t& stride) override;
    void unlockPixels(RenderContext& context, bool modified) override;
    unsigned textureId() const override { return name_; }

private:
    unsigned name_ = 0, width_ = 0, height_ = 0;
};

} // namespace gpu
