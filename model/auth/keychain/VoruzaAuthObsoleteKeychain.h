#pragma once

#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Value.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The earlier store's key names: the same as the current store's.
inline constexpr const char VoruzaAuthObsoleteKeychainAccessToken[] = "AccessToken";
inline constexpr const char VoruzaAuthObsoleteKeychainVersion[] = "KeychainVersion";
inline constexpr const char VoruzaAuthObsoleteKeychainEnvironmentIndicator[] = "EnvironmentIndicator";

// The earlier store: enciphered blobs in the user defaults, one per key name, under a password made from
// its UUID and the bundle identifier. It is only read and emptied, by the migration and the debug dump:
// its writes refuse every token and profile field, so no secret goes back into the defaults, and only its
// own environment indicator is written.
class VoruzaAuthObsoleteKeychain {
public:
    static std::shared_ptr<VoruzaAuthObsoleteKeychain> sharedKeychain();

    const std::string& groupID() const { return groupID_; }
    // The user default "UUID"; nullopt when there is none (then no blob can be deciphered).
    std::optional<std::string> UUID() const;

    std::optional<std::string> findKeyById(const std::string& key);
    std::optional<std::string> internalFindKeyById(const std::string& key);
    bool updateOrAddKeyById(const std::string& key, const ns::Value& value);
    bool internalUpdateOrAddKeyById(const std::string& key, const ns::Value& value);
    bool deleteKeyById(const std::string& key);
    bool environmentHasChanged();
    void resetTokens();
    void printContents();

    std::optional<std::string> voruzaID() { return findKeyById("VoruzaID"); }
    std::optional<std::string> accessToken() { return findKeyById("AccessToken"); }
    std::optional<std::string> deviceToken() { return findKeyById("DeviceToken"); }
    std::optional<std::string> refreshToken() { return findKeyById("RefreshToken"); }
    std::optional<std::string> continuationToken() { return findKeyById("ContinuationToken"); }
    std::optional<ns::Date> accessTokenExpiration() { return date("AccessTokenExpiration"); }
    std::optional<ns::Date> deviceTokenExpiration() { return date("DeviceTokenExpiration"); }
    std::optional<ns::Date> refreshTokenExpiration() { return date("RefreshTokenExpiration"); }
    std::optional<std::string> isEnterprise() { return findKeyById("IsEnterprise"); }
    std::optional<std::string> fullName() { return findKeyById("FullName"); }
    std::optional<std::string> displayName() { return findKeyById("DisplayName"); }
    std::optional<std::string> firstName() { return findKeyById("FirstName"); }
    std::optional<std::string> lastName() { return findKeyById("LastName"); }
    std::optional<std::string> emailAddress() { return findKeyById("Email"); }
    std::optional<std::string> emailVerified() { return findKeyById("EmailVerified"); }
    std::optional<std::string> phoneNumber() { return findKeyById("PhoneNumber"); }
    std::optional<std::string> countryCode() { return findKeyById("CountryCode"); }
    std::optional<std::string> utcOffset() { return findKeyById("UtcOffset"); }
    std::vector<std::string> languages();

private:
    std::optional<std::string> password() const;
    std::optional<ns::Date> date(const std::string& key);

    std::string groupID_;
    std::mutex mutex_;
    std::map<std::string, std::optional<ns::Date>> dates_;
};
