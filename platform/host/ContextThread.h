#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace desktop {

// A thread of its own on which one EGL context stays current on one surface for the thread's life, and which runs
// blocks in that binding while the caller waits. A window surface bound anew each frame is checked against the
// window system again (a round trip that waits for the last frame's pixels to be taken) and its buffers made
// again; bound once, it is neither, and whatever the calling thread has current stays as it is.
class ContextThread {
public:
    // Binds `context` with `surface` (EGL handles) on the new thread; check bound() before use.
    ContextThread(void* display, void* surface, void* context);
    // Releases the binding on the thread and ends it.
    ~ContextThread();
    ContextThread(const ContextThread&) = delete;
    ContextThread& operator=(const ContextThread&) = delete;

    // Whether the context was made current on the thread (otherwise run() runs nothing and returns false).
    bool bound() const { return bound_; }
    // Runs `block` on the thread, the context current, and returns once it has run; what it throws is thrown
    // here. False, with nothing run, when the context is not bound.
    [[nodiscard]] bool run(const std::function<void()>& block);

private:
    void serve(void* display, void* surface, void* context);

    std::mutex mutex_; // guards job_, done_, stopping_ and failure_
    std::condition_variable changed_;
    const std::function<void()>* job_ = nullptr;
    bool done_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    bool bound_ = false; // written before the constructor returns, read only after
    std::thread thread_;
};

} // namespace desktop
