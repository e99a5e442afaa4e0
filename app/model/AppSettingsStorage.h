#pragma once

#include <string>

// The one reader of the "pref" keys: each read goes to the standard user defaults again, so a changed
// preference takes effect at its next use. The application never writes these keys.
class AppSettingsStorage {
public:
    bool boolSettingForKey(const std::string& key, bool defaultValue) const;
    long integerSettingForKey(const std::string& key, long defaultValue) const;
    std::string stringSettingForKey(const std::string& key, const std::string& defaultValue) const;
    // A preference kept as text: blank gives the default, "inf" infinity, otherwise the number the text
    // begins with (leading blanks skipped, trailing characters ignored), or the default when there is none.
    double parseStringSettingToFloat(const std::string& key, double defaultValue) const;
};
