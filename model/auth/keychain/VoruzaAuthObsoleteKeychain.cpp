/*
 * Reads and empties values held enciphered in the user defaults. A read through findKeyById first
 * runs environmentHasChanged, which compares the recorded environment number with the current one;
 * a change wipes the token and profile keys and the read gives nullopt. Otherwise
 * internalFindKeyById fetches the blob and deciphers it with the password built from the stored
 * UUID and the bundle identifier. The internal methods skip the environment check, which lets the
 * check itself read and write the indicator through them without recursion.
 */
#include "model/auth/keychain/VoruzaAuthObsoleteKeychain.h"

#include "model/auth/keychain/VoruzaAuthDataEncryptor.h"
#include "model/auth/keychain/VoruzaAuthEnvironment.h"
#include "model/auth/keychain/VoruzaAuthKeychainFields.h"
#include "model/auth/keychain/VoruzaAuthKeychainText.h"
#include "model/auth/keychain/VoruzaAuthLogging.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/UserDefaults.h"

namespace {

constexpr const char kUUIDDefault[] = "UUID";
// The two characters outside ASCII that close the UUID and the bundle identifier in the password.
constexpr const char kUUIDSeparator[] = "\xC2\xA7";
constexpr const char kPasswordEnd[] = "\xC2\xB6";

std::string describe(const std::optional<std::string>& text)
{
    return text.value_or("(null)");
}

} // namespace

std::shared_ptr<VoruzaAuthObsoleteKeychain> VoruzaAuthObsoleteKeychain::sharedKeychain()
{
    static const auto store = std::make_shared<VoruzaAuthObsoleteKeychain>();
    return store;
}

std::optional<std::string> VoruzaAuthObsoleteKeychain::UUID() const
{
    auto uuid = ns::UserDefaults::standardUserDefaults()->stringForKey(kUUIDDefault);
    // An empty UUID counts as none, so password() never builds a password without one.
    if (!uuid || uuid->empty())
        return std::nullopt;
    return uuid;
}

std::optional<std::string> VoruzaAuthObsoleteKeychain::password() const
{
    // Without the UUID that enciphered them no blob can be read; a new one is not made, because nothing
    // is enciphered again.
    const auto uuid = UUID();
    if (!uuid)
        return std::nullopt;
    // UUID "u1" and bundle identifier "com.app" give "u1§com.app¶". The order and both closing
    // characters must stay as they are, or blobs already stored can no longer be deciphered.
    return *uuid + kUUIDSeparator + ns::Bundle::mainBundle()->bundleIdentifier() + kPasswordEnd;
}

std::optional<std::string> VoruzaAuthObsoleteKeychain::findKeyById(const std::string& key)
{
    if (environmentHasChanged()) {
        resetTokens();
        return std::nullopt;
    }
    return internalFindKeyById(key);
}

std::optional<std::string> VoruzaAuthObsoleteKeychain::internalFindKeyById(const std::string& key)
{
    const auto blob = ns::UserDefaults::standardUserDefaults()->objectForKey(key);
    const auto pass = password();
    // A missing key, a default that is not data and a missing UUID all end here as nullopt, the
    // same answer as a failed decryption below.
    if (!blob.isData() || !pass)
        return std::nullopt;
    const auto plain = VoruzaAuthDataEncryptor::shared()->decrypt(*blob.data(), *pass);
    if (!plain)
        return std::nullopt;
    return std::string(plain->view());
}

bool VoruzaAuthObsoleteKeychain::updateOrAddKeyById(const std::string& key, const ns::Value& value)
{
    // The result is dropped: the call is made to bring the stored indicator up to date before the
    // write.
    environmentHasChanged();
    return internalUpdateOrAddKeyById(key, value);
}

bool VoruzaAuthObsoleteKeychain::internalUpdateOrAddKeyById(const std::string& key, const ns::Value& value)
{
    // Tokens and profile fields are never written back into the defaults.
    if (key != VoruzaAuthObsoleteKeychainEnvironmentIndicator)
        return false;
    const auto text = voruza::auth::keychainText(value);
    const auto pass = password();
    if (!text || !pass)
        return false;
    // Conversion and enciphering finish before the defaults are touched, so a failure in either
    // leaves the earlier blob in place.
    const auto blob = VoruzaAuthDataEncryptor::shared()->encrypt(ns::Data::fromString(*text), *pass);
    if (!blob)
        return false;
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setObject(ns::Value(*blob), key);
    defaults->synchronize();
    return true;
}

// Gives true whether or not the key was present.
bool VoruzaAuthObsoleteKeychain::deleteKeyById(const std::string& key)
{
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(key);
    defaults->synchronize();
    return true;
}

bool VoruzaAuthObsoleteKeychain::environmentHasChanged()
{
    const auto stored = internalFindKeyById(VoruzaAuthObsoleteKeychainEnvironmentIndicator);
    const auto number = stored ? voruza::auth::keychainNumber(*stored) : std::nullopt;
    const std::int64_t current = VoruzaAuthEnvironment::current();
    // An indicator that is missing, undecipherable or not a number counts as a change, so
    // findKeyById then resets the tokens. The write fails without a UUID, and in that case the
    // next call reports a change again.
    if (!number) {
        internalUpdateOrAddKeyById(VoruzaAuthObsoleteKeychainEnvironmentIndicator, ns::Value(current));
        return true;
    }
    // A current environment of 0 never replaces a readable indicator. With "1" stored, current 2
    // records "2" and gives true, while current 0 keeps "1" and gives false.
    if (*number == double(current) || current == 0)
        return false;
    internalUpdateOrAddKeyById(VoruzaAuthObsoleteKeychainEnvironmentIndicator, ns::Value(current));
    return true;
}

void VoruzaAuthObsoleteKeychain::resetTokens()
{
    for (const char* key : voruza::auth::kTokenKeys)
        deleteKeyById(key);
    for (const char* key : voruza::auth::kProfileKeys)
        deleteKeyById(key);
}

std::vector<std::string> VoruzaAuthObsoleteKeychain::languages()
{
    // A missing value or a wipe during the read becomes empty text, and so an empty list.
    return voruza::auth::keychainLanguages(findKeyById("Languages").value_or(""));
}

std::optional<ns::Date> VoruzaAuthObsoleteKeychain::date(const std::string& key)
{
    const auto stored = findKeyById(key);
    // Taken only after findKeyById has returned, so the lock covers the dates_ map and not the
    // reading or deciphering.
    std::lock_guard lock(mutex_);
    // With no stored text the answer is the last date parsed for this key, or nullopt if there was
    // none. Stored text that does not parse replaces that remembered date with nullopt.
    if (!stored)
        return dates_[key];
    const auto parsed = voruza::auth::keychainDate(*stored);
    dates_[key] = parsed;
    return parsed;
}

void VoruzaAuthObsoleteKeychain::printContents()
{
    // Each debug line tests the switch itself, but languages() below is called outside those
    // lines. Returning here avoids that read, which, like the other getters, can wipe the tokens
    // when the environment has changed.
    if (!VoruzaAuthLogging::sharedLogger()->verboseAuthLogging())
        return;
    const auto mask = [](const std::optional<std::string>& token) {
        return describe(VoruzaAuthLogging::displayToken(token));
    };
    const auto when = [](const std::optional<ns::Date>& date) {
        return date ? ns::format("%f", {date->timeIntervalSince1970()}) : std::string("(null)");
    };
    std::string languagesText = "(";
    // A length above 1 means something already follows the opening bracket, so a separator is due:
    // "en" and "fr" give "(en, fr)".
    for (const auto& language : languages())
        languagesText += (languagesText.size() > 1 ? ", " : "") + language;
    languagesText += ")";
    VORUZA_AUTH_DEBUG("VoruzaAuthObsoleteKeychain contents:");
    VORUZA_AUTH_DEBUG("");
    // The version is read as a plain string from the defaults, without deciphering or an
    // environment check.
    VORUZA_AUTH_DEBUG("Keychain version: %@", describe(ns::UserDefaults::standardUserDefaults()->stringForKey(
                                                  VoruzaAuthObsoleteKeychainVersion)));
    VORUZA_AUTH_DEBUG("accessToken: %@", mask(accessToken()));
    VORUZA_AUTH_DEBUG("accessTokenExpiration: %@", when(accessTokenExpiration()));
    VORUZA_AUTH_DEBUG("refreshToken: %@", mask(refreshToken()));
    VORUZA_AUTH_DEBUG("refreshTokenExpiration: %@", when(refreshTokenExpiration()));
    VORUZA_AUTH_DEBUG("deviceToken: %@", mask(deviceToken()));
    VORUZA_AUTH_DEBUG("deviceTokenExpiration: %@", when(deviceTokenExpiration()));
    VORUZA_AUTH_DEBUG("voruzaID: %@", describe(voruzaID()));
    VORUZA_AUTH_DEBUG("isEnterprise: %@", describe(isEnterprise()));
    VORUZA_AUTH_DEBUG("fullName: %@", describe(fullName()));
    VORUZA_AUTH_DEBUG("displayName: %@", describe(displayName()));
    VORUZA_AUTH_DEBUG("firstName: %@", describe(firstName()));
    VORUZA_AUTH_DEBUG("lastName: %@", describe(lastName()));
    VORUZA_AUTH_DEBUG("emailAddress: %@", describe(emailAddress()));
    VORUZA_AUTH_DEBUG("emailVerified: %@", describe(emailVerified()));
    VORUZA_AUTH_DEBUG("countryCode: %@", describe(countryCode()));
    VORUZA_AUTH_DEBUG("utcOffset: %@", describe(utcOffset()));
    VORUZA_AUTH_DEBUG("languages: %@", languagesText);
    VORUZA_AUTH_DEBUG("");
}
