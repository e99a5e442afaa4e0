/*
 * Keeps one process-wide map from MIME type to factory and runs the factory that matches a listed
 * item. One mutex guards the map during registration, removal and lookup.
 */
#include "model/assets/VoruzaAssetFactoryRegistry.h"

#include <map>
#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, VoruzaAssetFactoryRegistry::Factory> factories;
};

Registry& registry()
{
    // Built on first use, so a registration during static initialisation finds the map ready, and
    // not destroyed, so calls during exit still work.
    static Registry* instance = new Registry;
    return *instance;
}

} // namespace

void VoruzaAssetFactoryRegistry::registerFactory(const std::string& mimeType, Factory factory)
{
    std::lock_guard lock(registry().mutex);
    registry().factories[mimeType] = std::move(factory);
}

void VoruzaAssetFactoryRegistry::unregisterFactory(const std::string& mimeType)
{
    std::lock_guard lock(registry().mutex);
    registry().factories.erase(mimeType);
}

std::shared_ptr<VoruzaAssetFile>
VoruzaAssetFactoryRegistry::assetForType(const std::string& mimeType,
                                         const std::shared_ptr<VoruzaStorageResourceItem>& item,
                                         const std::shared_ptr<VoruzaStorageResourceCollection>& parent)
{
    Factory factory;
    {
        std::lock_guard lock(registry().mutex);
        auto found = registry().factories.find(mimeType);
        if (found == registry().factories.end())
            return nullptr;
        // A copy, so the factory stays valid after the lock is released even when another thread
        // replaces or removes it.
        factory = found->second;
    }
    // Called outside the lock: a factory may register others.
    return factory(item, parent);
}
