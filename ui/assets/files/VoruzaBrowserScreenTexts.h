#pragma once

#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/Text.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/common/VoruzaUXCommon.h"

#include <string>

// The texts and typeface the browser's container screens share.
namespace voruza::browser {

// The asset browser bundle's text for the key; the key itself without the bundle.
inline std::string browserText(const std::string& key)
{
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    return bundle ? bundle->localizedString(key) : key;
}

// The kit's common bundle's text for the key.
inline std::string commonText(const std::string& key)
{
    auto bundle = VoruzaUXCommon::frameworkBundle();
    return bundle ? bundle->localizedString(key) : key;
}

// The kit's light face, the system face when it is not registered.
inline cg::Font lightFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

} // namespace voruza::browser
