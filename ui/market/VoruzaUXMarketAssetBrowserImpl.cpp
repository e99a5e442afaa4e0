#include "ui/market/VoruzaUXMarketAssetBrowserImpl.h"

#include "platform/foundation/Bundle.h"
#include "ui/assets/common/VoruzaUXCommon.h"

std::shared_ptr<ns::Bundle> VoruzaUXMarketAssetBrowserImpl::frameworkBundle()
{
    return VoruzaUXCommon::locateOnce("market", []() -> std::shared_ptr<ns::Bundle> {
        auto kit = VoruzaUXCommon::sdkResourcesBundle();
        return kit ? ns::Bundle::bundleWithPath(kit->resourcePath() + "/Market.bundle") : nullptr;
    });
}

std::optional<cg::Image> VoruzaUXMarketAssetBrowserImpl::imageNamed(const std::string& name)
{
    return VoruzaUXCommon::retinaImageNamed(frameworkBundle(), name);
}

std::string VoruzaUXMarketAssetBrowserImpl::localizedString(const std::string& key)
{
    auto bundle = frameworkBundle();
    return bundle ? bundle->localizedString(key) : key;
}
