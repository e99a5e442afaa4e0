/*
 * Creates Apple GL contexts and returns null instead of a half-made one when creation fails.
 */
#include "engine/gpu/RenderContext.h"

#include "engine/gpu/AppleGLRenderContext.h"

namespace gpu {

std::shared_ptr<RenderContext> RenderContextManager::create()
{
    auto context = std::make_shared<AppleGLRenderContext>();
    return context->create() ? context : nullptr;
}

std::shared_ptr<RenderContext> RenderContextManager::create(const std::shared_ptr<RenderContext>& share)
{
    // A null share also fails this cast, so it never falls back to an unshared context.
    auto* apple = dynamic_cast<AppleGLRenderContext*>(share.get());
    if (!apple) {
        return nullptr;
    }
    auto context = std::make_shared<AppleGLRenderContext>();
    return context->create(apple) ? context : nullptr;
}

} // namespace gpu
