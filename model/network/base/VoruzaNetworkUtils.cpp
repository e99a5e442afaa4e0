/*
 * Converts header names and values, escapes query text and decides which URLs requests may use. A
 * raw header block is split into lines, collected under the received names, then lower-cased and
 * decoded by the same functions that handle ready dictionaries. Decoding and encoding both run
 * through withTextValues, which applies a per-value function to a whole dictionary. The functions
 * build new results and leave their arguments unchanged.
 */
#include "model/network/base/VoruzaNetworkUtils.h"

#include "model/network/base/Base64Encoding.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/RegularExpression.h"
#include "platform/foundation/text/StringEncoding.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <vector>

namespace {

std::string lowerCased(const std::string& text)
{
    // ICU would put replacement characters in place of malformed bytes and so change the key. Such
    // text is lower-cased byte by byte instead; the cast matters because std::tolower is undefined
    // for negative values.
    if (!ns::isValidUTF8(text)) {
        std::string out = text;
        for (char& c : out)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return out;
    }
    std::string out;
    // The root locale keeps the result independent of the user's language; Turkish rules would
    // turn "I" into a dotless i and header names would stop matching.
    icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

bool startsWithIgnoringASCIICase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Gives at least one piece and keeps empty ones: "a;b;" at ";" gives "a", "b" and "". The pieces
// are views into the caller's text, which must outlive them. The separator must not be empty, or
// the loop would never advance.
std::vector<std::string_view> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string_view> pieces;
    for (;;) {
        auto at = text.find(separator);
        if (at == std::string_view::npos) {
            pieces.push_back(text);
            return pieces;
        }
        pieces.push_back(text.substr(0, at));
        text.remove_prefix(at + separator.size());
    }
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool isAlphanumeric(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Works on bytes, so a two-byte character such as é gives "%C3%A9". The reserve covers the worst
// case, in which each byte becomes three characters.
template <class Keep> std::string percentEscaped(std::string_view text, Keep keep)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (keep(c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Values that are not text are carried over unchanged, and a null dictionary gives null.
ns::DictionaryPtr withTextValues(const ns::DictionaryPtr& dictionary,
                                 const std::function<std::string(const std::string& key, const std::string& value)>& f)
{
    if (!dictionary)
        return nullptr;
    auto out = ns::Dictionary::create();
    for (const auto& [key, value] : *dictionary) {
        if (auto text = value.string())
            out->setObject(f(key, *text), key);
        else
            out->setObject(value, key);
    }
    return out;
}

} // namespace

ns::DictionaryPtr VoruzaNetworkUtils::lowerCaseKeyedCopyOfDictionary(const ns::DictionaryPtr& dictionary)
{
    if (!dictionary)
        return nullptr;
    auto out = ns::Dictionary::create();
    for (const auto& [key, value] : *dictionary) {
        std::string lower = lowerCased(key);
        // Without this check a later "ETAG" would replace the value already stored for "ETag".
        if (!out->containsKey(lower))
            out->setObject(value, lower);
    }
    return out;
}

std::string VoruzaNetworkUtils::rfc2047DecodeValue(const std::string& value)
{
    std::string_view v = value;
    // The length test comes first because in "=?=" the two markers share the "?", and size() - 4
    // below would wrap around.
    if (v.size() < 4 || v.substr(0, 2) != "=?" || v.substr(v.size() - 2) != "?=")
        return value;
    v = v.substr(2, v.size() - 4);
    if (!startsWithIgnoringASCIICase(v, "utf-8?"))
        return value;
    v.remove_prefix(6);
    if (startsWithIgnoringASCIICase(v, "b?")) {
        // "=?utf-8?b?aGk=?=" has shrunk to "b?aGk=" by now, and "aGk=" decodes to "hi". If the
        // bytes are not Base64 or not UTF-8, or the text is empty, the caller gets the raw value
        // with its markers.
        auto bytes = voruza::base64::decode(v.substr(2), false);
        if (!bytes)
            return value;
        auto text = ns::decodeString(*bytes, ns::StringEncoding::UTF8);
        return text && !text->empty() ? *text : value;
    }
    // The escapes of a "q" word are left as they are.
    if (startsWithIgnoringASCIICase(v, "q?"))
        return std::string(v.substr(2));
    return value;
}

std::string VoruzaNetworkUtils::rfc5987EncodeValue(const std::string& value, const std::string& forKey)
{
    if (!lowerCased(forKey).starts_with("x-device-id"))
        return value;
    auto pieces = split(value, ";");
    if (pieces.size() != 2)
        return value;
    auto parameter = split(pieces[1], "=");
    // The parameter must hold exactly one "=", so "7;name=a=b" splits into three pieces and is
    // returned unchanged.
    if (parameter.size() != 2)
        return value;
    // A pure ASCII value needs no extended form and keeps its plain "name=" spelling.
    if (std::all_of(parameter[1].begin(), parameter[1].end(), [](char c) { return (unsigned char)c < 0x80; }))
        return value;
    // Letters, digits and what may stand unescaped in a URL (RFC 2396's marks and delimiters); "#", "%",
    // "[" and "]" are escaped too, so the value reads back as one parameter.
    static constexpr std::string_view unescaped = "-_.!~*'();/?:@&=+$,";
    std::string escaped = percentEscaped(parameter[1], [](unsigned char c) {
        return isAlphanumeric(c) || unescaped.find(char(c)) != std::string_view::npos;
    });
    // "7;name=é" becomes "7;name*=utf-8''%C3%A9"; the part before ";" and the parameter name are
    // copied as they are.
    return std::string(pieces[0]) + ";" + std::string(parameter[0]) + "*=utf-8''" + escaped;
}

ns::DictionaryPtr VoruzaNetworkUtils::decodeResponseHeaders(const ns::DictionaryPtr& headers)
{
    return withTextValues(headers,
                          [](const std::string&, const std::string& value) { return rfc2047DecodeValue(value); });
}

ns::DictionaryPtr VoruzaNetworkUtils::encodeRequestHeaders(const ns::DictionaryPtr& headers)
{
    return withTextValues(
        headers, [](const std::string& key, const std::string& value) { return rfc5987EncodeValue(value, key); });
}

// "A: 1\r\n 2\r\nA: 3" gives "a" with the value "1 2,3": the indented line joins the header before
// it with a space, and the repeated name joins with a comma.
ns::DictionaryPtr VoruzaNetworkUtils::parseAndDecodeHTTPHeadersFromString(std::string_view text)
{
    static const auto headerLine = ns::RegularExpression::create("^([^:]+):(.*)$");
    auto headers = ns::Dictionary::create();
    std::optional<std::string> current;
    for (std::string_view line : split(text, "\r\n")) {
        if (line.empty())
            continue;
        if (current && (line.front() == '\t' || line.front() == ' ')) {
            std::string joined = headers->objectForKey(*current).stringOr();
            joined += ' ';
            joined += trimmed(line);
            headers->setObject(joined, *current);
            continue;
        }
        // Forgetting the last header here keeps an indented line that follows an unreadable one
        // from being appended to an unrelated earlier header. A status line such as "HTTP/1.1 200
        // OK" has no colon and is skipped just below.
        current.reset();
        auto match = headerLine->firstMatchInString(line);
        if (!match || !match->rangeAtIndex(1) || !match->rangeAtIndex(2))
            continue;
        auto nameRange = *match->rangeAtIndex(1);
        auto valueRange = *match->rangeAtIndex(2);
        std::string name(line.substr(nameRange.location, nameRange.length));
        std::string value(trimmed(line.substr(valueRange.location, valueRange.length)));
        if (headers->containsKey(name))
            value = headers->objectForKey(name).stringOr() + "," + value;
        headers->setObject(value, name);
        current = name;
    }
    return decodeResponseHeaders(lowerCaseKeyedCopyOfDictionary(headers));
}

std::string VoruzaNetworkUtils::encodeQueryParameterForURLWithString(std::string_view text)
{
    return percentEscaped(
        text, [](unsigned char c) { return isAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~'; });
}

bool VoruzaNetworkUtils::isURL(const ns::URL* url, const ns::URL* endpoint)
{
    if (!url || !endpoint)
        return false;
    // The same object matches itself even when it has no host, so this must stay ahead of the host
    // checks.
    if (url == endpoint)
        return true;
    if (endpoint->host().empty())
        return false;
    if (url->host().empty())
        return true;
    if (lowerCased(url->host()) != lowerCased(endpoint->host()))
        return false;
    auto schemeOf = [](const ns::URL& u) { return u.scheme().empty() ? std::string("http") : lowerCased(u.scheme()); };
    auto portOf = [](const ns::URL& u, const std::string& scheme) -> std::optional<int> {
        if (u.port())
            return u.port();
        if (scheme == "http")
            return 80;
        if (scheme == "https")
            return 443;
        return std::nullopt;
    };
    std::string scheme = schemeOf(*url), endpointScheme = schemeOf(*endpoint);
    auto port = portOf(*url, scheme), endpointPort = portOf(*endpoint, endpointScheme);
    return port && endpointPort && *port == *endpointPort && scheme == endpointScheme;
}

std::optional<ns::URL> VoruzaNetworkUtils::sendableBaseURL(const std::optional<ns::URL>& url)
{
    if (!url)
        return std::nullopt;
    if (url->scheme() == "https")
        return url;
    const std::string& host = url->host();
    // The host is compared whole, so "localhost.example.com" is not loopback. The IPv6 address is
    // accepted with and without brackets.
    bool loopback = host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
    return url->scheme() == "http" && loopback ? url : std::nullopt;
}
