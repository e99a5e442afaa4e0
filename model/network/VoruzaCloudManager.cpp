#include "model/network/VoruzaCloudManager.h"

std::shared_ptr<VoruzaCloudManager> VoruzaCloudManager::sharedManager()
{
    static auto manager = std::make_shared<VoruzaCloudManager>();
    return manager;
}
