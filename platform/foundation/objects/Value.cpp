/*
 * Holds one value of several kinds, and the array and dictionary built from such values, with
 * conversion, comparison, copying and printing. Integer getters clamp instead of wrapping or
 * throwing, and the number getters give zero for anything that is not a number. Equality and deep
 * copies pass back and forth between a Value and its containers until they reach the leaves. An
 * ordinary copy of a Value copies only the pointer to a container, so deepCopy() is what separates
 * nested data. Nothing here locks, so callers must order changes to shared containers themselves.
 */
#include "platform/foundation/objects/Value.h"

#include "platform/foundation/objects/Error.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace ns {

// A null pointer leaves v_ at its default, so a value made here with the array kind has an array
// behind it; operator== and description() dereference it without a test. The dictionary and error
// constructors follow the same rule.
Value::Value(ArrayPtr v)
{
    if (v)
        v_ = std::move(v);
}

Value::Value(DictionaryPtr v)
{
    if (v)
        v_ = std::move(v);
}

Value::Value(ErrorPtr v)
{
    if (v)
        v_ = std::move(v);
}

// Counts Bool as a number, unlike isNumeral() below, which equality uses.
bool Value::isNumber() const
{
    Kind k = kind();
    return k == Kind::Bool || k == Kind::Signed || k == Kind::Unsigned || k == Kind::Real;
}

// Only the number kinds can be true: a string such as "1" gives false. NaN gives true, since it
// differs from 0.
bool Value::boolValue() const
{
    switch (kind()) {
    case Kind::Bool:
        return std::get<bool>(v_);
    case Kind::Signed:
        return std::get<std::int64_t>(v_) != 0;
    case Kind::Unsigned:
        return std::get<std::uint64_t>(v_) != 0;
    case Kind::Real:
        return std::get<double>(v_) != 0;
    default:
        return false;
    }
}

namespace {

// Cuts off the fraction and clamps the range, since casting an out-of-range double is undefined:
// 2.9 gives 2, 1e30 the largest T, and for an unsigned T -3.5 gives 0.
template <typename T> T saturate(double d)
{
    if (std::isnan(d))
        return 0;
    if (d <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    // For the 64-bit types double(max) rounds up to 2^63 or 2^64, one past the largest T, so >=
    // also stops the value that the cast could not hold.
    if (d >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(d);
}

// Gives the shortest digits that read back as the same double, whatever the locale: 0.1 gives
// "0.1" and 1.0 gives "1".
std::string formatReal(double d)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, res.ptr);
}

} // namespace

std::int64_t Value::integerValue() const
{
    switch (kind()) {
    case Kind::Bool:
        return std::get<bool>(v_) ? 1 : 0;
    case Kind::Signed:
        return std::get<std::int64_t>(v_);
    case Kind::Unsigned: {
        std::uint64_t u = std::get<std::uint64_t>(v_);
        return u > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                           : std::int64_t(u);
    }
    case Kind::Real:
        return saturate<std::int64_t>(std::get<double>(v_));
    default:
        return 0;
    }
}

std::uint64_t Value::unsignedValue() const
{
    switch (kind()) {
    case Kind::Bool:
        return std::get<bool>(v_) ? 1 : 0;
    case Kind::Signed: {
        std::int64_t s = std::get<std::int64_t>(v_);
        // Clamped, not wrapped: -1 gives 0 rather than 2^64 - 1.
        return s < 0 ? 0 : std::uint64_t(s);
    }
    case Kind::Unsigned:
        return std::get<std::uint64_t>(v_);
    case Kind::Real:
        return saturate<std::uint64_t>(std::get<double>(v_));
    default:
        return 0;
    }
}

double Value::doubleValue() const
{
    switch (kind()) {
    case Kind::Bool:
        return std::get<bool>(v_) ? 1.0 : 0.0;
    case Kind::Signed:
        return double(std::get<std::int64_t>(v_));
    case Kind::Unsigned:
        return double(std::get<std::uint64_t>(v_));
    case Kind::Real:
        return std::get<double>(v_);
    default:
        return 0;
    }
}

ArrayPtr Value::array() const
{
    auto p = std::get_if<ArrayPtr>(&v_);
    return p ? *p : nullptr;
}

DictionaryPtr Value::dictionary() const
{
    auto p = std::get_if<DictionaryPtr>(&v_);
    return p ? *p : nullptr;
}

ErrorPtr Value::error() const
{
    auto p = std::get_if<ErrorPtr>(&v_);
    return p ? *p : nullptr;
}

std::string Value::stringOr(std::string_view fallback) const
{
    auto s = string();
    return s ? *s : std::string(fallback);
}

Value Value::deepCopy() const
{
    if (auto a = array())
        return Value(a->deepCopy());
    if (auto d = dictionary())
        return Value(d->deepCopy());
    return *this;
}

namespace {

// Exact comparison of two numbers of possibly different kinds (no rounding through double for integers).
bool numbersEqual(const Value& a, const Value& b)
{
    using K = Value::Kind;
    K ka = a.kind(), kb = b.kind();
    if (ka == K::Real || kb == K::Real) {
        if (ka == K::Real && kb == K::Real)
            return a.doubleValue() == b.doubleValue();
        const Value& r = ka == K::Real ? a : b;
        const Value& i = ka == K::Real ? b : a;
        double d = r.doubleValue();
        // Rejects fractions and also NaN, which differs from itself; infinities pass and fail the
        // range tests below.
        if (d != std::trunc(d))
            return false;
        // The range is tested before the cast, which is undefined outside it; the upper bound 2^63
        // is exclusive. Comparing as integers keeps 9007199254740993 apart from
        // 9007199254740992.0, which a conversion to double would make equal.
        if (i.kind() == K::Signed)
            return d >= -9223372036854775808.0 && d < 9223372036854775808.0 && std::int64_t(d) == i.integerValue();
        return d >= 0 && d < 18446744073709551616.0 && std::uint64_t(d) == i.unsignedValue();
    }
    if (ka == K::Signed && kb == K::Signed)
        return a.integerValue() == b.integerValue();
    if (ka == K::Unsigned && kb == K::Unsigned)
        return a.unsignedValue() == b.unsignedValue();
    const Value& s = ka == K::Signed ? a : b;
    const Value& u = ka == K::Signed ? b : a;
    // The sign test comes first: -1 cast to unsigned would equal 2^64 - 1.
    return s.integerValue() >= 0 && std::uint64_t(s.integerValue()) == u.unsignedValue();
}

bool isNumeral(Value::Kind k)
{
    return k == Value::Kind::Signed || k == Value::Kind::Unsigned || k == Value::Kind::Real;
}

} // namespace

bool Value::operator==(const Value& other) const
{
    Kind a = kind(), b = other.kind();
    // Numbers compare by value across kinds, so 1 equals 1.0, also inside containers. Bool stays
    // out and is told apart by its kind, so true does not equal 1.
    if (isNumeral(a) && isNumeral(b))
        return numbersEqual(*this, other);
    if (a != b)
        return false;
    switch (a) {
    case Kind::Array:
        return *array() == *other.array();
    case Kind::Dictionary:
        return *dictionary() == *other.dictionary();
    case Kind::Error: {
        auto e1 = error(), e2 = other.error();
        return e1 == e2 ||
               (e1->domain() == e2->domain() && e1->code() == e2->code() && *e1->userInfo() == *e2->userInfo());
    }
    default:
        return v_ == other.v_;
    }
}

// Meant for reading, not for parsing back: strings are not quoted, so the string "1", true and the
// number 1 print alike.
std::string Value::description() const
{
    switch (kind()) {
    case Kind::Null:
        return "(null)";
    case Kind::Bool:
        return std::get<bool>(v_) ? "1" : "0";
    case Kind::Signed:
        return std::to_string(std::get<std::int64_t>(v_));
    case Kind::Unsigned:
        return std::to_string(std::get<std::uint64_t>(v_));
    case Kind::Real:
        return formatReal(std::get<double>(v_));
    case Kind::String:
        return std::get<std::string>(v_);
    case Kind::Data: {
        static const char hex[] = "0123456789abcdef";
        std::string out = "<";
        const auto& bytes = std::get<ns::Data>(v_).vector();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Splits the digits into groups of four bytes: 01 02 03 04 05 prints as <01020304 05>.
            if (i && i % 4 == 0)
                out += ' ';
            out += hex[bytes[i] >> 4];
            out += hex[bytes[i] & 15];
        }
        return out + ">";
    }
    case Kind::Date:
        return formatReal(std::get<ns::Date>(v_).timeIntervalSince1970());
    case Kind::Array: {
        std::string out = "(";
        bool first = true;
        for (const auto& v : *array()) {
            out += first ? "" : ", ";
            out += v.description();
            first = false;
        }
        return out + ")";
    }
    case Kind::Dictionary: {
        std::string out = "{";
        bool first = true;
        for (const auto& [k, v] : *dictionary()) {
            out += first ? "" : "; ";
            out += k + " = " + v.description();
            first = false;
        }
        return out + "}";
    }
    case Kind::Error:
        return error()->description();
    }
    return {};
}

namespace {
// Lets the lookups below return a reference when there is nothing to refer to; const, since they
// all share it.
const Value kNullValue;
}

Array::Array(std::initializer_list<Value> values) : values_(values) {}

Array::Array(std::vector<Value> values) : values_(std::move(values)) {}

ArrayPtr Array::create()
{
    return std::make_shared<Array>();
}

ArrayPtr Array::create(std::initializer_list<Value> values)
{
    return std::make_shared<Array>(values);
}

ArrayPtr Array::create(std::vector<Value> values)
{
    return std::make_shared<Array>(std::move(values));
}

void Array::addObject(Value value)
{
    values_.push_back(std::move(value));
}

void Array::removeAllObjects()
{
    values_.clear();
}

bool Array::operator==(const Array& other) const
{
    return values_ == other.values_;
}

// An index past the end gives the null value, while the changing methods throw. The reference into
// the array may dangle once the array is changed.
const Value& Array::objectAtIndex(std::size_t index) const
{
    return index < values_.size() ? values_[index] : kNullValue;
}

void Array::insertObject(Value value, std::size_t index)
{
    // An index equal to the size is allowed and appends; beyond that the iterator arithmetic would
    // be undefined.
    if (index > values_.size())
        throw std::out_of_range("Array::insertObject index beyond bounds");
    values_.insert(values_.begin() + std::ptrdiff_t(index), std::move(value));
}

void Array::removeObjectAtIndex(std::size_t index)
{
    if (index >= values_.size())
        throw std::out_of_range("Array::removeObjectAtIndex index beyond bounds");
    values_.erase(values_.begin() + std::ptrdiff_t(index));
}

void Array::replaceObjectAtIndex(std::size_t index, Value value)
{
    // at() throws std::out_of_range for a bad index, so this never grows the array.
    values_.at(index) = std::move(value);
}

ArrayPtr Array::deepCopy() const
{
    auto copy = Array::create();
    copy->values_.reserve(values_.size());
    for (const auto& v : values_)
        copy->values_.push_back(v.deepCopy());
    return copy;
}

Dictionary::Dictionary(std::initializer_list<std::pair<const std::string, Value>> entries) : entries_(entries) {}

DictionaryPtr Dictionary::create()
{
    return std::make_shared<Dictionary>();
}

DictionaryPtr Dictionary::create(std::initializer_list<std::pair<const std::string, Value>> entries)
{
    return std::make_shared<Dictionary>(entries);
}

bool Dictionary::containsKey(const std::string& key) const
{
    return entries_.count(key) != 0;
}

void Dictionary::removeObjectForKey(const std::string& key)
{
    entries_.erase(key);
}

void Dictionary::removeAllObjects()
{
    entries_.clear();
}

bool Dictionary::operator==(const Dictionary& other) const
{
    return entries_ == other.entries_;
}

// A missing key and a stored null look the same here; containsKey() tells them apart.
const Value& Dictionary::objectForKey(const std::string& key) const
{
    auto it = entries_.find(key);
    return it == entries_.end() ? kNullValue : it->second;
}

// Replaces an earlier value; a null value is stored and keeps its key.
void Dictionary::setObject(Value value, const std::string& key)
{
    entries_[key] = std::move(value);
}

// Where both have a key, the value from other wins. Containers among the values stay shared with
// other.
void Dictionary::addEntriesFromDictionary(const Dictionary& other)
{
    for (const auto& [k, v] : other.entries_)
        entries_[k] = v;
}

std::vector<std::string> Dictionary::allKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& [k, v] : entries_)
        keys.push_back(k);
    return keys;
}

DictionaryPtr Dictionary::deepCopy() const
{
    auto copy = Dictionary::create();
    // Keys are unique and the copy starts empty, so each emplace inserts.
    for (const auto& [k, v] : entries_)
        copy->entries_.emplace(k, v.deepCopy());
    return copy;
}

} // namespace ns
