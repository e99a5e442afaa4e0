#pragma once

#include "engine/gpu/GLAnyTexture.h"

#include <memory>

namespace gles {
class SharedTexture;
}

namespace gpu {

// The platform's CPU-visible texture: a GL texture with a BGRA pixel store the CPU draws into.
class GLSharedTexture : public GLAnyTexture {
public:
    ~GLSharedTexture() override;
    bool create(unsigned width, unsigned height);

    void destroy() override;
    unsigned height() const override;
    unsigned width() const override;
    void generateMipMap(RenderContext& context) override;
    bool isShared() const override { return true; }
    void synchronize(RenderContext& context) override;
    std::uint8_t* lockPixels(RenderContext& context, std::size_t& stride) override;
    void unlockPixels(RenderContext& context, bool modified) override;
    unsigned textureId() const override;

private:
    std::shared_ptr<gles::SharedTexture> buffer_;
};

} // namespace gpu
