/*
 * Sets up a throwaway application environment around a real client, and reads what the client
 * wrote or sent through python3 as a second, independent reader. The scope puts folders, defaults,
 * bundle and reachability in place before it installs the client, and drops the client before it
 * undoes them. A relaunch repeats the drop and the install over the same folder, so stored state
 * carries over. The reading functions share one runner, which throws when python3 fails or prints
 * no JSON.
 */
#include "analytics/testing/AnalyticsTestScope.h"

#include "analytics/RVQAnalyticsWorker.h"
#include "analytics/RVQMobile.h"
#include "analytics/RVQMobileCore.h"
#include "analytics/RVQMobileDefaultClient.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/net/Reachability.h"
#include "platform/foundation/testing/FileRoots.h"

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

std::string makeFolder()
{
    // mkdtemp replaces the six X's in the buffer itself, so the string must be writable, and after
    // the call it holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "pelloc-analytics-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void writeFile(const std::string& path, const std::string& text)
{
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

// An empty value leaves out the key as well, so the bundle lacks the entry instead of holding an
// empty string. The value goes in as it stands and must already be valid XML text.
std::string plistString(const std::string& key, const std::string& value)
{
    return value.empty() ? "" : "<key>" + key + "</key><string>" + value + "</string>";
}

std::string scriptPath(const char* name)
{
    return std::string(ANALYTICS_TESTING_DIR) + "/" + name;
}

// A script starting with "-c" is taken as ready shell text, with its own quotes; anything else is
// a file path and gets quoted. The arguments are quoted in both cases, so URLs and SQL reach
// python unchanged.
ns::Value pythonJSON(const std::string& script, const std::vector<std::string>& arguments)
{
    std::string command =
        ns::testing::python3() + " " + (script.rfind("-c", 0) == 0 ? script : ns::testing::shellQuoted(script));
    for (const auto& argument : arguments)
        command += " " + ns::testing::shellQuoted(argument);
    auto result = ns::testing::runCommand(command);
    if (result.status != 0)
        throw std::runtime_error("python3 failed: " + result.output);
    auto parsed = ns::JSONSerialization::JSONObjectWithData(result.output);
    if (!parsed)
        throw std::runtime_error("python3 printed no JSON: " + result.output);
    return *parsed;
}

} // namespace

AnalyticsTestScope::AnalyticsTestScope(std::optional<std::string> configuration, AnalyticsBundleInfo info,
                                       AnalyticsLifecycle lifecycle)
    : lifecycle_(lifecycle), folder_(makeFolder()), bundlePath_(folder_ + "/bundle")
{
    // The roots move first, so that the steps below work inside the new folder and not in the one
    // used before.
    ns::testing::FileRoots::use(folder_);
    ns::UserDefaults::resetStandardUserDefaults();
    std::filesystem::create_directories(bundlePath());
    writeBundleInfo(info);
    if (configuration)
        writeFile(bundlePath() + "/RVQMobileConfig.json", *configuration);
    ns::Bundle::setMainBundlePath(bundlePath());
    reachability_ = std::make_shared<ns::SettableReachabilityProvider>();
    ns::setReachabilityProvider(reachability_);
    // Comes last because the client is to start with the configuration, bundle and reachability
    // already in place.
    installClient();
}

void AnalyticsTestScope::writeBundleInfo(const AnalyticsBundleInfo& info)
{
    writeFile(bundlePath() + "/Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
                  plistString("CFBundleIdentifier", "com.example.analytics-test") +
                  plistString("CFBundleName", info.name) + plistString("CFBundleVersion", info.version) +
                  plistString("CFBundleShortVersionString", info.shortVersion) + "</dict></plist>\n");
}

void AnalyticsTestScope::installClient()
{
    client_ = std::make_shared<RVQMobileDefaultClient>();
    RVQMobile::setClient(client_);
    // Applied on each install, so a Quiet scope stays quiet after a relaunch too.
    if (lifecycle_ == AnalyticsLifecycle::Quiet)
        client_->keepLifecycleSessionAlive();
}

AnalyticsTestScope::~AnalyticsTestScope()
{
    // The client goes first, since its remaining work may still use the folders and providers
    // undone below.
    dropClient();
    RVQMobile::setClient(nullptr);
    ns::setReachabilityProvider(nullptr);
    ns::UserDefaults::resetStandardUserDefaults();
    ns::Bundle::setMainBundlePath("");
    ns::testing::FileRoots::use("");
    ns::Device::reset();
    ns::TimeZone::setSystemTimeZoneName("");
    ns::Locale::setCurrentLocaleIdentifier("");
    (void)ns::testing::removeTree(folder_);
}

RVQMobileCore& AnalyticsTestScope::core()
{
    return client_->core();
}

std::string AnalyticsTestScope::defaultsPath() const
{
    return ns::UserDefaults::standardUserDefaults()->path();
}

std::string AnalyticsTestScope::cacheFolder() const
{
    return ns::FileManager::defaultManager()->cachesDirectory();
}

// Processing work may queue a timed-action step, and that step may queue processing work again;
// the second pass over the processing queue waits for this last part. Each empty block returns
// only once the blocks queued before it have run.
void AnalyticsTestScope::settle()
{
    RVQMobileCore& c = core();
    ns::dispatch::sync(c.processingQueue(), [] {});
    ns::dispatch::sync(c.timedActionQueue(), [] {});
    ns::dispatch::sync(c.processingQueue(), [] {});
    (void)c.worker().queueSize();
}

void AnalyticsTestScope::dropClient()
{
    if (!client_)
        return;
    // A weak pointer shows when the core is destroyed without keeping it alive. It has to be taken
    // before the client is reset.
    std::weak_ptr<RVQMobileCore> core = client_->core().weak_from_this();
    RVQMobile::setClient(nullptr);
    client_.reset();
    // The core lives until its queued work has run, some of it posted to main; the folders must outlast it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Work posted to main runs only if this thread runs the loop, so merely sleeping here could
    // wait in vain. The deadline uses real time, not the manual clock, and passing it ends the
    // wait without an error.
    while (!core.expired() && std::chrono::steady_clock::now() < deadline) {
        ns::RunLoop::main().runUntilIdle();
        std::this_thread::yield();
    }
}

void AnalyticsTestScope::relaunch(std::optional<AnalyticsBundleInfo> info)
{
    dropClient();
    ns::UserDefaults::resetStandardUserDefaults();
    if (info) {
        // Bundles are kept by path: the new Info.plist goes into a new one beside the configuration.
        const std::string previous = bundlePath_;
        // The first relaunch with new info gives "bundle-1", the next "bundle-2". The
        // configuration is copied from the bundle just left, so it is handed on from run to run.
        bundlePath_ = folder_ + "/bundle-" + std::to_string(++bundles_);
        std::filesystem::create_directories(bundlePath_);
        if (std::filesystem::exists(previous + "/RVQMobileConfig.json"))
            std::filesystem::copy_file(previous + "/RVQMobileConfig.json", bundlePath_ + "/RVQMobileConfig.json");
        // Writes to the current bundle path, which therefore has to be switched before this call.
        writeBundleInfo(*info);
        ns::Bundle::setMainBundlePath(bundlePath_);
    }
    installClient();
}

// The fragments come without a leading comma, which is added only when they are not empty. With
// server "h:1" and keys "\"a\": 1" the result is {"analytics": {"rsids": "suite1,suite2",
// "server": "h:1", "a": 1}}.
std::string collectionConfiguration(const std::string& server, const std::string& analyticsKeys,
                                    const std::string& otherSections)
{
    return "{\"analytics\": {\"rsids\": \"suite1,suite2\", \"server\": \"" + server + "\"" +
           (analyticsKeys.empty() ? "" : ", " + analyticsKeys) + "}" +
           (otherSections.empty() ? "" : ", " + otherSections) + "}";
}

// Pairs keep their order and repeated names stay separate. Blank values are kept: "a=&b=1" gives
// ("a", "") and ("b", "1").
std::vector<std::pair<std::string, std::string>> queryPairsWithPython(const std::string& url)
{
    ns::Value pairs = pythonJSON("-c 'import json,sys,urllib.parse; print(json.dumps(urllib.parse.parse_qsl("
                                 "urllib.parse.urlsplit(sys.argv[1]).query, keep_blank_values=True)))'",
                                 {url});
    std::vector<std::pair<std::string, std::string>> out;
    if (auto array = pairs.array())
        for (const auto& pair : *array)
            if (auto items = pair.array(); items && items->count() == 2)
                out.emplace_back(items->objectAtIndex(0).stringOr(), items->objectAtIndex(1).stringOr());
    return out;
}

std::vector<ns::DictionaryPtr> decodeHitsWithPython(const std::vector<std::string>& hitTexts)
{
    auto list = ns::Array::create();
    for (const auto& text : hitTexts)
        list->addObject(text);
    // The hits travel in a file, not on the command line. Process and thread both go into its
    // name, so that parallel tests do not overwrite each other's file.
    std::string file = (std::filesystem::temp_directory_path() /
                        ("pelloc-hits-" + std::to_string(::getpid()) + "-" +
                         std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id())) + ".json"))
                           .string();
    writeFile(file, ns::JSONSerialization::dataWithJSONObject(ns::Value(list)).value_or("[]"));
    ns::Value decoded = pythonJSON(scriptPath("decode_hits.py"), {file});
    std::filesystem::remove(file);
    std::vector<ns::DictionaryPtr> out;
    if (auto array = decoded.array())
        for (const auto& item : *array)
            out.push_back(item.dictionary());
    return out;
}

// The rows must hold values JSON can express: a blob column makes json.dumps fail, which surfaces
// here as an exception.
std::vector<ns::ArrayPtr> readWithPythonSQLite(const std::string& path, const std::string& query)
{
    ns::Value rows = pythonJSON("-c 'import json,sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
                                "print(json.dumps([list(r) for r in c.execute(sys.argv[2])]))'",
                                {path, query});
    std::vector<ns::ArrayPtr> out;
    if (auto array = rows.array())
        for (const auto& row : *array)
            out.push_back(row.array());
    return out;
}

// A missing file gives nullptr before python3 is started. Dates become seconds since 1970, so 2
// January 1970 at midnight reads as 86400; other values JSON lacks, such as data, become python's
// text for them.
ns::DictionaryPtr readWithPythonPlistlib(const std::string& path)
{
    if (!std::filesystem::exists(path))
        return nullptr;
    ns::Value dictionary =
        pythonJSON("-c 'import json,plistlib,sys,datetime; d=plistlib.load(open(sys.argv[1],\"rb\")); "
                   "print(json.dumps(d, default=lambda v: (v - datetime.datetime(1970, 1, 1)).total_seconds() if "
                   "isinstance(v, datetime.datetime) else str(v)))'",
                   {path});
    return dictionary.dictionary();
}
