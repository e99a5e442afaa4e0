#include "platform/security/VendorIdentifier.h"

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/objects/UUID.h"

#include <mutex>

namespace sec {

namespace {

constexpr const char kFileName[] = "VendorIdentifier";

std::mutex gMutex;

} // namespace

std::optional<std::string> vendorIdentifier()
{
    std::lock_guard lock(gMutex);
    auto files = ns::FileManager::defaultManager();
    const std::string folder = files->libraryDirectory();
    const std::string path = ns::path::appendingComponent(folder, kFileName);
    if (auto stored = files->contentsAtPath(path)) {
        if (auto uuid = ns::UUID::fromString(stored->view())) {
            return uuid->UUIDString();
        }
    }
    // Missing or damaged: a new one, written beside and renamed over, so a reader never sees half of it.
    const std::string fresh = ns::UUID::create().UUIDString();
    if (!files->createDirectoryAtPath(folder, true) || !files->writeString(fresh, path, true)) {
        return std::nullopt;
    }
    return fresh;
}

} // namespace sec
