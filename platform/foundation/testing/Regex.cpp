/*
 * Compiles the pattern afresh on each call and leaves the matching to RegularExpression.
 * Whole-text checks go through wholly(), which anchors the pattern at both ends, while searches
 * and replacements use compiled() directly. The groups of a match are copied into strings, so a
 * result does not depend on the caller's text afterwards.
 */
#include "platform/foundation/testing/Regex.h"

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/text/RegularExpression.h"

#include <stdexcept>

namespace ns::testing {

namespace {

// A pattern that does not compile is the test's own mistake: it throws, and the test fails there.
std::shared_ptr<RegularExpression> compiled(std::string_view pattern)
{
    ErrorPtr error;
    auto expression = RegularExpression::create(pattern, 0, &error);
    if (!expression)
        throw std::invalid_argument("a test's regular expression does not compile: " + std::string(pattern));
    return expression;
}

// Matching the whole text: the pattern between the text's start and its very end (not before a last newline).
std::shared_ptr<RegularExpression> wholly(std::string_view pattern)
{
    // Without the group, "a|b" would become \Aa|b\z and find a match in "ax". Being non-capturing,
    // it leaves the pattern's own group numbers as they were.
    return compiled("\\A(?:" + std::string(pattern) + ")\\z");
}

std::vector<std::string> groups(std::string_view text, const TextCheckingResult& match)
{
    std::vector<std::string> out;
    out.reserve(match.ranges.size());
    // A group that took no part in the match has no range; it becomes an empty string so that
    // later groups keep their index.
    for (const auto& range : match.ranges)
        out.push_back(range ? std::string(text.substr(range->location, range->length)) : std::string());
    return out;
}

} // namespace

bool regexMatches(std::string_view text, std::string_view pattern)
{
    return wholly(pattern)->firstMatchInString(text).has_value();
}

std::optional<std::vector<std::string>> regexMatch(std::string_view text, std::string_view pattern)
{
    const auto match = wholly(pattern)->firstMatchInString(text);
    if (!match)
        return std::nullopt;
    return groups(text, *match);
}

std::optional<std::vector<std::string>> regexSearch(std::string_view text, std::string_view pattern)
{
    const auto match = compiled(pattern)->firstMatchInString(text);
    if (!match)
        return std::nullopt;
    return groups(text, *match);
}

std::string regexReplace(std::string_view text, std::string_view pattern, std::string_view replacement)
{
    return compiled(pattern)->stringByReplacingMatchesInString(text, replacement);
}

std::string regexReplaceEach(std::string_view text, std::string_view pattern,
                             const std::function<std::string(const std::string& match)>& replacement)
{
    std::string out;
    std::size_t at = 0;
    for (const TextCheckingResult& match : compiled(pattern)->matchesInString(text)) {
        const TextRange range = match.range();
        // `at` is the end of the previous match: with "a1b22" and \d+ it goes 0, 2, 5, and this
        // line copies "a", then "b".
        out.append(text.substr(at, range.location - at));
        out += replacement(std::string(text.substr(range.location, range.length)));
        at = range.location + range.length;
    }
    out.append(text.substr(at));
    return out;
}

} // namespace ns::testing
