#include "platform/host/testing/HostOnXvfb.h"

#include "platform/foundation/testing/Command.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/host/DesktopHost.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

namespace desktop::testing {

namespace {

using RealTime = std::chrono::steady_clock;

// A pump's step of the clock.
constexpr double kStep = 0.02;
// How far a wait lets the clock run ahead of real time: animations and timers of a few seconds end there at once.
constexpr double kClockLead = 6;
// How long the clock, ahead by its lead, is held still when nothing wakes the loop, before real time moves it on.
constexpr auto kStillSlice = std::chrono::seconds(1);

double secondsSince(RealTime::time_point start)
{
    return std::chrono::duration<double>(RealTime::now() - start).count();
}

std::string seconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", value);
    return text;
}

} // namespace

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
    for (double t = 0; t < seconds; t += kStep) {
        SDL_WaitEventTimeout(nullptr, 1);
        scope_.advance(kStep);
        if (host_)
            host_->tick();
    }
}

::testing::AssertionResult HostOnXvfb::pumpUntil(const std::function<bool()>& done)
{
    const auto start = RealTime::now();
    const auto giveUp = start + (waitFailed_ ? RealTime::duration::zero() : RealTime::duration(kWindowWaitBound));
    double moved = 0; // seconds of the clock this wait moved it on
    while (!done()) {
        // Past the bound, once it has had its lead of the clock (a loaded host's pumps can trail real time).
        if (RealTime::now() >= giveUp && moved >= kClockLead) {
            waitFailed_ = true;
            return ::testing::AssertionFailure()
                   << "it did not hold in " << seconds(secondsSince(start)) << " of real time and " << seconds(moved)
                   << " of the clock"
                   << (giveUp == start ? " (an earlier wait of this desk failed, so this one had the clock only)" : "");
        }
        if (moved < kClockLead + secondsSince(start)) {
            pump(kStep);
            moved += kStep;
            continue;
        }
        // The clock is as far ahead as it may go: held still, the loop waits for work on its way, and a turn that
        // ran some (or a wake-up) sends the clock on again, at most by the real time that has passed meanwhile.
        const auto sliceEnd = std::min(RealTime::now() + kStillSlice, giveUp);
        bool looked = false;
        (void)ns::RunLoop::main().runUntil( // ends at the slice's end as well, which the loop above judges
            [&] {
                SDL_PumpEvents();
                if (host_)
                    host_->tick();
                if (done())
                    return true;
                // Run out: not a wake-up (the slice's alarm) and not the condition, so no warning of a change
                // that did not wake the loop.
                if (RealTime::now() >= sliceEnd)
                    return false;
                const bool woken = looked; // each look after the first follows a turn or a wake-up
                looked = true;
                return woken;
            },
            sliceEnd - RealTime::now());
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult pumpEventsUntil(const std::function<bool()>& done, const std::function<void()>& step)
{
    // Real time, not a count of pumps: a count ends at once while other events keep coming.
    const auto start = RealTime::now();
    while (!done() && RealTime::now() < start + kWindowWaitBound) {
        SDL_WaitEventTimeout(nullptr, 10);
        step();
    }
    if (done())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "it did not hold in " << seconds(secondsSince(start)) << " of real time";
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
