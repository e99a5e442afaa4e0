/*
 * Finds links in UTF-8 text with one regular expression and gives each as a UTF-16 range and a
 * URL. linksInString takes the byte range of each match, trims closing punctuation, converts both
 * ends to UTF-16 units and adds a scheme chosen by the capture group that matched. detectLinks
 * runs the same search on a background queue and passes the result on to the main queue. The state
 * shared between calls is the compiled expression, which is built once.
 */
#include "platform/foundation/text/LinkDetector.h"

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/text/RegularExpression.h"

#include <algorithm>
#include <memory>

namespace ns {

namespace {

// Group 1: a URL with its scheme; 2: an e-mail address; 3: a "www." host; 4: a bare host under a known domain.
// The look-behinds keep a match from starting inside a word, an address or a longer host.
constexpr const char* kPattern =
    R"((?<![\p{L}\p{N}])((?:https?|ftp)://[^\s<>"{}|\\^`]+))"
    R"(|(?<![\p{L}\p{N}._%+-])([\p{L}\p{N}._%+-]+@(?:[\p{L}\p{N}](?:[\p{L}\p{N}-]*[\p{L}\p{N}])?\.)+\p{L}{2,}))"
    R"(|(?<![\p{L}\p{N}.@/-])(www\.(?:[\p{L}\p{N}](?:[\p{L}\p{N}-]*[\p{L}\p{N}])?\.)*[\p{L}\p{N}]{2,}(?::\d{1,5})?(?:[/?#][^\s<>"]*)?))"
    R"(|(?<![\p{L}\p{N}.@/-])((?:[\p{L}\p{N}](?:[\p{L}\p{N}-]*[\p{L}\p{N}])?\.)+)"
    R"((?:com|org|net|edu|gov|int|mil|info|biz|name|pro|io|co|me|tv|app|dev|art|design|us|uk|de|fr|jp|cn|ru|it|es)"
    R"(|nl|eu|ca|au|in|br|ch|se|no|fi|dk|pl|be|at|kr|mx)(?![\p{L}\p{N}-])(?::\d{1,5})?(?:[/?#][^\s<>"]*)?))";

const RegularExpression& expression()
{
    // Built on the first call and kept; C++ runs this initialiser once even when threads race to
    // it. create returns null for a pattern that does not compile, so an edit to kPattern must
    // leave it valid for the dereference below.
    static const std::shared_ptr<RegularExpression> regex =
        RegularExpression::create(kPattern, RegularExpression::CaseInsensitive);
    return *regex;
}

// Closing punctuation ends a sentence, not a link; a bracket closes the link only when the link opened it.
std::string_view trimmed(std::string_view link)
{
    while (!link.empty()) {
        const char last = link.back();
        if (std::string_view(".,;:!?'\"").find(last) != std::string_view::npos) {
            link.remove_suffix(1);
            continue;
        }
        if (last == ')' || last == ']') {
            const char open = last == ')' ? '(' : '[';
            // With "a_(b))." the full stop goes first, then one ")" because there are two against
            // one "(", and the loop stops at "a_(b)".
            if (std::count(link.begin(), link.end(), open) < std::count(link.begin(), link.end(), last)) {
                link.remove_suffix(1);
                continue;
            }
        }
        break;
    }
    return link;
}

} // namespace

std::vector<LinkMatch> LinkDetector::linksInString(std::string_view text)
{
    std::vector<LinkMatch> out;
    // Offsets convert between UTF-8 and UTF-16 only over whole characters.
    if (!isValidUTF8(text)) {
        return out;
    }
    for (const TextCheckingResult& match : expression().matchesInString(text)) {
        // Each alternative of the pattern holds one capture group, so the first group with a range
        // tells which alternative matched. Adding or reordering groups shifts these numbers and
        // the scheme tests below.
        std::size_t kind = 1;
        while (kind < match.numberOfRanges() && !match.rangeAtIndex(kind)) {
            ++kind;
        }
        const TextRange bytes = match.range();
        const std::string_view link = trimmed(text.substr(bytes.location, bytes.length));
        if (link.empty()) {
            continue;
        }
        const auto start = utf16OffsetFromUTF8(text, bytes.location);
        // trimmed cuts single-byte characters off the end, so the start stands and this end still
        // falls between characters. After "é " a link at byte 3 starts at unit 2.
        const auto end = utf16OffsetFromUTF8(text, bytes.location + link.size());
        if (!start || !end || *end <= *start) {
            continue;
        }
        std::string url(link);
        if (kind == 2) {
            url = "mailto:" + url;
        } else if (kind >= 3) {
            url = "http://" + url;
        }
        out.push_back(LinkMatch{{*start, *end - *start}, std::move(url)});
    }
    return out;
}

void LinkDetector::detectLinks(std::string text, std::function<void(std::vector<LinkMatch>)> completion)
{
    // The block owns the text, so the views linksInString takes of it stay valid after the caller
    // has returned.
    dispatch::async(dispatch::globalQueue(dispatch::Priority::Background),
                    [text = std::move(text), completion = std::move(completion)]() mutable {
                        auto links = linksInString(text);
                        dispatch::async(dispatch::mainQueue(),
                                        [links = std::move(links), completion = std::move(completion)]() mutable {
                                            completion(std::move(links));
                                        });
                    });
}

} // namespace ns
