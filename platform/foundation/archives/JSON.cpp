#include "platform/foundation/archives/JSON.h"

#include "platform/foundation/objects/Error.h"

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

// Builds values as the parser reads them, with no document of nlohmann's between: the text's values are held once,
// not twice. The records array of a JSONRecordsReading keeps its first elements only, or hands each over.
class ValueBuilder : public nlohmann::json_sax<json> {
public:
    explicit ValueBuilder(const JSONRecordsReading* records) : records_(records) {}

    Value root;

    bool null() override { return add(Value()); }
    bool boolean(bool value) override { return add(Value(value)); }
    bool number_integer(number_integer_t value) override { return add(Value(static_cast<long long>(value))); }
    bool number_unsigned(number_unsigned_t value) override
    {
        if (value <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return add(Value(static_cast<long long>(value)));
        return add(Value(static_cast<unsigned long long>(value)));
    }
    bool number_float(number_float_t value, const string_t&) override { return add(Value(value)); }
    bool string(string_t& value) override { return add(Value(std::move(value))); }
    bool binary(binary_t&) override { return false; } // no JSON text holds one
    bool start_object(std::size_t) override
    {
        auto dictionary = Dictionary::create();
        return open(Value(dictionary), nullptr, dictionary.get());
    }
    bool key(string_t& value) override
    {
        if (skipped_ == 0)
            open_.back().key = std::move(value);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override
    {
        auto array = Array::create();
        return open(Value(array), array.get(), nullptr);
    }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct Frame {
        Value value; // holds the container while it is open
        Array* array = nullptr;
        Dictionary* dictionary = nullptr;
        std::string key;         // an object's key for its next value
        bool onPath = false;     // every key from the top to this container is the records path's
        bool records = false;    // the records array itself
        bool handedOver = false; // a record that goes to onRecord when it closes
        std::size_t kept = 0;    // the records array's elements kept so far
    };

    // Where a value read now goes: nowhere (a record past the maximum), to onRecord, or into its container.
    enum class Place { Skip, HandOver, Parent };
    Place placeOfNext() const
    {
        if (open_.empty() || !open_.back().records)
            return Place::Parent;
        if (open_.back().kept >= records_->maximum)
            return Place::Skip;
        return records_->onRecord ? Place::HandOver : Place::Parent;
    }
    void put(Value value)
    {
        if (open_.empty()) {
            root = std::move(value);
            return;
        }
        Frame& parent = open_.back();
        if (parent.array)
            parent.array->addObject(std::move(value));
        else
            parent.dictionary->setObject(std::move(value), parent.key);
    }
    bool add(Value value)
    {
        if (skipped_ > 0)
            return true;
        const Place place = placeOfNext();
        if (place != Place::Skip && !open_.empty() && open_.back().records)
            ++open_.back().kept;
        if (place == Place::HandOver)
            records_->onRecord(std::move(value));
        else if (place == Place::Parent)
            put(std::move(value));
        return true;
    }
    bool open(Value container, Array* array, Dictionary* dictionary)
    {
        if (skipped_ > 0) {
            ++skipped_;
            return true;
        }
        const Place place = placeOfNext();
        // Too deep a container is left out as a record past the maximum is, and counts as none.
        if (place == Place::Skip || (records_ && open_.size() >= records_->maximumDepth)) {
            skipped_ = 1;
            return true;
        }
        Frame frame;
        frame.array = array;
        frame.dictionary = dictionary;
        const std::size_t depth = open_.size();
        if (records_) {
            const bool parentOnPath = depth == 0 || open_.back().onPath;
            frame.onPath = parentOnPath && depth <= records_->path.size() &&
                           (depth == 0 || (open_.back().dictionary && open_.back().key == records_->path[depth - 1]));
            frame.records = frame.onPath && array && depth == records_->path.size();
        }
        if (!open_.empty() && open_.back().records)
            ++open_.back().kept;
        frame.handedOver = place == Place::HandOver;
        // A container is in its parent from its opening on (what it holds is added to it in place), save a record
        // handed over, which stays the frame's own until it closes.
        if (!frame.handedOver)
            put(container);
        frame.value = std::move(container);
        open_.push_back(std::move(frame));
        return true;
    }
    bool close()
    {
        if (skipped_ > 0) {
            --skipped_;
            return true;
        }
        Frame frame = std::move(open_.back());
        open_.pop_back();
        if (frame.handedOver)
            records_->onRecord(std::move(frame.value));
        return true;
    }

    const JSONRecordsReading* records_;
    std::vector<Frame> open_;
    std::size_t skipped_ = 0; // containers open inside a record left out, itself included
};

std::optional<Value> readJSON(std::string_view text, const JSONRecordsReading* records, ErrorPtr* error)
{
    // Left out past its depth, a document nests no deeper than that in values, whatever its text does.
    constexpr std::size_t kNesting = 512;
    if ((!records || records->maximumDepth > kNesting) && !nestingWithin(text, int(kNesting))) {
        if (error)
            *error = jsonError(kPropertyListReadCorruptError, "JSON text nested too deeply.");
        return std::nullopt;
    }
    // The parser takes a zero byte for the end of the text; no valid JSON holds one, so what follows is
    // not silently ignored.
    ValueBuilder builder(records);
    if (text.find('\0') != std::string_view::npos || !json::sax_parse(text.begin(), text.end(), &builder)) {
        if (error)
            *error = jsonError(kPropertyListReadCorruptError,
                               "The data couldn\u2019t be read because it isn\u2019t in the correct format.");
        return std::nullopt;
    }
    return std::move(builder.root);
}

} // namespace

std::optional<Value> JSONSerialization::JSONObjectWithData(std::string_view text, ErrorPtr* error)
{
    return readJSON(text, nullptr, error);
}

std::optional<Value> JSONSerialization::JSONObjectWithDataReadingRecords(std::string_view text,
                                                                         const JSONRecordsReading& records,
                                                                         ErrorPtr* error)
{
    return readJSON(text, &records, error);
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
