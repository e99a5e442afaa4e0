/*
 * Builds a query string by giving each value a text form, escaping keys and values alike, and
 * adding the separators afterwards so that they stay literal. It also forms the user agent text
 * from the main bundle's info dictionary.
 */
#include "platform/net/ServiceQuery.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/urls/URL.h"

namespace ns {

std::string escapeServiceQueryText(const std::string& text)
{
    // The query item set leaves these standing; a service query escapes them too.
    static const std::string delimiters = "!$'()*,/:;?@";
    static const char* const digits = "0123456789ABCDEF";
    std::string out;
    // This second pass leaves the first one's escapes alone, since "%" is not among the
    // delimiters. "/" is 0x2F, so it becomes "%", digits[2], digits[15]: "%2F".
    for (unsigned char c : percentEncode(text, URLAllowed::QueryItem)) {
        if (delimiters.find(char(c)) != std::string::npos) {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string URLWithServiceQuery(const Dictionary& parameters, const std::string& url)
{
    std::string query;
    for (const auto& [key, value] : parameters) {
        std::string text;
        // A value that cannot be written as JSON leaves an empty text, and the pair is still sent
        // as "key=".
        if (value.isArray() || value.isDictionary())
            text = JSONSerialization::dataWithJSONObject(value, true).value_or("");
        else if (value.isNumber())
            text = value.description();
        else
            text = value.stringOr(value.description());
        if (!query.empty())
            query += '&';
        query += escapeServiceQueryText(key) + "=" + escapeServiceQueryText(text);
    }
    // The URL must come without a query of its own, as "?" is added whenever there are parameters.
    return query.empty() ? url : url + "?" + query;
}

std::string bundleUserAgent()
{
    // Without a bundle or its info both stay empty, and the result is "/".
    std::string name, version;
    if (auto bundle = Bundle::mainBundle())
        if (auto info = bundle->infoDictionary()) {
            name = info->objectForKey("CFBundleName").stringOr();
            version = info->objectForKey("CFBundleVersion").stringOr();
        }
    return name + "/" + version;
}

} // namespace ns
