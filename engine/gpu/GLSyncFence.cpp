#include "engine/gpu/GLSyncFence.h"

#include "platform/gl/Fence.h"

namespace gpu {

GLSyncFence::~GLSyncFence() = default;

bool GLSyncFence::isPending() const
{
    std::lock_guard lock(mutex_);
    return sync_ != nullptr;
}

std::int32_t GLSyncFence::useCount() const
{
    std::lock_guard lock(mutex_);
    return uses_;
}

void GLSyncFence::destroy()
{
    std::lock_guard lock(mutex_);
    gles::deleteFence(sync_);
    sync_ = nullptr;
}

void GLSyncFence::release(RenderContext&, bool signal)
{
    std::lock_guard lock(mutex_);
    --uses_;
    if (signal) {
        gles::deleteFence(sync_); // an unmatched earlier fence is older than this one
        sync_ = gles::insertFence();
    }
}

bool GLSyncFence::acquire(RenderContext&, bool waitOnCPU)
{
    std::lock_guard lock(mutex_);
    ++uses_;
    if (!sync_) {
        return true;
    }
    // A wait that timed out or failed is reported and keeps the fence, so a later acquire waits again
    // instead of taking unfinished work as done.
    if (waitOnCPU) {
        if (gles::clientWaitFence(sync_, kCPUWaitNanoseconds) != gles::FenceWait::Signaled) {
            return false;
        }
    } else if (!gles::waitFence(sync_)) {
        return false;
    }
    gles::deleteFence(sync_);
    sync_ = nullptr;
    return true;
}

bool GLSyncFence::try_acquire(RenderContext&)
{
    std::lock_guard lock(mutex_);
    if (!sync_) {
        return true;
    }
    if (gles::clientWaitFence(sync_, 0) != gles::FenceWait::Signaled) {
        return false;
    }
    gles::deleteFence(sync_);
    sync_ = nullptr;
    return true;
}

} // namespace gpu
