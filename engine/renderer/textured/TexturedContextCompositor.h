#pragma once

#include "engine/renderer/CompositingParameters.h"

namespace gpu {
class Texture;
}
namespace shapes {
class BlendModeDefinition;
}

namespace renderer {

class TexturedContextState;

// Mixes a stroke drawn into a scratch texture into the bound render buffer.
class TexturedContextCompositor {
public:
    virtual ~TexturedContextCompositor() = default;
    virtual bool supportsInk() const = 0;
    virtual bool pieceWise() const = 0;
    virtual void blend(TexturedContextState& state, gpu::Texture& stroke, gpu::Texture& destination,
                       const shapes::BlendModeDefinition& mode, const CompositingParameters& parameters) const = 0;
};

} // namespace renderer
