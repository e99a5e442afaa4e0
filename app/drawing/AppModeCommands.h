#pragma once

#include "app/model/AnyCommand.h"

#include <cstdint>

// The application mode: 0 organizer, 1 project, 2 pages selected, 3 project name editing, 4 grid transition,
// 5 drawing, 6 image editing, 7 eyedropper. The views observe the model's mode. Main thread.
class AppModeCommands : public AnyCommand {
public:
    // The same mode changes nothing. Entering image editing selects the top image (foreground layer first);
    // leaving it clears the selection.
    static void setAppMode(std::int32_t mode);
    static void setAppMode(std::int32_t mode, bool useLargePageRenditionCache);
};
