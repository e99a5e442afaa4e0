/*
 * Drives links that send an action every so many display frames, from either of two frame sources.
 * Without a presenting host, each running link keeps a repeating timer on its run loop; with one,
 * the timers go and framePresented() counts frames for the links found through a process-wide
 * registry. Both paths end in fire(), which sends the action with no lock held. Changes to a
 * link's state pass through reschedule(), which rebuilds or drops its timer. Separately, a
 * one-shot armed flag lets changes ask the host for a frame.
 */
#include "platform/ca/DisplayLink.h"

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/runloop/Timer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

namespace ca {

namespace {
std::atomic<bool> hostFrames{false};

// Every link that was put on a run loop, for the host's frames.
struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<DisplayLink>> links;

    // Returns strong references so that callers lock each link after the registry's mutex is
    // released. addToRunLoop() takes the two locks in the order link, then registry, so holding
    // the registry while locking a link could deadlock.
    std::vector<std::shared_ptr<DisplayLink>> live()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::shared_ptr<DisplayLink>> out;
        std::erase_if(links, [](const std::weak_ptr<DisplayLink>& weak) { return weak.expired(); });
        for (const auto& weak : links)
            if (auto link = weak.lock())
                out.push_back(std::move(link));
        return out;
    }
    void add(const std::weak_ptr<DisplayLink>& link)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Compares ownership without locking either pointer. A link added twice keeps one entry,
        // otherwise each presented frame would count twice for it.
        auto found = std::find_if(links.begin(), links.end(), [&](const std::weak_ptr<DisplayLink>& w) {
            return !w.owner_before(link) && !link.owner_before(w);
        });
        if (found == links.end())
            links.push_back(link);
    }
};

Registry& registry()
{
    static Registry* r = new Registry; // links may go during static destruction
    return *r;
}

// The host's frame request: the handler, and whether the next change calls it.
struct FrameRequest {
    std::mutex mutex; // guards handler
    std::function<void()> handler;
    std::atomic<bool> armed{false};
};

FrameRequest& frameRequest()
{
    static FrameRequest* r = new FrameRequest; // layers change during static destruction
    return *r;
}
} // namespace

void DisplayLink::setFrameRequestHandler(std::function<void()> handler)
{
    auto& r = frameRequest();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.handler = std::move(handler);
    }
    r.armed.store(true);
}

void DisplayLink::armFrameRequest()
{
    frameRequest().armed.store(true);
}

void DisplayLink::requestFrame()
{
    auto& r = frameRequest();
    // The common case, a change while a frame is already asked for, costs one load.
    if (!r.armed.load(std::memory_order_relaxed) || !r.armed.exchange(false))
        return;
    // Of several threads racing here, only the one whose exchange saw true goes on. The handler is
    // copied and called outside the lock, so it may itself install another handler.
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        handler = r.handler;
    }
    if (handler)
        handler();
}

void DisplayLink::setFramesPresentedByHost(bool presented)
{
    if (hostFrames.exchange(presented) == presented)
        return;
    // The flag is already switched at this point, and reschedule() reads it: turning it on drops
    // the timers, turning it off starts them again.
    for (auto& link : registry().live()) {
        std::lock_guard<std::mutex> lock(link->mutex_);
        link->framesCounted_ = 0;
        link->reschedule();
    }
}

bool DisplayLink::framesPresentedByHost()
{
    return hostFrames.load();
}

void DisplayLink::framePresented()
{
    const ns::RunLoopMode running = ns::RunLoop::main().currentMode();
    for (auto& link : registry().live()) {
        bool due = false;
        {
            std::lock_guard<std::mutex> lock(link->mutex_);
            due = link->countsFrame(running) && link->countFrame();
        }
        // The link's mutex is released by now, because fire() takes it again and it is not
        // recursive.
        if (due)
            link->fire();
    }
}

bool DisplayLink::hasRunningLinks()
{
    const ns::RunLoopMode running = ns::RunLoop::main().currentMode();
    for (auto& link : registry().live()) {
        std::lock_guard<std::mutex> lock(link->mutex_);
        if (link->countsFrame(running))
            return true;
    }
    return false;
}

// The caller holds mutex_, as it does for countFrame() and reschedule().
bool DisplayLink::countsFrame(ns::RunLoopMode running) const
{
    return valid_ && !paused_ && loop_ == &ns::RunLoop::main() && modes_.contains(running);
}

bool DisplayLink::countFrame()
{
    // With an interval of 3 the count goes 1, 2, then 3, which resets it and reports the link due.
    if (++framesCounted_ < frameInterval_)
        return false;
    framesCounted_ = 0;
    return true;
}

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
    bool running = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!valid_)
            return;
        loop_ = &loop;
        modes_ = modes;
        reschedule();
        registry().add(self_);
        running = !paused_;
    }
    // Asked for after unlocking, since a handler that calls hasRunningLinks() would lock this same
    // link.
    if (running)
        requestFrame();
}

bool DisplayLink::isPaused() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return paused_;
}

void DisplayLink::setPaused(bool paused)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (paused_ == paused)
            return;
        paused_ = paused;
        reschedule();
    }
    if (!paused)
        requestFrame();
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
    // Declared outside the locked block so that the old action is destroyed after the unlock; a
    // target that dies with it may then still call this link.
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
    if (paused_)
        framesCounted_ = 0;
    if (!valid_ || paused_ || !loop_ || hostFrames.load())
        return;
    // An interval of 2 gives 2 / 60, about 0.033 seconds between firings.
    auto interval = std::chrono::duration_cast<ns::Clock::Duration>(
        std::chrono::duration<double>(static_cast<double>(frameInterval_) / kFramesPerSecond));
    // The timer holds the link weakly, otherwise link and timer would keep each other alive.
    std::weak_ptr<DisplayLink> weak = self_;
    timer_ = ns::Timer::create(interval, true, [weak](ns::Timer&) {
        if (auto link = weak.lock())
            link->fire();
    });
    loop_->addTimer(timer_, modes_);
}

void DisplayLink::fire()
{
    // The copy keeps the action alive while it runs, even if it invalidates its own link.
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
