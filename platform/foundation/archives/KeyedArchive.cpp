#include "platform/foundation/archives/KeyedArchive.h"

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/Log.h"

#include <map>
#include <mutex>

namespace ns {

namespace {

constexpr const char* kArchiverKey = "$archiver";
constexpr const char* kArchiverName = "PellocKeyedArchiver";
constexpr const char* kVersionKey = "$version";
constexpr const char* kTopKey = "$top";
constexpr const char* kClassKey = "$class";
constexpr const char* kFieldsKey = "$fields";
constexpr const char* kValueKey = "$value";
// Tags of the values a property list cannot hold as they are.
constexpr const char* kNullClass = "$null";
constexpr const char* kDictionaryClass = "$dict";

// Deeper trees than this are refused, so a hostile archive cannot exhaust the stack.
constexpr int kMaxDepth = 256;

struct ArchiveClassRegistry {
    std::mutex mutex;
    std::map<std::string, KeyedUnarchiver::Decoder> decoders;
};

ArchiveClassRegistry& archiveClassRegistry()
{
    static auto* r = new ArchiveClassRegistry;
    return *r;
}

struct EncodeFailure {};

// Whether a tree is written as it stands: no null, no "$class" key of its own and within the depth limit.
// Such a tree is archived without a copy, which is most of the time of writing a large plain map.
bool isPlain(const Value& value, int depth)
{
    if (depth > kMaxDepth) {
        return false;
    }
    switch (value.kind()) {
    case Value::Kind::Null:
    case Value::Kind::Error:
        return false;
    case Value::Kind::Array:
        for (const Value& element : *value.array()) {
            if (!isPlain(element, depth + 1)) {
                return false;
            }
        }
        return true;
    case Value::Kind::Dictionary: {
        const auto in = value.dictionary();
        if (in->containsKey(kClassKey)) {
            return false;
        }
        for (const auto& [key, element] : *in) {
            if (!isPlain(element, depth + 1)) {
                return false;
            }
        }
        return true;
    }
    default:
        return true;
    }
}

Value encodeValue(const Value& value, int depth)
{
    if (depth > kMaxDepth) {
        throw EncodeFailure{};
    }
    if ((value.isArray() || value.isDictionary()) && isPlain(value, depth)) {
        return value;
    }
    switch (value.kind()) {
    case Value::Kind::Null:
        return Dictionary::create({{kClassKey, Value(kNullClass)}});
    case Value::Kind::Error:
        throw EncodeFailure{};
    case Value::Kind::Array: {
        auto out = Array::create();
        for (const Value& element : *value.array()) {
            out->addObject(encodeValue(element, depth + 1));
        }
        return out;
    }
    case Value::Kind::Dictionary: {
        auto out = Dictionary::create();
        const auto in = value.dictionary();
        for (const auto& [key, element] : *in) {
            out->setObject(encodeValue(element, depth + 1), key);
        }
        // A dictionary that has a "$class" of its own is wrapped, so it is not read back as an object.
        if (in->containsKey(kClassKey)) {
            return Dictionary::create({{kClassKey, Value(kDictionaryClass)}, {kValueKey, Value(out)}});
        }
        return out;
    }
    default:
        return value;
    }
}

std::optional<Archivable> decodeNode(const Value& node, int depth);

std::optional<Value> decodeValue(const Value& node, int depth)
{
    auto decoded = decodeNode(node, depth);
    if (!decoded || decoded->isObject()) {
        return std::nullopt;
    }
    return decoded->value();
}

std::optional<Archivable> decodeNode(const Value& node, int depth)
{
    if (depth > kMaxDepth) {
        return std::nullopt;
    }
    switch (node.kind()) {
    case Value::Kind::Array: {
        auto out = Array::create();
        for (const Value& element : *node.array()) {
            auto decoded = decodeValue(element, depth + 1);
            if (!decoded) {
                return std::nullopt;
            }
            out->addObject(std::move(*decoded));
        }
        return Archivable(Value(out));
    }
    case Value::Kind::Dictionary: {
        const auto in = node.dictionary();
        const Value& tag = in->objectForKey(kClassKey);
        if (tag.isNull()) {
            auto out = Dictionary::create();
            for (const auto& [key, element] : *in) {
                auto decoded = decodeValue(element, depth + 1);
                if (!decoded) {
                    return std::nullopt;
                }
                out->setObject(std::move(*decoded), key);
            }
            return Archivable(Value(out));
        }
        const std::string* className = tag.string();
        if (!className) {
            return std::nullopt;
        }
        if (*className == kNullClass) {
            return Archivable(Value());
        }
        if (*className == kDictionaryClass) {
            const Value& inner = in->objectForKey(kValueKey);
            if (!inner.isDictionary()) {
                return std::nullopt;
            }
            auto out = Dictionary::create();
            for (const auto& [key, element] : *inner.dictionary()) {
                auto decoded = decodeValue(element, depth + 1);
                if (!decoded) {
                    return std::nullopt;
                }
                out->setObject(std::move(*decoded), key);
            }
            return Archivable(Value(out));
        }
        KeyedUnarchiver::Decoder decoder;
        {
            std::lock_guard lock(archiveClassRegistry().mutex);
            auto it = archiveClassRegistry().decoders.find(*className);
            if (it == archiveClassRegistry().decoders.end()) {
                return std::nullopt;
            }
            decoder = it->second;
        }
        const Value& fields = in->objectForKey(kFieldsKey);
        if (!fields.isDictionary()) {
            return std::nullopt;
        }
        KeyedUnarchiver coder(fields.dictionary(), depth + 1);
        CodingPtr object;
        try {
            object = decoder(coder);
        } catch (const std::exception& e) {
            logDebug(std::string("Archived object not decoded: ") + e.what());
            return std::nullopt;
        }
        if (!object) {
            return std::nullopt;
        }
        return Archivable(std::move(object));
    }
    case Value::Kind::Error:
    case Value::Kind::Null:
        return std::nullopt;
    default:
        return Archivable(node);
    }
}

} // namespace

Archivable Archivable::copy() const
{
    if (object_) {
        return Archivable(object_->copyObject());
    }
    return Archivable(value_.deepCopy());
}

KeyedArchiver::KeyedArchiver() : fields_(Dictionary::create()) {}

void KeyedArchiver::encodeObject(const Archivable& object, const std::string& key)
{
    if (object.isObject()) {
        KeyedArchiver inner;
        object.object()->encodeWithCoder(inner);
        fields_->setObject(Dictionary::create({{kClassKey, Value(object.object()->archiveClassName())},
                                               {kFieldsKey, Value(inner.fields_)}}),
                           key);
        return;
    }
    fields_->setObject(encodeValue(object.value(), 0), key);
}

void KeyedArchiver::encodeObjects(const std::vector<CodingPtr>& objects, const std::string& key)
{
    auto list = Array::create();
    for (const auto& object : objects) {
        if (!object) {
            continue;
        }
        KeyedArchiver element;
        element.encodeObject(Archivable(object), "e");
        list->addObject(element.fields_->objectForKey("e"));
    }
    fields_->setObject(Value(list), key);
}

std::optional<Data> KeyedArchiver::archivedDataWithRootObject(const Archivable& root, ErrorPtr* error)
{
    KeyedArchiver top;
    try {
        top.encodeObject(root, kTopKey);
    } catch (const EncodeFailure&) {
        if (error) {
            *error = Error::create(
                kCocoaErrorDomain, kPropertyListWriteInvalidError,
                Dictionary::create({{kLocalizedDescriptionKey, Value("The object cannot be archived.")}}));
        }
        return std::nullopt;
    }
    top.fields_->setObject(Value(kArchiverName), kArchiverKey);
    top.fields_->setObject(Value(1), kVersionKey);
    return PropertyListSerialization::dataWithPropertyList(Value(top.fields_), PropertyListFormat::Binary, error);
}

bool KeyedArchiver::archiveRootObject(const Archivable& root, const std::string& path, ErrorPtr* error)
{
    auto data = archivedDataWithRootObject(root, error);
    return data && FileManager::defaultManager()->writeData(*data, path, true, error);
}

void KeyedUnarchiver::registerClass(const std::string& className, Decoder decoder)
{
    std::lock_guard lock(archiveClassRegistry().mutex);
    archiveClassRegistry().decoders[className] = std::move(decoder);
}

std::optional<Archivable> KeyedUnarchiver::unarchiveObjectWithData(const Data& data)
{
    auto plist = PropertyListSerialization::propertyListWithData(data);
    if (!plist || !plist->isDictionary()) {
        return std::nullopt;
    }
    const auto top = plist->dictionary();
    if (top->objectForKey(kArchiverKey).stringOr() != kArchiverName || !top->containsKey(kTopKey)) {
        return std::nullopt;
    }
    return decodeNode(top->objectForKey(kTopKey), 0);
}

std::optional<Archivable> KeyedUnarchiver::unarchiveObjectWithFile(const std::string& path)
{
    auto data = FileManager::defaultManager()->contentsAtPath(path);
    if (!data) {
        return std::nullopt;
    }
    return unarchiveObjectWithData(*data);
}

KeyedUnarchiver::KeyedUnarchiver(DictionaryPtr fields, int depth) : fields_(std::move(fields)), depth_(depth) {}

bool KeyedUnarchiver::containsValueForKey(const std::string& key) const
{
    return fields_->containsKey(key);
}

std::vector<std::string> KeyedUnarchiver::allKeys() const
{
    return fields_->allKeys();
}

std::optional<Archivable> KeyedUnarchiver::decodeObject(const std::string& key)
{
    if (!fields_->containsKey(key)) {
        return std::nullopt;
    }
    return decodeNode(fields_->objectForKey(key), depth_ + 1);
}

Value KeyedUnarchiver::decodeValue(const std::string& key)
{
    auto decoded = decodeObject(key);
    if (!decoded || decoded->isObject()) {
        return Value();
    }
    return decoded->value();
}

CodingPtr KeyedUnarchiver::decodeCodingObject(const std::string& key)
{
    auto decoded = decodeObject(key);
    return decoded ? decoded->object() : nullptr;
}

std::vector<CodingPtr> KeyedUnarchiver::decodeObjects(const std::string& key)
{
    std::vector<CodingPtr> out;
    const Value& list = fields_->objectForKey(key);
    if (!list.isArray()) {
        return out;
    }
    for (const Value& element : *list.array()) {
        auto decoded = decodeNode(element, depth_ + 1);
        if (decoded && decoded->isObject()) {
            out.push_back(decoded->object());
        }
    }
    return out;
}

std::optional<std::string> KeyedUnarchiver::decodeString(const std::string& key)
{
    Value value = decodeValue(key);
    if (const std::string* text = value.string()) {
        return *text;
    }
    return std::nullopt;
}

} // namespace ns
