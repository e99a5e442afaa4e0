#pragma once

#include "platform/foundation/objects/Error.h"

#include <memory>
#include <string>

// Where one kind of per-user, per-cloud storage lives under a base folder (base/user/cloud/kind), its
// move from the older layout (base/kind/user), and the removal of other users' storage.
class TWKStorage {
public:
    explicit TWKStorage(std::string storageType) : storageType_(std::move(storageType)) {}
    static std::shared_ptr<TWKStorage> initWithStorageType(const std::string& storageType)
    {
        return std::make_shared<TWKStorage>(storageType);
    }
    static std::shared_ptr<TWKStorage> storageForAssetContext() { return initWithStorageType("AssetContext"); }
    static std::shared_ptr<TWKStorage> storageForDesignLibraries() { return initWithStorageType("DesignLibraries"); }
    static std::string filePathForUserProfileImage();

    const std::string& storageType() const { return storageType_; }
    std::string storagePathUser(const std::string& base, const std::string& userId) const;
    std::string legacyStoragePathUser(const std::string& base, const std::string& userId) const;
    [[nodiscard]] ns::ErrorPtr perhapsMoveStorage(const std::string& base, const std::string& userId);
    void cleanStorage(const std::string& base, const std::string& userId);
    void cleanCurrentStorage(const std::string& base, const std::string& userId);
    void cleanLegacyStorage(const std::string& base);

    // The folder name of a user: the id's bytes in the file-name form of Base64.
    static std::string userFolderName(const std::string& userId);
    static std::string cloudFolderName();

private:
    std::string storageType_;
};
