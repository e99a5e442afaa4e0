#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/dates/Date.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ns {

class Array;
class Dictionary;
using ArrayPtr = std::shared_ptr<Array>;
using DictionaryPtr = std::shared_ptr<Dictionary>;

// A property-list or JSON value. Scalars are held by value and keep their kind; arrays and dictionaries
// are shared, so two values may view and edit one container. `deepCopy` gives independent containers.
class Value {
public:
    enum class Kind { Null, Bool, Signed, Unsigned, Real, String, Data, Date, Array, Dictionary, Error };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : v_(v) {}
    Value(int v) : v_(std::int64_t(v)) {}
    Value(long v) : v_(std::int64_t(v)) {}
    Value(long long v) : v_(std::int64_t(v)) {}
    Value(unsigned v) : v_(std::uint64_t(v)) {}
    Value(unsigned long v) : v_(std::uint64_t(v)) {}
    Value(unsigned long long v) : v_(std::uint64_t(v)) {}
    Value(float v) : v_(double(v)) {}
    Value(double v) : v_(v) {}
    Value(const char* v)
    {
        if (v)
            v_ = std::string(v);
    }
    Value(std::string v) : v_(std::move(v)) {}
    Value(std::string_view v) : v_(std::string(v)) {}
    Value(ns::Data v) : v_(std::move(v)) {}
    Value(ns::Date v) : v_(v) {}
    Value(ArrayPtr v);
    Value(DictionaryPtr v);
    Value(ErrorPtr v);

    Kind kind() const { return Kind(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    // Bool, signed, unsigned and real values are all numbers, as on the platform.
    bool isNumber() const;
    bool isInteger() const { return kind() == Kind::Signed || kind() == Kind::Unsigned; }
    bool isString() const { return kind() == Kind::String; }
    bool isData() const { return kind() == Kind::Data; }
    bool isDate() const { return kind() == Kind::Date; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isDictionary() const { return kind() == Kind::Dictionary; }
    bool isError() const { return kind() == Kind::Error; }

    // Numeric reads convert between the number kinds (reals truncate toward zero and saturate);
    // anything that is not a number reads as 0 / false.
    bool boolValue() const;
    std::int64_t integerValue() const;
    std::uint64_t unsignedValue() const;
    double doubleValue() const;

    // Views of one kind: nullptr (or an empty container pointer) when the value holds another kind.
    // (Not on temporaries: the pointer would dangle.)
    const std::string* string() const& { return std::get_if<std::string>(&v_); }
    const ns::Data* data() const& { return std::get_if<ns::Data>(&v_); }
    const ns::Date* date() const& { return std::get_if<ns::Date>(&v_); }
    const std::string* string() const&& = delete;
    const ns::Data* data() const&& = delete;
    const ns::Date* date() const&& = delete;
    ArrayPtr array() const;
    DictionaryPtr dictionary() const;
    ErrorPtr error() const;
    // The string, or `fallback` for any other kind.
    std::string stringOr(std::string_view fallback = {}) const;

    // The value with every array and dictionary inside it copied; errors stay shared (they are immutable).
    Value deepCopy() const;

    // Deep equality. Numbers compare by value across signed, unsigned and real; a Boolean equals only a
    // Boolean; containers compare element by element.
    bool operator==(const Value& other) const;

    // A short readable form, used by `%@` and in messages.
    std::string description() const;

private:
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, ns::Data, ns::Date, ArrayPtr,
                 DictionaryPtr, ErrorPtr>
        v_;
};

// The containers' constructors, factories and whole-container operations are out of line: inline, the vector and
// map instantiations they ask for were made again in every unit that includes this header, most of which never
// build a container (a third of a second of each such unit's compile).

// NSMutableArray: a shared, mutable, ordered list of values.
class Array {
public:
    Array() = default;
    Array(std::initializer_list<Value> values);
    explicit Array(std::vector<Value> values);
    static ArrayPtr create();
    static ArrayPtr create(std::initializer_list<Value> values);
    static ArrayPtr create(std::vector<Value> values);

    std::size_t count() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    // Out of range reads give a null value rather than undefined behaviour.
    const Value& objectAtIndex(std::size_t index) const;
    const Value& operator[](std::size_t index) const { return values_.at(index); }
    void addObject(Value value);
    // Index past the end throws std::out_of_range, as the platform raises its range exception.
    void insertObject(Value value, std::size_t index);
    void removeObjectAtIndex(std::size_t index);
    void replaceObjectAtIndex(std::size_t index, Value value);
    void removeAllObjects();

    std::vector<Value>& values() { return values_; }
    const std::vector<Value>& values() const { return values_; }
    auto begin() const { return values_.begin(); }
    auto end() const { return values_.end(); }

    ArrayPtr deepCopy() const;
    bool operator==(const Array& other) const;

private:
    std::vector<Value> values_;
};

// NSMutableDictionary with string keys (all the program's property lists and JSON use string keys).
// Keys iterate in sorted order, so written files are stable.
class Dictionary {
public:
    Dictionary() = default;
    Dictionary(std::initializer_list<std::pair<const std::string, Value>> entries);
    static DictionaryPtr create();
    static DictionaryPtr create(std::initializer_list<std::pair<const std::string, Value>> entries);

    std::size_t count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // A null value for a missing key.
    const Value& objectForKey(const std::string& key) const;
    bool containsKey(const std::string& key) const;
    // A null value is stored (JSON null); use removeObjectForKey to remove.
    void setObject(Value value, const std::string& key);
    void removeObjectForKey(const std::string& key);
    void removeAllObjects();
    void addEntriesFromDictionary(const Dictionary& other);
    std::vector<std::string> allKeys() const;

    std::map<std::string, Value>& entries() { return entries_; }
    const std::map<std::string, Value>& entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    DictionaryPtr deepCopy() const;
    bool operator==(const Dictionary& other) const;

private:
    std::map<std::string, Value> entries_;
};

} // namespace ns
