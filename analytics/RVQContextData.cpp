#include "analytics/RVQContextData.h"

#include "analytics/RVQLog.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <charconv>
#include <cmath>

namespace {

bool keepsCharacter(UChar32 c)
{
    if (c == '.' || c == '_')
        return true;
    // The platform's alphanumeric set: letters, marks and numbers of every script.
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

std::string numberText(const ns::Value& value)
{
    switch (value.kind()) {
    case ns::Value::Kind::Bool:
        return value.boolValue() ? "1" : "0";
    case ns::Value::Kind::Signed:
        return std::to_string(value.integerValue());
    case ns::Value::Kind::Unsigned:
        return std::to_string(value.unsignedValue());
    default: {
        double d = value.doubleValue();
        if (d == 0)
            return "0";
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
        return std::string(buffer, result.ptr);
    }
    }
}

void appendPair(std::string& out, const std::string& key, const ns::Value& value);

void appendNested(std::string& out, const std::string& key, const ns::Dictionary& dictionary)
{
    out += "&" + key + ".";
    out += RVQSerializeToQueryString(dictionary);
    out += "&." + key;
}

void appendPair(std::string& out, const std::string& key, const ns::Value& value)
{
    if (auto dictionary = value.dictionary()) {
        appendNested(out, key, *dictionary);
        return;
    }
    if (value.isString() && value.string()->empty())
        return;
    out += "&" + key + "=" + RVQURLEncode(RVQValueText(value));
}

// The key, encoded, or nothing (with the warning) when it cannot be sent.
bool usableKey(const std::string& key)
{
    if (key.empty()) {
        RVQLogWarningFormat("Analytics - Invalid key in dictionary, ignoring(%@)", {key});
        return false;
    }
    return true;
}

} // namespace

std::string RVQContextData::description(int indent) const
{
    std::string out;
    if (value.isString() && !value.string()->empty())
        out += *value.string() + " ";
    if (!subValues.empty()) {
        out += "    {";
        for (const auto& [key, child] : subValues) {
            out += "\r" + std::string(std::size_t(indent + 4), ' ') + key + " = " + child->description(indent + 4);
        }
        out += "\r" + std::string(std::size_t(indent), ' ') + "}";
    }
    return out;
}

std::string RVQCleanContextDataKey(std::string_view key)
{
    std::string kept;
    kept.reserve(key.size());
    int32_t i = 0;
    const int32_t length = int32_t(key.size());
    while (i < length) {
        int32_t start = i;
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(key.data()), i, length, c);
        if (c >= 0 && keepsCharacter(c))
            kept.append(key.substr(std::size_t(start), std::size_t(i - start)));
    }
    std::size_t first = kept.find_first_not_of('.');
    if (first == std::string::npos)
        return {};
    std::size_t last = kept.find_last_not_of('.');
    kept = kept.substr(first, last - first + 1);
    std::string folded;
    folded.reserve(kept.size());
    for (char c : kept) {
        if (c == '.' && !folded.empty() && folded.back() == '.')
            continue;
        folded.push_back(c);
    }
    return folded;
}

ns::DictionaryPtr RVQCleanContextDataDictionary(const ns::Dictionary& data)
{
    auto cleaned = ns::Dictionary::create();
    for (const auto& [key, value] : data)
        cleaned->setObject(value, RVQCleanContextDataKey(key));
    return cleaned;
}

RVQContextDataMap RVQTranslateContextData(const ns::Dictionary& data)
{
    RVQContextDataMap result;
    const ns::DictionaryPtr cleaned = RVQCleanContextDataDictionary(data);
    for (const auto& [key, value] : *cleaned) {
        RVQContextDataMap* level = &result;
        std::size_t start = 0;
        for (;;) {
            std::size_t dot = key.find('.', start);
            std::string part = key.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            RVQContextDataPtr& node = (*level)[part];
            if (!node)
                node = RVQContextData::create();
            if (dot == std::string::npos) {
                node->value = value;
                break;
            }
            level = &node->subValues;
            start = dot + 1;
        }
    }
    return result;
}

std::string RVQSerializeToQueryString(const ns::Dictionary& data)
{
    std::string out;
    out.reserve(2048);
    for (const auto& [key, value] : data) {
        if (!usableKey(key))
            continue;
        appendPair(out, RVQURLEncode(key), value);
    }
    return out;
}

std::string RVQSerializeToQueryString(const RVQContextDataMap& data)
{
    std::string out;
    out.reserve(2048);
    for (const auto& [key, node] : data) {
        if (!usableKey(key))
            continue;
        std::string encoded = RVQURLEncode(key);
        if (!node->value.isNull())
            appendPair(out, encoded, node->value);
        if (!node->subValues.empty()) {
            out += "&" + encoded + ".";
            out += RVQSerializeToQueryString(node->subValues);
            out += "&." + encoded;
        }
    }
    return out;
}

std::string RVQURLEncode(std::string_view text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

std::string RVQValueText(const ns::Value& value)
{
    if (const std::string* text = value.string())
        return *text;
    if (value.isNumber())
        return numberText(value);
    if (auto array = value.array()) {
        std::string joined;
        bool first = true;
        for (const auto& element : *array) {
            if (!first)
                joined += ",";
            first = false;
            joined += RVQValueText(element);
        }
        return joined;
    }
    return value.description();
}
