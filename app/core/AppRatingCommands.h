#pragma once

#include "kit/TWKAnyCommand.h"

// Records the user's answer to the rating prompt in the application state.
class AppRatingCommands : public TWKAnyCommand {
public:
    static void resetAppRatingCounter();
    static void disableAppRating();
};
