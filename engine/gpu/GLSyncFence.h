#pragma once

#include "engine/gpu/SyncFence.h"

#include <cstdint>
#include <mutex>

typedef struct __GLsync* GLsync;

namespace gpu {

// The fence over a GLES 3 sync object. Two threads with contexts of one share group use one fence to order
// their work on a texture, so its operations lock.
class GLSyncFence : public SyncFence {
public:
    ~GLSyncFence() override;
    void destroy() override;
    bool acquire(RenderContext& context, bool waitOnCPU) override;
    bool try_acquire(RenderContext& context) override;
    void release(RenderContext& context, bool signal) override;

    bool isPending() const;
    std::int32_t useCount() const;

    // How long a CPU wait blocks before it reports a time-out.
    static constexpr std::uint64_t kCPUWaitNanoseconds = 1'000'000'000;

private:
    mutable std::mutex mutex_;
    GLsync sync_ = nullptr;
    std::int32_t uses_ = 0;
};

} // namespace gpu
