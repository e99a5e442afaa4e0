#pragma once

#include <memory>

namespace gpu {

class RenderContext;

// Orders GPU work between the contexts of one share group.
class SyncFence {
public:
    virtual ~SyncFence() = default;
    virtual void destroy() = 0;
    // Waits for a pending fence, on the CPU or in the context's command stream. True when the fence was
    // passed (or none was pending); false when the wait timed out or failed, and the fence stays pending.
    virtual bool acquire(RenderContext& context, bool waitOnCPU) = 0;
    // True when nothing is pending or the GPU has passed the fence; a failed poll is never "ready".
    virtual bool try_acquire(RenderContext& context) = 0;
    virtual void release(RenderContext& context, bool signal) = 0;

    static void destroy(std::shared_ptr<SyncFence>& fence);
};

} // namespace gpu
