/*
 * Builds timers, fires them and ends them. The factories funnel into one constructor, with a
 * selector wrapped as a block, and the scheduled forms also add the timer to the calling thread's
 * run loop. One mutex guards the block, the validity flag and the fire date; the block runs with
 * it released, so it can call back into the timer.
 */
#include "platform/foundation/runloop/Timer.h"

namespace ns {

Timer::Timer(Clock::Duration interval, bool repeats, Block block)
    : interval_(interval), repeats_(repeats), block_(std::move(block))
{
}

std::shared_ptr<Timer> Timer::create(Clock::Duration interval, bool repeats, Block block)
{
    return std::make_shared<Timer>(interval, repeats, std::move(block));
}

std::shared_ptr<Timer> Timer::create(Clock::Duration interval, Selector selector, bool repeats)
{
    return create(interval, repeats, [selector = std::move(selector)](Timer&) { selector(); });
}

std::shared_ptr<Timer> Timer::scheduledTimer(Clock::Duration interval, bool repeats, Block block)
{
    auto timer = create(interval, repeats, std::move(block));
    RunLoop::current().addTimer(timer);
    return timer;
}

std::shared_ptr<Timer> Timer::scheduledTimer(Clock::Duration interval, Selector selector, bool repeats)
{
    auto timer = create(interval, std::move(selector), repeats);
    RunLoop::current().addTimer(timer);
    return timer;
}

void Timer::fire()
{
    Block block;
    {
        std::lock_guard lock(mutex_);
        if (!valid_) {
            return;
        }
        block = block_; // a copy: the block may invalidate its own timer
    }
    // Keeps the timer alive if the block drops the last outside reference, since repeats_ is read
    // afterwards.
    auto keepAlive = weak_from_this().lock();
    if (block) {
        block(*this);
    }
    if (!repeats_) {
        invalidate();
    }
}

void Timer::invalidate()
{
    Block released;
    {
        std::lock_guard lock(mutex_);
        valid_ = false;
        // Swapped out so that the block's captures are destroyed after the lock is released.
        released.swap(block_);
    }
}

bool Timer::isValid() const
{
    std::lock_guard lock(mutex_);
    return valid_;
}

Clock::TimePoint Timer::fireDate() const
{
    std::lock_guard lock(mutex_);
    return fireDate_;
}

void Timer::setFireDate(Clock::TimePoint date)
{
    std::lock_guard lock(mutex_);
    fireDate_ = date;
}

} // namespace ns
