#include "platform/foundation/JSON.h"

#include "platform/foundation/Error.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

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

namespace {

// Builds the document as the plain parser does, leaving out every container that opens `maxDepth` or more
// containers deep, with everything inside it. (nlohmann's parser with a callback looks through the whole parent for
// a left-out child each time an object closes, which made a long array of objects take the square of its length.)
class DepthLimitedBuilder : public nlohmann::json_sax<json> {
public:
    explicit DepthLimitedBuilder(int maxDepth) : maxDepth_(std::size_t(std::max(maxDepth, 0))) {}

    json root;
    bool dropped = false;

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(value); }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }
    bool number_float(number_float_t value, const string_t&) override { return add(value); }
    bool string(string_t& value) override { return add(std::move(value)); }
    bool binary(binary_t& value) override { return add(json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return open(json::object()); }
    bool key(string_t& value) override
    {
        if (skipped_ == 0)
            key_ = std::move(value);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // Where the next value goes: the open container's end, or the root.
    json* place(json value)
    {
        if (open_.empty()) {
            root = std::move(value);
            return &root;
        }
        json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        json& slot = parent[key_];
        slot = std::move(value);
        return &slot;
    }
    template <class T> bool add(T&& value)
    {
        if (skipped_ == 0)
            place(json(std::forward<T>(value)));
        return true;
    }
    bool open(json container)
    {
        if (skipped_ > 0 || open_.size() >= maxDepth_) {
            dropped = true;
            ++skipped_;
            return true;
        }
        // The open containers are the chain to this one; nothing is added to a parent while a child is open, so
        // the addresses on the chain stay put.
        open_.push_back(place(std::move(container)));
        return true;
    }
    bool close()
    {
        if (skipped_ > 0)
            --skipped_;
        else
            open_.pop_back();
        return true;
    }

    std::size_t maxDepth_;
    std::vector<json*> open_;
    std::size_t skipped_ = 0; // containers open inside a left-out one, itself included
    string_t key_;
};

} // namespace

std::optional<Value> JSONSerialization::JSONObjectWithDataLimitingDepth(std::string_view text, int maxDepth,
                                                                        bool* truncated, ErrorPtr* error)
{
    DepthLimitedBuilder builder(maxDepth);
    const bool parsed =
        text.find('\0') == std::string_view::npos && json::sax_parse(text.begin(), text.end(), &builder);
    if (truncated)
        *truncated = parsed && builder.dropped;
    if (!parsed) {
        if (error)
            *error = jsonError(kPropertyListReadCorruptError,
                               "The data couldn\u2019t be read because it isn\u2019t in the correct format.");
        return std::nullopt;
    }
    return fromJSON(builder.root);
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
