#pragma once

#include "platform/graphics/Image.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace media {

// Frames from a stream thread to the main thread. A frame that comes while the last is still on its way replaces
// it, so the main thread takes at most one frame a turn and never falls behind the stream; the stream paces the
// frames (a movie's at its clip's rate, a camera's at its own).
class FrameHandOff : public std::enable_shared_from_this<FrameHandOff> {
public:
    // Seconds are the frame's time in its stream.
    using Handler = std::function<void(const cg::Image& frame, double seconds)>;

    // The handler runs on the main thread.
    static std::shared_ptr<FrameHandOff> create(Handler handler);
    FrameHandOff(const FrameHandOff&) = delete;
    FrameHandOff& operator=(const FrameHandOff&) = delete;

    // Any thread.
    void post(cg::Image frame, double seconds);
    // The latest frame posted, on any thread (a camera's still); none before the first.
    std::optional<cg::Image> latest() const;
    // Main thread: no frame reaches the handler after this.
    void close();

private:
    explicit FrameHandOff(Handler handler) : handler_(std::move(handler)) {}
    void deliver();

    Handler handler_;          // main thread only; empty once closed
    mutable std::mutex mutex_; // guards the fields below
    cg::Image waiting_;
    double seconds_ = 0;
    bool posted_ = false;
    cg::Image latest_;
};

} // namespace media
