/*
 * Keeps a device token and its expiration date as keychain items under a configured service and an
 * access group, beside a version and an indicator of the environment they belong to. Opening sets
 * the service and group, then brings the version up to date. Reads through findKeyById compare the
 * indicator with the current environment and wipe the token items on a difference; writes through
 * updateOrAddKeyById record the environment but wipe nothing. The internal variants skip the
 * comparison. The mutex guards the group and the cached values, not the keychain calls.
 */
#include "model/auth/keychain/VoruzaAuthSharedKeychain.h"

#include "model/auth/keychain/VoruzaAuthEnvironment.h"
#include "model/auth/keychain/VoruzaAuthKeychainText.h"

#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/security/Keychain.h"

#include <cmath>

std::string VoruzaAuthSharedKeychainKey()
{
    return ns::AppConfiguration::stringForKey(ns::AppConfiguration::kSharedKeychainPrefix);
}

VoruzaAuthSharedKeychain::VoruzaAuthSharedKeychain() = default;

std::shared_ptr<VoruzaAuthSharedKeychain> VoruzaAuthSharedKeychain::sharedKeychain()
{
    // Created and opened on the first call, once per process, so the prefix and the bundle's group
    // are read at that moment and not again.
    static const auto store = create();
    return store;
}

std::shared_ptr<VoruzaAuthSharedKeychain> VoruzaAuthSharedKeychain::create()
{
    auto store = std::make_shared<VoruzaAuthSharedKeychain>();
    store->open();
    return store;
}

void VoruzaAuthSharedKeychain::open()
{
    // The queries are built from the service and the group, so both must be set before the first
    // lookup below.
    service_ = VoruzaAuthSharedKeychainKey();
    const ns::Value group = ns::Bundle::mainBundle()->infoValue(VoruzaAuthSharedKeychainAccessGroup);
    setGroupID(group.isString() ? std::optional<std::string>(group.stringOr()) : std::nullopt);

    // A changed or missing indicator also gives nullopt here, after the tokens are wiped, and the
    // current version is then written over whatever version was stored.
    const auto version = findKeyById(VoruzaAuthSharedKeychainVersion);
    if (!version) {
        updateOrAddKeyById(VoruzaAuthSharedKeychainVersion, ns::Value(VoruzaAuthSharedKeychainCurrentVersion));
        return;
    }
    const auto number = voruza::auth::keychainNumber(*version);
    // With the current version 7, a stored 6 gives 6 <= 6 and is reset, while 7 or a higher number
    // is kept. Text that is no number is reset too.
    if (!number || long(std::trunc(*number)) <= VoruzaAuthSharedKeychainCurrentVersion - 1) {
        deleteKeyById(VoruzaAuthSharedKeychainEnvironmentIndicator);
        resetTokens();
        // Without the check, so that the indicator stays dropped until the next read records it.
        internalUpdateOrAddKeyById(VoruzaAuthSharedKeychainVersion, ns::Value(VoruzaAuthSharedKeychainCurrentVersion));
    }
}

std::optional<std::string> VoruzaAuthSharedKeychain::groupID()
{
    std::lock_guard lock(mutex_);
    return groupID_;
}

void VoruzaAuthSharedKeychain::setGroupID(std::optional<std::string> group)
{
    std::lock_guard lock(mutex_);
    groupID_ = std::move(group);
}

std::string VoruzaAuthSharedKeychain::group()
{
    // No group is stored and matched as the empty one.
    return groupID().value_or("");
}

std::optional<std::string> VoruzaAuthSharedKeychain::findKeyById(const std::string& key)
{
    if (environmentHasChanged()) {
        resetTokens();
        return std::nullopt;
    }
    return internalFindKeyById(key);
}

std::optional<std::string> VoruzaAuthSharedKeychain::internalFindKeyById(const std::string& key)
{
    std::string data;
    if (sec::Keychain::copyMatching({service_, key, group()}, data) != sec::errSecSuccess)
        return std::nullopt;
    return data;
}

bool VoruzaAuthSharedKeychain::updateOrAddKeyById(const std::string& key, const ns::Value& value)
{
    environmentHasChanged();
    return internalUpdateOrAddKeyById(key, value);
}

bool VoruzaAuthSharedKeychain::internalUpdateOrAddKeyById(const std::string& key, const ns::Value& value)
{
    const auto text = voruza::auth::keychainText(value);
    // A value without a text form is refused before the keychain is touched, so the item already
    // stored stays as it was.
    if (!text)
        return false;
    const sec::OSStatus status = sec::Keychain::store({service_, key, group()}, *text);
    return status == sec::errSecSuccess || status == sec::errSecItemNotFound;
}

bool VoruzaAuthSharedKeychain::deleteKeyById(const std::string& key)
{
    const sec::OSStatus status = sec::Keychain::deleteMatching({service_, key, group()});
    // An item that was already missing counts as deleted, so repeating a delete succeeds.
    return status == sec::errSecSuccess || status == sec::errSecItemNotFound;
}

bool VoruzaAuthSharedKeychain::environmentHasChanged()
{
    // The internal read and write are needed here: findKeyById and updateOrAddKeyById call this
    // method, and using them would recurse without end.
    const auto stored = internalFindKeyById(VoruzaAuthSharedKeychainEnvironmentIndicator);
    const auto number = stored ? voruza::auth::keychainNumber(*stored) : std::nullopt;
    const std::int64_t current = VoruzaAuthEnvironment::current();
    // A missing indicator, or one that is no number, counts as a change. A stored 3 with a current
    // 4 gives true and leaves 4 behind, so once that write succeeds the next call gives false.
    if (number && *number == double(current))
        return false;
    internalUpdateOrAddKeyById(VoruzaAuthSharedKeychainEnvironmentIndicator, ns::Value(current));
    return true;
}

void VoruzaAuthSharedKeychain::resetTokens()
{
    deleteKeyById(VoruzaAuthSharedKeychainDeviceToken);
    deleteKeyById(VoruzaAuthSharedKeychainDeviceTokenExpiration);
}

std::optional<std::string> VoruzaAuthSharedKeychain::deviceToken()
{
    auto token = findKeyById(VoruzaAuthSharedKeychainDeviceToken);
    setDeviceToken(token);
    return token;
}

std::optional<ns::Date> VoruzaAuthSharedKeychain::deviceTokenExpiration()
{
    // The lookup comes before the lock because findKeyById reaches group(), which locks the same
    // non-recursive mutex. When the item is missing, the date last read or set is returned.
    const auto stored = findKeyById(VoruzaAuthSharedKeychainDeviceTokenExpiration);
    std::lock_guard lock(mutex_);
    if (stored)
        deviceTokenExpiration_ = voruza::auth::keychainDate(*stored);
    return deviceTokenExpiration_;
}

void VoruzaAuthSharedKeychain::setDeviceToken(std::optional<std::string> token)
{
    std::lock_guard lock(mutex_);
    deviceToken_ = std::move(token);
}

void VoruzaAuthSharedKeychain::setDeviceTokenExpiration(std::optional<ns::Date> date)
{
    std::lock_guard lock(mutex_);
    deviceTokenExpiration_ = date;
}
