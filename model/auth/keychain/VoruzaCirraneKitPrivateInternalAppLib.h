#pragma once

#include "platform/security/Keychain.h"

#include <optional>
#include <string>

// The device identifier the maker's applications give the identity service: an HMAC-SHA256 (keyed by
// the device-identifier key, a setting) of a device UUID kept in the shared access group, so every
// application of the group that uses the same key reports the same identifier.
class VoruzaCirraneKitPrivateInternalAppLib {
public:
    // 64 lower-case hexadecimal digits; makes and stores the UUID on first use.
    static std::string getDeviceID();
    static std::optional<std::string> readStoredUUIDWithSSOGroup(const std::optional<std::string>& group);
    static void writeStoredUUIDWithUUID(const std::string& uuid, const std::optional<std::string>& group);
    static sec::GenericPasswordQuery constructQueryWithSSOGroup(const std::optional<std::string>& group);
};
