#pragma once

#include "engine/base/text/JSONParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

// Shared by the fuzz target and the test suite's run over mutated inputs. Anything but the parser's own
// error, or a broken invariant, aborts.
namespace base::JSON::fuzz {

inline void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

inline void checkKinds(const Value& value)
{
    if (value.is<float>() || value.is<std::string>()) {
        return;
    }
    if (value.is<Array>()) {
        for (const Value& element : *static_cast<const Array*>(value.value())) {
            checkKinds(element);
        }
        return;
    }
    require(value.is<Object>());
    for (const auto& [key, element] : *static_cast<const Object*>(value.value())) {
        checkKinds(element);
    }
}

// Deep equality that takes a NaN to equal itself (the documents may hold "nan").
inline bool sameValue(const Value& a, const Value& b);

inline bool sameObject(const Object& a, const Object& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || !sameValue(i->second, j->second)) {
            return false;
        }
    }
    return true;
}

inline bool sameValue(const Value& a, const Value& b)
{
    if (a.type() != b.type()) {
        return false;
    }
    if (a.is<float>()) {
        return std::memcmp(a.value(), b.value(), sizeof(float)) == 0;
    }
    if (a.is<Array>()) {
        const Array& x = *static_cast<const Array*>(a.value());
        const Array& y = *static_cast<const Array*>(b.value());
        if (x.size() != y.size()) {
            return false;
        }
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!sameValue(x[i], y[i])) {
                return false;
            }
        }
        return true;
    }
    if (a.is<Object>()) {
        return sameObject(*static_cast<const Object*>(a.value()), *static_cast<const Object*>(b.value()));
    }
    return a == b;
}

inline bool isKnownError(const char* message)
{
    static const char* const known[] = {"Expected {",       "Expected }",        "Expected [", "Expected ]",
                                        "Expected <value>", "Expected <number>", "Expected :", "Expected symbol",
                                        "Expected \"",      "Nesting too deep"};
    for (const char* text : known) {
        if (std::strcmp(message, text) == 0) {
            return true;
        }
    }
    return false;
}

// Returns whether parsing succeeded.
inline bool parseOnce(const char* begin, const char* end, bool relaxed, Object& result)
{
    Parser parser;
    parser.setRelaxed(relaxed);
    try {
        parser.parse(begin, end, result);
        return true;
    } catch (const std::invalid_argument& e) {
        require(isKnownError(e.what()));
        return false;
    }
}

inline void checkInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy, so a read past the end is caught by the address sanitizer.
    std::unique_ptr<char[]> text(new char[size ? size : 1]);
    if (size) {
        std::memcpy(text.get(), data, size);
    }
    const char* begin = text.get();
    const char* end = begin + size;

    Object strict, relaxed;
    const bool strictOk = parseOnce(begin, end, false, strict);
    const bool relaxedOk = parseOnce(begin, end, true, relaxed);
    for (const auto& [key, value] : strict) {
        checkKinds(value);
    }
    for (const auto& [key, value] : relaxed) {
        checkKinds(value);
    }
    // Relaxed mode only adds bare keys: whatever strict mode reads, it reads the same way.
    if (strictOk) {
        require(relaxedOk && sameObject(relaxed, strict));
    }

    // The zero-terminated form reads up to the first zero byte, like the range that ends there.
    const char* zero = static_cast<const char*>(std::memchr(begin, 0, size));
    std::string terminated(begin, zero ? zero : end);
    Object fromText, fromRange;
    Parser parser;
    bool textOk = true, rangeOk = true;
    try {
        parser.parse(terminated.c_str(), fromText);
    } catch (const std::invalid_argument&) {
        textOk = false;
    }
    try {
        parser.parse(terminated.data(), terminated.data() + terminated.size(), fromRange);
    } catch (const std::invalid_argument&) {
        rangeOk = false;
    }
    require(textOk == rangeOk && sameObject(fromText, fromRange));
}

} // namespace base::JSON::fuzz
