#pragma once

#include <string>
#include <vector>

// The asset browsers' stored settings, kept below them so the identity client's sign-out clears them.
class VoruzaCommonLearnedSettings {
public:
    // The user-default keys the browsers keep; a sign-out removes exactly these.
    static const std::vector<std::string>& sdkUserSettingKeys();
    // Removes them all and synchronises the defaults once.
    static void resetAllSDKUserSettings();
};
