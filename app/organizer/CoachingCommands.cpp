/*
 * Reaches the application state through the Model singleton and sets seven coaching flags to
 * false.
 */
#include "app/organizer/CoachingCommands.h"

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/Model.h"

void CoachingCommands::resetAllTooltips()
{
    auto model = Model::instance();
    // The model or its app data can be null, as after a failed creation; then no flag is touched.
    auto state = model && model->appData() ? model->appData()->appState() : nullptr;
    if (!state)
        return;
    state->setHasSeenProjectCoachingView(false);
    state->setHasSeenBrushesCoachingView(false);
    state->setHasSeenWIPCoachingView(false);
    state->setHasSeenPellocModeVideoTutorialView(false);
    state->setHasSeenNewProjectTooltip(false);
    state->setHasSeenToolSizeTooltip(false);
    state->setHasSeenEyedropperTooltip(false);
}
