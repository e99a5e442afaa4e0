#pragma once

#include <mutex>

namespace ns::dispatch {

// Held around a wait that blocks a worker (every wait of this layer holds one, and so should a worker
// that waits for its whole life). At exit the worker pool stops before static destruction: it waits for
// the blocks that are running, not for those blocked here, and a worker leaving such a wait after the
// stop stays in it, letting go of `held` (the lock its wait took back) first.
class BlockingWait {
public:
    explicit BlockingWait(std::unique_lock<std::mutex>* held = nullptr);
    ~BlockingWait();
    BlockingWait(const BlockingWait&) = delete;
    BlockingWait& operator=(const BlockingWait&) = delete;

private:
    const bool counted_;
    std::unique_lock<std::mutex>* const held_;
};

} // namespace ns::dispatch
