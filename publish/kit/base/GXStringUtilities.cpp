#include "publish/kit/base/GXStringUtilities.h"

#include "platform/foundation/text/NumberFormatter.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/urls/URL.h"
#include "publish/kit/base/GXURLUtilities.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The code points of a UTF-8 text; a malformed byte stands for itself, so it never counts as white space.
std::vector<std::uint32_t> codePoints(std::string_view text)
{
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + std::size_t(extra) > text.size() - 1) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            cp = cp << 6 | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += std::size_t(extra) + 1;
    }
    return out;
}

// Unicode's space separators (Zs).
bool isSpaceSeparator(std::uint32_t c)
{
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool isWhitespaceOrNewline(std::uint32_t c)
{
    return isSpaceSeparator(c) || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

bool GXStringUtilities::isWhitespaceAndNewlinesString(const std::optional<std::string>& text)
{
    if (!text)
        return true;
    for (std::uint32_t c : codePoints(*text))
        if (!isWhitespaceOrNewline(c))
            return false;
    return true;
}

std::string GXStringUtilities::stringByTrimmingString(std::string_view text)
{
    // The other space separators are multi-byte; trimmed by their code points at the ends.
    auto leadingSpace = [](std::string_view t) -> std::size_t {
        if (t.empty())
            return 0;
        if (isSpaceOrTab(t.front()))
            return 1;
        const auto points = codePoints(t.substr(0, std::min<std::size_t>(4, t.size())));
        if (!points.empty() && points.front() > 0x7F && isSpaceSeparator(points.front()))
            return points.front() < 0x800 ? 2 : 3;
        return 0;
    };
    auto trailingSpace = [](std::string_view t) -> std::size_t {
        if (t.empty())
            return 0;
        if (isSpaceOrTab(t.back()))
            return 1;
        for (std::size_t n = 2; n <= 3 && n <= t.size(); ++n) {
            const auto points = codePoints(t.substr(t.size() - n));
            if (points.size() == 1 && points.front() > 0x7F && isSpaceSeparator(points.front()))
                return n;
        }
        return 0;
    };
    while (std::size_t n = leadingSpace(text))
        text.remove_prefix(n);
    while (std::size_t n = trailingSpace(text))
        text.remove_suffix(n);
    return std::string(text);
}

std::string GXStringUtilities::encodeUrlString(std::string_view text)
{
    return GXURLUtilities::escapeURLArgument(text);
}

std::string GXStringUtilities::decodeUrlString(std::string_view text)
{
    if (auto decoded = ns::percentDecode(text))
        return *decoded;
    return std::string(text);
}

std::string GXStringUtilities::localizedStringValue(double number)
{
    // Made once, in the locale of that moment, and kept: a later locale change does not reach it.
    static const std::unique_ptr<ns::NumberFormatter> formatter = [] {
        auto f = std::make_unique<ns::NumberFormatter>();
        f->setLocale(ns::Locale::currentLocaleIdentifier());
        f->setNumberStyle(ns::NumberFormatter::Style::Decimal);
        return f;
    }();
    return formatter->stringFromNumber(number);
}
