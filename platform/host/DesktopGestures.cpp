#include "platform/host/DesktopGestures.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace desktop {

namespace {
constexpr const char* kEngage = "engage";
constexpr const char* kLift = "lift";
// A middle-button drag starts once the pointer has left the press by this much, so a click stays the pen's.
constexpr double kDragStart = 4;
// The two fingers of a pinch stand this far either side of the pointer; the first step of a pinch moves each
// by more than the swipes' finger tolerance (10 points), so that they fail and let the pinch begin.
constexpr double kPinchHalfSpread = 100;
constexpr double kPinchOpening = 0.12;
// A pinch's fingers stand within this factor of their spread either way: past it they are held to the window's edges
// anyway, and an unbounded scale overflows to infinity, whose product with the fingers' zero offset is no number.
constexpr double kPinchScaleBound = 1e6;

ns::Clock::Duration seconds(double s)
{
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(s));
}

double now()
{
    return std::chrono::duration<double>(ns::Clock::current()->now().time_since_epoch()).count();
}

// The modifier key's own bit, or none.
Uint16 modifierOf(SDL_Keycode sym)
{
    switch (sym) {
    case SDLK_LSHIFT:
        return KMOD_LSHIFT;
    case SDLK_RSHIFT:
        return KMOD_RSHIFT;
    case SDLK_LCTRL:
        return KMOD_LCTRL;
    case SDLK_RCTRL:
        return KMOD_RCTRL;
    case SDLK_LALT:
        return KMOD_LALT;
    case SDLK_RALT:
        return KMOD_RALT;
    case SDLK_LGUI:
        return KMOD_LGUI;
    case SDLK_RGUI:
        return KMOD_RGUI;
    default:
        return 0;
    }
}

ui::Rect windowBounds()
{
    auto window = ui::Application::sharedApplication()->keyWindow();
    return window ? window->bounds() : ui::Rect{};
}
} // namespace

std::uint16_t heldModifiers()
{
    // SDL's state holds every key it has read, and one read takes all the window system has sent: Ctrl's
    // release may already be in it while the notches sent before the release wait. The first key still
    // waiting says what was held before it.
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP) != 1)
        return SDL_GetModState();
    const Uint16 key = modifierOf(next.key.keysym.sym);
    const Uint16 after = next.key.keysym.mod;
    return next.type == SDL_KEYUP ? after | key : after & ~key;
}

DesktopGestures::DesktopGestures(TouchMapper& touches) : touches_(touches) {}

DesktopGestures::~DesktopGestures()
{
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

ui::Point DesktopGestures::clamped(ui::Point p) const
{
    const ui::Rect b = windowBounds();
    return {std::clamp(p.x, b.origin.x, std::max(b.origin.x, b.origin.x + b.size.width - 1)),
            std::clamp(p.y, b.origin.y, std::max(b.origin.y, b.origin.y + b.size.height - 1))};
}

void DesktopGestures::place(ui::TouchPhase phase, double time)
{
    std::vector<SyntheticFinger> fingers;
    for (std::size_t i = 0; i < offsets_.size(); ++i) {
        ui::Point offset = offsets_[i];
        if (kind_ == Kind::Pinch)
            offset = {offset.x * scale_, offset.y * scale_};
        if (kind_ == Kind::Rotation)
            offset = {offset.x * std::cos(angle_) - offset.y * std::sin(angle_),
                      offset.x * std::sin(angle_) + offset.y * std::cos(angle_)};
        fingers.push_back({int(i), clamped({anchor_.x + offset.x + travel_.x, anchor_.y + offset.y + travel_.y})});
    }
    touches_.synthesize(fingers, phase, time);
}

void DesktopGestures::lift(ui::TouchPhase phase, double time)
{
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
    if (kind_ != Kind::None)
        place(phase, time);
    kind_ = Kind::None;
    offsets_.clear();
    travel_ = {};
    engaged_ = false;
    scale_ = 1;
    angle_ = 0;
}

void DesktopGestures::cancel()
{
    lift(ui::TouchPhase::Cancelled, now());
}

bool DesktopGestures::handle(const SDL_Event& event, const EventClock& clock)
{
    const double time = clock.at(event.common.timestamp);
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        // Followed in the events' order: one pump may already have taken the key's release into SDL's state
        // when the press of the button before it is handled.
        const SDL_Keycode sym = event.key.keysym.sym;
        if (sym == SDLK_LALT || sym == SDLK_RALT)
            altDown_ = event.type == SDL_KEYDOWN;
    }
    switch (event.type) {
    case SDL_KEYDOWN:
        return handleKeyDown(event, time);
    case SDL_MOUSEWHEEL:
        return handleWheel(event, time);
    case SDL_MOUSEBUTTONDOWN:
        return handleButtonDown(event, time);
    case SDL_MOUSEMOTION:
        return handleMotion(event, time);
    case SDL_MOUSEBUTTONUP:
        return handleButtonUp(event, time);
    default:
        return false;
    }
}

// Ctrl+Z swipes back, Ctrl+Shift+Z or Ctrl+Y forward.
bool DesktopGestures::handleKeyDown(const SDL_Event& event, double time)
{
    const Uint16 mod = event.key.keysym.mod;
    if (!(mod & KMOD_CTRL))
        return false;
    const SDL_Keycode sym = event.key.keysym.sym;
    if (sym == SDLK_z) {
        swipe(mod & KMOD_SHIFT ? 1 : -1, time);
        return true;
    }
    if (sym == SDLK_y) {
        swipe(1, time);
        return true;
    }
    return false;
}

// The wheel pans, zooms with Ctrl and turns with Ctrl+Shift; Shift turns a vertical wheel sideways.
bool DesktopGestures::handleWheel(const SDL_Event& event, double time)
{
    const SDL_MouseWheelEvent& w = event.wheel;
    if (w.which == SDL_TOUCH_MOUSEID)
        return true;
    pointer_ = interfacePoint({double(w.mouseX), double(w.mouseY)});
    double dx = w.preciseX, dy = w.preciseY;
    if (w.direction == SDL_MOUSEWHEEL_FLIPPED) {
        dx = -dx;
        dy = -dy;
    }
    const Uint16 mod = heldModifiers();
    if ((mod & KMOD_CTRL) && (mod & KMOD_SHIFT)) {
        wheel(dx, dy, WheelMode::Turn, time);
        return true;
    }
    if (mod & KMOD_SHIFT && dx == 0)
        std::swap(dx, dy);
    wheel(dx, dy, (mod & KMOD_CTRL) ? WheelMode::Zoom : WheelMode::Pan, time);
    return true;
}

// The middle button may start a pan, Shift with the right one a scrub, Alt with the left one two fingers.
bool DesktopGestures::handleButtonDown(const SDL_Event& event, double time)
{
    const SDL_MouseButtonEvent& b = event.button;
    if (b.which == SDL_TOUCH_MOUSEID)
        return false;
    pointer_ = interfacePoint({double(b.x), double(b.y)});
    if (b.button == SDL_BUTTON_MIDDLE) {
        middleDown_ = true;
        middlePress_ = pointer_;
        return false;
    }
    if (b.button == SDL_BUTTON_RIGHT && (heldModifiers() & KMOD_SHIFT)) {
        startHeld(Kind::Scrub, pointer_, 3, kScrubHold, time);
        return true;
    }
    if (b.button == SDL_BUTTON_LEFT && (altDown_ || (heldModifiers() & KMOD_ALT))) {
        startTwoFingers(pointer_, time);
        return true;
    }
    return false;
}

// The held gesture follows the pointer; a middle press moved far enough starts its pan.
bool DesktopGestures::handleMotion(const SDL_Event& event, double time)
{
    const SDL_MouseMotionEvent& m = event.motion;
    if (m.which == SDL_TOUCH_MOUSEID)
        return false;
    pointer_ = interfacePoint({double(m.x), double(m.y)});
    if (middleDown_ && kind_ != Kind::MiddlePan && ui::distance(pointer_, middlePress_) >= kDragStart)
        startHeld(Kind::MiddlePan, middlePress_, 2, kPanHold, time);
    if (kind_ == Kind::MiddlePan || kind_ == Kind::Scrub || kind_ == Kind::TwoFingers)
        follow(pointer_, time);
    return kind_ == Kind::TwoFingers;
}

// The button that holds a gesture lifts it.
bool DesktopGestures::handleButtonUp(const SDL_Event& event, double time)
{
    const SDL_MouseButtonEvent& b = event.button;
    if (b.which == SDL_TOUCH_MOUSEID)
        return false;
    if (b.button == SDL_BUTTON_MIDDLE) {
        middleDown_ = false;
        if (kind_ == Kind::MiddlePan)
            lift(ui::TouchPhase::Ended, time);
        return false;
    }
    if (b.button == SDL_BUTTON_RIGHT && kind_ == Kind::Scrub) {
        lift(ui::TouchPhase::Ended, time);
        return true;
    }
    if (b.button == SDL_BUTTON_LEFT && kind_ == Kind::TwoFingers) {
        lift(ui::TouchPhase::Ended, time);
        return true;
    }
    return false;
}

void DesktopGestures::swipe(double direction, double time)
{
    lift(ui::TouchPhase::Cancelled, time);
    const ui::Rect b = windowBounds();
    const ui::Point centre{b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
    // Two fingers 40 points apart sweep 120 points in four samples: the swipe is recognised once they have
    // gone 50, well within its half second, since they all come at once.
    std::vector<SyntheticFinger> fingers{{0, {centre.x - 60 * direction, centre.y - 20}},
                                         {1, {centre.x - 60 * direction, centre.y + 20}}};
    touches_.synthesize(fingers, ui::TouchPhase::Began, time);
    for (int step = 0; step < 4; ++step) {
        for (auto& f : fingers)
            f.location.x += 30 * direction;
        touches_.synthesize(fingers, ui::TouchPhase::Moved, time);
    }
    touches_.synthesize(fingers, ui::TouchPhase::Ended, time);
}

void DesktopGestures::aboutPointer(Kind kind, double time)
{
    if (kind_ == kind && ui::distance(pointer_, anchor_) <= 1)
        return;
    lift(ui::TouchPhase::Cancelled, time);
    kind_ = kind;
    anchor_ = pointer_;
    offsets_ = {{-kPinchHalfSpread, 0}, {kPinchHalfSpread, 0}};
    scale_ = 1;
    angle_ = 0;
    place(ui::TouchPhase::Began, time);
}

void DesktopGestures::wheel(double dx, double dy, WheelMode mode, double time)
{
    ++notches_;
    const double notches = dy != 0 ? dy : dx;
    if (mode == WheelMode::Zoom) {
        // A new pinch when none runs or the pointer moved, so that it zooms about where the pointer is.
        aboutPointer(Kind::Pinch, time);
        if (notches != 0)
            pinchTo(scale_ * std::pow(kWheelZoom, notches), time);
    } else if (mode == WheelMode::Turn) {
        // The rotation recogniser counts the whole turn from where the fingers landed, so no opening step.
        aboutPointer(Kind::Rotation, time);
        if (notches != 0) {
            angle_ -= notches * kWheelTurn;
            place(ui::TouchPhase::Moved, time);
        }
    } else {
        if (kind_ != Kind::WheelPan)
            startHeld(Kind::WheelPan, pointer_, 2, kPanHold, time);
        travel_.x -= dx * kWheelStep;
        travel_.y += dy * kWheelStep;
        if (engaged_)
            place(ui::TouchPhase::Moved, time);
    }
    auto& loop = ns::RunLoop::main();
    loop.cancelPreviousPerformRequests(this, kLift);
    loop.performSelector(ns::Selector(this, kLift, [this] { settleAndLift(); }), seconds(kWheelQuiet),
                         ns::RunLoopMode::Common);
}

void DesktopGestures::pinchTo(double scale, double time)
{
    if (!engaged_) {
        // The first step lets the recogniser begin; the pinch's handler zooms from the next one on.
        engaged_ = true;
        scale_ = scale > 1 ? 1 + kPinchOpening : 1 - kPinchOpening;
        place(ui::TouchPhase::Moved, time);
    }
    scale_ = std::clamp(scale, 1 / kPinchScaleBound, kPinchScaleBound);
    place(ui::TouchPhase::Moved, time);
}

void DesktopGestures::startHeld(Kind kind, ui::Point anchor, int fingers, double hold, double time)
{
    lift(ui::TouchPhase::Cancelled, time);
    kind_ = kind;
    anchor_ = anchor;
    travel_ = {};
    engaged_ = false;
    // In a row across the pointer, 30 points apart: the fingers of a hand, clear of the swipes' direction.
    offsets_.clear();
    for (int i = 0; i < fingers; ++i)
        offsets_.push_back({0, 30 * (i - (fingers - 1) / 2.0)});
    place(ui::TouchPhase::Began, time);
    ns::RunLoop::main().performSelector(ns::Selector(this, kEngage, [this] { engage(); }), seconds(hold),
                                        ns::RunLoopMode::Common);
}

void DesktopGestures::startTwoFingers(ui::Point anchor, double time)
{
    lift(ui::TouchPhase::Cancelled, time);
    kind_ = Kind::TwoFingers;
    anchor_ = anchor;
    travel_ = {};
    // No hold: a person's two fingers, which the press and the swipes tell apart by themselves.
    engaged_ = true;
    offsets_ = {{0, -20}, {0, 20}};
    place(ui::TouchPhase::Began, time);
}

void DesktopGestures::engage()
{
    engaged_ = true;
    if (travel_.x != 0 || travel_.y != 0)
        place(ui::TouchPhase::Moved, now());
}

void DesktopGestures::follow(ui::Point pointer, double time)
{
    travel_ = {pointer.x - anchor_.x, pointer.y - anchor_.y};
    if (engaged_)
        place(ui::TouchPhase::Moved, time);
}

void DesktopGestures::settleAndLift()
{
    if (kind_ != Kind::WheelPan && kind_ != Kind::Pinch && kind_ != Kind::Rotation)
        return;
    if (!engaged_ && kind_ == Kind::WheelPan) {
        // The press has not been recognised yet: the pan's fingers wait for it.
        ns::RunLoop::main().performSelector(ns::Selector(this, kLift, [this] { settleAndLift(); }),
                                            seconds(kWheelQuiet), ns::RunLoopMode::Common);
        return;
    }
    // The quiet time ran from when the last notch was handled, and a busy program handles them late: notches
    // the window system has already sent come first, and one among them goes on with the gesture and starts
    // the quiet time again. The wheel was still only when none came.
    const std::uint64_t notches = notches_;
    if (catchUp_)
        catchUp_();
    if (notches_ != notches || (kind_ != Kind::WheelPan && kind_ != Kind::Pinch && kind_ != Kind::Rotation))
        return;
    // A last sample where the fingers stand, so the pinch or turn ends at rest and does not count as a fling.
    const double time = now();
    place(ui::TouchPhase::Moved, time);
    lift(ui::TouchPhase::Ended, time);
}

} // namespace desktop
