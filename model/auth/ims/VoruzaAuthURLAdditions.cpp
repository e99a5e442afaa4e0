/*
 * Turns the query of a URL into a dictionary of decoded names and values, and lengthens a URL by
 * escaping extra query text and joining it on. Reading undoes both plus signs and percent escapes,
 * while writing produces percent escapes only, so a blank goes out as %20.
 */
#include "model/auth/ims/VoruzaAuthURLAdditions.h"

#include <cctype>
#include <cstring>

namespace voruza::auth {

namespace {

std::optional<std::string> decodedPart(std::string part)
{
    // Plus signs are turned before decoding; done afterwards, a %2B that stands for a real plus
    // would become a blank too.
    for (char& c : part)
        if (c == '+')
            c = ' ';
    return ns::percentDecode(part);
}

} // namespace

ns::DictionaryPtr queries(const ns::URL& url)
{
    auto out = ns::Dictionary::create();
    const std::string& text = url.absoluteString();
    const std::size_t mark = text.find('?');
    if (mark == std::string::npos)
        return out;
    std::size_t at = mark;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == '&' || text[at] == '?'))
            ++at;
        if (at >= text.size())
            break;
        const std::size_t end = std::min(text.find('&', at), text.size());
        const std::string piece = text.substr(at, end - at);
        at = end;
        const std::size_t equals = piece.find('=');
        // For example "a=1&b&c=2=3" yields only a, since b has no equals sign and c has two.
        if (equals == std::string::npos || piece.find('=', equals + 1) != std::string::npos)
            continue;
        auto name = decodedPart(piece.substr(0, equals));
        auto value = decodedPart(piece.substr(equals + 1));
        if (name && value)
            out->setObject(ns::Value(*value), *name);
    }
    return out;
}

std::string URLEscaped(std::string_view text)
{
    static const char kept[] = "!#$&'()*+,-./:;=?@[]_~";
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes above 0x7F stay non-negative for isalnum and the shifts. Zero is
    // tested apart because strchr would match the terminator of the kept list.
    for (unsigned char c : text) {
        if (std::isalnum(c) && c < 0x80)
            out += char(c);
        else if (c != 0 && std::strchr(kept, c))
            out += char(c);
        else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::optional<ns::URL> URLByAppendingQueryString(const ns::URL& url, const std::string& query)
{
    if (query.empty())
        return url;
    // The percent sign is escaped as well, so the query must come in unescaped: a ready-made %20
    // would go out as %2520.
    return ns::URL::URLWithString(url.absoluteString() + (url.query() ? "&" : "?") + URLEscaped(query));
}

} // namespace voruza::auth
