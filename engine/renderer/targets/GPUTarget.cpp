/*
 * Owns a drawing context together with the programs, texture and keyed resources that live in it.
 * After initialize, resources arrive either ready-made through putResource or as deferred makers,
 * which findResource runs on first request and moves into the resource table. useProgram remembers
 * the current program to avoid switching to it again. destroy takes everything down, with the
 * context last.
 */
#include "engine/renderer/targets/GPUTarget.h"

#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "platform/foundation/Log.h"

#include <stdexcept>

namespace renderer {

GPUTarget::GPUTarget(GPUTargetFactory* factory) : factory_(factory) {}

GPUTarget::~GPUTarget() = default;

bool GPUTarget::initialize(const std::shared_ptr<gpu::RenderContext>& base)
{
    // Three cases: a first call creates the context, a call on a whole target returns at once, and
    // a call after a partial failure makes the existing context current before loading into it.
    if (!context_) {
        context_ = gpu::RenderContextManager::create(base);
        if (!context_) {
            return false;
        }
    } else if (blend_.bridge() && blit_.bridge() && nullTexture_) {
        return true;
    } else if (!context_->makeCurrent()) {
        return false;
    }
    // Every piece is attempted, and a later call retries only the ones that failed.
    const bool blend = blend_.load(*context_);
    // Kept apart from the blend result so that a failure there does not skip this load.
    const bool blit = blit_.load(*context_);
    if (!nullTexture_) {
        const unsigned char transparent[4] = {0, 0, 0, 0};
        nullTexture_ = context_->createTexture(1, 1, transparent);
    }
    return blend && blit && nullTexture_;
}

void GPUTarget::destroy()
{
    // Resources release their GL objects here, so this must run before the context is destroyed
    // below.
    for (auto& [key, resource] : resources_) {
        resource->destroy();
    }
    resources_.clear();
    deferred_.clear();
    blend_.destroy();
    blit_.destroy();
    gpu::Texture::destroy(nullTexture_);
    gpu::RenderContext::destroy(context_);
    current_ = nullptr;
}

void GPUTarget::putResource(const Key& key, base::adopt_ptr<Resource>& resource)
{
    // A deferred definition takes the key as well. Throwing before the move is what leaves the
    // resource with the caller.
    if (resources_.count(key) || deferred_.count(key)) {
        throw std::invalid_argument("key already defined");
    }
    resources_.max_load_factor(1.0f);
    resources_.emplace(key, std::move(resource));
}

GPUTarget::Resource& GPUTarget::getResource(const Key& key)
{
    Resource* found = findResource(key);
    if (!found) {
        throw std::out_of_range("key not found");
    }
    return *found;
}

GPUTarget::Resource* GPUTarget::findResource(const Key& key)
{
    if (auto found = resources_.find(key); found != resources_.end()) {
        return found->second.get();
    }
    auto deferred = deferred_.find(key);
    // Without a context the maker stays in the table, so a request after initialize can still
    // build it.
    if (deferred == deferred_.end() || !context_) {
        return nullptr;
    }
    // A program that does not load is not tried again at every draw.
    auto make = std::move(deferred->second);
    // The maker is moved out first because erasing destroys the entry. If it then fails, the key
    // is free and can be defined again.
    deferred_.erase(deferred);
    std::unique_ptr<Resource> made = make(*context_);
    if (!made) {
        // Compiled on first use, so a program that fails shows here rather than at start-up.
        ns::logError("a drawing program did not load; what draws with it shows nothing");
        return nullptr;
    }
    resources_.max_load_factor(1.0f);
    return resources_.emplace(key, std::move(made)).first->second.get();
}

bool GPUTarget::useProgram(gpu::Program& program)
{
    // Compared by address, so two programs of the same class count as different.
    if (&program == current_) {
        return false;
    }
    program.use();
    current_ = &program;
    return true;
}

} // namespace renderer
