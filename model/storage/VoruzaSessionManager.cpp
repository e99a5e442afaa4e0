#include "model/storage/VoruzaSessionManager.h"

#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/VoruzaCloudServiceSession.h"
#include "model/storage/VoruzaStorageSession.h"

namespace {

constexpr VoruzaCloudServiceType kImageService = 1;
constexpr VoruzaCloudServiceType kMarketService = 2;
constexpr VoruzaCloudServiceType kPhotoService = 3;
constexpr VoruzaCloudServiceType kStorageService = 4;

} // namespace

std::shared_ptr<VoruzaSessionManager> VoruzaSessionManager::sharedManager()
{
    static auto* manager = new std::shared_ptr<VoruzaSessionManager>(std::make_shared<VoruzaSessionManager>());
    return *manager;
}

VoruzaCloudEndpointPtr VoruzaSessionManager::endpointForService(VoruzaCloudServiceType type)
{
    auto cloud = VoruzaCloudManager::sharedManager()->defaultCloud();
    if (!cloud) {
        return nullptr;
    }
    const auto& endpoints = cloud->endpoints();
    auto it = endpoints.find(type);
    return it == endpoints.end() ? nullptr : it->second;
}

std::shared_ptr<VoruzaStorageSession> VoruzaSessionManager::storageSession()
{
    {
        std::lock_guard lock(mutex_);
        if (storageSession_) {
            return storageSession_;
        }
    }
    auto session = VoruzaStorageSession::sessionForCloudEndpoint(endpointForService(kStorageService));
    std::lock_guard lock(mutex_);
    storageSession_ = session;
    return session;
}

std::shared_ptr<VoruzaCloudServiceSession>
VoruzaSessionManager::registeredSession(std::shared_ptr<VoruzaCloudServiceSession>& field, VoruzaCloudServiceType type)
{
    {
        std::lock_guard lock(mutex_);
        if (field) {
            return field;
        }
    }
    auto session = VoruzaCloudServiceSessionRegistry::sessionForCloudEndpoint(type, endpointForService(type));
    std::lock_guard lock(mutex_);
    field = session;
    return session;
}

std::shared_ptr<VoruzaCloudServiceSession> VoruzaSessionManager::marketSession()
{
    return registeredSession(marketSession_, kMarketService);
}

std::shared_ptr<VoruzaCloudServiceSession> VoruzaSessionManager::photoSession()
{
    return registeredSession(photoSession_, kPhotoService);
}

std::shared_ptr<VoruzaCloudServiceSession> VoruzaSessionManager::imageSession()
{
    return registeredSession(imageSession_, kImageService);
}

void VoruzaSessionManager::resetAllEndpoints()
{
    std::shared_ptr<VoruzaStorageSession> storage;
    std::shared_ptr<VoruzaCloudServiceSession> market, photo, image;
    std::lock_guard lock(mutex_);
    storage.swap(storageSession_);
    market.swap(marketSession_);
    photo.swap(photoSession_);
    image.swap(imageSession_);
}
