/*
 * Holds one process-wide bundle name and looks it up in the main bundle afresh on each findBundle
 * call, so a changed name takes effect at the next lookup.
 */
#include "engine/aql/AquarellBundle.h"

#include "platform/foundation/files/Bundle.h"

namespace {
// A function-local static exists from its first use, whatever the order of static initialisation.
std::string& storedName()
{
    static std::string name;
    return name;
}
} // namespace

void AquarellBundle::setBundleName(const std::string& name)
{
    storedName() = name;
}

const std::string& AquarellBundle::bundleName()
{
    return storedName();
}

std::shared_ptr<ns::Bundle> AquarellBundle::findBundle()
{
    const std::shared_ptr<ns::Bundle> main = ns::Bundle::mainBundle();
    if (!main) {
        return nullptr;
    }
    const std::optional<std::string> path = main->pathForResource(storedName(), "");
    if (!path) {
        return nullptr;
    }
    return ns::Bundle::bundleWithPath(*path);
}
