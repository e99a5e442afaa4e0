/*
 * Sets up, looks up and tears down what one drawing thread keeps for its GL context. `initialize`
 * must succeed before the programs and the null texture are used, and may be called again after a
 * failure. `destroy` expects the context to be current already and releases it last, because the
 * other pieces live in it.
 */
#include "engine/renderer/GPUTarget.h"

#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"

#include <stdexcept>

namespace renderer {

GPUTarget::GPUTarget(GPUTargetFactory* factory) : factory_(factory) {}

GPUTarget::~GPUTarget() = default;

bool GPUTarget::initialize(const std::shared_ptr<gpu::RenderContext>& base)
{
    if (!context_) {
        context_ = gpu::RenderContextManager::create(base);
        if (!context_) {
            return false;
        }
    } else if (blend_.bridge() && blit_.bridge() && nullTexture_) {
        // Everything is loaded, so the context is not made current on this path.
        return true;
    } else if (!context_->makeCurrent()) {
        return false;
    }
    // Every piece is attempted, and a later call retries only the ones that failed.
    const bool blend = blend_.load(*context_);
    const bool blit = blit_.load(*context_);
    if (!nullTexture_) {
        const unsigned char transparent[4] = {0, 0, 0, 0};
        nullTexture_ = context_->createTexture(1, 1, transparent);
    }
    return blend && blit && nullTexture_;
}

void GPUTarget::destroy()
{
    for (auto& [key, resource] : resources_) {
        resource->destroy();
    }
    resources_.clear();
    blend_.destroy();
    blit_.destroy();
    gpu::Texture::destroy(nullTexture_);
    gpu::RenderContext::destroy(context_);
    // A later program could be built at the same address and would be mistaken for the current
    // one.
    current_ = nullptr;
}

void GPUTarget::putResource(const Key& key, base::adopt_ptr<Resource>& resource)
{
    if (resources_.count(key)) {
        throw std::invalid_argument("key already defined");
    }
    resources_.max_load_factor(1.0f);
    resources_.emplace(key, std::move(resource));
}

GPUTarget::Resource& GPUTarget::getResource(const Key& key) const
{
    auto found = resources_.find(key);
    if (found == resources_.end()) {
        throw std::out_of_range("key not found");
    }
    return *found->second;
}

GPUTarget::Resource* GPUTarget::findResource(const Key& key) const
{
    auto found = resources_.find(key);
    return found == resources_.end() ? nullptr : found->second.get();
}

// Programs are compared by address, so two draws in a row with the same one bind it once; after
// binding by other means, call `resetProgram` first.
bool GPUTarget::useProgram(gpu::Program& program)
{
    if (&program == current_) {
        return false;
    }
    program.use();
    current_ = &program;
    return true;
}

} // namespace renderer
