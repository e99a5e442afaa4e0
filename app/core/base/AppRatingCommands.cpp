/*
 * Writes the rating prompt's two settings into the model's application state.
 */
#include "app/core/base/AppRatingCommands.h"

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/Model.h"

namespace {
// Null when the model, its data or the state is missing; both commands then leave without storing
// anything.
std::shared_ptr<AppState> appState()
{
    auto model = Model::instance();
    auto data = model ? model->appData() : nullptr;
    return data ? data->appState() : nullptr;
}
} // namespace

void AppRatingCommands::resetAppRatingCounter()
{
    if (auto state = appState())
        state->setNumberOfPageSavesSinceLastAppRatingAlert(0);
}

void AppRatingCommands::disableAppRating()
{
    if (auto state = appState())
        state->setDoNotShowAppRatingAlert(true);
}
