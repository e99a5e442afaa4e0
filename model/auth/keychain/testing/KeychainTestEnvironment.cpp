/*
 * Builds a separate keychain world for one test and takes it down again. The constructor writes a
 * bundle and a settings file into a numbered folder, points the process-wide foundation objects at
 * them and installs an environment provider; the destructor undoes this and clears the items
 * stored under the test's two services. Lookups and stores through secret-tool give a view that
 * does not pass through the code under test. A second process receives the same paths through
 * environment variables, which adoptParentSetUp reads back.
 */
#include "model/auth/keychain/testing/KeychainTestEnvironment.h"

#include "model/auth/keychain/VoruzaAuthEnvironment.h"

#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace voruza::testing {

namespace {

using ns::testing::runCommand;
using ns::testing::shellQuoted;
using sec::testing::SecretServiceSession;

// runSecondProcess writes these variables and adoptParentSetUp reads them. The mode variable also
// marks a process as the second one.
constexpr const char kModeVariable[] = "PELLOC_KEYCHAIN_TEST_MODE";
constexpr const char kBundleVariable[] = "PELLOC_KEYCHAIN_TEST_BUNDLE";
constexpr const char kRootsVariable[] = "PELLOC_KEYCHAIN_TEST_ROOTS";
constexpr const char kEnvironmentVariable[] = "PELLOC_KEYCHAIN_TEST_ENVIRONMENT";

std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // Each input character is handled once, so an ampersand that the escaping adds is not
        // escaped again: a<b&c becomes a&lt;b&amp;c.
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

void writePlist(const std::string& path, const std::map<std::string, std::string>& entries)
{
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : entries)
        out << "<key>" << escaped(key) << "</key><string>" << escaped(value) << "</string>\n";
    out << "</dict>\n</plist>\n";
}

void adopt(const std::string& bundle, const std::string& roots, const std::string& settings)
{
    ns::testing::FileRoots::use(roots);
    ns::UserDefaults::resetStandardUserDefaults();
    ns::Bundle::setMainBundlePath(bundle);
    ns::testing::ConfigurationFile::use(settings);
}

} // namespace

KeychainTestEnvironment::KeychainTestEnvironment(const std::string& name, KeychainTestOptions options)
{
    auto& session = SecretServiceSession::shared();
    static std::atomic<int> counter{0};
    // The serial grows across the whole process, so two environments with the same test name still
    // get different identifiers, prefixes and folders.
    const int serial = ++counter;
    bundleIdentifier_ = "org.pelloc.test." + name + "." + std::to_string(serial);
    // Process 123456 with serial 2 gives PT23456X2. The process number helps keep apart test runs
    // that share one Secret Service.
    prefix_ = "PT" + std::to_string(::getpid() % 100000) + "X" + std::to_string(serial);
    deviceKey_ = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
    folder_ = (session.home().empty() ? std::filesystem::temp_directory_path().string() : session.home()) + "/case-" +
              std::to_string(serial);
    std::filesystem::create_directories(folder_ + "/bundle");
    std::filesystem::create_directories(folder_ + "/roots");
    bundlePath_ = folder_ + "/bundle";
    std::map<std::string, std::string> info = {{"CFBundleIdentifier", bundleIdentifier_}};
    // Without the entry the stores find no group string in the bundle, and the shared items are
    // kept under the empty group.
    if (options.accessGroup)
        info["com.voruza.qjkit.sharedKeychainGroup"] = *options.accessGroup;
    writePlist(bundlePath_ + "/Info.plist", info);
    if (!options.resourcesFrom.empty()) {
        // The bundle's own Info.plist was written just above, so the one in the resources folder
        // is skipped. Link targets are kept as given: a relative folder would be resolved from
        // inside the bundle, so pass an absolute one.
        for (const auto& entry : std::filesystem::directory_iterator(options.resourcesFrom))
            if (entry.path().filename() != "Info.plist")
                std::filesystem::create_symlink(entry.path(), bundlePath_ + "/" + entry.path().filename().string());
    }
    auto settings = options.settings;
    // emplace leaves an entry supplied by the test in place. sharedPrefix() and
    // deviceIdentifierKey() still return the generated values, so a test that overrides these
    // settings must use its own values for lookups.
    settings.emplace(ns::AppConfiguration::kSharedKeychainPrefix, prefix_);
    settings.emplace(ns::AppConfiguration::kDeviceIdentifierKey, deviceKey_);
    settingsPath_ = folder_ + "/Configuration.plist";
    writePlist(settingsPath_, settings);
    adopt(bundlePath_, folder_ + "/roots", settingsPath_);
    // The provider reads the member at each call, so setEnvironment takes effect at once on stores
    // already open. It holds a pointer to this object, which therefore must not be copied.
    VoruzaAuthEnvironment::setProvider([this] { return environment_.load(); });
}

KeychainTestEnvironment::~KeychainTestEnvironment()
{
    // The provider goes first, since it points into the object being destroyed.
    VoruzaAuthEnvironment::setProvider(nullptr);
    // Clearing by service alone removes its items whatever their account or group.
    runCommand("secret-tool clear service " + shellQuoted(bundleIdentifier_) + " >/dev/null 2>&1");
    runCommand("secret-tool clear service " + shellQuoted(prefix_) + " >/dev/null 2>&1");
    ns::UserDefaults::resetStandardUserDefaults();
    ns::testing::ConfigurationFile::use("");
    ns::Bundle::setMainBundlePath("");
    ns::testing::FileRoots::use("");
}

bool KeychainTestEnvironment::isRunning() const
{
    return SecretServiceSession::shared().isRunning();
}

const std::string& KeychainTestEnvironment::problem() const
{
    return SecretServiceSession::shared().problem();
}

std::optional<std::string> KeychainTestEnvironment::lookup(const std::string& service, const std::string& account,
                                                           const std::optional<std::string>& group) const
{
    std::string command = "secret-tool lookup service " + shellQuoted(service) + " account " + shellQuoted(account);
    // Without a group the item matches whatever group it has; an empty group matches only an item
    // stored with the empty one.
    if (group)
        command += " group " + shellQuoted(*group);
    auto result = runCommand(command + " 2>/dev/null");
    if (result.status != 0)
        return std::nullopt;
    return result.output;
}

void KeychainTestEnvironment::storeThroughPeer(const std::string& service, const std::string& account,
                                               const std::string& value, const std::string& group) const
{
    // printf %s adds no newline and leaves percent signs in the value alone, so the peer stores
    // exactly the given text.
    runCommand("printf %s " + shellQuoted(value) + " | secret-tool store --label=peer service " + shellQuoted(service) +
               " account " + shellQuoted(account) + " group " + shellQuoted(group));
}

ns::testing::CommandResult KeychainTestEnvironment::runSecondProcess(const std::string& mode,
                                                                     std::map<std::string, std::string> environment)
{
    // The second process reads the defaults from the shared folders, so changes still in memory
    // are written out first.
    ns::UserDefaults::standardUserDefaults()->synchronize();
    // Entries given by the caller win over those added here. The environment number is a copy: a
    // later setEnvironment does not reach a process already started.
    environment.emplace(kModeVariable, mode);
    environment.emplace(kBundleVariable, bundlePath_);
    environment.emplace(kRootsVariable, folder_ + "/roots");
    environment.emplace("PELLOC_CONFIGURATION", settingsPath_);
    environment.emplace(kEnvironmentVariable, std::to_string(environment_.load()));
    return SecretServiceSession::shared().runSelf("", environment);
}

std::optional<std::string> KeychainTestEnvironment::adoptParentSetUp()
{
    const char* mode = std::getenv(kModeVariable);
    if (!mode)
        return std::nullopt;
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    adopt(std::getenv(kBundleVariable) ? std::getenv(kBundleVariable) : "",
          std::getenv(kRootsVariable) ? std::getenv(kRootsVariable) : "",
          std::getenv("PELLOC_CONFIGURATION") ? std::getenv("PELLOC_CONFIGURATION") : "");
    const std::int64_t environment =
        std::atoll(std::getenv(kEnvironmentVariable) ? std::getenv(kEnvironmentVariable) : "0");
    // The number is captured by value, so this provider depends on no object's lifetime.
    VoruzaAuthEnvironment::setProvider([environment] { return environment; });
    SecretServiceSession::settleKeychain();
    return std::string(mode);
}

} // namespace voruza::testing
