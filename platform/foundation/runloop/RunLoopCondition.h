#pragma once

#include "platform/foundation/runloop/RunLoop.h"

#include <chrono>
#include <mutex>
#include <utility>

namespace ns {

// A state that other threads change while a run loop waits for it: every change wakes the loop, so its
// waitUntil sees the change at once rather than at the loop's next source, and a change made between the
// loop's look and its wait is not lost (the wake-up is sticky).
template <class State> class RunLoopCondition {
public:
    explicit RunLoopCondition(State initial = State(), RunLoop& loop = RunLoop::main())
        : loop_(loop), state_(std::move(initial))
    {
    }
    RunLoopCondition(const RunLoopCondition&) = delete;
    RunLoopCondition& operator=(const RunLoopCondition&) = delete;

    // `change(State&)` runs under the lock; the loop is woken after it is let go.
    template <class Change> void change(Change&& change)
    {
        {
            std::lock_guard lock(mutex_);
            std::forward<Change>(change)(state_);
        }
        loop_.wakeUp();
    }
    void set(State value)
    {
        change([&](State& state) { state = std::move(value); });
    }
    State get() const
    {
        std::lock_guard lock(mutex_);
        return state_;
    }

    // Turns the loop (from its own thread) until `holds(const State&)` is true; false once `limit` of real time
    // has passed, a liveness bound. `holds` only reads: it runs under the lock.
    template <class Holds>
    [[nodiscard]] bool waitUntil(Holds holds, std::chrono::nanoseconds limit, RunLoopMode mode = RunLoopMode::Default)
    {
        return loop_.runUntil(
            [&] {
                std::lock_guard lock(mutex_);
                return holds(static_cast<const State&>(state_));
            },
            limit, mode);
    }

private:
    RunLoop& loop_;
    mutable std::mutex mutex_; // guards state_
    State state_;
};

} // namespace ns
