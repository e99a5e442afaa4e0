#include "model/publish/VoruzaPublishKeyPathReaders.h"

#include "platform/foundation/Scanner.h"

ns::Value VoruzaPublishValueForKeyPath(const ns::Value& json, std::string_view keyPath)
{
    ns::Value current = json;
    std::size_t start = 0;
    for (;;) {
        auto dict = current.dictionary();
        if (!dict)
            return {};
        const std::size_t dot = keyPath.find('.', start);
        const std::string key(
            keyPath.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        current = dict->objectForKey(key);
        if (dot == std::string_view::npos)
            return current;
        start = dot + 1;
    }
}

std::optional<std::string> VoruzaPublishStringKeyPathNilIfNull(const ns::Value& json, std::string_view keyPath)
{
    const ns::Value value = VoruzaPublishValueForKeyPath(json, keyPath);
    if (const std::string* text = value.string())
        return *text;
    return std::nullopt;
}

std::string VoruzaPublishStringKeyPathEmptyIfNull(const ns::Value& json, std::string_view keyPath)
{
    return VoruzaPublishStringKeyPathNilIfNull(json, keyPath).value_or(std::string());
}

std::optional<ns::Value> VoruzaPublishNumberKeyPathNilIfNull(const ns::Value& json, std::string_view keyPath)
{
    ns::Value value = VoruzaPublishValueForKeyPath(json, keyPath);
    if (value.isNumber() || value.isString())
        return value;
    return std::nullopt;
}

ns::Value VoruzaPublishNumberKeyPathZeroIfNull(const ns::Value& json, std::string_view keyPath)
{
    return VoruzaPublishNumberKeyPathNilIfNull(json, keyPath).value_or(ns::Value(0));
}

std::optional<ns::Date> VoruzaPublishDateKeyPathNilIfNull(const ns::Value& json, std::string_view keyPath)
{
    const ns::Value value = VoruzaPublishValueForKeyPath(json, keyPath);
    if (!value.isNumber() || value.integerValue() == 0)
        return std::nullopt;
    return ns::Date::dateWithTimeIntervalSince1970(value.doubleValue());
}

ns::DictionaryPtr VoruzaPublishDictKeyPathNilIfNull(const ns::Value& json, std::string_view keyPath)
{
    return VoruzaPublishValueForKeyPath(json, keyPath).dictionary();
}

ns::ArrayPtr VoruzaPublishArrayKeyPathNilIfNull(const ns::Value& json, std::string_view keyPath)
{
    return VoruzaPublishValueForKeyPath(json, keyPath).array();
}

bool VoruzaPublishBoolValue(const ns::Value& value)
{
    const std::string* text = value.string();
    return text ? ns::stringBoolValue(*text) : value.boolValue();
}

long long VoruzaPublishIntegerValue(const ns::Value& value)
{
    const std::string* text = value.string();
    return text ? ns::stringLongLongValue(*text) : (long long)value.integerValue();
}

std::optional<ns::URL> VoruzaPublishWebURL(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    auto url = ns::URL::URLWithString(*text);
    if (!url || (url->scheme() != "http" && url->scheme() != "https") || url->host().empty())
        return std::nullopt;
    return url;
}

std::optional<ns::URL> VoruzaPublishURLKeyPathNilIfNull(const ns::Value& json, std::string_view keyPath)
{
    return VoruzaPublishWebURL(VoruzaPublishStringKeyPathNilIfNull(json, keyPath));
}

ns::Value VoruzaPublishValueOfLargestSize(const ns::Value& sizes)
{
    auto dict = sizes.dictionary();
    if (!dict)
        return {};
    std::string taken = "0";
    long long takenValue = 0;
    for (const auto& [key, value] : *dict) {
        const long long size = ns::stringLongLongValue(key);
        if (size > takenValue) {
            taken = key;
            takenValue = size;
        }
    }
    if (takenValue < 1)
        return {};
    return dict->objectForKey(taken);
}
