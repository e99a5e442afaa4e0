#pragma once

#include <string>
#include <string_view>

namespace ns {

// Upper case by the locale's own rules ("i" is "İ" in Turkish, "ß" becomes "SS"); the root locale's with "".
[[nodiscard]] std::string uppercaseStringWithLocale(std::string_view text, const std::string& localeIdentifier);
// Each word's first letter upper case and the rest lower (NSString's capitalizedString): "NEW YORK" is "New York".
[[nodiscard]] std::string capitalizedString(std::string_view text);

// The platform's caseInsensitiveCompare: below 0, 0 or above 0 as `a` sorts before, with or after `b`, comparing
// the texts' case-folded code points (no locale, no diacritics folded).
[[nodiscard]] int caseInsensitiveCompare(std::string_view a, std::string_view b);

} // namespace ns
