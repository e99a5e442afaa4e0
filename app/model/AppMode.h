#pragma once

#include <cstdint>

// The application mode, the model's "appMode"; the model keeps it as its number. The views observe it.
enum class AppMode : std::int32_t {
    Organizer = 0,
    Project = 1,
    PagesSelected = 2,
    NameEditing = 3, // a project's name is being edited
    GridTransition = 4,
    Drawing = 5,
    Image = 6, // image editing
    Eyedropper = 7,
};
