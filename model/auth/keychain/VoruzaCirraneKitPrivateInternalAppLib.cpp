/*
 * Derives a stable device identifier from a UUID kept in the keychain. getDeviceID reads the UUID,
 * makes and stores one if none is found, and returns a keyed hash of it. The item shares its
 * service with VoruzaAuthSharedKeychain but has its own account, so wiping the tokens there leaves
 * the identifier unchanged.
 */
#include "model/auth/keychain/VoruzaCirraneKitPrivateInternalAppLib.h"

#include "model/auth/keychain/VoruzaAuthSharedKeychain.h"

#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/UUID.h"
#include "platform/security/Digest.h"

namespace {

// Stored UUIDs are found by this account name; another name would give every device a new
// identifier.
constexpr const char kDeviceUUIDAccount[] = "A0AE4879-A8D3-5ABE-BA05-5A2E95813E2E";

} // namespace

sec::GenericPasswordQuery
VoruzaCirraneKitPrivateInternalAppLib::constructQueryWithSSOGroup(const std::optional<std::string>& group)
{
    return {VoruzaAuthSharedKeychainKey(), kDeviceUUIDAccount, group.value_or("")};
}

std::optional<std::string>
VoruzaCirraneKitPrivateInternalAppLib::readStoredUUIDWithSSOGroup(const std::optional<std::string>& group)
{
    std::string data;
    // An empty item counts as none, so getDeviceID replaces it with a new UUID.
    if (sec::Keychain::copyMatching(constructQueryWithSSOGroup(group), data) != sec::errSecSuccess || data.empty())
        return std::nullopt;
    return data;
}

void VoruzaCirraneKitPrivateInternalAppLib::writeStoredUUIDWithUUID(const std::string& uuid,
                                                                    const std::optional<std::string>& group)
{
    // One call replaces the item, so a failed write keeps the old UUID.
    sec::Keychain::store(constructQueryWithSSOGroup(group), uuid);
}

std::string VoruzaCirraneKitPrivateInternalAppLib::getDeviceID()
{
    const ns::Value groupValue = ns::Bundle::mainBundle()->infoValue(VoruzaAuthSharedKeychainAccessGroup);
    const std::optional<std::string> group =
        groupValue.isString() ? std::optional<std::string>(groupValue.stringOr()) : std::nullopt;
    auto uuid = readStoredUUIDWithSSOGroup(group);
    if (!uuid) {
        uuid = ns::UUID::create().UUIDString();
        writeStoredUUIDWithUUID(*uuid, group);
    }
    const std::string key = ns::AppConfiguration::stringForKey(ns::AppConfiguration::kDeviceIdentifierKey);
    // The suffix is part of the hashed message, so changing it changes the identifier as surely as
    // a new key or UUID. The 32-byte digest becomes 64 digits.
    return sec::hexString(sec::hmacSHA256(key, *uuid + "_iOS_"));
}
