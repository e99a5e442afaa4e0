#pragma once

#include "model/auth/base/VoruzaAuthKeychain.h"
#include "model/auth/keychain/VoruzaAuthDeviceTokenKeychain.h"

#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Value.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Key names (keychain accounts) of the signed-in user's items.
inline constexpr const char VoruzaAuthKeychainAccessToken[] = "AccessToken";
inline constexpr const char VoruzaAuthKeychainDeviceToken[] = "DeviceToken";
inline constexpr const char VoruzaAuthKeychainRefreshToken[] = "RefreshToken";
inline constexpr const char VoruzaAuthKeychainContinuationToken[] = "ContinuationToken";
inline constexpr const char VoruzaAuthKeychainAccessTokenExpiration[] = "AccessTokenExpiration";
inline constexpr const char VoruzaAuthKeychainDeviceTokenExpiration[] = "DeviceTokenExpiration";
inline constexpr const char VoruzaAuthKeychainRefreshTokenExpiration[] = "RefreshTokenExpiration";
inline constexpr const char VoruzaAuthKeychainVoruzaID[] = "VoruzaID";
inline constexpr const char VoruzaAuthKeychainIsEnterprise[] = "IsEnterprise";
inline constexpr const char VoruzaAuthKeychainFullName[] = "FullName";
inline constexpr const char VoruzaAuthKeychainDisplayName[] = "DisplayName";
inline constexpr const char VoruzaAuthKeychainFirstName[] = "FirstName";
inline constexpr const char VoruzaAuthKeychainLastName[] = "LastName";
inline constexpr const char VoruzaAuthKeychainEmailAddress[] = "Email";
inline constexpr const char VoruzaAuthKeychainEmailVerified[] = "EmailVerified";
inline constexpr const char VoruzaAuthKeychainPhoneNumber[] = "PhoneNumber";
inline constexpr const char VoruzaAuthKeychainCountryCode[] = "CountryCode";
inline constexpr const char VoruzaAuthKeychainUtcOffset[] = "UtcOffset";
inline constexpr const char VoruzaAuthKeychainLanguages[] = "Languages";
inline constexpr const char VoruzaAuthKeychainEnvironmentIndicator[] = "EnvironmentIndicator";
inline constexpr const char VoruzaAuthKeychainVersion[] = "KeychainVersion";

// The store version this release writes.
inline constexpr long VoruzaAuthKeychainCurrentVersion = 10;

// The keychain store of the signed-in user: one generic-password item per field, under the application's
// bundle identifier, filed under the identity environment they were written for (a switch wipes them at
// the next read). Installed as the identity seam's `VoruzaAuthKeychain` at start-up. Reads are never
// cached: the cached fields only remember the last value read or set.
class VoruzaAuthKeychainStore : public VoruzaAuthKeychain, public VoruzaAuthDeviceTokenKeychain {
public:
    // The one store of the process, opened (and migrated) on first use.
    static std::shared_ptr<VoruzaAuthKeychainStore> sharedKeychain();
    // A store opened now, over the items of the current main bundle (tests open one per case).
    static std::shared_ptr<VoruzaAuthKeychainStore> create();

    const std::string& groupID() const { return groupID_; }
    const std::string& VoruzaAuthKeychainKey() const { return service_; }

    // Reads with the environment check: a detected switch wipes tokens and profile and gives nullopt.
    std::optional<std::string> findKeyById(const std::string& key);
    std::optional<std::string> internalFindKeyById(const std::string& key);
    // Records the environment, then writes; nil is refused.
    bool updateOrAddKeyById(const std::string& key, const ns::Value& value) override;
    bool internalUpdateOrAddKeyById(const std::string& key, const ns::Value& value);
    bool deleteKeyById(const std::string& key) override;
    bool environmentHasChanged();
    // Deletes tokens, expirations and profile fields; the indicator and the version stay.
    void resetTokens() override;
    void updateKeychainFrom(long from, long to);
    void printContents();

    // VoruzaAuthKeychain
    std::optional<std::string> voruzaID() override;
    std::optional<std::string> hashedVoruzaID() override;

    std::optional<std::string> accessToken() { return text(VoruzaAuthKeychainAccessToken); }
    std::optional<std::string> deviceToken() override { return text(VoruzaAuthKeychainDeviceToken); }
    std::optional<std::string> refreshToken() { return text(VoruzaAuthKeychainRefreshToken); }
    std::optional<std::string> continuationToken() { return text(VoruzaAuthKeychainContinuationToken); }
    std::optional<ns::Date> accessTokenExpiration() { return date(VoruzaAuthKeychainAccessTokenExpiration); }
    std::optional<ns::Date> deviceTokenExpiration() override { return date(VoruzaAuthKeychainDeviceTokenExpiration); }
    std::optional<ns::Date> refreshTokenExpiration() { return date(VoruzaAuthKeychainRefreshTokenExpiration); }
    std::optional<std::string> isEnterprise() { return text(VoruzaAuthKeychainIsEnterprise); }
    std::optional<std::string> fullName() { return text(VoruzaAuthKeychainFullName); }
    std::optional<std::string> displayName() { return text(VoruzaAuthKeychainDisplayName); }
    std::optional<std::string> firstName() { return text(VoruzaAuthKeychainFirstName); }
    std::optional<std::string> lastName() { return text(VoruzaAuthKeychainLastName); }
    std::optional<std::string> emailAddress() { return text(VoruzaAuthKeychainEmailAddress); }
    std::optional<std::string> emailVerified() { return text(VoruzaAuthKeychainEmailVerified); }
    std::optional<std::string> phoneNumber() { return text(VoruzaAuthKeychainPhoneNumber); }
    std::optional<std::string> countryCode() { return text(VoruzaAuthKeychainCountryCode); }
    std::optional<std::string> utcOffset() { return text(VoruzaAuthKeychainUtcOffset); }
    std::vector<std::string> languages();

    // The setters change the cached fields only; they never write the keychain.
    void setVoruzaID(std::optional<std::string> v) { remember(VoruzaAuthKeychainVoruzaID, std::move(v)); }
    void setHashedVoruzaID(std::optional<std::string> v);
    void setAccessToken(std::optional<std::string> v) { remember(VoruzaAuthKeychainAccessToken, std::move(v)); }
    void setDeviceToken(std::optional<std::string> v) { remember(VoruzaAuthKeychainDeviceToken, std::move(v)); }
    void setRefreshToken(std::optional<std::string> v) { remember(VoruzaAuthKeychainRefreshToken, std::move(v)); }
    void setContinuationToken(std::optional<std::string> v)
    {
        remember(VoruzaAuthKeychainContinuationToken, std::move(v));
    }
    void setAccessTokenExpiration(std::optional<ns::Date> v)
    {
        rememberDate(VoruzaAuthKeychainAccessTokenExpiration, v);
    }
    void setDeviceTokenExpiration(std::optional<ns::Date> v)
    {
        rememberDate(VoruzaAuthKeychainDeviceTokenExpiration, v);
    }
    void setRefreshTokenExpiration(std::optional<ns::Date> v)
    {
        rememberDate(VoruzaAuthKeychainRefreshTokenExpiration, v);
    }
    void setIsEnterprise(std::optional<std::string> v) { remember(VoruzaAuthKeychainIsEnterprise, std::move(v)); }
    void setFullName(std::optional<std::string> v) { remember(VoruzaAuthKeychainFullName, std::move(v)); }
    void setDisplayName(std::optional<std::string> v) { remember(VoruzaAuthKeychainDisplayName, std::move(v)); }
    void setFirstName(std::optional<std::string> v) { remember(VoruzaAuthKeychainFirstName, std::move(v)); }
    void setLastName(std::optional<std::string> v) { remember(VoruzaAuthKeychainLastName, std::move(v)); }
    void setEmailAddress(std::optional<std::string> v) { remember(VoruzaAuthKeychainEmailAddress, std::move(v)); }
    void setEmailVerified(std::optional<std::string> v) { remember(VoruzaAuthKeychainEmailVerified, std::move(v)); }
    void setPhoneNumber(std::optional<std::string> v) { remember(VoruzaAuthKeychainPhoneNumber, std::move(v)); }
    void setCountryCode(std::optional<std::string> v) { remember(VoruzaAuthKeychainCountryCode, std::move(v)); }
    void setUtcOffset(std::optional<std::string> v) { remember(VoruzaAuthKeychainUtcOffset, std::move(v)); }
    void setLanguages(std::vector<std::string> v);

    // A text or date field by its key name, read, converted and remembered as the named getters do.
    std::optional<std::string> textForKey(const std::string& key) { return text(key); }
    std::optional<ns::Date> dateForKey(const std::string& key) { return date(key); }

    VoruzaAuthKeychainStore();

private:
    void open();
    std::optional<std::string> text(const std::string& key);
    std::optional<ns::Date> date(const std::string& key);
    void remember(const std::string& key, std::optional<std::string> value);
    void rememberDate(const std::string& key, std::optional<ns::Date> value);

    std::string groupID_;
    std::string service_;
    // The cached fields; guarded because readers on any thread update them.
    std::mutex mutex_;
    std::map<std::string, std::optional<std::string>> texts_;
    std::map<std::string, std::optional<ns::Date>> dates_;
    std::vector<std::string> languages_;
    std::optional<std::string> hashedVoruzaID_;
};
