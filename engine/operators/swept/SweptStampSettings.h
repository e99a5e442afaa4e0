#pragma once

#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/renderer/targets/GPUTarget.h"
#include "engine/renderer/targets/GPUTargetFactory.h"

#include <memory>
#include <string>

namespace renderer {

// The GPU state every swept-stamp slot keeps: its stamp texture and the scalars its shader reads.
class SweptStampSettings : public GPUTargetFactory::ResourceGroup {
public:
    void destroy() override;

    // True when anything changed; a new stamp is made only when the provider's name changes. A stamp of one
    // level has no diameter to scale from.
    bool setStamp(gpu::RenderContext& context, const gpu::TextureProvider& provider, float rate, float gamma,
                  float diameter);

    std::string stampName;
    std::shared_ptr<gpu::Texture> stamp;
    float flowrate = 1;
    float gamma = 1;
    float diameter0 = 0;
};

// A texture that the slots of one medium share (its paper or grain), kept by name.
class SharedSlotTexture : public GPUTargetFactory::ResourceGroup {
public:
    void destroy() override;
    bool initialize(GPUTarget&) override { return true; }

    std::string textureName;
    std::shared_ptr<gpu::Texture> texture;
};

} // namespace renderer
