#include "publish/kit/base/GXLocalization.h"

#include "platform/foundation/files/Bundle.h"

std::shared_ptr<ns::Bundle> GXKitBundle::bundle()
{
    // Found in the main bundle each time (bundles are kept by path): a copy kept from the first call would stay
    // nothing for good had that call come before the main bundle was set.
    return ns::Bundle::bundleWithName("VoruzaCirraneKitFolivoResources");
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
