#pragma once

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/objects/Selector.h"

#include <functional>
#include <memory>
#include <mutex>

namespace ns {

// A one-shot or repeating timer on a run loop, timed on Clock::current(). The run loop holds a
// scheduled timer until it is invalidated; a one-shot timer invalidates itself after it fires.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Block = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> create(Clock::Duration interval, bool repeats, Block block);
    static std::shared_ptr<Timer> create(Clock::Duration interval, Selector selector, bool repeats);
    // Made and added to the current thread's run loop in the default mode.
    static std::shared_ptr<Timer> scheduledTimer(Clock::Duration interval, bool repeats, Block block);
    static std::shared_ptr<Timer> scheduledTimer(Clock::Duration interval, Selector selector, bool repeats);

    // Sends the timer's message now; a one-shot timer is then invalidated.
    void fire();
    void invalidate();
    bool isValid() const;
    bool repeats() const { return repeats_; }
    Clock::Duration timeInterval() const { return interval_; }
    Clock::TimePoint fireDate() const;

    Timer(Clock::Duration interval, bool repeats, Block block);

private:
    friend class RunLoop;
    void setFireDate(Clock::TimePoint date);

    const Clock::Duration interval_;
    const bool repeats_;
    mutable std::mutex mutex_;
    Block block_;
    bool valid_ = true;
    Clock::TimePoint fireDate_{};
};

} // namespace ns
