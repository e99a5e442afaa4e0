#include "engine/gpu/GLSyncFence.h"

#include "platform/gl/Fence.h"

namespace gpu {

GLSyncFence::~GLSyncFence() = default;

void GLSyncFence::destroy()
{
    gles::deleteFence(sync_);
    sync_ = nullptr;
}

void GLSyncFence::release(RenderContext&, bool signal)
{
    --uses_;
    if (signal) {
        gles::deleteFence(sync_); // an unmatched earlier fence is older than this one
        sync_ = gles::insertFence();
    }
}

bool GLSyncFence::acquire(RenderContext&, bool waitOnCPU)
{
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
