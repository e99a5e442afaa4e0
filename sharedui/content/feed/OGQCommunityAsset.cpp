/*
 * Picks one cover address from a table keyed by width. The keys are read as integers and compared
 * with the wanted width in screen pixels, and the winner's address is then checked for its scheme.
 * An empty table, a value that isn't text or another scheme gives no address.
 */
#include "sharedui/content/feed/OGQCommunityAsset.h"

#include "sharedui/base/OGQUIUtilities.h"

#include <cctype>
#include <cstdint>

namespace {

// As the platform reads a number from text: leading blanks, a sign and digits; anything else is 0.
std::int64_t integerOf(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Leaves room for any next digit, so the multiplication below can't overflow; larger
        // numbers stop at the end of the range.
        if (value > (INT64_MAX - 9) / 10)
            return negative ? INT64_MIN : INT64_MAX;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

} // namespace

std::optional<ns::URL> OGQCommunityAsset::imageURLFromDictionary(const ns::DictionaryPtr& covers,
                                                                 std::int64_t desiredImageWidth)
{
    if (!covers || covers->count() == 0)
        return std::nullopt;
    const double scale = OGQUIScreenMainScreenScale();
    // 100 points at scale 2 become 200 pixels; a scale of zero or less counts as 1.
    const auto target = std::int64_t(double(desiredImageWidth) * (scale > 0 ? scale : 1));
    std::optional<std::string> chosenKey;
    std::int64_t chosen = 0;
    for (const auto& [key, value] : *covers) {
        const std::int64_t width = integerOf(key);
        // Below the target a wider cover wins; from the target up, only a narrower one that still
        // reaches it. For 200, the widths 100, 400, 230 choose each in turn and end at 230.
        if (!chosenKey || (chosen < target && width > chosen) ||
            (chosen >= target && target <= width && width < chosen)) {
            chosenKey = key;
            chosen = width;
        }
    }
    const std::string* address = covers->objectForKey(*chosenKey).string();
    if (!address)
        return std::nullopt;
    auto url = ns::URL::URLWithString(*address);
    std::string scheme = url ? url->scheme() : std::string();
    for (char& c : scheme)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    return url;
}
