#include "imagepanel/MYRResources.h"

#include "imagepanel/MYRUIImageHelpers.h"
#include "platform/ui/controls/ImageNamed.h"
#include "kit/Localization.h"
#include "platform/foundation/files/Bundle.h"

#include <mutex>

namespace {

struct FoundBundle {
    std::mutex mutex; // guards the two members
    // The main bundle's folders the lookup was made in: a test that moves the main bundle gets a new lookup.
    std::string foundIn;
    std::shared_ptr<ns::Bundle> bundle;
};

FoundBundle& found()
{
    static FoundBundle f;
    return f;
}

} // namespace

std::shared_ptr<ns::Bundle> MYRResources::getResourcesBundle()
{
    auto main = ns::Bundle::mainBundle();
    const std::string where = (main ? main->bundlePath() : std::string()) + '\n' + ns::Bundle::builtResourcesPath();
    FoundBundle& f = found();
    std::lock_guard lock(f.mutex);
    if (!f.bundle || f.foundIn != where) {
        auto own = main ? ns::Bundle::bundleWithPath(main->resourcePath() + "/" + getMYRBundleName()) : nullptr;
        f.bundle = own ? own : main;
        f.foundIn = where;
    }
    return f.bundle;
}

cg::Image MYRResources::imageNamed(const std::string& name)
{
    return MYRUIImageHelpers::imageNamed(name, getMYRBundleName());
}

void MYRResources::prefetchImagesNamed(const std::vector<std::string>& names)
{
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back(getMYRBundleName() + "/" + name);
    ui::prefetchImagesNamed(paths, ns::Bundle::mainBundle());
}

cg::Image MYRResources::templateImageNamed(const std::string& name)
{
    return MYRUIImageHelpers::templateImageNamed(name, getMYRBundleName());
}

namespace myr {

std::optional<std::string> LocalizeZString(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    return twk::LocalizeZString(*text, MYRResources::getResourcesBundle());
}

std::string LocalizeZString(const char* text)
{
    return twk::LocalizeZString(text ? text : "", MYRResources::getResourcesBundle());
}

} // namespace myr
