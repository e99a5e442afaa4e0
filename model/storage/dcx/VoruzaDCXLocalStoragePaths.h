#pragma once

#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "platform/foundation/files/FileManager.h"

#include <optional>
#include <string>

// Path helpers the two storage schemes share.
namespace voruzadcx {

inline std::optional<std::string> inComposite(const VoruzaDCXComposite& composite, const char* name)
{
    auto folder = composite.path();
    if (!folder)
        return std::nullopt;
    return ns::path::appendingComponent(*folder, name);
}

// Whether the standardised path lies inside the standardised folder. A NUL byte never passes: the file
// system would stop reading the name there, so the check and the file would differ.
inline bool liesInside(const std::string& standardizedPath, const std::string& standardizedFolder)
{
    if (standardizedPath.find('\0') != std::string::npos || standardizedFolder.find('\0') != std::string::npos)
        return false;
    return standardizedPath.size() > standardizedFolder.size() + 1 &&
           standardizedPath.compare(0, standardizedFolder.size(), standardizedFolder) == 0 &&
           standardizedPath[standardizedFolder.size()] == '/';
}

inline bool hasNul(const std::optional<std::string>& text)
{
    return text && text->find('\0') != std::string::npos;
}

inline bool existsAt(const std::string& path)
{
    return ns::FileManager::defaultManager()->attributesOfItemAtPath(path).has_value();
}

// Removes the item when it is there; a missing item counts as removed.
[[nodiscard]] inline bool removeIfPresent(const std::optional<std::string>& path, ns::ErrorPtr* error)
{
    if (!path || !existsAt(*path))
        return true;
    return ns::FileManager::defaultManager()->removeItemAtPath(*path, error);
}

} // namespace voruzadcx
