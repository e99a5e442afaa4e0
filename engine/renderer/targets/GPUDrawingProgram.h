#pragma once

#include "engine/gpu/Program.h"

namespace gpu {
class RenderContext;
}

namespace renderer {

// The base of the strokers' drawing programs, with the blend setup they share.
class GPUDrawingProgram : public gpu::Program {
public:
    enum BlendMode : std::int32_t { Normal = 0, Erase = 1 };

    // Other values leave the blend function as it is.
    static void setBlendFunction(gpu::RenderContext& context, BlendMode mode, bool premultiplied);
};

} // namespace renderer
