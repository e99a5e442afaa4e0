#pragma once

#include "platform/foundation/objects/Error.h"

#include <memory>
#include <string>

class TWKProjectAsset;

// Synchronous operations on projects that several commands share. Main thread only.
class ProjectOperations {
public:
    // A new project of five pages, saved and uploaded, added to the project list just before the focused one.
    [[nodiscard]] static ns::ErrorPtr createProjectWithName(const std::string& name, bool asFocusedProject);
    // Records at least the first format version with brushes, then saves (and with syncNow uploads).
    [[nodiscard]] static ns::ErrorPtr saveProject(const std::shared_ptr<TWKProjectAsset>& project, bool syncNow);
    // NO for an invalid name without setting an error.
    [[nodiscard]] static bool renameProject(const std::shared_ptr<TWKProjectAsset>& project, const std::string& newName,
                                            ns::ErrorPtr* error);
    // Rejects control characters, DEL and any of " * / : < > ? \ (tested as UTF-16 code units).
    static bool isValidName(const std::string& name);
};
