#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns::testing {

// ECMAScript regular expressions, as std::regex reads them, for tests' checks of generated names, paths and
// dates. std::regex is instantiated here once: named in a test, its engine was instantiated again in each test
// program that did (about three seconds of that program's compile).

// Whether `pattern` matches the whole of `text`.
[[nodiscard]] bool regexMatches(std::string_view text, std::string_view pattern);
// The groups of a match of the whole of `text`, the match itself first; nothing when it does not match.
[[nodiscard]] std::optional<std::vector<std::string>> regexMatch(std::string_view text, std::string_view pattern);
// The groups of the first match anywhere in `text`, the match itself first; nothing when there is none.
[[nodiscard]] std::optional<std::vector<std::string>> regexSearch(std::string_view text, std::string_view pattern);
// `text` with every match replaced by `replacement`, whose `$&` and `$1`... name the match and its groups.
[[nodiscard]] std::string regexReplace(std::string_view text, std::string_view pattern, std::string_view replacement);
// `text` with every match replaced by what `replacement` gives for it, called in order.
[[nodiscard]] std::string regexReplaceEach(std::string_view text, std::string_view pattern,
                                           const std::function<std::string(const std::string& match)>& replacement);

} // namespace ns::testing
