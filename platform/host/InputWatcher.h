#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace desktop {

// Waits on a thread of its own for the window system's connection to have something to read, and says so
// once; it waits again only after rearm(), when the main thread has pumped what came. So the main thread
// sleeps while nothing comes and hears of input at once, not on the next tick of a timer. It sees only what is
// still unread on the connection: events the main thread's own round trips read into Xlib's queue, the owner
// pumps after those calls.
class InputWatcher {
public:
    // `readable` runs on the watcher's thread.
    InputWatcher(int fd, std::function<void()> readable);
    ~InputWatcher();
    InputWatcher(const InputWatcher&) = delete;
    InputWatcher& operator=(const InputWatcher&) = delete;

    void rearm();

private:
    void run();

    int fd_;
    int stopPipe_[2] = {-1, -1};
    std::function<void()> readable_;
    std::mutex mutex_; // guards armed_ and stopping_
    std::condition_variable changed_;
    bool armed_ = true;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace desktop
