#include "engine/base/files/PellocBundle.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Log.h"

#include <cstdio>

namespace {

const std::string kMainBundleName = "pelloc.bundle";
const std::string kExtrasBundleName = "pelloc-extras.bundle";

std::optional<std::string> notFound(const std::string& name)
{
    ns::logWarning("Resource not found for " + name);
    return std::nullopt;
}

} // namespace

std::optional<std::string> PellocBundle::pathForResource(const std::string& name)
{
    const std::size_t slash = name.find('/');
    if (slash == std::string::npos) {
        return notFound(name);
    }
    const std::string bundleName = name.substr(0, slash);
    const std::size_t fileEnd = name.find('/', slash + 1);
    // Without a second slash fileEnd is npos, which as a count takes the rest:
    // "pelloc.bundle/a.png" has its slash at 13 and gives "a.png".
    const std::string fileName = name.substr(slash + 1, fileEnd == std::string::npos ? fileEnd : fileEnd - slash - 1);

    std::shared_ptr<ns::Bundle> package = ns::Bundle::mainBundle();
    if (auto bundlePath = package->pathForResource(bundleName, "")) {
        if (auto bundle = ns::Bundle::bundleWithPath(*bundlePath)) {
            if (auto path = bundle->pathForResource(fileName, "")) {
                return path;
            }
        }
    }

    // Names in other bundles have no fallback and end here.
    if (name.compare(0, kMainBundleName.size(), kMainBundleName) != 0) {
        return notFound(name);
    }
    std::string extras = name;
    // The search resumes behind the inserted text, so a replacement is not scanned again.
    for (std::size_t at = extras.find(kMainBundleName); at != std::string::npos;
         at = extras.find(kMainBundleName, at + kExtrasBundleName.size())) {
        extras.replace(at, kMainBundleName.size(), kExtrasBundleName);
    }
    if (auto path = package->pathForResource(extras, "")) {
        return path;
    }
    return notFound(extras);
}

namespace base {

std::string pathForResource(const std::string& name)
{
    return PellocBundle::pathForResource(name).value_or(std::string());
}

} // namespace base
