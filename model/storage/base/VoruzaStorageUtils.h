#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

class VoruzaStorageUtils {
public:
    // Reading options of the platform's JSON reader; containers here are always mutable.
    enum JSONReadingOptions : unsigned { JSONReadingMutableContainers = 1 << 0, JSONReadingMutableLeaves = 1 << 1 };

    // A new random UUID: 36 characters, upper-case hexadecimal in groups of 8-4-4-4-12.
    static std::string generateUuid();
    // The parsed value, or nullopt with the parser's error; no bytes (nullptr) give asset error 11.
    static std::optional<ns::Value> JSONObjectWithData(const ns::Data* data, unsigned options,
                                                       ns::ErrorPtr* error = nullptr);
};
