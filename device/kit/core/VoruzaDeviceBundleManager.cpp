#include "device/kit/core/VoruzaDeviceBundleManager.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/controls/ImageNamed.h"

std::shared_ptr<ns::Bundle> VoruzaDeviceBundleManager::bundleWithName(const std::string& name)
{
    auto main = ns::Bundle::mainBundle();
    if (auto bundle = ns::Bundle::bundleWithPath(main->resourcePath() + "/" + name))
        return bundle;
    return main;
}

std::shared_ptr<ns::Bundle> VoruzaDeviceBundleManager::voruzaFoundationBundle()
{
    return bundleWithName(VoruzaDeviceFoundationBundleName);
}

std::shared_ptr<ns::Bundle> VoruzaDeviceBundleManager::voruzaCommonBundle()
{
    return ns::Bundle::bundleWithPath(voruzaFoundationBundle()->resourcePath() + "/" + VoruzaDeviceCommonBundleName);
}

std::shared_ptr<ns::Bundle> VoruzaDeviceBundleManager::voruzaDeviceBundle()
{
    return bundleWithName(VoruzaDeviceResourcesBundleName);
}

cg::Image VoruzaDeviceBundleManager::getImage(const std::string& name)
{
    return getImage(name, "png");
}

cg::Image VoruzaDeviceBundleManager::getImage(const std::string& name, const std::string& ofType)
{
    auto path = pathForFileName(name, ofType);
    return path ? ui::imageWithContentsOfFile(*path) : cg::Image();
}

std::optional<std::string> VoruzaDeviceBundleManager::pathForFileName(const std::string& name,
                                                                      const std::string& ofType)
{
    return voruzaDeviceBundle()->pathForResource(name, ofType);
}

std::string VoruzaDeviceBundleManager::localizedString(const std::string& key)
{
    return voruzaDeviceBundle()->localizedString(key);
}
