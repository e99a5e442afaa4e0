#pragma once

#include "platform/security/testing/SecretServiceSession.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace voruza::testing {

struct KeychainTestOptions {
    // The shared access group in the bundle's information dictionary; none leaves the key out.
    std::optional<std::string> accessGroup{};
    // More entries of the settings file.
    std::map<std::string, std::string> settings{};
    // A resources folder whose entries (all but its Info.plist) the test bundle links to.
    std::string resourcesFrom{};
};

// For a test's lifetime: the process's Secret Service, a main bundle with a bundle identifier of the
// test's own, a settings file with a shared prefix and device-identifier key, fresh folders and user
// defaults, and `environment` as the identity environment the stores see.
class KeychainTestEnvironment {
public:
    explicit KeychainTestEnvironment(const std::string& name, KeychainTestOptions options = {});
    ~KeychainTestEnvironment();
    KeychainTestEnvironment(const KeychainTestEnvironment&) = delete;
    KeychainTestEnvironment& operator=(const KeychainTestEnvironment&) = delete;

    bool isRunning() const;
    const std::string& problem() const;

    const std::string& bundleIdentifier() const { return bundleIdentifier_; }
    const std::string& sharedPrefix() const { return prefix_; }
    const std::string& deviceIdentifierKey() const { return deviceKey_; }
    const std::string& folder() const { return folder_; }
    const std::string& settingsPath() const { return settingsPath_; }
    void setEnvironment(std::int64_t environment) { environment_ = environment; }

    // The peer's view: secret-tool's lookup of an item, nullopt when it finds none.
    std::optional<std::string> lookup(const std::string& service, const std::string& account,
                                      const std::optional<std::string>& group = std::nullopt) const;
    std::optional<std::string> lookupOwn(const std::string& account) const
    {
        return lookup(bundleIdentifier_, account);
    }
    // Stores an item through the peer, with the empty group unless one is given.
    void storeThroughPeer(const std::string& service, const std::string& account, const std::string& value,
                          const std::string& group = {}) const;

    // Runs this test executable as a second process on the same bus, bundle, settings and folders; its
    // main calls `adoptParentSetUp` first.
    ns::testing::CommandResult runSecondProcess(const std::string& mode,
                                                std::map<std::string, std::string> environment = {});
    // In a second process: the parent's bundle, settings and folders. Returns the mode, or nullopt when
    // this is no second process.
    static std::optional<std::string> adoptParentSetUp();

private:
    std::string bundleIdentifier_;
    std::string prefix_;
    std::string deviceKey_;
    std::string folder_;
    std::string settingsPath_;
    std::string bundlePath_;
    std::atomic<std::int64_t> environment_{4};
};

} // namespace voruza::testing
