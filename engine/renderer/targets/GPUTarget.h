#pragma once

#include "engine/base/AdoptPtr.h"
#include "engine/base/Flyweight.h"
#include "engine/renderer/targets/GPUPrograms.h"

#include <functional>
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
    // A resource kept under its key, or one defined there and made now, the first time it is asked for.
    // Throws std::out_of_range "key not found" (also when a defined one does not load).
    Resource& getResource(const Key& key);
    Resource* findResource(const Key& key);
    // Keeps under `key` the program `make` builds. It is built and loaded the first time the key is asked for,
    // on this target's thread with a context of the factory's share group current, so a launch compiles no
    // program and a target only those it draws with. True, keeping nothing new, when the key is taken already.
    template <class Make> bool loadProgramResource(const Key& key, Make make)
    {
        if (resources_.count(key) || deferred_.count(key)) {
            return true;
        }
        deferred_.emplace(key, [make](gpu::RenderContext& context) -> std::unique_ptr<Resource> {
            auto program = make();
            if (!program->load(context)) {
                program->destroy();
                return nullptr;
            }
            return program;
        });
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
    // Both are used on the target's own thread only; definitions come before its first draw.
    std::unordered_map<Key, std::unique_ptr<Resource>> resources_;
    std::unordered_map<Key, std::function<std::unique_ptr<Resource>(gpu::RenderContext&)>> deferred_;
    GPUBlendProgram blend_;
    GPUBlitProgram blit_;
    std::shared_ptr<gpu::Texture> nullTexture_;
    gpu::Program* current_ = nullptr;
};

} // namespace renderer
