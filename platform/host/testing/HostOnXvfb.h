#pragma once

#include "platform/host/testing/Xvfb.h"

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
    // Pumps until `done`, for at most 6 s of the clock, then waits on the loop for work still on its way.
    bool pumpUntil(const std::function<bool()>& done);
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
};

} // namespace desktop::testing
