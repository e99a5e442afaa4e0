#pragma once

#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text forms in which the keychain stores keep their values.
namespace voruza::auth {

// A string unchanged, a date as its seconds since 1970 with "%f", a number as its digits, anything else
// as its description; nullopt for nil.
std::optional<std::string> keychainText(const ns::Value& value);
// Seconds since 1970 at full precision; nullopt for text that is not a number.
std::optional<ns::Date> keychainDate(std::string_view text);
// A whole decimal number, as a decimal-style number formatter reads it; nullopt otherwise.
std::optional<double> keychainNumber(std::string_view text);
// Split at every ","; an empty text is an empty list.
std::vector<std::string> keychainLanguages(std::string_view text);
std::string joinedLanguages(const std::vector<std::string>& languages);

} // namespace voruza::auth
