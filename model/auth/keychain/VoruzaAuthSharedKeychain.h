#pragma once

#include "model/auth/keychain/VoruzaAuthDeviceTokenKeychain.h"

#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The information-dictionary key whose value is the maker's shared keychain access group.
inline constexpr const char VoruzaAuthSharedKeychainAccessGroup[] = "com.voruza.qjkit.sharedKeychainGroup";
inline constexpr const char VoruzaAuthSharedKeychainDeviceToken[] = "DeviceToken";
inline constexpr const char VoruzaAuthSharedKeychainDeviceTokenExpiration[] = "DeviceTokenExpiration";
inline constexpr const char VoruzaAuthSharedKeychainEnvironmentIndicator[] = "EnvironmentIndicator";
inline constexpr const char VoruzaAuthSharedKeychainVersion[] = "KeychainVersion";

inline constexpr long VoruzaAuthSharedKeychainCurrentVersion = 7;

// The service of the shared items: the maker's ten-character application identifier prefix, a setting.
std::string VoruzaAuthSharedKeychainKey();

// The device token that the maker's applications share, in their common access group (or the
// application's own items when it has none), under the identifier prefix. Unlike the user's store it
// counts any other indicator as a switch, even while no environment is set.
class VoruzaAuthSharedKeychain : public VoruzaAuthDeviceTokenKeychain {
public:
    static std::shared_ptr<VoruzaAuthSharedKeychain> sharedKeychain();
    // A store opened now (tests open one per case).
    static std::shared_ptr<VoruzaAuthSharedKeychain> create();

    std::optional<std::string> groupID();
    void setGroupID(std::optional<std::string> group);

    std::optional<std::string> findKeyById(const std::string& key);
    std::optional<std::string> internalFindKeyById(const std::string& key);
    bool updateOrAddKeyById(const std::string& key, const ns::Value& value) override;
    bool internalUpdateOrAddKeyById(const std::string& key, const ns::Value& value);
    bool deleteKeyById(const std::string& key) override;
    bool environmentHasChanged();
    // Deletes the device token and its expiration.
    void resetTokens() override;

    std::optional<std::string> deviceToken() override;
    std::optional<ns::Date> deviceTokenExpiration() override;
    void setDeviceToken(std::optional<std::string> token);
    void setDeviceTokenExpiration(std::optional<ns::Date> date);

    VoruzaAuthSharedKeychain();

private:
    void open();
    std::string group();

    std::mutex mutex_;
    std::string service_;
    std::optional<std::string> groupID_;
    std::optional<std::string> deviceToken_;
    std::optional<ns::Date> deviceTokenExpiration_;
};
