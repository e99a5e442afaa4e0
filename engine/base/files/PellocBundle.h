#pragma once

#include <optional>
#include <string>

// Finds the engine's read-only resources, named "<bundle>/<file>", in the bundles of the application
// package; files missing from "pelloc.bundle" may sit in "pelloc-extras.bundle".
class PellocBundle {
public:
    // The absolute path, or nullopt (after a log line) when the resource is missing.
    static std::optional<std::string> pathForResource(const std::string& name);
};

namespace base {

// The path of a resource, or the empty string when it is missing.
std::string pathForResource(const std::string& name);

} // namespace base
