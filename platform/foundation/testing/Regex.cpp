#include "platform/foundation/testing/Regex.h"

#include <iterator>
#include <regex>

namespace ns::testing {

namespace {

std::vector<std::string> groups(const std::match_results<std::string_view::const_iterator>& m)
{
    std::vector<std::string> out;
    out.reserve(m.size());
    for (const auto& g : m)
        out.push_back(g.str());
    return out;
}

} // namespace

bool regexMatches(std::string_view text, std::string_view pattern)
{
    return std::regex_match(text.begin(), text.end(), std::regex(pattern.begin(), pattern.end()));
}

std::optional<std::vector<std::string>> regexMatch(std::string_view text, std::string_view pattern)
{
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_match(text.begin(), text.end(), m, std::regex(pattern.begin(), pattern.end())))
        return std::nullopt;
    return groups(m);
}

std::optional<std::vector<std::string>> regexSearch(std::string_view text, std::string_view pattern)
{
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_search(text.begin(), text.end(), m, std::regex(pattern.begin(), pattern.end())))
        return std::nullopt;
    return groups(m);
}

std::string regexReplace(std::string_view text, std::string_view pattern, std::string_view replacement)
{
    std::string out;
    std::regex_replace(std::back_inserter(out), text.begin(), text.end(), std::regex(pattern.begin(), pattern.end()),
                       std::string(replacement));
    return out;
}

std::string regexReplaceEach(std::string_view text, std::string_view pattern,
                             const std::function<std::string(const std::string& match)>& replacement)
{
    const std::regex re(pattern.begin(), pattern.end());
    std::string out;
    auto at = text.begin();
    for (std::regex_iterator<std::string_view::const_iterator> it(text.begin(), text.end(), re), end; it != end; ++it) {
        out.append(at, (*it)[0].first);
        out += replacement(it->str());
        at = (*it)[0].second;
    }
    out.append(at, text.end());
    return out;
}

} // namespace ns::testing
