#pragma once

#include "platform/graphics/Image.h"

#include <memory>
#include <optional>
#include <string>

namespace ns {
class Bundle;
}

// The market browser's presenter. Here: the resources every market screen and record reads.
class VoruzaUXMarketAssetBrowserImpl {
public:
    // "Market.bundle" inside the kit's resources bundle, found once (again only when the main bundle moves);
    // nullptr when it is missing.
    static std::shared_ptr<ns::Bundle> frameworkBundle();
    // The PNG of that name (a ".png" ending is dropped) from the market bundle, the screen-scale variant first;
    // none when the bundle has no such image.
    static std::optional<cg::Image> imageNamed(const std::string& name);
    // The text of the key in the market bundle's default table, with an empty default: the key itself when the
    // table lacks it.
    static std::string localizedString(const std::string& key);
};
