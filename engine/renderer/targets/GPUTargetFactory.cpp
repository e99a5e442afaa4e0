#include "engine/renderer/targets/GPUTargetFactory.h"

#include "engine/base/Fault.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/renderer/targets/GPUTarget.h"
#include "engine/shapes/AppleImageProviderDrawing.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <stdexcept>

namespace renderer {

const base::MultiEventDispatcher<GPUTargetFactory::Constructed>& GPUTargetFactory::Class::instance()
{
    static base::MultiEventDispatcher<Constructed> dispatcher;
    return dispatcher;
}

GPUTargetFactory::GPUTargetFactory() : main_(this), background_(this)
{
    groups_.max_load_factor(1.0f);
}

GPUTargetFactory::~GPUTargetFactory()
{
    destroy();
}

GPUTargetFactory& GPUTargetFactory::instance()
{
    // The render queue's worker draws through these targets until the process ends, after every static
    // destructor has run: the factory outlives them like the queue does.
    static auto* factory = new GPUTargetFactory;
    static const bool initialized = factory->initialize(); // the engine's start-up asks again and learns it
    (void)initialized;
    return *factory;
}

bool GPUTargetFactory::initialize()
{
    if (base_ && complete_) {
        return true;
    }
    if (!base_) {
        base_ = gpu::RenderContextManager::create();
        if (!base_) {
            return false;
        }
    }
    // Both targets are attempted; success is only reported once both are whole.
    const bool mainReady = main_.initialize(base_);
    const bool backgroundReady = background_.initialize(base_);
    if (!mainReady || !backgroundReady) {
        return false;
    }
    complete_ = true;
    // Placed image files draw through the renderer's own target; the shapes library cannot reach it.
    shapes::AppleImageProvider::setDrawer(&shapes::drawAppleImageProvider<GPUTarget>);
    Class::instance().dispatchEvent(Constructed(*this));
    return true;
}

void GPUTargetFactory::destroy()
{
    if (!base_) {
        return;
    }
    for (auto& [key, group] : groups_) {
        group->destroy();
    }
    groups_.clear();
    main_.destroy();
    background_.destroy();
    gpu::RenderContext::destroy(base_);
    complete_ = false;
}

void GPUTargetFactory::requireInitialized() const
{
    base::require(base_ != nullptr, "Target factory not initialized! Please call initialize() first.");
}

GPUTarget& GPUTargetFactory::localTarget()
{
    requireInitialized();
    return ns::RunLoop::isMainThread() ? main_ : background_;
}

bool GPUTargetFactory::hasResourceGroup(const GPUTarget::Key& key) const
{
    return groups_.count(key) != 0;
}

bool GPUTargetFactory::defineResourceGroup(const GPUTarget::Key& key, base::adopt_ptr<ResourceGroup>& group)
{
    requireInitialized();
    if (groups_.count(key)) {
        throw std::invalid_argument("Key already defined");
    }
    ResourceGroup& defined = *groups_.emplace(key, std::move(group)).first->second;
    bool ok = true;
    if (main_.renderContext()) {
        main_.renderContext()->makeCurrent();
    }
    ok = defined.initialize(main_) && ok;
    if (background_.renderContext()) {
        background_.renderContext()->makeCurrent();
    }
    ok = defined.initialize(background_) && ok;
    return ok;
}

GPUTargetFactory::ResourceGroup& GPUTargetFactory::getResourceGroup(const GPUTarget::Key& key) const
{
    auto found = groups_.find(key);
    if (found == groups_.end()) {
        throw std::out_of_range("key not found");
    }
    return *found->second;
}

} // namespace renderer
