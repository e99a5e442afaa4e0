/*
 * Passes frames to the main queue with at most one delivery block pending: post stores the frame
 * under the mutex and queues deliver only if posted_ was false, and deliver clears it. If A, B and
 * C are posted before the main queue runs, one block hands over C alone.
 */
#include "platform/media/FrameHandOff.h"

#include "platform/foundation/runloop/Dispatch.h"

namespace media {

std::shared_ptr<FrameHandOff> FrameHandOff::create(Handler handler)
{
    return std::shared_ptr<FrameHandOff>(new FrameHandOff(std::move(handler)));
}

void FrameHandOff::post(cg::Image frame, double seconds)
{
    {
        std::lock_guard lock(mutex_);
        latest_ = frame;
        waiting_ = std::move(frame);
        seconds_ = seconds;
        if (posted_)
            return; // the one on its way takes this frame instead
        posted_ = true;
    }
    // Weak, so a queued delivery does not keep the hand-off alive.
    std::weak_ptr<FrameHandOff> weak = shared_from_this();
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak] {
        if (auto self = weak.lock())
            self->deliver();
    });
}

std::optional<cg::Image> FrameHandOff::latest() const
{
    std::lock_guard lock(mutex_);
    if (!latest_)
        return std::nullopt;
    return latest_;
}

void FrameHandOff::deliver()
{
    cg::Image frame;
    double seconds;
    {
        std::lock_guard lock(mutex_);
        frame = std::move(waiting_);
        waiting_ = cg::Image();
        seconds = seconds_;
        posted_ = false;
    }
    // Called with the mutex released, so the handler may itself call latest or post without
    // deadlocking.
    if (handler_ && frame)
        handler_(frame, seconds);
}

void FrameHandOff::close()
{
    handler_ = nullptr;
}

} // namespace media
