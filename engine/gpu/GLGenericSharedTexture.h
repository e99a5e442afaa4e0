#pragma once

#include "engine/gpu/GLTexture.h"

#include <cstdint>

namespace gpu {

// A GL texture with a CPU copy kept by read-back and upload.
class GLGenericSharedTexture : public GLTexture {
public:
    ~GLGenericSharedTexture() override;
    void destroy() override;
    bool isShared() const override { return true; }
    void synchronize(RenderContext& context) override;
    std::uint8_t* lockPixels(RenderContext& context, std::size_t& stride) override;
    void unlockPixels(RenderContext& context, bool modified) override;

private:
    std::uint8_t* copy_ = nullptr;
};

} // namespace gpu
