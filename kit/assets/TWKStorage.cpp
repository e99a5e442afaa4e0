/*
 * Works out where a user's store lies under a base folder, moves a store from the legacy layout to
 * the current one and deletes what belongs to other users. The current layout puts the user's
 * folder first under the base, the legacy one the storage type, which is why cleaning has two
 * passes. The move has to come before cleanStorage, since cleaning also deletes a legacy store
 * that was not moved.
 */
#include "kit/assets/TWKStorage.h"

#include "kit/Paths.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/utils/TWKBase64Encoding.h"
#include "kit/zippy/TWKZipArchiver.h"
#include "model/network/VoruzaCloud.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"

std::string TWKStorage::filePathForUserProfileImage()
{
    return twk::UserProfileImageFilePath();
}

std::string TWKStorage::userFolderName(const std::string& userId)
{
    return TWKModifiedBase64FilenameEncoding::encode(ns::Data(userId.data(), userId.size()));
}

std::string TWKStorage::cloudFolderName()
{
    // Without an account, a default cloud or its GUID a fixed name is used, so the path keeps its
    // cloud level.
    auto account = TWKAccountModel::instance();
    auto cloud = account ? account->defaultCloud() : nullptr;
    if (cloud && cloud->GUID())
        return *cloud->GUID();
    return "00000000-0000-0000-0000-000000000000";
}

std::string TWKStorage::storagePathUser(const std::string& base, const std::string& userId) const
{
    // Base "/s", user folder "u", cloud "c" and type "t" give "/s/u/c/t"; the legacy path is
    // "/s/t/u".
    return ns::path::appendingComponent(
        ns::path::appendingComponent(ns::path::appendingComponent(base, userFolderName(userId)), cloudFolderName()),
        storageType_);
}

std::string TWKStorage::legacyStoragePathUser(const std::string& base, const std::string& userId) const
{
    return ns::path::appendingComponent(ns::path::appendingComponent(base, storageType_), userFolderName(userId));
}

// Null means success, including when there was nothing to move.
ns::ErrorPtr TWKStorage::perhapsMoveStorage(const std::string& base, const std::string& userId)
{
    auto fm = ns::FileManager::defaultManager();
    std::string legacy = legacyStoragePathUser(base, userId);
    std::string current = storagePathUser(base, userId);
    if (!fm->fileExistsAtPath(legacy))
        return nullptr;
    // An existing current store wins and the legacy one is dropped, not merged. The path
    // comparison keeps a store from being deleted as its own predecessor.
    if (fm->fileExistsAtPath(current) && current != legacy) {
        fm->removeItemOrLog(legacy);
        return nullptr;
    }
    ns::ErrorPtr error;
    // Only the parent is created, because the move itself brings the last folder.
    if (!fm->createDirectoryAtPath(ns::path::deletingLastComponent(current), true, &error))
        return error;
    if (fm->moveItemAtPath(legacy, current, &error))
        return nullptr;
    return error;
}

void TWKStorage::cleanStorage(const std::string& base, const std::string& userId)
{
    cleanCurrentStorage(base, userId);
    cleanLegacyStorage(base);
}

void TWKStorage::cleanCurrentStorage(const std::string& base, const std::string& userId)
{
    std::string keep = userFolderName(userId);
    // An empty id has an empty folder name, which every other folder would differ from, the current
    // store's included.
    if (keep.empty())
        return;
    auto fm = ns::FileManager::defaultManager();
    auto entries = fm->contentsOfDirectoryAtPath(base);
    if (!entries)
        return;
    for (auto& name : *entries) {
        // The match is on the user's folder, so this user's stores for other clouds and types are
        // kept too.
        if (name == keep)
            continue;
        std::string other = ns::path::appendingComponent(base, name);
        ns::ErrorPtr error;
        // Read-only entries can block a delete, so the flags are cleared first. If that fails, the
        // removal is still tried, and a failure there does not stop the loop.
        if (!twk::ClearReadOnlyFlagsInDirectory(other, &error))
            ns::logDebug("Other user's storage left read-only: " + (error ? error->localizedDescription() : other));
        if (!fm->removeItemAtPath(other, &error))
            ns::logDebug("Other user's storage not removed: " + (error ? error->localizedDescription() : other));
    }
}

void TWKStorage::cleanLegacyStorage(const std::string& base)
{
    // Removes this storage type's legacy folder for all users. It also does so for an empty user
    // id, where cleanCurrentStorage returns early.
    std::string legacy = ns::path::appendingComponent(base, storageType_);
    ns::ErrorPtr error;
    if (!ns::FileManager::defaultManager()->fileExistsAtPath(legacy))
        return;
    if (!twk::ClearReadOnlyFlagsInDirectory(legacy, &error))
        ns::logDebug("Legacy storage left read-only: " + (error ? error->localizedDescription() : legacy));
    if (!ns::FileManager::defaultManager()->removeItemAtPath(legacy, &error))
        ns::logDebug("Legacy storage not removed: " + (error ? error->localizedDescription() : legacy));
}
