#pragma once

#include <string>

// The build's settings file: service addresses and identifiers that are configured, never written into
// code. It is "Configuration.plist" in the main bundle; the environment variable PELLOC_CONFIGURATION or
// setPathForTesting names another file.
class AppConfiguration {
public:
    // The text under `key`, empty when the file or the key is missing.
    static std::string stringForKey(const std::string& key);
    // An empty path returns to the default file.
    static void setPathForTesting(const std::string& path);

    static constexpr const char* kLanguagePackServiceURL = "LanguagePackServiceURL";
    static constexpr const char* kTintaraAPIKey = "TintaraAPIKey";
    static constexpr const char* kAppStoreID = "AppStoreID";
    static constexpr const char* kIMSClientID = "IMSClientID";
    static constexpr const char* kDeployCrashReportID = "DeployCrashReportID";
    static constexpr const char* kNonDeployCrashReportID = "NonDeployCrashReportID";
};
