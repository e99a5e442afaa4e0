#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/host/DesktopGestures.h"
#include "platform/host/TextInput.h"
#include "platform/host/TouchMapper.h"

#include <optional>

namespace desktop {

// Drains SDL's event queue on the main thread: input becomes touches (the wheel over a scroll view that can
// move that way scrolls it; text and keys for a text field being edited come next, then desktop gestures, then the
// pointer and fingers, or the other-input handler), window events become the application's lifecycle and its size, and
// a close (the window's button or SDL's quit) is the application's one close request. Needs SDL's event subsystem; no
// window is needed.
class EventPump {
public:
    EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    // Handles every queued event; returns how many there were.
    int pump();
    TouchMapper& touches() { return touches_; }
    DesktopGestures& gestures() { return gestures_; }
    // Whether the window asked to be drawn again since the last call.
    bool takeExposed();
    bool isExposed() const { return exposed_; }

    // The window's new size in its points, through the application's one entry: the screen's bounds (fitted to
    // the window when the host scales the interface), the windows that fill it and their root views, laid out
    // again at once, so the next touch and the next frame both see the new layout; a wide window is landscape, a
    // tall one portrait. Layers drawn at the old scale draw again at the new one.
    static void resize(double width, double height);

private:
    void handleWindowEvent(const SDL_Event& event);
    // Notes the stamp of the window system's input event that SDL hands on just before its own.
    void noteWindowSystemEvent(const SDL_Event& event, const EventClock& clock);

    TouchMapper touches_;
    DesktopGestures gestures_{touches_};
    TextInput text_;
    bool exposed_ = true;
    // The X server's milliseconds to the run loop's clock: the smallest lag seen, so the events that waited
    // in the queue keep the spacing the server gave them.
    std::optional<double> serverOffset_;
    std::optional<double> pendingStamp_;
    ns::Connection resignActiveObserver_; // last: it ends before the touches it cancels
};

} // namespace desktop
