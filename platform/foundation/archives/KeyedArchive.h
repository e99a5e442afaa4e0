#pragma once

#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {

class KeyedArchiver;
class KeyedUnarchiver;

// An object that can be put in a keyed archive (NSCoding). Its class registers a decoder under the name it
// archives itself as (KeyedUnarchiver::registerClass).
class Coding {
public:
    virtual ~Coding() = default;
    virtual std::string archiveClassName() const = 0;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
    // An independent copy (the platform's copy); immutable classes may return themselves.
    virtual std::shared_ptr<const Coding> copyObject() const = 0;
};
using CodingPtr = std::shared_ptr<const Coding>;

// What an archive holds: a property-list value (with nulls) or a coded object.
class Archivable {
public:
    Archivable() = default;
    Archivable(Value value) : value_(std::move(value)) {}
    Archivable(CodingPtr object) : object_(std::move(object)) {}
    template <class T> Archivable(std::shared_ptr<T> object) : object_(std::move(object)) {}

    bool isObject() const { return object_ != nullptr; }
    // Neither an object nor a non-null value.
    bool isNull() const { return !object_ && value_.isNull(); }
    const Value& value() const { return value_; }
    const CodingPtr& object() const { return object_; }
    template <class T> std::shared_ptr<const T> objectAs() const { return std::dynamic_pointer_cast<const T>(object_); }
    // Values deep-copied, objects through copyObject.
    Archivable copy() const;

private:
    Value value_;
    CodingPtr object_;
};

// Writes a class-tagged tree as a binary property list (NSKeyedArchiver). Dictionaries and arrays of
// property-list values stay plain property-list values; a coded object becomes a dictionary naming its class
// beside its fields.
class KeyedArchiver {
public:
    // nullopt (and an error) when the tree cannot be written.
    static std::optional<Data> archivedDataWithRootObject(const Archivable& root, ErrorPtr* error = nullptr);
    [[nodiscard]] static bool archiveRootObject(const Archivable& root, const std::string& path,
                                                ErrorPtr* error = nullptr);

    void encodeObject(const Archivable& object, const std::string& key);
    void encodeObjects(const std::vector<CodingPtr>& objects, const std::string& key);
    void encodeBool(bool value, const std::string& key) { encodeObject(Value(value), key); }
    void encodeInteger(std::int64_t value, const std::string& key) { encodeObject(Value(value), key); }
    void encodeDouble(double value, const std::string& key) { encodeObject(Value(value), key); }

    KeyedArchiver();

private:
    DictionaryPtr fields_;
};

// Reads what KeyedArchiver wrote. A malformed archive, a class nobody registered or a decoder that gives up
// decodes to nothing: never a crash.
class KeyedUnarchiver {
public:
    // Returns nullptr when the fields do not make an object of its class.
    using Decoder = std::function<CodingPtr(KeyedUnarchiver& coder)>;
    static void registerClass(const std::string& className, Decoder decoder);

    static std::optional<Archivable> unarchiveObjectWithData(const Data& data);
    static std::optional<Archivable> unarchiveObjectWithFile(const std::string& path);

    bool containsValueForKey(const std::string& key) const;
    // The keys the object was written with, for readers that refuse unknown fields.
    std::vector<std::string> allKeys() const;
    // A field written with encodeObject: nullopt when absent or undecodable.
    std::optional<Archivable> decodeObject(const std::string& key);
    // The property-list value of a field; null when absent or when the field holds an object.
    Value decodeValue(const std::string& key);
    CodingPtr decodeCodingObject(const std::string& key);
    // Elements that do not decode are left out.
    std::vector<CodingPtr> decodeObjects(const std::string& key);
    bool decodeBool(const std::string& key) { return decodeValue(key).boolValue(); }
    std::int64_t decodeInteger(const std::string& key) { return decodeValue(key).integerValue(); }
    double decodeDouble(const std::string& key) { return decodeValue(key).doubleValue(); }
    std::optional<std::string> decodeString(const std::string& key);

    KeyedUnarchiver(DictionaryPtr fields, int depth);

private:
    DictionaryPtr fields_;
    int depth_;
};

} // namespace ns
