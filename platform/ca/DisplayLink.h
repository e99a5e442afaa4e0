#pragma once

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/objects/Selector.h"

#include <functional>
#include <memory>
#include <mutex>

namespace ns {
class Timer;
}

namespace ca {

// CACurrentMediaTime: seconds on the run loop's clock.
double mediaTime();

// A CADisplayLink: sends its action once every `frameInterval` frames of a 60 Hz display while it is on a
// run loop and not paused. Frames are timed on the run loop's clock, so a manual clock drives it in tests;
// while a host presents frames to a window, each presented frame is one display frame instead.
class DisplayLink {
public:
    static constexpr int kFramesPerSecond = 60;

    // The host that shows the main window turns this on while it presents frames: links then keep no timers
    // and count the frames the host reports. Off, links time themselves on the run loop's clock.
    static void setFramesPresentedByHost(bool presented);
    static bool framesPresentedByHost();
    // One frame presented, reported on the main thread: each valid, unpaused link on the main loop, in a
    // mode the loop runs in now, counts it and fires once `frameInterval` frames have passed.
    static void framePresented();
    // Whether any link would count the next frame, so the host knows frames are wanted.
    static bool hasRunningLinks();
    // The host that presents frames sleeps while none is wanted, and is told when one is: a layer changed or
    // a link started to run. The handler runs on the thread of the change, once for every arming; the host
    // arms it again once a frame has read the layers.
    static void setFrameRequestHandler(std::function<void()> handler);
    static void armFrameRequest();
    static void requestFrame();

    // displayLinkWithTarget:selector: -- the selector names the target and its action.
    static std::shared_ptr<DisplayLink> create(ns::Selector action);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // One run loop and one set of modes; adding it again moves it.
    void addToRunLoop(ns::RunLoop& loop, ns::RunLoopModes modes);
    bool isPaused() const;
    void setPaused(bool paused);
    // Whole display frames between callbacks; values below 1 count as 1.
    int frameInterval() const;
    void setFrameInterval(int frames);
    // Leaves the run loop for good and lets the target go.
    void invalidate();
    bool isValid() const;
    // The media time of the frame being sent, 0 before the first.
    double timestamp() const;

private:
    explicit DisplayLink(ns::Selector action);
    void reschedule();
    void fire();
    bool countsFrame(ns::RunLoopMode running) const;
    bool countFrame();

    std::weak_ptr<DisplayLink> self_;
    mutable std::mutex mutex_;
    ns::Selector action_;
    ns::RunLoop* loop_ = nullptr;
    ns::RunLoopModes modes_{ns::RunLoopMode::Default};
    std::shared_ptr<ns::Timer> timer_;
    bool paused_ = false;
    bool valid_ = true;
    int frameInterval_ = 1;
    int framesCounted_ = 0;
    double timestamp_ = 0;
};

} // namespace ca
