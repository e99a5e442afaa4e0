/*
 * Destroys the fence even if others still hold it.
 */
#include "engine/gpu/SyncFence.h"

namespace gpu {

void SyncFence::destroy(std::shared_ptr<SyncFence>& fence)
{
    if (fence) {
        fence->destroy();
    }
    fence.reset();
}

} // namespace gpu
