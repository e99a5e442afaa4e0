#pragma once

#include <cstdint>
#include <mutex>
#include <string>

// What hits say about the application and the device: names and versions from the main bundle's
// information keys, the device's model, machine, screen, carrier and system. Taken together on first
// use and unchanged afterwards, so a later rotation or setting does not change them.
class RVQDeviceInfo {
public:
    const std::string& applicationName() const { return values().name; }
    const std::string& applicationVersion() const { return values().version; }
    const std::string& applicationShortVersion() const { return values().shortVersion; }
    // "MyApp/210"
    const std::string& defaultPageName() const { return values().pageName; }
    // "MyApp 2.1 (210)"
    const std::string& applicationID() const { return values().applicationID; }
    // "Mozilla/5.0 (<model>; CPU OS 9_0 like Mac OS X; en-US)"
    const std::string& defaultUserAgent() const { return values().userAgent; }
    const std::string& platform() const { return values().platform; }
    const std::string& resolution() const { return values().resolution; }
    const std::string& carrier() const { return values().carrier; }
    const std::string& operatingSystem() const { return values().operatingSystem; }

private:
    struct Values {
        std::string name, version, shortVersion, pageName, applicationID, userAgent, platform, resolution, carrier,
            operatingSystem;
    };
    const Values& values() const;

    mutable std::once_flag once_;
    mutable Values values_;
};

// The current time in whole seconds since 1970, on the process clock.
std::int64_t RVQGetTimeSince1970();
