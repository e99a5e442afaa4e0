#pragma once

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/ui/controls/ImageNamed.h"
#include "publish/VoruzaPublish.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXLocalization.h"

#include <string>

// What the header's views share: the kit's texts and pictures, the accent colours and the sign-in test.
namespace header_support {

inline std::string text(const char* key, const char* english)
{
    return GXLocalizedStringFromBundle(key, english, VoruzaPublish::bundle());
}

inline ui::Color accentColor()
{
    const auto& accent = VoruzaPublish::sharedInstance().accentColor();
    return accent ? *accent : FolivoColor::folivoBlueColor();
}

// A picture of the kit's bundle by name; none without the bundle or the file.
// The pressed accent: the host's dark accent, else the kit's pressed blue.
inline ui::Color darkAccentColor()
{
    const auto& accent = VoruzaPublish::sharedInstance().darkAccentColor();
    return accent ? *accent : FolivoColor::folivoBlueDownColor();
}

inline cg::Image kitImage(const char* name)
{
    if (auto bundle = VoruzaPublish::bundle())
        if (auto path = bundle->pathForResource(name, "png"))
            return ui::imageWithContentsOfFile(*path);
    return {};
}

inline bool signedIn()
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    return auth && auth->isAuthenticated();
}

} // namespace header_support
