#pragma once

#include "app/model/AnyCommand.h"

#include <cstdint>
#include <optional>
#include <string>

// Changes of the model's colour data from the interface; they change memory only, and the state is saved
// with the next model save.
class ColorDataCommands : public AnyCommand {
public:
    static void setColorDataType(std::uint64_t type);
    static void setColorPickerDefaults(std::uint64_t defaultColorPickerOption, std::uint64_t initialPickerType,
                                       const std::optional<std::string>& defaultLibraryId);
    static void clearColorHistory();
};
