#include "kit/Paths.h"

#include "platform/foundation/objects/UUID.h"

#include <chrono>
#include <cstdio>

namespace twk {

std::string GuidString()
{
    return ns::UUID::create().UUIDString();
}

std::optional<std::string> NSGetUserDirectory(ns::SearchPathDirectory which)
{
    auto paths = ns::FileManager::defaultManager()->searchPathForDirectory(which);
    if (paths.empty()) {
        return std::nullopt;
    }
    return paths.front();
}

std::string NSPrivateDocumentsDirectory()
{
    return ns::path::appendingComponent(NSGetUserDirectory(ns::SearchPathDirectory::Library).value_or(""),
                                        "Private Documents");
}

std::string NSTemporaryFilePath(const std::optional<std::string>& extension)
{
    const double seconds = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "temp%f", seconds);
    return ns::FileManager::defaultManager()->makeTemporaryFile(prefix, extension.value_or(""));
}

} // namespace twk

std::string twk::UserProfileImageFilePath()
{
    return ns::path::appendingComponent(NSPrivateDocumentsDirectory(), "folivoProfileImage.jpg");
}
