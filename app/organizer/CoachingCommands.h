#pragma once

// Coaching cards and tooltips.
class CoachingCommands {
public:
    // Every card and tooltip shows again: clears their "seen" flags in the application state.
    static void resetAllTooltips();
};
