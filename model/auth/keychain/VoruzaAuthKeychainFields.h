#pragma once

#include <array>

// The items a reset deletes, in order: tokens and expirations, the account id, then the profile fields.
namespace voruza::auth {

inline constexpr std::array<const char*, 8> kTokenKeys = {
    "AccessToken",           "DeviceToken",           "RefreshToken",           "ContinuationToken",
    "AccessTokenExpiration", "DeviceTokenExpiration", "RefreshTokenExpiration", "VoruzaID"};
inline constexpr std::array<const char*, 11> kProfileKeys = {
    "IsEnterprise",  "FullName",    "DisplayName", "FirstName", "LastName", "Email",
    "EmailVerified", "PhoneNumber", "CountryCode", "UtcOffset", "Languages"};

} // namespace voruza::auth
