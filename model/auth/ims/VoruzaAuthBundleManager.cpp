#include "model/auth/ims/VoruzaAuthBundleManager.h"

#include "platform/foundation/Bundle.h"
#include "ui/assets/VoruzaUXCommon.h"

std::shared_ptr<ns::Bundle> VoruzaAuthBundleManager::getFrameworkBundle()
{
    return VoruzaUXCommon::locateOnce("auth", []() -> std::shared_ptr<ns::Bundle> {
        auto kit = VoruzaUXCommon::sdkResourcesBundle();
        return kit ? ns::Bundle::bundleWithPath(kit->resourcePath() + "/Auth.bundle") : nullptr;
    });
}
