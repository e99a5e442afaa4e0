#pragma once

#include <cstdint>

typedef struct __GLsync* GLsync;

namespace gles {

// Fences between the contexts of one share group, on core GLES 3 sync objects. Each call works on the
// calling thread's current context.

enum class FenceWait {
    Signaled,       // the GPU has passed the fence
    TimeoutExpired, // not yet; the fence is still pending
    Failed,         // no such fence, or the wait itself failed: never to be taken as "ready"
};

// A fence after every command issued so far on the current context, flushed so that a wait on another
// context is sure to end. Null on failure.
GLsync insertFence();

// Makes the current context's GPU command stream wait for the fence; the CPU does not block.
// False when the fence is null or GL rejects it.
bool waitFence(GLsync fence);

// Blocks the calling thread until the fence is passed or `timeoutNanoseconds` have gone by
// (0 polls).
FenceWait clientWaitFence(GLsync fence, std::uint64_t timeoutNanoseconds);

// Deletes the fence; null is ignored.
void deleteFence(GLsync fence);

} // namespace gles
