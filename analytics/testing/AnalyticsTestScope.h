#pragma once

#include "platform/foundation/objects/Value.h"
#include "platform/foundation/testing/ManualClockScope.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class RVQMobileCore;
class RVQMobileDefaultClient;

namespace ns {
class SettableReachabilityProvider;
}

// For a test's lifetime: a fresh folder for the application's roots (user defaults, caches), a main
// bundle there with an Info.plist and, when given, "RVQMobileConfig.json", the manual clock, a settable
// reachability (online), and a real analytics client installed behind the facade. Everything is put
// back when the scope ends, once the client's queued work has run out.
// The main bundle's names and versions.
struct AnalyticsBundleInfo {
    std::string name = "MyApp";
    std::string version = "210";
    std::string shortVersion = "2.1";
};

// Quiet keeps each client's session alive from the start, so its first hit starts no new session and sends no
// "Lifecycle" hit (the tests of everything else); Measured leaves the lifecycle as the application has it.
enum class AnalyticsLifecycle { Quiet, Measured };

class AnalyticsTestScope {
public:
    explicit AnalyticsTestScope(std::optional<std::string> configuration = std::nullopt)
        : AnalyticsTestScope(std::move(configuration), AnalyticsBundleInfo{})
    {
    }
    AnalyticsTestScope(std::optional<std::string> configuration, AnalyticsBundleInfo info,
                       AnalyticsLifecycle lifecycle = AnalyticsLifecycle::Quiet);
    ~AnalyticsTestScope();
    AnalyticsTestScope(const AnalyticsTestScope&) = delete;
    AnalyticsTestScope& operator=(const AnalyticsTestScope&) = delete;

    ns::testing::ManualClockScope& clock() { return clock_; }
    RVQMobileDefaultClient& client() { return *client_; }
    RVQMobileCore& core();
    ns::SettableReachabilityProvider& reachability() { return *reachability_; }
    const std::string& folder() const { return folder_; }
    // The main bundle of the current run ("bundle", then "bundle-<n>" after a relaunch with new bundle info).
    std::string bundlePath() const { return bundlePath_; }
    // The user-defaults file python's plistlib reads (after the client has synchronised).
    std::string defaultsPath() const;
    std::string cacheFolder() const;

    // Waits until the processing queue, the timed-action queue and the hit database have run what was
    // queued before.
    void settle();
    // A new run of the application: the client is dropped (its work run out) and a new one installed over
    // the same folders, with a new Info.plist when given.
    void relaunch(std::optional<AnalyticsBundleInfo> info = std::nullopt);

private:
    void dropClient();
    void installClient();
    void writeBundleInfo(const AnalyticsBundleInfo& info);

    AnalyticsLifecycle lifecycle_;

    std::string folder_;
    std::string bundlePath_;
    int bundles_ = 0;
    ns::testing::ManualClockScope clock_;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability_;
    std::shared_ptr<RVQMobileDefaultClient> client_;
};

// A JSON configuration aimed at a collection server ("127.0.0.1:<port>"), with the given extra keys of
// its "analytics" section (a JSON fragment such as "\"offlineEnabled\": true").
// `otherSections` are further top-level members ("\"cohortia\": {...}").
std::string collectionConfiguration(const std::string& server, const std::string& analyticsKeys = {},
                                    const std::string& otherSections = {});

// The query of a URL (or of a request target) as python3's urllib.parse reads it: its pairs in order.
std::vector<std::pair<std::string, std::string>> queryPairsWithPython(const std::string& url);

// Hit texts decoded by python's urllib.parse: one dictionary each, nested context data flattened back to
// dotted keys ("c.a.AppID"), variables as they are.
std::vector<ns::DictionaryPtr> decodeHitsWithPython(const std::vector<std::string>& hitTexts);

// What python3's sqlite3 reads from a database file: the rows of a query as arrays of values.
std::vector<ns::ArrayPtr> readWithPythonSQLite(const std::string& path, const std::string& query);

// What python3's plistlib reads from a property-list file; nullptr when it cannot.
ns::DictionaryPtr readWithPythonPlistlib(const std::string& path);
