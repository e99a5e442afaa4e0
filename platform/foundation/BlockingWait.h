#pragma once

namespace ns::dispatch {

// Held around a wait that blocks a worker (every wait of this layer holds one). At exit the worker
// pool stops before static destruction: it waits for the blocks that are running, not for those blocked
// here, and a worker leaving such a wait after the stop stays in it.
class BlockingWait {
public:
    BlockingWait();
    ~BlockingWait();
    BlockingWait(const BlockingWait&) = delete;
    BlockingWait& operator=(const BlockingWait&) = delete;

private:
    const bool counted_;
};

} // namespace ns::dispatch
