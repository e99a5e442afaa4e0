#pragma once

#include "platform/host/testing/Xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui::testing {
class ApplicationScope;
}

namespace desktop {
class DesktopHost;
}

namespace desktop::testing {

// Puts each keysym on a key of the server's keyboard that has none, as a keyboard with those characters on keys of
// their own has: xdotool would otherwise map them to a spare key only for the moment it types them, and a host
// that reads a moment late sees another key. False when the server cannot be reached or no free key is left.
[[nodiscard]] bool giveKeysTo(const std::string& display, std::vector<unsigned long> keysyms);

// How long a wait on the window gives what it waits for, in real time. A liveness bound, far above the expected (a
// second or two; a loaded two-core machine takes several times that), and well inside a test's 300 s in ctest, so
// that a wait that never ends fails with its own message instead of as a timeout.
inline constexpr std::chrono::seconds kWindowWaitBound{60};

// Pumps the window system's events, a `step` after each, until `done` holds, within kWindowWaitBound: a loaded
// machine can bring what xdotool or another client sent seconds late. The clock is the step's to move: a test of the
// host's own timing keeps it still.
[[nodiscard]] ::testing::AssertionResult pumpEventsUntil(const std::function<bool()>& done,
                                                         const std::function<void()>& step);

// The desktop host's window on a private X server for a test's lifetime, DISPLAY pointing at the server
// meanwhile. Without Xvfb `available()` is false and the test skips; `failure()` says why the host did not start.
class HostOnXvfb {
public:
    explicit HostOnXvfb(ui::testing::ApplicationScope& scope);
    ~HostOnXvfb();
    HostOnXvfb(const HostOnXvfb&) = delete;
    HostOnXvfb& operator=(const HostOnXvfb&) = delete;

    bool available() const { return !server_.display().empty(); }
    DesktopHost* host() const { return host_.get(); }
    const std::string& failure() const { return failure_; }
    const std::string& display() const { return server_.display(); }

    // Events and frames, with the run loop's manual clock moved on, for that long in steps of 0.02 s.
    void pump(double seconds);
    // Pumps until `done`: the clock runs ahead of real time by up to 6 s, as fast as the host takes it, for what
    // the clock drives (animations, timers); once that far ahead it waits on the loop, kept still, for real work on
    // its way (a loopback answer, a picture decoded on a worker), and moves on with real time. So a request meets
    // no more of the clock than 6 s beyond what it waited, and its timeout does not go off under load. Fails after
    // kWindowWaitBound, saying how long it waited; once a wait of this desk has failed, the later ones get only the
    // 6 s of the clock, so that a test with several still ends, with each message, inside its ctest timeout.
    [[nodiscard]] ::testing::AssertionResult pumpUntil(const std::function<bool()>& done);
    // xdotool with these arguments, on the server; the server has what it sent once it returns.
    void xdotool(const std::string& arguments) const;
    [[nodiscard]] bool giveKeys(std::vector<unsigned long> keysyms) const
    {
        return giveKeysTo(display(), std::move(keysyms));
    }
    // xdotool typing the text while the host reads its events.
    void type(const std::string& text);
    Screenshot screenshot() const { return Screenshot::take(server_.display()); }

private:
    ui::testing::ApplicationScope& scope_;
    Xvfb server_;
    std::optional<std::string> oldDisplay_;
    std::unique_ptr<DesktopHost> host_;
    std::string failure_;
    bool waitFailed_ = false;
};

} // namespace desktop::testing
