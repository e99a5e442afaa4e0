#pragma once

#include "kit/TWKCommandResponder.h"

// Base of every command class; commands are classes of static operations.
class TWKAnyCommand {
public:
    // The caller's responder first, then the error presenter.
    static TWKCommandResponderPtr errorResponder(TWKCommandResponderPtr responder);
    static void presentError(const ns::ErrorPtr& error);
};
