#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

class Error;
using ErrorPtr = std::shared_ptr<const Error>;

// A byte range in UTF-8 text (the platform's NSRange counts UTF-16 units; see StringEncoding.h to convert).
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    bool operator==(const TextRange&) const = default;
};

// One match: range 0 is the whole match, 1... the capture groups (nullopt for a group that took no part).
struct TextCheckingResult {
    std::vector<std::optional<TextRange>> ranges;
    TextRange range() const { return *ranges.front(); }
    std::size_t numberOfRanges() const { return ranges.size(); }
    std::optional<TextRange> rangeAtIndex(std::size_t i) const { return i < ranges.size() ? ranges[i] : std::nullopt; }
};

// Regular expressions in ICU syntax, as the platform's NSRegularExpression uses. Immutable once made;
// safe to share between threads.
class RegularExpression {
public:
    enum Options : unsigned {
        CaseInsensitive = 1 << 0,
        AllowCommentsAndWhitespace = 1 << 1,
        IgnoreMetacharacters = 1 << 2,
        DotMatchesLineSeparators = 1 << 3,
        AnchorsMatchLines = 1 << 4,
        UseUnixLineSeparators = 1 << 5,
        UseUnicodeWordBoundaries = 1 << 6,
    };

    ~RegularExpression();
    // nullptr (and an error) for a pattern that does not compile.
    static std::shared_ptr<RegularExpression> create(std::string_view pattern, unsigned options = 0,
                                                     ErrorPtr* error = nullptr);

    const std::string& pattern() const { return pattern_; }
    std::size_t numberOfCaptureGroups() const;

    std::vector<TextCheckingResult> matchesInString(std::string_view text) const;
    std::optional<TextCheckingResult> firstMatchInString(std::string_view text) const;
    std::size_t numberOfMatchesInString(std::string_view text) const;
    // `replacement` may name groups as $1 and escape with a backslash.
    std::string stringByReplacingMatchesInString(std::string_view text, std::string_view replacement) const;

    // The text with every metacharacter escaped, so it matches itself.
    static std::string escapedPatternForString(std::string_view text);

private:
    struct Impl;
    explicit RegularExpression(std::string pattern, std::unique_ptr<Impl> impl);
    std::string pattern_;
    std::unique_ptr<Impl> impl_;
};

} // namespace ns
