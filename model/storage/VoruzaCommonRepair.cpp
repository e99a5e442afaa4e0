#include "model/storage/VoruzaCommonRepair.h"

#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "platform/foundation/files/FileManager.h"

void VoruzaCommonRepair::repairLockedDCXFilesForPSDWorkflows()
{
    const auto caches = ns::FileManager::defaultManager()->searchPathForDirectory(ns::SearchPathDirectory::Caches);
    if (caches.empty() || caches.front().empty()) {
        return;
    }
    const std::string folder = ns::path::appendingComponent(
        ns::path::appendingComponent(caches.front(), VoruzaStorageSessionCacheID), "psd-manifest-files");
    // a repair at start-up: what stays read-only is tried again next launch
    (void)clearReadOnlyFlagsInDirectory(folder, nullptr);
}

bool VoruzaCommonRepair::clearReadOnlyFlagsInDirectory(const std::string& directory, ns::ErrorPtr* withError)
{
    // A folder that is itself a link would carry the walk outside the cache: nothing to repair there.
    const auto attributes = ns::FileManager::defaultManager()->attributesOfItemAtPath(directory);
    if (!attributes || attributes->type != ns::FileAttributes::Type::Directory) {
        return true;
    }
    if (!ns::FileManager::defaultManager()->contentsOfDirectoryAtPath(directory)) {
        return true; // unreadable: nothing to walk
    }
    return VoruzaStorageFileUtils::recursivelyClearAnyReadOnlyFlagsInDirectory(directory, withError);
}
