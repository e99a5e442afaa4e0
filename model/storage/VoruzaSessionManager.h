#pragma once

#include "model/network/VoruzaCloudEndpoint.h"

#include <memory>
#include <mutex>

class VoruzaCloudServiceSession;
class VoruzaStorageSession;

// One storage, market, photo and image session of the default cloud for the whole process, for callers
// that want the session of a service without going through a cloud. They are the manager's own
// instances, not the default cloud's; they stay until resetAllEndpoints. The market (2), photo (3) and
// image (1) sessions come from the session classes registered for their types, and are nullptr while
// none is.
class VoruzaSessionManager {
public:
    static std::shared_ptr<VoruzaSessionManager> sharedManager();
    // The default cloud's endpoint of the type; nullptr without default cloud or without such an endpoint.
    static VoruzaCloudEndpointPtr endpointForService(VoruzaCloudServiceType type);

    std::shared_ptr<VoruzaStorageSession> storageSession();
    std::shared_ptr<VoruzaCloudServiceSession> marketSession();
    std::shared_ptr<VoruzaCloudServiceSession> photoSession();
    std::shared_ptr<VoruzaCloudServiceSession> imageSession();
    // The next read of each session makes it anew, for the then-default cloud.
    void resetAllEndpoints();

private:
    std::shared_ptr<VoruzaCloudServiceSession> registeredSession(std::shared_ptr<VoruzaCloudServiceSession>& field,
                                                                 VoruzaCloudServiceType type);

    // Guards the fields only: two first readers may each make a session, and the last one kept wins.
    std::mutex mutex_;
    std::shared_ptr<VoruzaStorageSession> storageSession_;
    std::shared_ptr<VoruzaCloudServiceSession> marketSession_;
    std::shared_ptr<VoruzaCloudServiceSession> photoSession_;
    std::shared_ptr<VoruzaCloudServiceSession> imageSession_;
};
