#pragma once

#include "engine/base/events/MultiEventDispatcher.h"
#include "engine/renderer/targets/GPUTarget.h"

namespace renderer {

// GPU-side settings changed: sequences redraw their groups.
struct GPUFactoryChanged : base::Event {};

// The process-wide owner of the base context and the two drawing targets (main thread, background).
class GPUTargetFactory : public base::MultiEventDispatcher<GPUFactoryChanged> {
public:
    // Per-target resources shared by both targets, such as a medium's settings.
    class ResourceGroup {
    public:
        virtual ~ResourceGroup() = default;
        virtual void destroy() = 0;
        virtual bool initialize(GPUTarget& target) = 0;
    };

    // A factory finished `initialize`.
    struct Constructed : base::Event {
        explicit Constructed(GPUTargetFactory& factory) : factory(factory) {}
        GPUTargetFactory& factory;
    };

    // The class-wide dispatcher of Constructed.
    struct Class {
        static const base::MultiEventDispatcher<Constructed>& instance();
    };

    GPUTargetFactory();
    ~GPUTargetFactory() override;

    // The process-wide factory, initialised on first use.
    static GPUTargetFactory& instance();

    // True once the base context and both targets exist; a partial failure is reported on every call
    // until a later call completes the missing pieces.
    bool initialize();
    void destroy();

    // The main-thread target on the main thread, the background target anywhere else.
    GPUTarget& localTarget();
    GPUTarget& mainTarget() { return main_; }
    GPUTarget& backgroundTarget() { return background_; }

    bool hasResourceGroup(const GPUTarget::Key& key) const;
    // Throws std::invalid_argument "Key already defined" (the caller keeps the group).
    bool defineResourceGroup(const GPUTarget::Key& key, base::adopt_ptr<ResourceGroup>& group);
    // Throws std::out_of_range "key not found".
    ResourceGroup& getResourceGroup(const GPUTarget::Key& key) const;

    const std::shared_ptr<gpu::RenderContext>& baseContext() const { return base_; }

private:
    void requireInitialized() const;

    std::shared_ptr<gpu::RenderContext> base_;
    std::unordered_map<GPUTarget::Key, std::unique_ptr<ResourceGroup>> groups_;
    GPUTarget main_;
    GPUTarget background_;
    bool complete_ = false;
};

} // namespace renderer
