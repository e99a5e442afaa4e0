#pragma once

namespace ns::dispatch {

// The most threads the global queue of one priority keeps alive. Each priority has threads of its own: a
// block runs on an idle one or, when none is idle because the others run or block, on a new one, up to this
// ceiling; past it the block waits for one of them to come free. As on the platform, blocks that wait for
// blocks queued behind the ceiling of their own priority wait for ever. Serial queues run on the default
// priority's threads.
inline constexpr int kMaximumThreadsPerPriority = 64;

} // namespace ns::dispatch
