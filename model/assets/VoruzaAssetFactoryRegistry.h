#pragma once

#include <functional>
#include <memory>
#include <string>

class VoruzaAssetFile;
class VoruzaStorageResourceCollection;
class VoruzaStorageResourceItem;

// Folder listings make file assets by MIME type. Libraries that define an asset class register its factory at
// start-up, so this library never links them.
class VoruzaAssetFactoryRegistry {
public:
    using Factory =
        std::function<std::shared_ptr<VoruzaAssetFile>(const std::shared_ptr<VoruzaStorageResourceItem>& item,
                                                       const std::shared_ptr<VoruzaStorageResourceCollection>& parent)>;

    // A later registration of the same type replaces the earlier one.
    static void registerFactory(const std::string& mimeType, Factory factory);
    static void unregisterFactory(const std::string& mimeType);
    // nullptr when no factory is registered for the type.
    [[nodiscard]] static std::shared_ptr<VoruzaAssetFile>
    assetForType(const std::string& mimeType, const std::shared_ptr<VoruzaStorageResourceItem>& item,
                 const std::shared_ptr<VoruzaStorageResourceCollection>& parent);
};
