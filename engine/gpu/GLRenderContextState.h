#pragma once

#include "engine/gpu/RenderContext.h"

namespace gpu {

class GLRenderContext;

// What a GL render context puts back when the saved state goes.
class GLRenderContextState : public RenderContext::State {
public:
    explicit GLRenderContextState(GLRenderContext* context) : context_(context) {}
    void restore() override;
    void saveScissor() override;
    void saveColorBuffer() override;

private:
    GLRenderContext* context_;
    unsigned flags_ = 0; // bit 0 scissor saved, bit 1 colour buffer saved
    bool scissor_ = false;
    unsigned colorAttachment_ = 0;
    int viewport_[4] = {0, 0, 0, 0};
};

} // namespace gpu
