#include "platform/ca/DisplayLink.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"

#include <chrono>

namespace ca {

double mediaTime()
{
    return std::chrono::duration<double>(ns::Clock::current()->now().time_since_epoch()).count();
}

std::shared_ptr<DisplayLink> DisplayLink::create(ns::Selector action)
{
    std::shared_ptr<DisplayLink> link(new DisplayLink(std::move(action)));
    link->self_ = link;
    return link;
}

DisplayLink::DisplayLink(ns::Selector action) : action_(std::move(action)) {}

DisplayLink::~DisplayLink()
{
    if (timer_)
        timer_->invalidate();
}

void DisplayLink::addToRunLoop(ns::RunLoop& loop, ns::RunLoopModes modes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!valid_)
        return;
    loop_ = &loop;
    modes_ = modes;
    reschedule();
}

bool DisplayLink::isPaused() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return paused_;
}

void DisplayLink::setPaused(bool paused)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (paused_ == paused)
        return;
    paused_ = paused;
    reschedule();
}

int DisplayLink::frameInterval() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return frameInterval_;
}

void DisplayLink::setFrameInterval(int frames)
{
    std::lock_guard<std::mutex> lock(mutex_);
    frames = frames < 1 ? 1 : frames;
    if (frameInterval_ == frames)
        return;
    frameInterval_ = frames;
    reschedule();
}

void DisplayLink::invalidate()
{
    ns::Selector released;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        valid_ = false;
        loop_ = nullptr;
        reschedule();
        released = std::move(action_);
        action_ = ns::Selector();
    }
}

bool DisplayLink::isValid() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return valid_;
}

double DisplayLink::timestamp() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return timestamp_;
}

void DisplayLink::reschedule()
{
    // A paused link keeps no timer, so an idle program has no wake-ups.
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    if (!valid_ || paused_ || !loop_)
        return;
    auto interval = std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(
        static_cast<double>(frameInterval_) / kFramesPerSecond));
    std::weak_ptr<DisplayLink> weak = self_;
    timer_ = ns::Timer::create(interval, true, [weak](ns::Timer&) {
        if (auto link = weak.lock())
            link->fire();
    });
    loop_->addTimer(timer_, modes_);
}

void DisplayLink::fire()
{
    ns::Selector action;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!valid_ || paused_)
            return;
        timestamp_ = mediaTime();
        action = action_;
    }
    action();
}

} // namespace ca
