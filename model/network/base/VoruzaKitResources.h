#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ns {
class Bundle;
}

// Where the cloud kits find their resources: the kit's resources bundle and the bundles inside it, each found
// once. Kept below the kits' screens so the identity client reads its texts without them.
class VoruzaKitResources {
public:
    // A bundle found once per main bundle (once per process, unless tests move the main bundle).
    static std::shared_ptr<ns::Bundle> locateOnce(const std::string& cacheName,
                                                  const std::function<std::shared_ptr<ns::Bundle>()>& find);
    // "VoruzaCirraneKitFoundationResources.bundle" in the main bundle; nullptr when it is missing.
    static std::shared_ptr<ns::Bundle> sdkResourcesBundle();
    // The bundle of that file name inside the kit's resources bundle, found once under cacheName.
    static std::shared_ptr<ns::Bundle> innerBundle(const std::string& cacheName, const std::string& fileName);
    // "AssetBrowser.bundle": the asset browsers' texts and images, whose captions the sign-out alert shares.
    static std::shared_ptr<ns::Bundle> assetBrowserBundle();
    // "AppLibrary.bundle": the app catalogue's texts and images. The catalogue's records read their category
    // texts here, and the market its publisher line, without the catalogue's screens.
    static std::shared_ptr<ns::Bundle> appLibraryBundle();
    // "PhotoBrowser.bundle": the photo browser's texts and images; the photo record reads its missing-data texts
    // here, without the browser's screens.
    static std::shared_ptr<ns::Bundle> photoBrowserBundle();
};
