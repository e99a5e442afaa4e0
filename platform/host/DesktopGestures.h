#pragma once

#include "platform/host/TouchMapper.h"

#include <cstdint>
#include <functional>
#include <vector>

union SDL_Event;

namespace desktop {

// The modifier keys (SDL's KMOD_ bits) held when the event being handled was sent, which SDL's own state
// may have gone past. Main thread.
std::uint16_t heldModifiers();

// Desktop input a tablet does not have, turned into the fingers of the gestures the program documents, so
// that they go through the same recognisers and every rule of theirs still holds:
// - Ctrl+Z a two-finger swipe left (undo), Ctrl+Shift+Z and Ctrl+Y a two-finger swipe right (redo), at the
//   window's centre;
// - the wheel a two-finger pan by the wheel's distance (Shift turns it sideways), at the pointer;
// - Ctrl with the wheel a pinch about the pointer;
// - Ctrl+Shift with the wheel a two-finger rotation about the pointer (down turns clockwise);
// - a drag with the middle button a two-finger pan;
// - Shift with a drag of the right button a three-finger press and drag (the history scrub);
// - Alt with the left button two fingers 40 points apart that land, move and lift together with the pointer
//   (the canvas's two-finger swipes and press).
// The pan and the scrub start with their fingers held still for as long as the press that allows them takes;
// the pointer's travel meanwhile is caught up once it has been recognised. Main thread.
class DesktopGestures {
public:
    // Points the fingers of a wheel pan travel per notch, and the zoom of a notch.
    static constexpr double kWheelStep = 40;
    static constexpr double kWheelZoom = 1.25;
    // The turn of a notch of Ctrl+Shift+wheel, in radians (15 degrees).
    static constexpr double kWheelTurn = 0.2617993877991494;
    // Fingers are lifted once the wheel has been still this long: no notch handled, and none sent and waiting.
    static constexpr double kWheelQuiet = 0.35;
    // A little beyond the two-finger press (0.5 s) and the three-finger press (0.1 s).
    static constexpr double kPanHold = 0.55;
    static constexpr double kScrubHold = 0.15;

    explicit DesktopGestures(TouchMapper& touches);
    ~DesktopGestures();
    DesktopGestures(const DesktopGestures&) = delete;
    DesktopGestures& operator=(const DesktopGestures&) = delete;

    // True when the event was taken by a gesture and goes nowhere else. The middle button is also the pen's
    // button, so its press and release go on.
    bool handle(const SDL_Event& event, const EventClock& clock);
    // Lifts the fingers of a gesture that runs, as cancelled.
    void cancel();
    bool isRunning() const { return kind_ != Kind::None; }
    // True while the wheel's pan holds its fingers down: the notches that follow are the pan's until they lift.
    bool isWheelPanning() const { return kind_ == Kind::WheelPan; }
    // Handles what the window system has sent and was not handled yet; the wheel's quiet time runs this
    // before it lifts the fingers, since a busy program handles the notches late.
    void setCatchUp(std::function<void()> catchUp) { catchUp_ = std::move(catchUp); }

private:
    enum class Kind { None, WheelPan, Pinch, Rotation, MiddlePan, Scrub, TwoFingers };
    // What the wheel does, by the modifiers held.
    enum class WheelMode { Pan, Zoom, Turn };

    // The steps of handle, one for each kind of event it takes.
    [[nodiscard]] bool handleKeyDown(const SDL_Event& event, double time);
    [[nodiscard]] bool handleWheel(const SDL_Event& event, double time);
    [[nodiscard]] bool handleButtonDown(const SDL_Event& event, double time);
    [[nodiscard]] bool handleMotion(const SDL_Event& event, double time);
    [[nodiscard]] bool handleButtonUp(const SDL_Event& event, double time);
    void swipe(double direction, double time);
    void wheel(double dx, double dy, WheelMode mode, double time);
    // Two fingers about the pointer, for a pinch or a rotation; a new pair when the pointer moved.
    void aboutPointer(Kind kind, double time);
    void startHeld(Kind kind, ui::Point anchor, int fingers, double hold, double time);
    void startTwoFingers(ui::Point anchor, double time);
    void follow(ui::Point pointer, double time);
    void engage();
    void pinchTo(double scale, double time);
    void settleAndLift();
    void lift(ui::TouchPhase phase, double time);
    void place(ui::TouchPhase phase, double time);
    ui::Point clamped(ui::Point p) const;

    TouchMapper& touches_;
    Kind kind_ = Kind::None;
    // Where the fingers stand around: their offsets from the anchor, and how far the gesture has carried
    // them (a pan's or scrub's translation); a pinch spreads its two fingers by `scale_`.
    ui::Point anchor_;
    std::vector<ui::Point> offsets_;
    ui::Point travel_;
    bool engaged_ = false;
    double scale_ = 1;
    double angle_ = 0; // a rotation's turn of its two fingers, clockwise on screen
    ui::Point pointer_;
    bool middleDown_ = false;
    bool altDown_ = false;
    ui::Point middlePress_;
    // Notches of the wheel handled so far.
    std::uint64_t notches_ = 0;
    std::function<void()> catchUp_;
};

} // namespace desktop
