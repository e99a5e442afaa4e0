#include "model/auth/ims/VoruzaAuthBundleManager.h"

#include "platform/foundation/Bundle.h"

std::shared_ptr<ns::Bundle> VoruzaAuthBundleManager::getFrameworkBundle()
{
    static const std::shared_ptr<ns::Bundle> bundle = []() -> std::shared_ptr<ns::Bundle> {
        auto kit = ns::Bundle::bundleWithName("VoruzaCirraneKitFoundationResources.bundle");
        return kit ? ns::Bundle::bundleWithPath(kit->resourcePath() + "/Auth.bundle") : nullptr;
    }();
    return bundle;
}
