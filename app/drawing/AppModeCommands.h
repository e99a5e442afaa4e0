#pragma once

#include "app/model/AnyCommand.h"

#include <cstdint>

// The drawing screen's mode: 5 drawing, 6 image, 7 eyedropper. Main thread.
class AppModeCommands : public AnyCommand {
public:
    // Entering image mode selects the top image (foreground layer first); leaving it clears the selection.
    static void setAppMode(std::int32_t mode);
};
