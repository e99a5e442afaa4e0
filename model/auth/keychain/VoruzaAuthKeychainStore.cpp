#include "model/auth/keychain/VoruzaAuthKeychainStore.h"

#include "model/auth/keychain/VoruzaAuthEnvironment.h"
#include "model/auth/keychain/VoruzaAuthKeychainFields.h"
#include "model/auth/keychain/VoruzaAuthKeychainText.h"
#include "model/auth/keychain/VoruzaAuthLogging.h"
#include "model/auth/keychain/VoruzaAuthObsoleteKeychain.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/security/Keychain.h"

#include <cmath>

namespace {

constexpr const char kUseKeychainDefault[] = "UseKeychain";
constexpr const char kEarlierVersionDefault[] = "KeychainVersion";

std::string descriptionOf(const std::optional<ns::Date>& date)
{
    return date ? ns::format("%f", {date->timeIntervalSince1970()}) : std::string("(null)");
}

std::string descriptionOf(const std::optional<std::string>& text)
{
    return text.value_or("(null)");
}

std::string descriptionOf(const std::vector<std::string>& list)
{
    std::string out = "(";
    for (std::size_t i = 0; i < list.size(); ++i)
        out += (i ? ", " : "") + list[i];
    return out + ")";
}

} // namespace

VoruzaAuthKeychainStore::VoruzaAuthKeychainStore() = default;

std::shared_ptr<VoruzaAuthKeychainStore> VoruzaAuthKeychainStore::sharedKeychain()
{
    static const auto store = create();
    return store;
}

std::shared_ptr<VoruzaAuthKeychainStore> VoruzaAuthKeychainStore::create()
{
    auto store = std::make_shared<VoruzaAuthKeychainStore>();
    store->open();
    return store;
}

void VoruzaAuthKeychainStore::open()
{
    groupID_.clear();
    service_ = ns::Bundle::mainBundle()->bundleIdentifier();
    auto obsolete = VoruzaAuthObsoleteKeychain::sharedKeychain();

    VORUZA_AUTH_DEBUG("=================================");
    VORUZA_AUTH_DEBUG("Tokens before potential migration");
    if (VoruzaAuthLogging::sharedLogger()->verboseAuthLogging()) {
        obsolete->printContents();
        printContents();
    }

    // On a fresh installation this read records the environment and wipes whatever was left behind.
    const auto version = findKeyById(VoruzaAuthKeychainVersion);
    auto defaults = ns::UserDefaults::standardUserDefaults();
    const ns::Value earlier = defaults->objectForKey(kEarlierVersionDefault);
    std::optional<long> earlierVersion;
    if (!earlier.isNull())
        earlierVersion = defaults->integerForKey(kEarlierVersionDefault);
    if (!defaults->boolForKey(kUseKeychainDefault) &&
        (!earlierVersion || *earlierVersion >= VoruzaAuthKeychainCurrentVersion)) {
        resetTokens();
        defaults->setBool(true, kUseKeychainDefault);
        defaults->synchronize();
    }

    if (earlierVersion && *earlierVersion <= VoruzaAuthKeychainCurrentVersion - 1) {
        updateKeychainFrom(*earlierVersion, VoruzaAuthKeychainCurrentVersion);
    } else if (version) {
        const auto number = voruza::auth::keychainNumber(*version);
        const long found = number ? long(std::trunc(*number)) : 0;
        if (found <= VoruzaAuthKeychainCurrentVersion - 1)
            updateKeychainFrom(found, VoruzaAuthKeychainCurrentVersion);
    } else {
        updateOrAddKeyById(VoruzaAuthKeychainVersion, ns::Value(VoruzaAuthKeychainCurrentVersion));
    }

    VORUZA_AUTH_DEBUG("================================");
    VORUZA_AUTH_DEBUG("Tokens after potential migration");
    if (VoruzaAuthLogging::sharedLogger()->verboseAuthLogging()) {
        obsolete->printContents();
        printContents();
    }
}

std::optional<std::string> VoruzaAuthKeychainStore::findKeyById(const std::string& key)
{
    if (environmentHasChanged()) {
        resetTokens();
        return std::nullopt;
    }
    return internalFindKeyById(key);
}

std::optional<std::string> VoruzaAuthKeychainStore::internalFindKeyById(const std::string& key)
{
    std::string data;
    if (sec::Keychain::copyMatching({service_, key, groupID_}, data) != sec::errSecSuccess)
        return std::nullopt;
    return data;
}

bool VoruzaAuthKeychainStore::updateOrAddKeyById(const std::string& key, const ns::Value& value)
{
    environmentHasChanged();
    return internalUpdateOrAddKeyById(key, value);
}

bool VoruzaAuthKeychainStore::internalUpdateOrAddKeyById(const std::string& key, const ns::Value& value)
{
    const auto text = voruza::auth::keychainText(value);
    if (!text)
        return false;
    const sec::OSStatus status = sec::Keychain::store({service_, key, groupID_}, *text);
    return status == sec::errSecSuccess || status == sec::errSecItemNotFound;
}

bool VoruzaAuthKeychainStore::deleteKeyById(const std::string& key)
{
    const sec::OSStatus status = sec::Keychain::deleteMatching({service_, key, groupID_});
    return status == sec::errSecSuccess || status == sec::errSecItemNotFound;
}

bool VoruzaAuthKeychainStore::environmentHasChanged()
{
    const auto stored = internalFindKeyById(VoruzaAuthKeychainEnvironmentIndicator);
    const auto number = stored ? voruza::auth::keychainNumber(*stored) : std::nullopt;
    const std::int64_t current = VoruzaAuthEnvironment::current();
    if (!number) {
        internalUpdateOrAddKeyById(VoruzaAuthKeychainEnvironmentIndicator, ns::Value(current));
        return true;
    }
    if (*number == double(current))
        return false;
    // While no environment is set the items are kept for whichever one is set next.
    if (current == 0)
        return false;
    internalUpdateOrAddKeyById(VoruzaAuthKeychainEnvironmentIndicator, ns::Value(current));
    return true;
}

void VoruzaAuthKeychainStore::resetTokens()
{
    for (const char* key : voruza::auth::kTokenKeys)
        deleteKeyById(key);
    {
        std::lock_guard lock(mutex_);
        hashedVoruzaID_.reset();
    }
    for (const char* key : voruza::auth::kProfileKeys)
        deleteKeyById(key);
}

void VoruzaAuthKeychainStore::updateKeychainFrom(long from, long to)
{
    auto obsolete = VoruzaAuthObsoleteKeychain::sharedKeychain();
    while (from < to) {
        if (from < 9) {
            obsolete->deleteKeyById(VoruzaAuthObsoleteKeychainAccessToken);
            from = 9;
        } else if (from == 9) {
            auto copyText = [&](const char* key, const std::optional<std::string>& value) {
                updateOrAddKeyById(key, value ? ns::Value(*value) : ns::Value());
            };
            auto copyDate = [&](const char* key, const std::optional<ns::Date>& value) {
                updateOrAddKeyById(key, value ? ns::Value(*value) : ns::Value());
            };
            copyText(VoruzaAuthKeychainAccessToken, obsolete->accessToken());
            copyText(VoruzaAuthKeychainDeviceToken, obsolete->deviceToken());
            copyText(VoruzaAuthKeychainRefreshToken, obsolete->refreshToken());
            copyDate(VoruzaAuthKeychainAccessTokenExpiration, obsolete->accessTokenExpiration());
            copyDate(VoruzaAuthKeychainDeviceTokenExpiration, obsolete->deviceTokenExpiration());
            copyDate(VoruzaAuthKeychainRefreshTokenExpiration, obsolete->refreshTokenExpiration());
            copyText(VoruzaAuthKeychainVoruzaID, obsolete->voruzaID());
            copyText(VoruzaAuthKeychainIsEnterprise, obsolete->isEnterprise());
            copyText(VoruzaAuthKeychainFullName, obsolete->fullName());
            copyText(VoruzaAuthKeychainDisplayName, obsolete->displayName());
            copyText(VoruzaAuthKeychainFirstName, obsolete->firstName());
            copyText(VoruzaAuthKeychainLastName, obsolete->lastName());
            copyText(VoruzaAuthKeychainEmailAddress, obsolete->emailAddress());
            copyText(VoruzaAuthKeychainEmailVerified, obsolete->emailVerified());
            copyText(VoruzaAuthKeychainCountryCode, obsolete->countryCode());
            updateOrAddKeyById(VoruzaAuthKeychainLanguages,
                               ns::Value(voruza::auth::joinedLanguages(obsolete->languages())));
            auto defaults = ns::UserDefaults::standardUserDefaults();
            defaults->removeObjectForKey(kEarlierVersionDefault);
            defaults->setBool(true, kUseKeychainDefault);
            defaults->synchronize();
            obsolete->resetTokens();
            from = 10;
        } else {
            break;
        }
    }
    updateOrAddKeyById(VoruzaAuthKeychainVersion, ns::Value(to));
}

void VoruzaAuthKeychainStore::printContents()
{
    if (!VoruzaAuthLogging::sharedLogger()->verboseAuthLogging())
        return;
    const auto mask = [](const std::optional<std::string>& token) {
        return descriptionOf(VoruzaAuthLogging::displayToken(token));
    };
    VORUZA_AUTH_DEBUG("VoruzaAuthKeychain contents:");
    VORUZA_AUTH_DEBUG("");
    VORUZA_AUTH_DEBUG("Keychain version: %@", descriptionOf(findKeyById(VoruzaAuthKeychainVersion)));
    VORUZA_AUTH_DEBUG("accessToken: %@", mask(accessToken()));
    VORUZA_AUTH_DEBUG("accessTokenExpiration: %@", descriptionOf(accessTokenExpiration()));
    VORUZA_AUTH_DEBUG("refreshToken: %@", mask(refreshToken()));
    VORUZA_AUTH_DEBUG("refreshTokenExpiration: %@", descriptionOf(refreshTokenExpiration()));
    VORUZA_AUTH_DEBUG("deviceToken: %@", mask(deviceToken()));
    VORUZA_AUTH_DEBUG("deviceTokenExpiration: %@", descriptionOf(deviceTokenExpiration()));
    VORUZA_AUTH_DEBUG("voruzaID: %@", descriptionOf(voruzaID()));
    VORUZA_AUTH_DEBUG("isEnterprise: %@", descriptionOf(isEnterprise()));
    VORUZA_AUTH_DEBUG("fullName: %@", descriptionOf(fullName()));
    VORUZA_AUTH_DEBUG("displayName: %@", descriptionOf(displayName()));
    VORUZA_AUTH_DEBUG("firstName: %@", descriptionOf(firstName()));
    VORUZA_AUTH_DEBUG("lastName: %@", descriptionOf(lastName()));
    VORUZA_AUTH_DEBUG("emailAddress: %@", descriptionOf(emailAddress()));
    VORUZA_AUTH_DEBUG("emailVerified: %@", descriptionOf(emailVerified()));
    VORUZA_AUTH_DEBUG("countryCode: %@", descriptionOf(countryCode()));
    VORUZA_AUTH_DEBUG("languages: %@", descriptionOf(languages()));
    VORUZA_AUTH_DEBUG("");
}

std::optional<std::string> VoruzaAuthKeychainStore::voruzaID()
{
    return text(VoruzaAuthKeychainVoruzaID);
}

std::optional<std::string> VoruzaAuthKeychainStore::hashedVoruzaID()
{
    const auto id = voruzaID();
    std::lock_guard lock(mutex_);
    if (id && !hashedVoruzaID_)
        hashedVoruzaID_ = hashOfVoruzaID(*id);
    return hashedVoruzaID_;
}

void VoruzaAuthKeychainStore::setHashedVoruzaID(std::optional<std::string> v)
{
    std::lock_guard lock(mutex_);
    hashedVoruzaID_ = std::move(v);
}

std::vector<std::string> VoruzaAuthKeychainStore::languages()
{
    auto list = voruza::auth::keychainLanguages(findKeyById(VoruzaAuthKeychainLanguages).value_or(""));
    std::lock_guard lock(mutex_);
    languages_ = list;
    return list;
}

void VoruzaAuthKeychainStore::setLanguages(std::vector<std::string> v)
{
    std::lock_guard lock(mutex_);
    languages_ = std::move(v);
}

std::optional<std::string> VoruzaAuthKeychainStore::text(const std::string& key)
{
    auto value = findKeyById(key);
    remember(key, value);
    return value;
}

std::optional<ns::Date> VoruzaAuthKeychainStore::date(const std::string& key)
{
    const auto stored = findKeyById(key);
    std::lock_guard lock(mutex_);
    // A missing item answers the date given last.
    if (!stored)
        return dates_[key];
    const auto parsed = voruza::auth::keychainDate(*stored);
    dates_[key] = parsed;
    return parsed;
}

void VoruzaAuthKeychainStore::remember(const std::string& key, std::optional<std::string> value)
{
    std::lock_guard lock(mutex_);
    texts_[key] = std::move(value);
}

void VoruzaAuthKeychainStore::rememberDate(const std::string& key, std::optional<ns::Date> value)
{
    std::lock_guard lock(mutex_);
    dates_[key] = value;
}
