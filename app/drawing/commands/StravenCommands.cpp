/*
 * Stores the enabled flag in the shared application state; without a model, its data or state,
 * nothing happens.
 */
#include "app/drawing/commands/StravenCommands.h"

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/Model.h"

void StravenCommands::setStravenEnabled(bool enabled)
{
    auto model = Model::instance();
    if (model && model->appData() && model->appData()->appState())
        model->appData()->appState()->setStravenEnabled(enabled);
}
