/*
 * Keeps a request's header fields in a map that ignores case, and beside it a list of names for
 * the sending order; both setters update the two together. Responses use the same lookup without
 * the order.
 */
#include "platform/net/URLRequest.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace ns {

bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const
{
    // The cast matters: std::tolower is undefined for a negative char.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

void URLRequest::setValue(const std::string& value, const std::string& headerField)
{
    // After Accept, setting accept replaces the value but keeps the first spelling and its place.
    auto [it, added] = headers_.insert_or_assign(headerField, value);
    if (added)
        headerOrder_.push_back(it->first);
}

void URLRequest::setAllHTTPHeaderFields(HTTPHeaderFields headers)
{
    headers_ = std::move(headers);
    headerOrder_.clear();
    for (const auto& [name, value] : headers_)
        headerOrder_.push_back(name);
}

std::vector<std::pair<std::string, std::string>> URLRequest::orderedHTTPHeaderFields() const
{
    std::vector<std::pair<std::string, std::string>> fields;
    fields.reserve(headers_.size());
    for (const auto& name : headerOrder_)
        fields.emplace_back(name, headers_.at(name));
    return fields;
}

std::optional<std::string> URLRequest::valueForHTTPHeaderField(const std::string& name) const
{
    auto it = headers_.find(name);
    return it == headers_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::optional<std::string> HTTPURLResponse::valueForHTTPHeaderField(const std::string& name) const
{
    auto it = headers_.find(name);
    return it == headers_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

long long HTTPURLResponse::expectedContentLength() const
{
    auto length = valueForHTTPHeaderField("Content-Length");
    // strtoll alone would accept a sign or leading spaces, so the first character must be a digit:
    // "-5" gives -1, "12x" gives 12, and a number too large gives the type's maximum.
    if (!length || length->empty() || !std::isdigit(static_cast<unsigned char>((*length)[0])))
        return -1;
    return std::strtoll(length->c_str(), nullptr, 10);
}

} // namespace ns
