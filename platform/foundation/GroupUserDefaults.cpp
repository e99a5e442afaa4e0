#include "platform/foundation/GroupUserDefaults.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"

namespace ns {

std::shared_ptr<UserDefaults> GroupUserDefaults::userDefaultsWithSuiteName(const std::string& suiteName)
{
    // The container refuses a name that would reach outside its own folder.
    const std::string container =
        FileManager::defaultManager()->containerURLForSecurityApplicationGroupIdentifier(suiteName);
    if (container.empty())
        return nullptr;
    return UserDefaults::create(container + "/Library/Preferences/" + suiteName + ".plist");
}

bool GroupUserDefaults::updateObject(UserDefaults& defaults, const std::string& key,
                                     const std::function<Value(const Value& current)>& change)
{
    // Without pending changes of ours this only reads the file afresh.
    if (!defaults.synchronize())
        return false;
    defaults.setObject(change(defaults.objectForKey(key)), key);
    return defaults.synchronize();
}

} // namespace ns
