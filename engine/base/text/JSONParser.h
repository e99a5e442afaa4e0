#pragma once

#include "engine/base/Any.h"

#include <map>
#include <string>
#include <vector>

namespace base::JSON {

// A number is a float (inline); a string, an array (Array) and an object (Object) are held on the heap.
using Value = Any<void, 8, true>;
using Array = std::vector<Value>;
using Object = std::map<std::string, Value>;

// Reads one object of the engine's small JSON dialect: numbers, strings without escapes, arrays and
// objects; no literals. In relaxed mode keys may be bare symbols. Errors throw std::invalid_argument.
class Parser {
public:
    Parser() = default;

    void setRelaxed(bool relaxed) { relaxed_ = relaxed; }
    bool isRelaxed() const { return relaxed_; }

    // Parsing adds to `result` without clearing it; pairs stored before an error stay there.
    void parse(const char* text, Object& result) const;
    void parse(const char* begin, const char* end, Object& result) const;

private:
    class Impl;
    bool relaxed_ = false;
};

} // namespace base::JSON
