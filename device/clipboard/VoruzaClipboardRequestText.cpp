#include "device/clipboard/VoruzaClipboardRequestText.h"

#include "model/network/base/VoruzaNetworkUtils.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/objects/Value.h"

#include <algorithm>

namespace clipboard {

namespace {

bool hasControlCharacters(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

} // namespace

std::optional<std::string> pathSegment(std::string_view text)
{
    if (text.empty() || text == "." || text == ".." || hasControlCharacters(text))
        return std::nullopt;
    return VoruzaNetworkUtils::encodeQueryParameterForURLWithString(text);
}

std::optional<std::string> deviceIdentity(std::string_view serial, std::string_view name, std::string_view suffix)
{
    if (hasControlCharacters(serial) || hasControlCharacters(name))
        return std::nullopt;
    std::string quoted;
    for (char c : name) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return std::string(serial) + ";name=\"" + quoted + "\"" + std::string(suffix);
}

std::optional<std::vector<std::string>> favouriteNames(const ns::Data& body)
{
    auto parsed = ns::JSONSerialization::JSONObjectWithData(body);
    if (!parsed || !parsed->isDictionary())
        return std::nullopt;
    std::vector<std::string> names;
    auto children = parsed->dictionary()->objectForKey("children").array();
    if (!children)
        return names;
    for (const ns::Value& child : *children) {
        auto entry = child.dictionary();
        if (!entry)
            continue;
        const ns::Value& name = entry->objectForKey("name");
        if (const std::string* text = name.string())
            names.push_back(*text);
    }
    return names;
}

} // namespace clipboard
