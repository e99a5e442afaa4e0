#pragma once

#include "app/model/AnyCommand.h"

// Records the user's answer to the rating prompt in the application state.
class AppRatingCommands : public AnyCommand {
public:
    static void resetAppRatingCounter();
    static void disableAppRating();
};
