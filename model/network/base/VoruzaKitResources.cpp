/*
 * Looks bundles up by cache name and remembers the answer together with the main bundle's path at
 * that time. Inner bundles are resolved through the kit's own bundle, so one lookup can start
 * another inside it. A failed search is remembered too, as nullptr, and is not repeated while the
 * main path stays the same.
 */
#include "model/network/base/VoruzaKitResources.h"

#include "platform/foundation/files/Bundle.h"

#include <map>
#include <mutex>

namespace {

struct LocatedBundle {
    std::string mainPath;
    std::shared_ptr<ns::Bundle> bundle;
};

} // namespace

std::shared_ptr<ns::Bundle> VoruzaKitResources::locateOnce(const std::string& cacheName,
                                                           const std::function<std::shared_ptr<ns::Bundle>()>& find)
{
    static std::mutex mutex; // guards bundles
    static std::map<std::string, LocatedBundle> bundles;
    auto main = ns::Bundle::mainBundle();
    const std::string mainPath = main ? main->bundlePath() : std::string();
    {
        std::lock_guard lock(mutex);
        auto it = bundles.find(cacheName);
        if (it != bundles.end() && it->second.mainPath == mainPath)
            return it->second.bundle;
    }
    // Runs without the lock because innerBundle's search calls locateOnce again, which would
    // deadlock on this non-recursive mutex. Two threads may therefore both search, and the later
    // result stays cached.
    auto found = find();
    std::lock_guard lock(mutex);
    bundles[cacheName] = {mainPath, found};
    return found;
}

std::shared_ptr<ns::Bundle> VoruzaKitResources::sdkResourcesBundle()
{
    return locateOnce("sdk", [] { return ns::Bundle::bundleWithName("VoruzaCirraneKitFoundationResources.bundle"); });
}

std::shared_ptr<ns::Bundle> VoruzaKitResources::innerBundle(const std::string& cacheName, const std::string& fileName)
{
    // Capturing fileName by reference is enough, since locateOnce calls the search before it
    // returns and does not keep it.
    return locateOnce(cacheName, [&fileName]() -> std::shared_ptr<ns::Bundle> {
        auto kit = sdkResourcesBundle();
        return kit ? ns::Bundle::bundleWithPath(kit->resourcePath() + "/" + fileName) : nullptr;
    });
}

std::shared_ptr<ns::Bundle> VoruzaKitResources::assetBrowserBundle()
{
    return innerBundle("assetBrowser", "AssetBrowser.bundle");
}

std::shared_ptr<ns::Bundle> VoruzaKitResources::appLibraryBundle()
{
    return innerBundle("appLibrary", "AppLibrary.bundle");
}

std::shared_ptr<ns::Bundle> VoruzaKitResources::photoBrowserBundle()
{
    return innerBundle("photoBrowser", "PhotoBrowser.bundle");
}
