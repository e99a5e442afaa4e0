#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <string>

namespace ns {

class UserDefaults;

// The defaults an application group shares (the platform's defaults for a suite name): a property list named
// after the group under Library/Preferences of the group's container folder. Every program of the group may
// write the file, so a value is read fresh from it, and a change re-reads it, alters the one key and replaces the
// file atomically, keeping what the others wrote meanwhile.
class GroupUserDefaults {
public:
    // Defaults over the group's file as it is now; none when the name is no folder of its own.
    [[nodiscard]] static std::shared_ptr<UserDefaults> userDefaultsWithSuiteName(const std::string& suiteName);
    // Re-reads the file, hands `change` the value under `key` as the file holds it now and stores what it answers
    // (null removes the key); false when the file could not be written.
    [[nodiscard]] static bool updateObject(UserDefaults& defaults, const std::string& key,
                                           const std::function<Value(const Value& current)>& change);
};

} // namespace ns
