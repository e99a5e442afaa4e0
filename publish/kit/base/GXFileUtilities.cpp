#include "publish/kit/base/GXFileUtilities.h"

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/objects/UUID.h"

std::string GXFileUtilities::documentsDirectory()
{
    return ns::FileManager::defaultManager()->documentsDirectory();
}

std::optional<std::string> GXFileUtilities::createTemporaryDirectory()
{
    auto files = ns::FileManager::defaultManager();
    std::string path = files->temporaryDirectory();
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += ns::UUID::create().UUIDString();
    if (!files->createDirectoryAtPath(path, false)) {
        return std::nullopt;
    }
    return path;
}
