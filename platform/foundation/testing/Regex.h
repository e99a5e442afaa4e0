#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns::testing {

// Checks of generated names, paths and dates by the platform's regular expressions (ns::RegularExpression, ICU's
// syntax), as the product reads them; a pattern that does not compile throws.

// Whether `pattern` matches the whole of `text`.
[[nodiscard]] bool regexMatches(std::string_view text, std::string_view pattern);
// The groups of a match of the whole of `text`, the match itself first; nothing when it does not match.
[[nodiscard]] std::optional<std::vector<std::string>> regexMatch(std::string_view text, std::string_view pattern);
// The groups of the first match anywhere in `text`, the match itself first; nothing when there is none.
[[nodiscard]] std::optional<std::vector<std::string>> regexSearch(std::string_view text, std::string_view pattern);
// `text` with every match replaced by `replacement`, whose `$0` and `$1`... name the match and its groups.
[[nodiscard]] std::string regexReplace(std::string_view text, std::string_view pattern, std::string_view replacement);
// `text` with every match replaced by what `replacement` gives for it, called in order.
[[nodiscard]] std::string regexReplaceEach(std::string_view text, std::string_view pattern,
                                           const std::function<std::string(const std::string& match)>& replacement);

} // namespace ns::testing
