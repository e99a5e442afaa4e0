#pragma once

#include "engine/base/AdoptPtr.h"
#include "engine/base/Flyweight.h"
#include "engine/renderer/GPUPrograms.h"

#include <memory>
#include <unordered_map>

namespace gpu {
class RenderContext;
class Texture;
} // namespace gpu

namespace renderer {

class GPUTargetFactory;

// What exists once per drawing thread's context: keyed resources, the compositing programs, a 1×1
// transparent texture and the cache of the current program.
class GPUTarget {
public:
    using Key = base::Flyweight<std::string>;

    class Resource {
    public:
        virtual ~Resource() = default;
        // Releases GL objects, with the target's context current.
        virtual void destroy() = 0;
    };

    explicit GPUTarget(GPUTargetFactory* factory);
    virtual ~GPUTarget();
    GPUTarget(const GPUTarget&) = delete;
    GPUTarget& operator=(const GPUTarget&) = delete;

    GPUTargetFactory& factory() const { return *factory_; }
    gpu::RenderContext* renderContext() const { return context_.get(); }

    bool initialize(const std::shared_ptr<gpu::RenderContext>& base);
    void destroy();

    // Throws std::invalid_argument "key already defined"; the resource then stays with the caller.
    void putResource(const Key& key, base::adopt_ptr<Resource>& resource);
    // Throws std::out_of_range "key not found".
    Resource& getResource(const Key& key) const;
    Resource* findResource(const Key& key) const;
    // Keeps under `key` the program `make` builds, loaded into this target's context, unless one is there
    // already; false, keeping nothing, when it does not load.
    template <class Make> bool loadProgramResource(const Key& key, Make make)
    {
        if (findResource(key)) {
            return true;
        }
        auto program = make();
        if (!program->load(*context_)) {
            return false;
        }
        base::adopt_ptr<Resource> resource(program.release());
        putResource(key, resource);
        return true;
    }

    GPUBlendProgram& blendProgram() { return blend_; }
    GPUBlitProgram& blitProgram() { return blit_; }
    const std::shared_ptr<gpu::Texture>& nullTexture() const { return nullTexture_; }

    // False, doing nothing, when `program` is already the current one.
    bool useProgram(gpu::Program& program);
    // Forgets the current program, after GL program state was changed behind the target's back.
    void resetProgram() { current_ = nullptr; }

private:
    GPUTargetFactory* factory_;
    std::shared_ptr<gpu::RenderContext> context_;
    std::unordered_map<Key, std::unique_ptr<Resource>> resources_;
    GPUBlendProgram blend_;
    GPUBlitProgram blit_;
    std::shared_ptr<gpu::Texture> nullTexture_;
    gpu::Program* current_ = nullptr;
};

} // namespace renderer
