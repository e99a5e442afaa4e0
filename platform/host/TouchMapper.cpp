/*
 * Turns SDL's mouse and finger events, and synthetic fingers, into ui::Touch objects and sends
 * them to the application. handle() sorts the events and calls begin(), move() or end(), which
 * find a touch by its key in active_; a move or end whose key has no touch there is dropped.
 * send() then delivers the changed touches together with the others still down, and removes the
 * ended ones. Host positions become interface positions on the way, except in synthesize(), whose
 * positions are used as given. Keys and the other mouse buttons go to other_ instead.
 */
#include "platform/host/TouchMapper.h"

#include "platform/foundation/runloop/Clock.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/Window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace desktop {

namespace {
// The key of the one touch the left button makes. SDL_MOUSE_TOUCHID is -1 too, but handle() drops
// finger events with that id, so they never meet this key.
const std::pair<std::int64_t, std::int64_t> kMouse{-1, -1};
// A finger that lands again this soon and this near counts as a repeated tap, as on the device.
constexpr double kTapInterval = 0.35;
constexpr double kTapDistance = 10;

double touchMapperNow()
{
    return std::chrono::duration<double>(ns::Clock::current()->now().time_since_epoch()).count();
}

// First half of each synthetic finger's key, the finger's number being the second; end() and
// syntheticCount() know these touches by it.
constexpr std::int64_t kSynthetic = -2;

// A device may report no number at all; that presses with nothing.
double clampedPressure(float pressure)
{
    // The finite test comes first because std::clamp would let a NaN through. An infinite pressure
    // gives 0 as well, not 1.
    return std::isfinite(pressure) ? std::clamp(static_cast<double>(pressure), 0.0, 1.0) : 0.0;
}

double finiteOrZero(float value)
{
    return std::isfinite(value) ? static_cast<double>(value) : 0.0;
}
} // namespace

// Places an SDL stamp on the clock of `seconds` by its age in milliseconds: with ticks 5000 and
// seconds 12.0, a stamp of 4980 gives 12.0 - 0.020 = 11.98. When `exact` is set the stamp is
// ignored, and the result is no later than `seconds`.
double EventClock::at(std::uint32_t eventTicks) const
{
    if (exact)
        return std::min(*exact, seconds);
    // Unsigned: a stamp from before a wrap of SDL's 49-day counter still counts back correctly.
    const std::uint32_t age = ticks - eventTicks;
    // A stamp slightly newer than `ticks` wraps to a huge age: 1000 - 1005 is 4294967291. Ages
    // over half the range therefore count as now, not as weeks ago.
    return age > 0x80000000u ? seconds : seconds - age / 1000.0;
}

// Both clocks are read together, since at() takes `ticks` and `seconds` as the same moment.
EventClock EventClock::now()
{
    return {SDL_GetTicks(), desktop::touchMapperNow(), std::nullopt};
}

TouchMapper::TouchMapper() = default;
TouchMapper::~TouchMapper() = default;

ui::Point TouchMapper::fingerLocation(float x, float y) const
{
    // SDL gives fingers in units of the window's size.
    const ui::Size size = ui::Screen::mainScreen()->hostSize();
    // In a window 800 wide, x = 0.5 gives 400. A coordinate that is not finite gives 0.
    return {finiteOrZero(x) * size.width, finiteOrZero(y) * size.height};
}

long TouchMapper::fingerTapCount(ui::Point location, double time)
{
    // The interval runs from the last lift, noted in end(), to this press. After a lift at 2.0 s
    // with count 1, a press at 2.3 s counts 2 if the distance passes too; one at 2.4 s starts
    // again at 1. A negative lastTapTime_ means no earlier tap.
    bool repeat = lastTapTime_ >= 0 && time - lastTapTime_ <= kTapInterval &&
                  ui::distance(location, lastTapPoint_) <= kTapDistance;
    return repeat ? lastTapCount_ + 1 : 1;
}

bool TouchMapper::handle(const SDL_Event& event, const EventClock& clock)
{
    const double time = clock.at(event.common.timestamp);
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const SDL_MouseButtonEvent& b = event.button;
        // SDL also makes mouse events out of touches; the finger events already bring those, and
        // taking both would make two touches of one finger.
        if (b.which == SDL_TOUCH_MOUSEID)
            return true;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        const ui::Point location{static_cast<double>(b.x), static_cast<double>(b.y)};
        if (b.button == SDL_BUTTON_LEFT) {
            // A maximum force of 0 marks a touch without pressure, whose force move() and end()
            // leave alone. The tap count is SDL's click count, at least 1.
            if (down)
                begin(kMouse, location, 0, 0, std::max<long>(1, b.clicks), time);
            else
                end(kMouse, location, 0, time);
        } else if (other_) {
            other_(OtherInput{OtherInput::Kind::MouseButton, b.button, 0, down});
        }
        return true;
    }
    case SDL_MOUSEMOTION: {
        const SDL_MouseMotionEvent& m = event.motion;
        // Motion with no button down ends in move(), which finds no mouse touch and sends nothing.
        if (m.which != SDL_TOUCH_MOUSEID)
            move(kMouse, {static_cast<double>(m.x), static_cast<double>(m.y)}, 0, time);
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const SDL_TouchFingerEvent& f = event.tfinger;
        // The reverse case: finger events that SDL makes from the mouse, which the mouse events
        // already cover.
        if (f.touchId == SDL_MOUSE_TOUCHID)
            return true;
        const Key key{static_cast<std::int64_t>(f.touchId), static_cast<std::int64_t>(f.fingerId)};
        const ui::Point location = fingerLocation(f.x, f.y);
        const double force = clampedPressure(f.pressure);
        if (event.type == SDL_FINGERDOWN)
            begin(key, location, force, 1, fingerTapCount(location, time), time);
        else if (event.type == SDL_FINGERMOTION)
            move(key, location, force, time);
        else
            end(key, location, force, time);
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Held keys repeat; only the press and the release count.
        if (!event.key.repeat && other_)
            other_(OtherInput{OtherInput::Kind::Key, 0, static_cast<int>(event.key.keysym.sym),
                              event.type == SDL_KEYDOWN});
        // Repeats, and keys with no other_ set, count as handled too.
        return true;
    default:
        return false;
    }
}

namespace {
// A new touch goes to the topmost visible window under it (an alert's over the key window's); the windows fill
// the screen here, so their coordinates are the screen's.
std::shared_ptr<ui::Window> windowForNewTouch(ui::Point location)
{
    auto app = ui::Application::sharedApplication();
    auto window = app->windowAtScreenPoint(location);
    // Null when there is neither a window under the point nor a key window, so callers must check.
    return window ? window : app->keyWindow();
}
} // namespace

// Takes off the interface's origin in the host window, then the scale: with origin (100, 0) and
// scale 2, host (300, 50) becomes (100, 25). Nothing is clamped, so a point in the black gives a
// position outside the screen.
ui::Point interfacePoint(ui::Point host)
{
    const auto screen = ui::Screen::mainScreen();
    const ui::Point origin = screen->rectInHost().origin;
    const double scale = ui::screenHostScale();
    return {(host.x - origin.x) / scale, (host.y - origin.y) / scale};
}

// The inverse of interfacePoint(): (100, 25) goes back to (300, 50) with the same origin and
// scale.
ui::Point hostPoint(ui::Point interface)
{
    const auto screen = ui::Screen::mainScreen();
    const ui::Point origin = screen->rectInHost().origin;
    const double scale = ui::screenHostScale();
    return {origin.x + interface.x * scale, origin.y + interface.y * scale};
}

void TouchMapper::begin(const Key& key, ui::Point hostLocation, double force, double maximumForce, long tapCount,
                        double time)
{
    // A touch in the black around the interface goes nowhere.
    if (!ui::rectContainsPoint(ui::Screen::mainScreen()->rectInHost(), hostLocation))
        return;
    const ui::Point location = interfacePoint(hostLocation);
    auto window = windowForNewTouch(location);
    if (!window)
        return;
    auto found = std::find_if(active_.begin(), active_.end(), [&](const auto& a) { return a.first == key; });
    if (found != active_.end())
        return; // a second press of a touch that is down
    auto touch = ui::Touch::create();
    // The window is chosen once, here; later moves keep it even when the touch passes over another
    // window.
    touch->setWindow(window);
    touch->setWindowLocation(location);
    touch->setPhase(ui::TouchPhase::Began);
    touch->setType(ui::TouchType::Direct);
    touch->setForce(force, maximumForce);
    touch->setTapCount(tapCount);
    // Must come before send(), which builds the event from active_.
    active_.emplace_back(key, touch);
    send({touch}, time);
}

// Unlike begin(), has no test for the black around the interface, so a drag that leaves the
// interface goes on.
void TouchMapper::move(const Key& key, ui::Point hostLocation, double force, double time)
{
    const ui::Point location = interfacePoint(hostLocation);
    auto found = std::find_if(active_.begin(), active_.end(), [&](const auto& a) { return a.first == key; });
    if (found == active_.end())
        return;
    auto touch = found->second;
    touch->setWindowLocation(location);
    touch->setPhase(ui::TouchPhase::Moved);
    if (touch->maximumPossibleForce() > 0)
        touch->setForce(force, touch->maximumPossibleForce());
    send({touch}, time);
}

// A release in the black still ends the touch; otherwise it would stay down in active_.
void TouchMapper::end(const Key& key, ui::Point hostLocation, double force, double time)
{
    const ui::Point location = interfacePoint(hostLocation);
    auto found = std::find_if(active_.begin(), active_.end(), [&](const auto& a) { return a.first == key; });
    if (found == active_.end())
        return;
    auto touch = found->second;
    touch->setWindowLocation(location);
    touch->setPhase(ui::TouchPhase::Ended);
    if (touch->maximumPossibleForce() > 0)
        touch->setForce(force, touch->maximumPossibleForce());
    // Only real fingers are noted for tap counting: the mouse brings its own click count, and
    // synthetic touches must not turn a later finger press into a repeat.
    if (key != kMouse && key.first != kSynthetic) {
        lastTapTime_ = time;
        lastTapPoint_ = location;
        lastTapCount_ = touch->tapCount();
    }
    send({touch}, time);
}

// Applies one phase to all the given fingers and sends them in a single event. A finger is skipped
// if it begins while already down or with no window to go to, or if it moves or ends without
// having begun.
void TouchMapper::synthesize(const std::vector<SyntheticFinger>& fingers, ui::TouchPhase phase, double time)
{
    std::vector<std::shared_ptr<ui::Touch>> changed;
    for (const auto& f : fingers) {
        const ui::Point location = f.location;
        auto window = windowForNewTouch(location);
        const Key key{kSynthetic, f.finger};
        auto found = std::find_if(active_.begin(), active_.end(), [&](const auto& a) { return a.first == key; });
        if (phase == ui::TouchPhase::Began) {
            if (found != active_.end() || !window)
                continue;
            auto touch = ui::Touch::create();
            touch->setWindow(window);
            touch->setWindowLocation(location);
            touch->setPhase(ui::TouchPhase::Began);
            touch->setType(ui::TouchType::Direct);
            active_.emplace_back(key, touch);
            changed.push_back(touch);
            continue;
        }
        if (found == active_.end())
            continue;
        auto touch = found->second;
        touch->setWindowLocation(location);
        // send() marks the unchanged touches Stationary itself; a finger named here is a changed
        // one, so it goes out as Moved.
        touch->setPhase(phase == ui::TouchPhase::Stationary ? ui::TouchPhase::Moved : phase);
        changed.push_back(touch);
    }
    // With every finger skipped no event goes out, and the count and last time in send() stay as
    // they were.
    if (!changed.empty())
        send(changed, time);
}

std::size_t TouchMapper::syntheticCount() const
{
    return std::size_t(
        std::count_if(active_.begin(), active_.end(), [](const auto& a) { return a.first.first == kSynthetic; }));
}

void TouchMapper::cancelAll()
{
    if (active_.empty())
        return;
    const double time = touchMapperNow();
    ui::Event event;
    event.setTimestamp(time);
    ui::TouchSet touches;
    for (auto& [key, touch] : active_) {
        touch->setPhase(ui::TouchPhase::Cancelled);
        touch->setTimestamp(time);
        touches.push_back(touch);
    }
    // Emptied before delivery, so a cancelAll() called from within it finds nothing to cancel
    // again.
    active_.clear();
    event.setTouches(std::move(touches));
    ui::Application::sharedApplication()->sendEvent(event);
}

void TouchMapper::send(const std::vector<std::shared_ptr<ui::Touch>>& changed, double time)
{
    // SDL's stamps have a millisecond's grain; time never runs back between events.
    time = std::max(time, lastEventTime_);
    // An event stamped 5.003 that follows one at 5.004 goes out as 5.004.
    lastEventTime_ = time;
    ++sent_;
    // Set by the first event only; later ones leave it alone while it holds a time.
    if (!firstSinceTake_)
        firstSinceTake_ = time;
    ui::Event event;
    event.setTimestamp(time);
    ui::TouchSet touches;
    for (auto& [key, touch] : active_) {
        // A changed touch keeps the phase its caller set; the others become Stationary and keep
        // their earlier timestamp. With two fingers down and one moving, the event holds one Moved
        // and one Stationary touch.
        if (std::find(changed.begin(), changed.end(), touch) != changed.end())
            touch->setTimestamp(time);
        else
            touch->setPhase(ui::TouchPhase::Stationary);
        touches.push_back(touch);
    }
    event.setTouches(std::move(touches));
    // Delivery may start a nested run or end touches; the list is settled first.
    std::erase_if(active_, [](const auto& a) {
        // Ended touches are already in the event, so the application still sees them, while their
        // keys are free for a new press.
        auto phase = a.second->phase();
        return phase == ui::TouchPhase::Ended || phase == ui::TouchPhase::Cancelled;
    });
    ui::Application::sharedApplication()->sendEvent(event);
}

} // namespace desktop
