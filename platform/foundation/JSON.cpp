#include "platform/foundation/JSON.h"

#include "platform/foundation/Error.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace ns {

namespace {

using json = nlohmann::json;

ErrorPtr jsonError(long code, const std::string& text)
{
    auto info = Dictionary::create();
    info->setObject(text, kLocalizedDescriptionKey);
    return Error::create(kCocoaErrorDomain, code, info);
}

Value fromJSON(const json& j)
{
    switch (j.type()) {
    case json::value_t::null:
        return Value();
    case json::value_t::boolean:
        return Value(j.get<bool>());
    case json::value_t::number_integer:
        return Value(static_cast<long long>(j.get<std::int64_t>()));
    case json::value_t::number_unsigned: {
        auto u = j.get<std::uint64_t>();
        if (u <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return Value(static_cast<long long>(u));
        return Value(static_cast<unsigned long long>(u));
    }
    case json::value_t::number_float:
        return Value(j.get<double>());
    case json::value_t::string:
        return Value(j.get<std::string>());
    case json::value_t::array: {
        auto array = Array::create();
        array->values().reserve(j.size());
        for (const auto& item : j)
            array->addObject(fromJSON(item));
        return Value(array);
    }
    case json::value_t::object: {
        auto dict = Dictionary::create();
        for (auto it = j.begin(); it != j.end(); ++it)
            dict->setObject(fromJSON(it.value()), it.key());
        return Value(dict);
    }
    default:
        return Value();
    }
}

bool toJSON(const Value& v, json& out, std::string& problem, int depth)
{
    if (depth > 512) {
        problem = "JSON nested too deeply";
        return false;
    }
    switch (v.kind()) {
    case Value::Kind::Null:
        out = nullptr;
        return true;
    case Value::Kind::Bool:
        out = v.boolValue();
        return true;
    case Value::Kind::Signed:
        out = v.integerValue();
        return true;
    case Value::Kind::Unsigned:
        out = v.unsignedValue();
        return true;
    case Value::Kind::Real:
        if (!std::isfinite(v.doubleValue())) {
            problem = "Invalid number value (infinite or not a number) in JSON write";
            return false;
        }
        out = v.doubleValue();
        return true;
    case Value::Kind::String:
        out = *v.string();
        return true;
    case Value::Kind::Array:
        out = json::array();
        for (const auto& item : *v.array()) {
            json child;
            if (!toJSON(item, child, problem, depth + 1))
                return false;
            out.push_back(std::move(child));
        }
        return true;
    case Value::Kind::Dictionary:
        out = json::object();
        for (const auto& [key, item] : *v.dictionary()) {
            json child;
            if (!toJSON(item, child, problem, depth + 1))
                return false;
            out[key] = std::move(child);
        }
        return true;
    default:
        problem = "Invalid type in JSON write";
        return false;
    }
}

// Bounds the nesting of text from outside, so a hostile document cannot exhaust the stack.
bool nestingWithin(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

} // namespace

std::optional<Value> JSONSerialization::JSONObjectWithData(std::string_view text, ErrorPtr* error)
{
    if (!nestingWithin(text, 512)) {
        if (error)
            *error = jsonError(kPropertyListReadCorruptError, "JSON text nested too deeply.");
        return std::nullopt;
    }
    // The parser takes a zero byte for the end of the text; no valid JSON holds one, so what follows is
    // not silently ignored.
    json j = text.find('\0') == std::string_view::npos ? json::parse(text.begin(), text.end(), nullptr, false)
                                                       : json(json::value_t::discarded);
    if (j.is_discarded()) {
        if (error)
            *error = jsonError(kPropertyListReadCorruptError,
                               "The data couldn\u2019t be read because it isn\u2019t in the correct format.");
        return std::nullopt;
    }
    return fromJSON(j);
}

std::optional<Value> JSONSerialization::JSONObjectWithDataLimitingDepth(std::string_view text, int maxDepth,
                                                                        bool* truncated, ErrorPtr* error)
{
    bool dropped = false;
    // The callback sees the depth of the enclosing containers; a container refused at its start is kept out of
    // its parent, and nothing inside it is built.
    json::parser_callback_t keep = [&](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= maxDepth) {
            dropped = true;
            return false;
        }
        return true;
    };
    json j = text.find('\0') == std::string_view::npos ? json::parse(text.begin(), text.end(), keep, false)
                                                       : json(json::value_t::discarded);
    if (truncated)
        *truncated = dropped;
    if (j.is_discarded()) {
        if (error)
            *error = jsonError(kPropertyListReadCorruptError,
                               "The data couldn\u2019t be read because it isn\u2019t in the correct format.");
        return std::nullopt;
    }
    return fromJSON(j);
}

std::optional<std::string> JSONSerialization::dataWithJSONObject(const Value& value, bool prettyPrinted,
                                                                 ErrorPtr* error)
{
    json j;
    std::string problem;
    if (!toJSON(value, j, problem, 0)) {
        if (error)
            *error = jsonError(kPropertyListWriteInvalidError, problem);
        return std::nullopt;
    }
    // Invalid UTF-8 in a string is replaced rather than failing the whole write.
    return j.dump(prettyPrinted ? 2 : -1, ' ', false, json::error_handler_t::replace);
}

} // namespace ns
