#pragma once

#include "platform/foundation/testing/ManualClockScope.h"

namespace ui::testing {

// For a test's lifetime: the manual clock and a fresh main run loop, a fresh application object and the
// default screen, and the shared image download cache's memory emptied; all are put back when the scope ends.
class ApplicationScope {
public:
    ApplicationScope();
    ~ApplicationScope();
    ApplicationScope(const ApplicationScope&) = delete;
    ApplicationScope& operator=(const ApplicationScope&) = delete;

    ns::ManualClock& clock() { return clockScope_.clock(); }
    // Runs the main loop for that long on the manual clock.
    void advance(double seconds);

private:
    ns::testing::ManualClockScope clockScope_;
};

enum class LifecycleEvent {
    Launch,
    ResignActive,
    EnterBackground,
    EnterForeground,
    BecomeActive,
    MemoryWarning,
    Terminate
};
void send(LifecycleEvent event);

} // namespace ui::testing
