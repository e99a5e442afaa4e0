#pragma once

#include "platform/host/DesktopGestures.h"
#include "platform/host/TextInput.h"
#include "platform/host/TouchMapper.h"

namespace desktop {

// Drains SDL's event queue on the main thread: input becomes touches (the wheel over a scroll view that can
// move that way scrolls it; text and keys for a text field being edited come next, then desktop gestures, then the
// pointer and fingers, or the other-input handler), window events become the application's lifecycle and its size, and
// a close (the window's button or SDL's quit) is the application's one close request. Needs SDL's event subsystem; no
// window is needed.
class EventPump {
public:
    EventPump();
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    // Handles every queued event; returns how many there were.
    int pump();
    TouchMapper& touches() { return touches_; }
    DesktopGestures& gestures() { return gestures_; }
    // Whether the window asked to be drawn again since the last call.
    bool takeExposed();
    bool isExposed() const { return exposed_; }

    // The window's new size in points: the screen's bounds, every window's frame and its root view, laid out
    // again at once, so the next touch and the next frame both see the new layout.
    static void resize(double width, double height);

private:
    void handleWindowEvent(const SDL_Event& event);

    TouchMapper touches_;
    DesktopGestures gestures_{touches_};
    TextInput text_;
    bool exposed_ = true;
};

} // namespace desktop
