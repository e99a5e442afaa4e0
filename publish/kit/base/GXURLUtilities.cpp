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
    const std::string_view text = url.absoluteString();
    const std::size_t hash = text.find('#');
    const std::size_t question = text.substr(0, hash).find('?');
    if (question == std::string_view::npos)
        return ns::Dictionary::create();
    return paramsDictionaryFromQuery(
        text.substr(question + 1, hash == std::string_view::npos ? std::string_view::npos : hash - question - 1));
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
    // A "?" after the first "#" belongs to the fragment.
    const std::size_t hash = text.find('#');
    const std::size_t end = hash == std::string_view::npos ? text.size() : hash;
    const std::size_t question = text.substr(0, end).find('?');
    if (question != std::string_view::npos)
        return {question, end - question};
    // A bare "a=1&b=2" is all query; a URL with a scheme is not, whatever its path holds, or merging would
    // take it apart.
    const auto url = ns::URL::URLWithString(text);
    if ((!url || url->scheme().empty()) && text.substr(0, end).find('=') != std::string_view::npos)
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
    std::size_t at = text.find('#');
    if (range.found()) {
        text.erase(range.location, range.length);
        at = range.location;
    }
    // The query goes where it was, or before the fragment, so the fragment stays the fragment.
    if (!merged->empty())
        text.insert(at == std::string::npos ? text.size() : at, "?" + queryStringFromParamsDictionary(*merged));
    return ns::URL::URLWithString(text);
}

std::string GXURLUtilities::escapeURLArgument(std::string_view text)
{
    return ns::percentEncode(text, ns::URLAllowed::Unreserved);
}

std::optional<std::string> GXURLUtilities::unescapeURLArgument(std::string_view text)
{
    std::string plus(text);
    for (char& c : plus)
        if (c == '+')
            c = ' ';
    return ns::percentDecode(plus);
}
