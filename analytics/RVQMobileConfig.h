#pragma once

#include "platform/foundation/objects/Value.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace ns {
class UserDefaults;
}

// Privacy statuses as the configuration and the stored defaults hold them.
enum RVQPrivacyStatusValue : unsigned {
    RVQPrivacyStatusOptIn = 1,
    RVQPrivacyStatusOptOut = 2,
    RVQPrivacyStatusUnknown = 3,
};

// What the client is configured with ("RVQMobileConfig.json" in the main bundle) and what it remembers
// of the visitor between runs. The file's settings are fixed once read; the stored values are read and
// written whole under one lock, from any thread.
class RVQMobileConfig {
public:
    // From the main bundle's file and the standard user defaults.
    RVQMobileConfig();
    // From a parsed configuration (null for none) and the given defaults.
    RVQMobileConfig(const ns::Value& configuration, ns::UserDefaults& defaults);

    // The main bundle's configuration: its top-level JSON object, or null (logged) when there is no file,
    // it cannot be read or it is not JSON.
    static ns::Value loadConfig();
    static ns::Value loadBundleConfig();
    // The same reading of a file's text; null (logged) when it is not JSON.
    static ns::Value parseConfig(std::string_view text);

    // "privacyDefault" to a status: exact texts only, anything else opts in.
    static unsigned privacyStatusFromString(const std::string* text);

    const std::string& version() const { return version_; }
    const std::optional<std::string>& reportSuiteIDs() const { return reportSuiteIDs_; }
    const std::optional<std::string>& trackingServer() const { return trackingServer_; }
    const std::string& characterSet() const { return characterSet_; }
    bool ssl() const { return ssl_; }
    bool offlineTrackingEnabled() const { return offlineTrackingEnabled_; }
    double lifecycleTimeout() const { return lifecycleTimeout_; }
    double referrerTimeout() const { return referrerTimeout_; }
    unsigned long batchLimit() const { return batchLimit_; }
    // Each entry: name, latitude, longitude, radius in metres.
    const ns::ArrayPtr& pointsOfInterest() const { return pointsOfInterest_; }
    const std::optional<std::string>& acquisitionAppIdentifier() const { return acquisitionAppIdentifier_; }
    const std::optional<std::string>& acquisitionServer() const { return acquisitionServer_; }
    const std::optional<std::string>& clientCode() const { return clientCode_; }
    double defaultLocationTimeout() const { return defaultLocationTimeout_; }
    const std::optional<std::string>& kwzServer() const { return kwzServer_; }

    // The scheme of every request to a configured host: https, and plain http only when the file turns
    // ssl off for a loopback host (where the tests' servers listen). Identifiers never travel in the clear.
    std::string schemeForHost(const std::string& host) const;

    // The service tests, fixed with the file.
    bool usingAnalytics() const;
    bool usingPivora() const;
    bool usingCohortia() const;
    bool referrerConfigured() const;

    std::optional<std::string> userIdentifier() const;
    void setUserIdentifier(std::optional<std::string> identifier);
    unsigned privacyStatus() const;
    void setPrivacyStatus(unsigned status);
    double lifetimeValue() const;
    void setLifetimeValue(double value);
    bool lifecycleKeepAlive() const;
    void setLifecycleKeepAlive(bool keepAlive);

    // The decimal text a lifetime value is stored as, and back (0 for what is not a number).
    static std::string decimalText(double value);
    static double decimalFromText(const std::string& text);

private:
    std::string version_ = "1.0";
    std::optional<std::string> reportSuiteIDs_, trackingServer_;
    std::string characterSet_ = "UTF-8";
    bool ssl_ = false;
    bool offlineTrackingEnabled_ = false;
    double lifecycleTimeout_ = 300;
    double referrerTimeout_ = 0;
    unsigned long batchLimit_ = 0;
    ns::ArrayPtr pointsOfInterest_;
    std::optional<std::string> acquisitionAppIdentifier_, acquisitionServer_, clientCode_, kwzServer_;
    double defaultLocationTimeout_ = 0;

    mutable std::mutex mutex_; // guards the four values below
    std::optional<std::string> userIdentifier_;
    unsigned privacyStatus_ = RVQPrivacyStatusOptIn;
    double lifetimeValue_ = 0;
    bool lifecycleKeepAlive_ = false;
};

// User-defaults keys of the stored visitor data.
inline constexpr const char kRVQUserIdentifierKey[] = "ZUVQ_Tallyvane_StoredDefaults_VisitorID";
inline constexpr const char kRVQLifetimeValueKey[] = "RVQ_LIFETIME_VALUE";
inline constexpr const char kRVQPrivacyStatusKey[] = "PrivacyStatus";
inline constexpr const char kRVQVisitorIdentifierKey[] = "VORUZAMOBILE_STOREDDEFAULTS_AID";
inline constexpr const char kRVQLastTimestampKey[] = "RVQMobileLastTimestamp";

// Whether a host ("127.0.0.1:8080", "[::1]", "localhost") names this machine's loopback interface.
bool RVQIsLoopbackHost(const std::string& host);
// The scheme of the acquisition, audience and personalisation requests: https, and plain http only to a
// loopback host, so that identifiers and campaigns never travel in the clear.
std::string RVQServiceScheme(const std::string& host);
