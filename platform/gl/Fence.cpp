/*
 * Wraps GLES sync objects so that one context can insert a fence and another can wait for it, on
 * the GPU or on the CPU, until the fence is deleted explicitly.
 */
#include "platform/gl/Fence.h"

#include "platform/gl/GL.h"

namespace gles {

GLsync insertFence()
{
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (fence)
        glFlush();
    return fence;
}

bool waitFence(GLsync fence)
{
    if (!fence || !glIsSync(fence))
        return false;
    // GL accepts only zero flags and GL_TIMEOUT_IGNORED here.
    glWaitSync(fence, 0, GL_TIMEOUT_IGNORED);
    return true;
}

FenceWait clientWaitFence(GLsync fence, std::uint64_t timeoutNanoseconds)
{
    if (!fence || !glIsSync(fence))
        return FenceWait::Failed;
    switch (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, timeoutNanoseconds)) {
    case GL_ALREADY_SIGNALED:
    case GL_CONDITION_SATISFIED:
        return FenceWait::Signaled;
    case GL_TIMEOUT_EXPIRED:
        return FenceWait::TimeoutExpired;
    // GL_WAIT_FAILED lands here.
    default:
        return FenceWait::Failed;
    }
}

void deleteFence(GLsync fence)
{
    if (fence)
        glDeleteSync(fence);
}

} // namespace gles
