#pragma once

#include "app/model/AnyCommand.h"
#include "app/model/AppMode.h"

#include <cstdint>

// Changes the application mode; the views observe the model's mode. Main thread.
class AppModeCommands : public AnyCommand {
public:
    // The same mode changes nothing. Entering image editing selects the top image (foreground layer first);
    // leaving it clears the selection.
    static void setAppMode(AppMode mode);
    static void setAppMode(AppMode mode, bool useLargePageRenditionCache);
};
