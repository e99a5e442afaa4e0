/*
 * Polls a descriptor on a thread of its own and makes one callback, on that thread, for each
 * arming. Input not yet read keeps the descriptor readable, so without the wait for rearm() the
 * loop would call back over and over.
 */
#include "platform/host/InputWatcher.h"

#include "platform/foundation/Log.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <poll.h>
#include <unistd.h>

namespace desktop {

InputWatcher::InputWatcher(int fd, std::function<void()> readable) : fd_(fd), readable_(std::move(readable))
{
    if (pipe(stopPipe_) != 0) {
        ns::log(ns::LogLevel::Error, std::string("desktop host: no pipe for the input watcher: ") + strerror(errno));
        stopPipe_[0] = stopPipe_[1] = -1;
    }
    thread_ = std::thread([this] { run(); });
}

InputWatcher::~InputWatcher()
{
    {
        // The thread may be in either of two waits: the flag ends the one for arming, the pipe's
        // byte the one in poll.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (stopPipe_[1] >= 0) {
        const char stop = 0;
        // A full pipe already wakes the poll, so a short write needs nothing more.
        [[maybe_unused]] const ssize_t written = write(stopPipe_[1], &stop, 1);
    }
    // Joined before the pipe is closed, so the thread cannot poll a closed descriptor.
    thread_.join();
    for (int end : stopPipe_)
        if (end >= 0)
            close(end);
}

void InputWatcher::rearm()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        armed_ = true;
    }
    changed_.notify_all();
}

void InputWatcher::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return armed_ || stopping_; });
            if (stopping_)
                return;
        }
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        const int ready = poll(fds, stopPipe_[0] >= 0 ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            ns::log(ns::LogLevel::Error, std::string("desktop host: waiting for input failed: ") + strerror(errno));
            return;
        }
        if (fds[1].revents)
            return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Disarmed before the callback, so a rearm() made during it is kept; the lock is
            // released first, so the callback may call rearm() itself.
            armed_ = false;
        }
        // A hung-up connection is readable too: the pump then finds the window system gone.
        readable_();
    }
}

} // namespace desktop
