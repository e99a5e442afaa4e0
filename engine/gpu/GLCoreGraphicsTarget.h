#pragma once

#include <memory>

namespace cg {
class BitmapContext;
}

namespace gpu {

class RenderContext;
class Texture;

// Core Graphics drawing straight into a shared texture's locked pixels.
class GLCoreGraphicsTarget {
public:
    GLCoreGraphicsTarget(RenderContext& context, const std::shared_ptr<Texture>& texture)
        : context_(&context), texture_(texture.get())
    {
    }
    // A bitmap context over the locked pixels; null when the lock fails.
    std::unique_ptr<cg::BitmapContext> acquire();
    void release(std::unique_ptr<cg::BitmapContext> context);

private:
    RenderContext* context_;
    Texture* texture_;
};

} // namespace gpu
