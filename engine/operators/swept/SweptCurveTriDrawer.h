#pragma once

#include "engine/operators/swept/TriDataReceiver.h"

namespace gpu {
class ProgramBridge;
class RenderContext;
} // namespace gpu

namespace renderer {

// Draws swept-curve triangles with the current program, whose attributes pick their floats out of each
// 32-byte vertex.
class SweptCurveTriDrawer final : public TriDataReceiver {
public:
    SweptCurveTriDrawer(gpu::RenderContext& context, gpu::ProgramBridge& bridge) : context_(context), bridge_(bridge) {}
    void operator()(const float* vertices, std::size_t floatCount, const std::uint16_t* indices,
                    std::size_t indexCount) const override;

private:
    gpu::RenderContext& context_;
    gpu::ProgramBridge& bridge_;
};

} // namespace renderer
