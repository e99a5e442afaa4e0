#pragma once

#include "engine/base/jobs/Job.h"
#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"

#include <memory>

namespace base {
class JobQueue;
class KeyValueStore;
} // namespace base
namespace gpu {
class RenderContext;
class Texture;
} // namespace gpu

namespace renderer {

class Content;
class GPUAnyBlendProgram;
class GPUTarget;

// One tile of a tiled group: a job of the render queue that draws its content into GPU pixels, which the
// compositing thread draws in turn; the tile's fence orders the two threads' GPU work. `invalidate` and
// `setup` run under the job queue's lock, `run` without it.
class GPURenderGroupTile : public base::Job {
public:
    class Factory {
    public:
        virtual ~Factory() = default;
        // `box` in content coordinates; `levelScale` is 1/2^level.
        virtual std::shared_ptr<GPURenderGroupTile> createTile(const geom::Box<float>& box, float levelScale,
                                                               float tileWidth, float tileHeight, float contentsScale,
                                                               bool opaque) = 0;
        // Bracket each batch of tile jobs.
        virtual void beginBatch(base::JobQueue& queue) = 0;
        virtual void endBatch(base::JobQueue& queue) = 0;
    };

    // No request waits and no job runs.
    virtual bool isComplete() const = 0;
    // Adds the box (clipped to the tile) to the pending request; true when the tile must be queued.
    virtual bool invalidate(const std::shared_ptr<Content>& content, geom::Box<float> box, unsigned long position) = 0;
    // Composites the tile's pixels into the target's bound buffer; nothing before the first run.
    virtual void draw(GPUTarget& target, GPUAnyBlendProgram& program, const geom::Affinity<float>& transform,
                      const geom::Box<float>& box) = 0;
    virtual void saveState(GPUTarget& target, base::KeyValueStore& store) = 0;
    // The tile's texture with its fence held, or null before the first run; `releaseTexture` gives it back.
    virtual gpu::Texture* acquireTexture(gpu::RenderContext& context) = 0;
    virtual void releaseTexture(gpu::RenderContext& context) = 0;
    // The next run frees the GPU resources.
    virtual void discard() = 0;
};

} // namespace renderer
