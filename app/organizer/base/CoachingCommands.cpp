/*
 * Sets or clears the "seen" flags of the application state, handing each setter to one helper as a
 * member function pointer. The helper looks the state up again through the model on every call, so
 * no pointer to it is kept between commands. Without a model or its data a command does nothing
 * and reports nothing.
 */
#include "app/organizer/base/CoachingCommands.h"

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/Model.h"

namespace {
// Null when the model or its data is absent; otherwise the returned pointer shares ownership, so
// the state outlives the setter's call.
std::shared_ptr<AppState> appState()
{
    auto model = Model::instance();
    return model && model->appData() ? model->appData()->appState() : nullptr;
}

// Each flag through its setter, so that its key path's observers hear it.
template <class Setter> void setFlag(Setter setter, bool value)
{
    if (auto state = appState())
        (state.get()->*setter)(value);
}
} // namespace

void CoachingCommands::markProjectCoachingViewAsSeen()
{
    setFlag(&AppState::setHasSeenProjectCoachingView, true);
}

void CoachingCommands::markBrushesCoachingViewAsSeen()
{
    setFlag(&AppState::setHasSeenBrushesCoachingView, true);
}

void CoachingCommands::markWIPCoachingViewAsSeen()
{
    setFlag(&AppState::setHasSeenWIPCoachingView, true);
}

void CoachingCommands::markPellocModeTutorialVideosAsSeen()
{
    setFlag(&AppState::setHasSeenPellocModeVideoTutorialView, true);
}

void CoachingCommands::markNewProjectTooltipAsSeen()
{
    setFlag(&AppState::setHasSeenNewProjectTooltip, true);
}

void CoachingCommands::markToolSizeTooltipAsSeen()
{
    setFlag(&AppState::setHasSeenToolSizeTooltip, true);
}

void CoachingCommands::markEyedropperTooltipAsSeen()
{
    setFlag(&AppState::setHasSeenEyedropperTooltip, true);
}

void CoachingCommands::resetAllTooltips()
{
    // The flags are cleared one by one, so a flag added to the marks above needs its line here
    // too, or a reset leaves it seen.
    setFlag(&AppState::setHasSeenBrushesCoachingView, false);
    setFlag(&AppState::setHasSeenNewProjectTooltip, false);
    setFlag(&AppState::setHasSeenProjectCoachingView, false);
    setFlag(&AppState::setHasSeenPellocModeVideoTutorialView, false);
    setFlag(&AppState::setHasSeenToolSizeTooltip, false);
    setFlag(&AppState::setHasSeenEyedropperTooltip, false);
    setFlag(&AppState::setHasSeenWIPCoachingView, false);
}
