#pragma once

// What the market's main screen and its choosers share: texts of the three bundles, fonts, colours and the
// idiom and network tests.
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Text.h"
#include "platform/graphics/Image.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"

#include <string>

namespace voruza::market::container {

inline const cg::Color kSlate{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
inline const cg::Color kMarked{32 / 255.0, 152 / 255.0, 245 / 255.0, 1};
inline const cg::Color kPanel{246 / 255.0, 249 / 255.0, 250 / 255.0, 1};
inline const cg::Color kSeparator{235 / 255.0, 239 / 255.0, 240 / 255.0, 1};
inline const cg::Color kHeaderTitle{157 / 255.0, 163 / 255.0, 168 / 255.0, 1};
inline const cg::Color kFilterButtonTitle{75 / 255.0, 145 / 255.0, 255 / 255.0, 1};
inline const cg::Color kSearchTint{39 / 255.0, 149 / 255.0, 245 / 255.0, 1};
inline const cg::Color kSearchDimming{30 / 255.0, 33 / 255.0, 35 / 255.0, 1};

inline cg::Font lightFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

// "MARKET_" keys.
inline std::string marketText(const char* key)
{
    return VoruzaUXMarketAssetBrowserImpl::localizedString(key);
}

// The navigation bar's "IDS_CAPTION_" keys; the fallback where no text is found.
inline std::string browserText(const char* key, const char* fallback = "")
{
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    std::string value = bundle ? bundle->localizedString(key) : std::string();
    return value.empty() || value == key ? (*fallback ? fallback : value) : value;
}

inline std::string commonText(const char* key)
{
    auto bundle = VoruzaUXCommon::frameworkBundle();
    return bundle ? bundle->localizedString(key) : std::string(key);
}

inline cg::Image commonImage(const char* name)
{
    return VoruzaUXCommon::imageNamed(name).value_or(cg::Image());
}

// Tablets show the side table; phones, and devices of any other idiom, the phone's screens.
inline bool isPadIdiom()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

inline bool isOnline()
{
    return VoruzaNetworkReachability::sharedNetworkReachability()->currentReachabilityStatus() !=
           VoruzaNetworkStatusNone;
}

} // namespace voruza::market::container
