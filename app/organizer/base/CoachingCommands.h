#pragma once

#include "app/model/AnyCommand.h"

// The seven "seen" flags of the coaching cards, one-time tooltips and video tutorials. Main thread; the
// flags reach storage with the next save of the application state.
class CoachingCommands : public AnyCommand {
public:
    static void markProjectCoachingViewAsSeen();
    static void markBrushesCoachingViewAsSeen();
    static void markWIPCoachingViewAsSeen();
    static void markPellocModeTutorialVideosAsSeen();
    static void markNewProjectTooltipAsSeen();
    static void markToolSizeTooltipAsSeen();
    static void markEyedropperTooltipAsSeen();
    // Every card, tooltip and the automatic tutorials become due again.
    static void resetAllTooltips();
};
