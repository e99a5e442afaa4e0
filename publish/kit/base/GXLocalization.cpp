#include "publish/kit/base/GXLocalization.h"

#include "platform/foundation/Bundle.h"

#include <mutex>

std::shared_ptr<ns::Bundle> GXKitBundle::bundle()
{
    static std::once_flag once;
    static std::shared_ptr<ns::Bundle> kit;
    std::call_once(once, [] {
        if (auto main = ns::Bundle::mainBundle())
            if (auto path = main->pathForResource("VoruzaCirraneKitFolivoResources", "bundle"))
                kit = ns::Bundle::bundleWithPath(*path);
    });
    return kit;
}

namespace {
bool folivoApp = false;
}

bool GXKitBundle::isFolivoApp()
{
    return folivoApp;
}

void GXKitBundle::setIsFolivoApp(bool folivo)
{
    folivoApp = folivo;
}

std::string GXLocalizedString(const std::string& key, const std::string& /*comment*/)
{
    auto main = ns::Bundle::mainBundle();
    return main ? main->localizedString(key) : key;
}

std::string GXLocalizedStringFromBundle(const std::string& key, const std::string& /*comment*/,
                                        const std::shared_ptr<ns::Bundle>& bundle)
{
    return bundle ? bundle->localizedString(key, key) : key;
}
