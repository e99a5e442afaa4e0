#include "platform/foundation/AppConfiguration.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

#include <cstdlib>
#include <mutex>

namespace {

std::mutex gMutex;
std::string gOverridePath;

std::string configurationPath()
{
    {
        std::lock_guard lock(gMutex);
        if (!gOverridePath.empty())
            return gOverridePath;
    }
    if (const char* env = std::getenv("PELLOC_CONFIGURATION"); env && *env)
        return env;
    auto path = ns::Bundle::mainBundle()->pathForResource("Configuration", "plist");
    return path.value_or(std::string());
}

} // namespace

namespace ns {

std::string AppConfiguration::stringForKey(const std::string& key)
{
    std::string path = configurationPath();
    if (path.empty())
        return {};
    auto plist = ns::PropertyListSerialization::propertyListWithContentsOfFile(path);
    if (!plist || !plist->isDictionary())
        return {};
    return plist->dictionary()->objectForKey(key).stringOr();
}

bool AppConfiguration::boolForKey(const std::string& key)
{
    std::string path = configurationPath();
    if (path.empty())
        return false;
    auto plist = ns::PropertyListSerialization::propertyListWithContentsOfFile(path);
    if (!plist || !plist->isDictionary())
        return false;
    const ns::Value value = plist->dictionary()->objectForKey(key);
    if (value.kind() == ns::Value::Kind::Bool)
        return value.boolValue();
    const std::string text = value.stringOr();
    return text == "YES" || text == "true" || text == "1";
}

void AppConfiguration::usePath(const std::string& path)
{
    std::lock_guard lock(gMutex);
    gOverridePath = path;
}

} // namespace ns
