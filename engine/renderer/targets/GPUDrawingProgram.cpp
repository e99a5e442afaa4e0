/*
 * Turns a blend mode into the source and destination factors of the context.
 */
#include "engine/renderer/targets/GPUDrawingProgram.h"

#include "engine/gpu/RenderContext.h"

namespace renderer {

void GPUDrawingProgram::setBlendFunction(gpu::RenderContext& context, BlendMode mode, bool premultiplied)
{
    using B = gpu::RenderContext::BlendType;
    // Erasing adds no colour: a source alpha of 0.25 leaves 75% of the destination.
    if (mode == Erase) {
        context.setBlendMode(B::Zero, B::OneMinusSrcAlpha);
    } else if (mode == Normal) {
        // Premultiplied colour already contains its alpha; SrcAlpha would apply it twice.
        context.setBlendMode(premultiplied ? B::One : B::SrcAlpha, B::OneMinusSrcAlpha);
    }
}

} // namespace renderer
