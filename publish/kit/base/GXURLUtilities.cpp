#include "publish/kit/base/GXURLUtilities.h"

#include <vector>

ns::DictionaryPtr GXURLUtilities::paramsDictionaryFromQuery(std::string_view query)
{
    auto parameters = ns::Dictionary::create();
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t amp = query.find('&', start);
        pieces.push_back(query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start));
        if (amp == std::string_view::npos)
            break;
        start = amp + 1;
    }
    // Walked from the last piece to the first, so the first of a repeated key is the one left.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        const std::string_view piece = *it;
        if (piece.empty())
            continue;
        const std::size_t eq = piece.find('=');
        const std::string_view key = eq == std::string_view::npos ? piece : piece.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
        parameters->setObject(unescapeURLArgument(value).value_or(""), unescapeURLArgument(key).value_or(""));
    }
    return parameters;
}

ns::DictionaryPtr GXURLUtilities::paramsDictionaryFromURL(const ns::URL& url)
{
    const std::string& text = url.absoluteString();
    const std::size_t question = text.find('?');
    if (question == std::string::npos)
        return ns::Dictionary::create();
    const std::size_t hash = text.find('#', question);
    return paramsDictionaryFromQuery(std::string_view(text).substr(
        question + 1, hash == std::string::npos ? std::string::npos : hash - question - 1));
}

std::string GXURLUtilities::queryStringFromParamsDictionary(const ns::Dictionary& parameters)
{
    std::string out;
    for (const auto& [key, value] : parameters) {
        if (!out.empty())
            out += '&';
        out += escapeURLArgument(key);
        out += '=';
        out += escapeURLArgument(value.description());
    }
    return out;
}

GXURLUtilities::Range GXURLUtilities::rangeOfQueryForURLString(std::string_view text)
{
    const std::size_t hash = text.find('#');
    const std::size_t end = hash == std::string_view::npos ? text.size() : hash;
    const std::size_t question = text.find('?');
    if (question != std::string_view::npos) {
        // A "#" before the "?" leaves no query here.
        if (question > end)
            return {};
        return {question, end - question};
    }
    if (text.substr(0, end).find('=') != std::string_view::npos)
        return {0, end};
    return {};
}

std::optional<ns::URL> GXURLUtilities::URLbyDeletingQueryString(const ns::URL& url)
{
    std::string text = url.absoluteString();
    const Range range = rangeOfQueryForURLString(text);
    if (range.found())
        text.erase(range.location, range.length);
    return ns::URL::URLWithString(text);
}

std::optional<ns::URL> GXURLUtilities::URLbyMergingParameters(const ns::Dictionary& parameters, const ns::URL& url)
{
    const Range range = rangeOfQueryForURL(url);
    ns::DictionaryPtr merged;
    if (range.found()) {
        std::string_view query = std::string_view(url.absoluteString()).substr(range.location, range.length);
        if (!query.empty() && query.front() == '?')
            query.remove_prefix(1);
        merged = paramsDictionaryFromQuery(query);
    } else {
        merged = ns::Dictionary::create();
    }
    for (const auto& [key, value] : parameters)
        merged->setObject(value, key);
    std::string text = url.absoluteString();
    if (range.found())
        text.erase(range.location, range.length);
    if (!merged->empty())
        text += "?" + queryStringFromParamsDictionary(*merged);
    return ns::URL::URLWithString(text);
}

std::string GXURLUtilities::escapeURLArgument(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> GXURLUtilities::unescapeURLArgument(std::string_view text)
{
    std::string plus(text);
    for (char& c : plus)
        if (c == '+')
            c = ' ';
    return ns::percentDecode(plus);
}
