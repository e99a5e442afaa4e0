#pragma once

#include "platform/host/TouchMapper.h"

namespace desktop {

// Drains SDL's event queue on the main thread: input becomes touches (or goes to the other-input
// handler), window events become the application's lifecycle, and a close (the window's button or SDL's
// quit) is the application's one close request. Needs SDL's event subsystem; no window is needed.
class EventPump {
public:
    EventPump();
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    // Handles every queued event; returns how many there were.
    int pump();
    TouchMapper& touches() { return touches_; }
    // Whether the window asked to be drawn again since the last call.
    bool takeExposed();

private:
    void handleWindowEvent(int event);

    TouchMapper touches_;
    bool exposed_ = true;
};

} // namespace desktop
