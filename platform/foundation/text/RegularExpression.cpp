/*
 * Compiles ICU patterns and runs them over UTF-8 text, giving matches as byte ranges. create turns
 * a pattern and options into a shared object or an error. The search methods go through
 * withMatcher, which makes a fresh matcher for each call, so the object shared between threads is
 * just the constant compiled pattern. resultOf copies a match out of the matcher before the next
 * find overwrites it.
 */
#include "platform/foundation/text/RegularExpression.h"

#include "platform/foundation/objects/Error.h"

#include <unicode/regex.h>
#include <unicode/utext.h>

namespace ns {

struct RegularExpression::Impl {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

// Runs `fn(matcher)` with a matcher over UTF-8 text, so match positions come back as byte offsets.
template <typename Fn> void withMatcher(const icu::RegexPattern& pattern, std::string_view text, Fn fn)
{
    UErrorCode status = U_ZERO_ERROR;
    // The UText reads the caller's bytes in place, so `text` must live until `fn` returns. ICU
    // reports positions in the text's native index, which for UTF-8 is the byte offset.
    UText* ut = utext_openUTF8(nullptr, text.data(), int64_t(text.size()), &status);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(status));
    // On failure `fn` does not run and the caller's initial value stands: no matches, a count of
    // 0, or the text unchanged.
    if (U_SUCCESS(status)) {
        matcher->reset(ut);
        fn(*matcher);
    }
    utext_close(ut);
}

// Needs a matcher whose last find succeeded. There is one entry for each group, taking part or
// not, so an index is the group's number: "(a)|(b)" on "xb" gives {1,1}, nullopt, {1,1}.
TextCheckingResult resultOf(icu::RegexMatcher& m)
{
    TextCheckingResult r;
    UErrorCode status = U_ZERO_ERROR;
    int32_t groups = m.groupCount();
    for (int32_t g = 0; g <= groups; ++g) {
        int64_t start = m.start64(g, status), end = m.end64(g, status);
        if (U_FAILURE(status) || start < 0)
            r.ranges.emplace_back(std::nullopt);
        else
            r.ranges.emplace_back(TextRange{std::size_t(start), std::size_t(end - start)});
        // ICU calls do nothing once the status holds a failure, so it is cleared to keep one
        // group's error from the next.
        status = U_ZERO_ERROR;
    }
    return r;
}

} // namespace

RegularExpression::RegularExpression(std::string pattern, std::unique_ptr<Impl> impl)
    : pattern_(std::move(pattern)), impl_(std::move(impl))
{
}

RegularExpression::~RegularExpression() = default;

std::shared_ptr<RegularExpression> RegularExpression::create(std::string_view pattern, unsigned options,
                                                             ErrorPtr* error)
{
    // The options are this class's own bits and differ from ICU's flags, so each is translated by
    // hand; a new option needs a line here.
    uint32_t flags = 0;
    if (options & CaseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & AllowCommentsAndWhitespace)
        flags |= UREGEX_COMMENTS;
    if (options & IgnoreMetacharacters)
        flags |= UREGEX_LITERAL;
    if (options & DotMatchesLineSeparators)
        flags |= UREGEX_DOTALL;
    if (options & AnchorsMatchLines)
        flags |= UREGEX_MULTILINE;
    if (options & UseUnixLineSeparators)
        flags |= UREGEX_UNIX_LINES;
    if (options & UseUnicodeWordBoundaries)
        flags |= UREGEX_UWORD;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    auto impl = std::make_unique<Impl>();
    impl->pattern.reset(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), int32_t(pattern.size()))), flags, parseError,
        status));
    // `error` is written only on this path, so after a success it still holds whatever the caller
    // had in it.
    if (U_FAILURE(status) || !impl->pattern) {
        if (error) {
            auto info = Dictionary::create();
            info->setObject("The value \u201C" + std::string(pattern) + "\u201D is invalid.", kLocalizedDescriptionKey);
            info->setObject(std::string(u_errorName(status)), kLocalizedFailureReasonErrorKey);
            *error = Error::create(kCocoaErrorDomain, 2048, info);
        }
        return nullptr;
    }
    // The constructor is private, which std::make_shared could not reach.
    return std::shared_ptr<RegularExpression>(new RegularExpression(std::string(pattern), std::move(impl)));
}

std::size_t RegularExpression::numberOfCaptureGroups() const
{
    std::size_t n = 0;
    // The group count belongs to the pattern, so an empty text and no search are enough.
    withMatcher(*impl_->pattern, {}, [&](icu::RegexMatcher& m) { n = std::size_t(m.groupCount()); });
    return n;
}

std::vector<TextCheckingResult> RegularExpression::matchesInString(std::string_view text) const
{
    std::vector<TextCheckingResult> out;
    withMatcher(*impl_->pattern, text, [&](icu::RegexMatcher& m) {
        // find goes on from the end of the last match and steps forward after an empty one, so the
        // loop ends: "a*" on "ba" gives {0,0}, {1,1} and {2,0}.
        while (m.find())
            out.push_back(resultOf(m));
    });
    return out;
}

std::optional<TextCheckingResult> RegularExpression::firstMatchInString(std::string_view text) const
{
    std::optional<TextCheckingResult> out;
    withMatcher(*impl_->pattern, text, [&](icu::RegexMatcher& m) {
        if (m.find())
            out = resultOf(m);
    });
    return out;
}

std::size_t RegularExpression::numberOfMatchesInString(std::string_view text) const
{
    // Builds every result just to count them, so it costs as much as matchesInString.
    return matchesInString(text).size();
}

std::string RegularExpression::stringByReplacingMatchesInString(std::string_view text,
                                                                std::string_view replacement) const
{
    std::string out(text);
    withMatcher(*impl_->pattern, text, [&](icu::RegexMatcher& m) {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString result = m.replaceAll(
            icu::UnicodeString::fromUTF8(icu::StringPiece(replacement.data(), int32_t(replacement.size()))), status);
        // A replacement that names a group the pattern lacks, such as $9 with one group, fails
        // here and the text comes back unreplaced. On success the copy must be cleared first,
        // because toUTF8String appends.
        if (U_SUCCESS(status)) {
            out.clear();
            result.toUTF8String(out);
        }
    });
    return out;
}

std::string RegularExpression::escapedPatternForString(std::string_view text)
{
    std::string out;
    for (char c : text) {
        // The escaped characters are all ASCII, and the bytes of a multi-byte UTF-8 character
        // never are, so going byte by byte cannot split one. "a.b(c)" becomes "a\.b\(c\)".
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace ns
