#pragma once

#include "platform/foundation/objects/Error.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ui::desktopapps {

// An application the desktop registers for a type (a .desktop file found through GIO).
struct Application {
    std::string id;   // the desktop file's id, "viewer.desktop"
    std::string name; // what the desktop shows
};

// The content type a file's name and first bytes suggest ("image/png").
std::string contentTypeOf(const std::string& fileName, const std::vector<std::uint8_t>& head);
// The applications registered for that MIME type, the desktop's default first.
std::vector<Application> applicationsForType(const std::string& mimeType);
// Starts the application with the file; false and `error` when it cannot be started.
[[nodiscard]] bool launch(const std::string& applicationId, const std::string& path, ns::ErrorPtr* error);

// The program of that name on PATH, or empty.
std::string findOnPath(const std::string& program);
// Starts the program (a path, or a name looked up on PATH) with the arguments, no shell between, in a process
// group of its own, and leaves it running; it is reaped when it ends. False and `error` when it cannot start.
[[nodiscard]] bool spawnDetached(const std::string& program, const std::vector<std::string>& arguments,
                                 ns::ErrorPtr* error);

} // namespace ui::desktopapps
