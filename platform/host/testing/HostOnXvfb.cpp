#include "platform/host/testing/HostOnXvfb.h"

#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/host/DesktopHost.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <future>

namespace desktop::testing {

HostOnXvfb::HostOnXvfb(ui::testing::ApplicationScope& scope) : scope_(scope)
{
    if (!available())
        return;
    if (const char* old = std::getenv("DISPLAY"))
        oldDisplay_ = old;
    setenv("DISPLAY", server_.display().c_str(), 1);
    host_ = DesktopHost::start(&failure_);
}

HostOnXvfb::~HostOnXvfb()
{
    host_.reset();
    if (!available())
        return;
    if (oldDisplay_)
        setenv("DISPLAY", oldDisplay_->c_str(), 1);
    else
        unsetenv("DISPLAY");
}

void HostOnXvfb::pump(double seconds)
{
    for (double t = 0; t < seconds; t += 0.02) {
        SDL_WaitEventTimeout(nullptr, 1);
        scope_.advance(0.02);
        if (host_)
            host_->tick();
    }
}

bool HostOnXvfb::pumpUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 300 && !done(); ++i)
        pump(0.02);
    if (done())
        return true;
    // Six seconds of the clock are past: what is still missing is real work on its way (a loopback answer, a
    // picture decoded on a worker), which a loaded machine can hold longer than those pumps took. Wait for it
    // on the loop, the clock kept still, within the wait's liveness bound.
    return ns::testing::runMainUntil([&] {
        SDL_PumpEvents();
        if (host_)
            host_->tick();
        return done();
    });
}

void HostOnXvfb::xdotool(const std::string& arguments) const
{
    ns::testing::run("DISPLAY=" + server_.display() + " xdotool " + arguments);
}

bool giveKeysTo(const std::string& displayName, std::vector<unsigned long> keysyms)
{
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display)
        return false;
    int low = 0, high = 0, perCode = 0;
    XDisplayKeycodes(display, &low, &high);
    KeySym* map = XGetKeyboardMapping(display, KeyCode(low), high - low + 1, &perCode);
    for (int code = high; code >= low && !keysyms.empty(); --code) {
        bool free = true;
        for (int k = 0; k < perCode; ++k)
            free = free && map[(code - low) * perCode + k] == NoSymbol;
        if (!free)
            continue;
        KeySym symbol = keysyms.back();
        keysyms.pop_back();
        XChangeKeyboardMapping(display, code, 1, &symbol, 1);
    }
    XFree(map);
    XSync(display, False);
    XCloseDisplay(display);
    return keysyms.empty();
}

void HostOnXvfb::type(const std::string& text)
{
    auto typing = std::async(std::launch::async, [this, text] {
        ns::testing::run("DISPLAY=" + server_.display() + " xdotool type --delay 40 " + ns::testing::shellQuoted(text));
    });
    while (typing.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        pump(0.02);
}

} // namespace desktop::testing
