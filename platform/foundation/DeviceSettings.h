#pragma once

#include <string>

namespace ns {

// What the program knows about the device it runs on. Checks written against a mobile device's model
// string get a defined answer here: the host and tests set these; the model defaults to `uname -m`.
class DeviceSettings {
public:
    static std::string modelIdentifier();
    static void setModelIdentifier(std::string model);
    static std::string systemName();
    static void setSystemName(std::string name);
    // Dotted version, "17.2".
    static std::string systemVersion();
    static void setSystemVersion(std::string version);
    // Whether systemVersion() is at least `version`, component by component (missing ones are 0).
    static bool isOperatingSystemAtLeastVersion(const std::string& version);
    // Back to the defaults.
    static void reset();
};

} // namespace ns
