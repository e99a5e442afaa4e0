#include "model/auth/ims/VoruzaAuthBundleManager.h"

#include "model/network/base/VoruzaKitResources.h"

std::shared_ptr<ns::Bundle> VoruzaAuthBundleManager::getFrameworkBundle()
{
    return VoruzaKitResources::innerBundle("auth", "Auth.bundle");
}
