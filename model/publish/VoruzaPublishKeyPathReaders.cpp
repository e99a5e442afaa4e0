#include "model/publish/VoruzaPublishKeyPathReaders.h"

#include "platform/foundation/text/Scanner.h"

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

std::optional<std::string> VoruzaPublishStringKeyPathNilIfNullOrEmpty(const ns::Value& json, std::string_view keyPath)
{
    auto text = VoruzaPublishStringKeyPathNilIfNull(json, keyPath);
    if (text && text->empty())
        return std::nullopt;
    return text;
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

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The text's truth: "yes", "true", " T" and "007" are true; "no", "false", "0.5" and "" are not.
bool textBoolValue(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    while (at < text.size() && text[at] == '0')
        ++at;
    if (at == text.size())
        return false;
    const char c = text[at];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

} // namespace

bool VoruzaPublishBoolValue(const ns::Value& value)
{
    if (const std::string* text = value.string())
        return textBoolValue(*text);
    return value.isNumber() && value.boolValue();
}

long long VoruzaPublishIntegerValue(const ns::Value& value)
{
    if (const std::string* text = value.string())
        return ns::stringLongLongValue(*text);
    return value.isNumber() ? (long long)value.integerValue() : 0;
}

double VoruzaPublishDoubleValue(const ns::Value& value)
{
    if (const std::string* text = value.string())
        return ns::stringDoubleValue(*text);
    return value.isNumber() ? value.doubleValue() : 0.0;
}

bool VoruzaPublishBoolKeyPathNoIfNull(const ns::Value& json, std::string_view keyPath)
{
    return VoruzaPublishBoolValue(VoruzaPublishValueForKeyPath(json, keyPath));
}

long long VoruzaPublishIntegerKeyPathZeroIfNull(const ns::Value& json, std::string_view keyPath)
{
    return VoruzaPublishIntegerValue(VoruzaPublishValueForKeyPath(json, keyPath));
}

double VoruzaPublishDoubleKeyPathZeroIfNull(const ns::Value& json, std::string_view keyPath)
{
    return VoruzaPublishDoubleValue(VoruzaPublishValueForKeyPath(json, keyPath));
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
