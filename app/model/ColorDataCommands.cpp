/*
 * Passes colour changes from the interface to the ColorData of the current model, which is looked
 * up afresh for each command. Without a model or its app data a command does nothing.
 */
#include "app/model/ColorDataCommands.h"

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/ColorData.h"
#include "app/model/Model.h"
#include "kit/TWKOrderedCache.h"

namespace {

std::shared_ptr<ColorData> modelColorData()
{
    auto model = Model::instance();
    if (!model || !model->appData())
        return nullptr;
    return model->appData()->appState()->colorData();
}

} // namespace

void ColorDataCommands::setColorDataType(std::uint64_t type)
{
    if (auto data = modelColorData())
        data->setColorDataType(type);
}

void ColorDataCommands::setColorPickerDefaults(std::uint64_t defaultColorPickerOption, std::uint64_t initialPickerType,
                                               const std::optional<std::string>& defaultLibraryId)
{
    if (auto data = modelColorData()) {
        data->setDefaultColorPickerOption(defaultColorPickerOption);
        data->setInitialPickerType(initialPickerType);
        // None clears the id, and ColorData::toDictionary then leaves its key out.
        data->setDefaultLibraryId(defaultLibraryId);
    }
}

void ColorDataCommands::clearColorHistory()
{
    // Works on the cache in place; the colorHistory property itself is not set.
    if (auto data = modelColorData())
        data->colorHistory()->flushCache();
}
