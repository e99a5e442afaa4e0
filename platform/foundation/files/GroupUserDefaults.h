#pragma once

#include "platform/foundation/objects/Value.h"

#include <functional>
#include <memory>
#include <string>

namespace ns {

class UserDefaults;

// The defaults an application group shares (the platform's defaults for a suite name): a property list named
// after the group under Library/Preferences of the group's container folder. Every program of the group may
// write the file, so a value is read fresh from it, and a change re-reads it, alters its keys and replaces the
// file atomically, keeping what the others wrote meanwhile. Changes hold an advisory lock (flock) on the file's
// name with ".lock" added, beside it, so a program of the group that takes the same lock for its own
// read-and-write loses nothing to ours. Any thread.
class GroupUserDefaults {
public:
    // Defaults over the group's file as it is now; none when the name is no folder of its own.
    [[nodiscard]] static std::shared_ptr<UserDefaults> userDefaultsWithSuiteName(const std::string& suiteName);
    // The value under `key` as the file holds it now: what another program wrote wins over what this one read.
    [[nodiscard]] static Value freshObjectForKey(UserDefaults& defaults, const std::string& key);
    // Re-reads the file, hands `change` the value under `key` as the file holds it now and stores what it answers
    // (null removes the key); false when the file could not be locked or written.
    [[nodiscard]] static bool updateObject(UserDefaults& defaults, const std::string& key,
                                           const std::function<Value(const Value& current)>& change);
    // The same for several keys at once, written in one replacement: `change` reads and sets them on `defaults`.
    [[nodiscard]] static bool update(UserDefaults& defaults, const std::function<void(UserDefaults&)>& change);
    // The lock file of the group's defaults.
    [[nodiscard]] static std::string lockPath(const UserDefaults& defaults);
};

} // namespace ns
