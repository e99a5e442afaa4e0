#pragma once

#include "app/model/AnyCommand.h"

// Whether the ruler device is enabled, kept with the application state.
class StravenCommands : public AnyCommand {
public:
    static void setStravenEnabled(bool enabled);
};
