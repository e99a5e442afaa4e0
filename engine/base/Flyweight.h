#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace base {

// An interned, immutable value: equal values made anywhere in the process share one pooled object, so
// handles compare and hash by identity and copy like a pointer. The pool only grows.
template <class T> class Flyweight;

template <> class Flyweight<std::string> {
public:
    Flyweight();
    explicit Flyweight(const std::string& value);
    explicit Flyweight(const char* value) : Flyweight(std::string(value)) {}

    const std::string& get() const { return *value_; }
    const std::string& operator*() const { return *value_; }
    const std::string* operator->() const { return value_; }

    bool operator==(const Flyweight& other) const { return value_ == other.value_; }
    bool operator!=(const Flyweight& other) const { return value_ != other.value_; }
    std::size_t hash() const { return std::hash<const void*>()(value_); }

private:
    const std::string* value_;
};

using StringFlyweight = Flyweight<std::string>;

} // namespace base

template <class T> struct std::hash<base::Flyweight<T>> {
    std::size_t operator()(const base::Flyweight<T>& value) const { return value.hash(); }
};
