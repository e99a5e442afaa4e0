#include "device/kit/core/VoruzaDeviceBundleManager.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/ui/controls/ImageNamed.h"

#include <mutex>
#include <string>
#include <unordered_map>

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
    if (!path)
        return cg::Image();
    // The bundle's icons, asked for by every cell and bar made: each file is decoded once and kept for the process
    // (a bounded set: the files of the bundle), so a list step decodes none of them on the main thread.
    static std::mutex mutex; // guards kept
    static std::unordered_map<std::string, cg::Image> kept;
    {
        std::lock_guard lock(mutex);
        if (auto found = kept.find(*path); found != kept.end())
            return found->second;
    }
    cg::Image image = ui::imageWithContentsOfFile(*path);
    if (image) {
        std::lock_guard lock(mutex);
        kept.emplace(*path, image);
    }
    return image;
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
