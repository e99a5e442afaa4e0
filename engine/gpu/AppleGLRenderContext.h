#pragma once

#include "engine/gpu/GLRenderContext.h"

#include <memory>

namespace gles {
class Context;
}

namespace gpu {

// The platform's GL context: an ES context of the headless display, in a share group.
class AppleGLRenderContext : public GLRenderContext {
public:
    AppleGLRenderContext() = default;
    ~AppleGLRenderContext() override;

    // Makes the platform context (in the share group of `share` when given) current on this thread.
    bool create(const AppleGLRenderContext* share = nullptr);
    void destroy() override;
    void* platformContext() const override;
    bool makeCurrent() const override;
    std::shared_ptr<Texture> createTexture(const std::string& path, int flags) override;
    std::shared_ptr<Texture> createSharedTexture(unsigned width, unsigned height) override;
    using GLRenderContext::createTexture;

    const std::shared_ptr<gles::Context>& context() const { return context_; }

private:
    std::shared_ptr<gles::Context> context_;
};

} // namespace gpu
