#pragma once

#include "platform/graphics/Image.h"

#include <memory>
#include <optional>
#include <string>

namespace ns {
class Bundle;
}

inline constexpr const char* VoruzaDeviceFoundationBundleName = "VoruzaCirraneKitFoundationResources.bundle";
inline constexpr const char* VoruzaDeviceCommonBundleName = "Common.bundle";
inline constexpr const char* VoruzaDeviceResourcesBundleName = "VoruzaCirraneKitDeviceResources.bundle";

// Where the kit's images, texts, fonts and shape files come from.
struct VoruzaDeviceBundleManager {
    // The bundle of that name in the main bundle's folder; the main bundle when there is none.
    static std::shared_ptr<ns::Bundle> bundleWithName(const std::string& name);
    static std::shared_ptr<ns::Bundle> voruzaFoundationBundle();
    // Inside the foundation bundle, with no fallback: nullptr when it is missing.
    static std::shared_ptr<ns::Bundle> voruzaCommonBundle();
    static std::shared_ptr<ns::Bundle> voruzaDeviceBundle();

    // From the device bundle; a null image when there is no such file.
    static cg::Image getImage(const std::string& name);
    static cg::Image getImage(const std::string& name, const std::string& ofType);
    static std::optional<std::string> pathForFileName(const std::string& name, const std::string& ofType);

    // The device bundle's default table, with an empty default.
    static std::string localizedString(const std::string& key);
};
