#pragma once

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/ui/controls/ImageNamed.h"
#include "publish/VoruzaPublish.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXLocalization.h"

#include <map>
#include <mutex>
#include <string>

// What the project viewer's files share: the kit's texts, the accent colour and the sign-in test.
namespace project_viewer {

inline std::string text(const char* key, const char* english)
{
    return GXLocalizedStringFromBundle(key, english, VoruzaPublish::bundle());
}

inline ui::Color accentColor()
{
    const auto& accent = VoruzaPublish::sharedInstance().accentColor();
    return accent ? *accent : FolivoColor::folivoBlueColor();
}

// A picture of the kit's bundle by name; none without the bundle or the file. Each file is decoded once: every
// project the viewer lays out shows the same badges.
inline cg::Image kitImage(const char* name)
{
    auto bundle = VoruzaPublish::bundle();
    if (!bundle)
        return {};
    static std::mutex mutex; // guards decoded
    static std::map<std::string, cg::Image> decoded;
    const std::string key = bundle->bundlePath() + '/' + name;
    {
        std::lock_guard lock(mutex);
        if (auto found = decoded.find(key); found != decoded.end())
            return found->second;
    }
    auto path = bundle->pathForResource(name, "png");
    cg::Image image = path ? ui::imageWithContentsOfFile(*path) : cg::Image{};
    if (image) {
        std::lock_guard lock(mutex);
        decoded.emplace(key, image);
    }
    return image;
}

inline bool signedIn()
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    return auth && auth->isAuthenticated();
}

} // namespace project_viewer
