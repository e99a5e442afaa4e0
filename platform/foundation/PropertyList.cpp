/*
 * Turns property list bytes into a tree of Value objects and back, with libplist's node tree as
 * the step between. Reading parses the bytes as binary or XML, then fromPlist converts the nodes
 * recursively; writing builds nodes with toPlist and lets libplist serialise them. Both recursions
 * stop at the same nesting limit and pass a failure upwards, and the public methods turn it into a
 * Cocoa-domain error if the caller gave a place for one. The file methods add only the reading or
 * writing of the file.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/StringEncoding.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace ns {

namespace {

// Owns a root node and frees the whole tree under it on every way out of the scope. It must not be
// copied, or the tree would be freed twice.
struct PlistHolder {
    plist_t node = nullptr;
    ~PlistHolder()
    {
        if (node)
            plist_free(node);
    }
};

ErrorPtr plistError(long code, const std::string& text)
{
    auto info = Dictionary::create();
    info->setObject(text, kLocalizedDescriptionKey);
    return Error::create(kCocoaErrorDomain, code, info);
}

// libplist keeps one integer type; it marks values above INT64_MAX as unsigned only internally, so for
// values with the top bit set the XML form tells negative numbers from large unsigned ones.
bool isLargeUnsigned(plist_t node)
{
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    // Both -1 and 18446744073709551615 have all 64 bits set; only the first is written with a sign
    // after the tag.
    bool negative = xml && std::string_view(xml, length).find("<integer>-") != std::string_view::npos;
    free(xml);
    return !negative;
}

plist_t newUnsigned(std::uint64_t value)
{
    if (value <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return plist_new_uint(value);
    // plist_new_uint would write this as a negative number; parsing the numeral marks it unsigned.
    std::string xml = "<plist version=\"1.0\"><integer>" + std::to_string(value) + "</integer></plist>";
    plist_t node = nullptr;
    plist_from_xml(xml.data(), uint32_t(xml.size()), &node);
    return node;
}

// The longest dictionary key we read; keys are names, not payloads.
constexpr std::size_t kMaxKeyLength = 4096;

// libplist's own key getter aborts on a key with a zero byte inside, which a file from outside may hold.
// Its comparison reads the key as a C string, so the key is recovered up to that byte, one binary
// search per character. Fails for a key beyond kMaxKeyLength.
bool keyText(plist_t keyNode, std::string& key)
{
    key.clear();
    for (;;) {
        // One byte more than the key's length takes in the terminator, so only a complete match
        // ends the loop. Without it a prefix such as "na" would pass for the key "name".
        if (plist_key_val_compare_with_size(keyNode, key.c_str(), key.size() + 1) == 0)
            return true;
        if (key.size() >= kMaxKeyLength)
            return false;
        // Finds the next byte, from 1 to 255, in at most eight probes. For the key "a" (byte 97)
        // they are 128, 64, 96, 112, 104, 100, 98 and 97. A positive result means the key sorts
        // after the probe, so the search moves up.
        int lo = 1, hi = 255;
        bool found = false;
        std::string probe = key + '\0';
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            probe.back() = char(mid);
            // The size leaves the terminator out here, so 0 means that the key starts with the
            // probe, not that it ends there.
            const int r = plist_key_val_compare_with_size(keyNode, probe.c_str(), probe.size());
            if (r == 0) {
                found = true;
                break;
            }
            if (r > 0)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        if (!found)
            return false;
        key = probe;
    }
}

// Converts a node and everything below it, and returns false for a node type, key or nesting it
// does not take. After false, out may hold a partly filled container, which the caller must drop.
// The root is depth 0 and a node at depth 512 is still read.
bool fromPlist(plist_t node, Value& out, int depth)
{
    if (depth > 512)
        return false;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        out = Value(b != 0);
        return true;
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // The size test comes first, so the costly XML form is made only for values with the top
        // bit set. Whatever is not a large unsigned number becomes a signed Value, negative
        // numbers included.
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()) && isLargeUnsigned(node))
            out = Value(static_cast<unsigned long long>(u));
        else
            out = Value(static_cast<long long>(std::int64_t(u)));
        return true;
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        out = Value(d);
        return true;
    }
    case PLIST_STRING: {
        // By pointer: libplist's copying getter aborts on a string with a zero byte inside, which a file
        // from outside may well hold.
        uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        out = Value(s ? std::string(s, std::size_t(length)) : std::string());
        return true;
    }
    case PLIST_KEY: {
        char* s = nullptr;
        plist_get_key_val(node, &s);
        out = Value(std::string(s ? s : ""));
        free(s);
        return true;
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        out = Value(Data(bytes, std::size_t(length)));
        return true;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // libplist counts date seconds from the start of 2001, as the reference date does, so no
        // offset is added: 5 seconds and 250000 microseconds give 5.25.
        out = Value(Date::dateWithTimeIntervalSinceReferenceDate(double(sec) + usec / 1e6));
        return true;
    }
    case PLIST_ARRAY: {
        auto array = Array::create();
        uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i) {
            Value item;
            if (!fromPlist(plist_array_get_item(node, i), item, depth + 1))
                return false;
            array->addObject(std::move(item));
        }
        out = Value(array);
        return true;
    }
    case PLIST_DICT: {
        auto dict = Dictionary::create();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        bool ok = true;
        for (;;) {
            plist_t item = nullptr;
            // The iterator is not asked for the key; keyText reads it from the item's key node
            // below.
            plist_dict_next_item(node, it, nullptr, &item);
            if (!item)
                break;
            std::string key;
            Value v;
            // An unreadable key skips the conversion of its item. Failure leaves the loop and does
            // not return at once, so that the iterator is still freed.
            ok = keyText(plist_dict_item_get_key(item), key) && fromPlist(item, v, depth + 1);
            if (!ok)
                break;
            dict->setObject(std::move(v), key);
        }
        free(it);
        out = Value(dict);
        return ok;
    }
    default:
        // UIDs belong to keyed archives, which are read elsewhere.
        return false;
    }
}

// Builds a new node tree that the caller owns. Null means failure, with the reason left in problem
// for the error's description; no nodes are left behind then.
plist_t toPlist(const Value& value, std::string& problem, int depth)
{
    if (depth > 512) {
        problem = "Property list nested too deeply";
        return nullptr;
    }
    switch (value.kind()) {
    case Value::Kind::Bool:
        return plist_new_bool(value.boolValue() ? 1 : 0);
    case Value::Kind::Signed:
        // The cast keeps the bits: -1 goes in as 18446744073709551615, which libplist takes for a
        // negative number again.
        return plist_new_uint(std::uint64_t(value.integerValue()));
    case Value::Kind::Unsigned:
        return newUnsigned(value.unsignedValue());
    case Value::Kind::Real:
        return plist_new_real(value.doubleValue());
    case Value::Kind::String:
        // Bytes that are not UTF-8 would make a file no reader accepts.
        if (!isValidUTF8(*value.string())) {
            problem = "Property list strings must be UTF-8";
            return nullptr;
        }
        return plist_new_string(value.string()->c_str());
    case Value::Kind::Data: {
        const Data& d = *value.data();
        return plist_new_data(reinterpret_cast<const char*>(d.bytes()), d.length());
    }
    case Value::Kind::Date: {
        double t = value.date()->timeIntervalSinceReferenceDate();
        double sec = std::floor(t);
        // Written as a negated range test so that NaN, which fails every comparison, is refused
        // too. It has to come before the cast to int32_t, which is undefined for a value out of
        // range.
        if (!(sec >= double(INT32_MIN) && sec <= double(INT32_MAX))) {
            problem = "Date out of the range a property list can hold";
            return nullptr;
        }
        // Rounding down keeps the microseconds from being negative: -0.25 becomes second -1 and
        // 750000 microseconds.
        return plist_new_date(int32_t(sec), int32_t(std::lround((t - sec) * 1e6)));
    }
    case Value::Kind::Array: {
        plist_t array = plist_new_array();
        for (const auto& item : *value.array()) {
            plist_t child = toPlist(item, problem, depth + 1);
            // Freeing the array also frees the children appended so far, because appending hands a
            // child over to it. The dictionary below works the same way.
            if (!child) {
                plist_free(array);
                return nullptr;
            }
            plist_array_append_item(array, child);
        }
        return array;
    }
    case Value::Kind::Dictionary: {
        plist_t dict = plist_new_dict();
        for (const auto& [key, item] : *value.dictionary()) {
            if (!isValidUTF8(key)) {
                problem = "Property list keys must be UTF-8";
                plist_free(dict);
                return nullptr;
            }
            plist_t child = toPlist(item, problem, depth + 1);
            if (!child) {
                plist_free(dict);
                return nullptr;
            }
            plist_dict_set_item(dict, key.c_str(), child);
        }
        return dict;
    }
    case Value::Kind::Null:
        problem = "Property lists cannot hold null values";
        return nullptr;
    case Value::Kind::Error:
        problem = "Property lists cannot hold error values";
        return nullptr;
    }
    return nullptr;
}

} // namespace

std::optional<Value> PropertyListSerialization::propertyListWithData(const Data& data, ErrorPtr* error,
                                                                     PropertyListFormat* format)
{
    // libplist takes 32-bit lengths; a size of 4294967296 would become 0 in the casts below.
    if (data.length() > std::numeric_limits<uint32_t>::max()) {
        if (error)
            *error = plistError(kPropertyListReadCorruptError, "Property list too large");
        return std::nullopt;
    }
    // The length is tested first so that memcmp does not read past the end of shorter data. Data
    // without this mark is parsed as XML.
    bool binary = data.length() >= 8 && std::memcmp(data.bytes(), "bplist00", 8) == 0;
    PlistHolder root;
    auto bytes = reinterpret_cast<const char*>(data.bytes());
    if (binary)
        plist_from_bin(bytes, uint32_t(data.length()), &root.node);
    else if (!data.empty())
        plist_from_xml(bytes, uint32_t(data.length()), &root.node);
    Value out;
    // Empty data went to neither parser, so its node is still null here and it gets the same error
    // as malformed data.
    if (!root.node || !fromPlist(root.node, out, 0)) {
        if (error)
            *error = plistError(kPropertyListReadCorruptError, "The data couldn\u2019t be read because it isn\u2019t "
                                                               "in the correct format.");
        return std::nullopt;
    }
    // Written only on success; after an error the caller's variable keeps its old value.
    if (format)
        *format = binary ? PropertyListFormat::Binary : PropertyListFormat::XML;
    return out;
}

std::optional<Data> PropertyListSerialization::dataWithPropertyList(const Value& value, PropertyListFormat format,
                                                                    ErrorPtr* error)
{
    std::string problem;
    PlistHolder root;
    root.node = toPlist(value, problem, 0);
    if (!root.node) {
        if (error)
            *error = plistError(kPropertyListWriteInvalidError, problem);
        return std::nullopt;
    }
    char* out = nullptr;
    uint32_t length = 0;
    if (format == PropertyListFormat::Binary)
        plist_to_bin(root.node, &out, &length);
    else
        plist_to_xml(root.node, &out, &length);
    if (!out) {
        if (error)
            *error = plistError(kPropertyListWriteInvalidError, "The property list could not be written");
        return std::nullopt;
    }
    Data data(out, length);
    free(out);
    return data;
}

// Looks only at the kinds of values, going down through containers, and accepts an empty
// container. Text encoding, date range and nesting depth are tested by toPlist during the write.
bool PropertyListSerialization::isValidPropertyList(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::Null:
    case Value::Kind::Error:
        return false;
    case Value::Kind::Array:
        for (const auto& item : *value.array())
            if (!isValidPropertyList(item))
                return false;
        return true;
    case Value::Kind::Dictionary:
        for (const auto& [key, item] : *value.dictionary())
            if (!isValidPropertyList(item))
                return false;
        return true;
    default:
        return true;
    }
}

std::optional<Value> PropertyListSerialization::propertyListWithContentsOfFile(const std::string& path, ErrorPtr* error)
{
    auto data = FileManager::defaultManager()->contentsAtPath(path, error);
    if (!data)
        return std::nullopt;
    return propertyListWithData(*data, error);
}

bool PropertyListSerialization::writePropertyList(const Value& value, const std::string& path,
                                                  PropertyListFormat format, ErrorPtr* error)
{
    auto data = dataWithPropertyList(value, format, error);
    // A value that cannot be converted stops here, before the file at path is touched.
    return data && FileManager::defaultManager()->writeData(*data, path, true, error);
}

} // namespace ns
