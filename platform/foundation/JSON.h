#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace ns {

// JSON text into and out of values (NSJSONSerialization), through nlohmann-json. JSON null is a null
// value; integers read as signed (unsigned only beyond the signed range), other numbers as reals.
class JSONSerialization {
public:
    // Any JSON value is accepted at the top, not only objects and arrays.
    static std::optional<Value> JSONObjectWithData(std::string_view text, ErrorPtr* error = nullptr);
    static std::optional<Value> JSONObjectWithData(const Data& data, ErrorPtr* error = nullptr)
    {
        return JSONObjectWithData(data.view(), error);
    }
    // For documents whose deepest parts may go: arrays and objects nested more than `maxDepth` deep (the top is
    // depth 1) are left out of their parents, and `truncated`, when given, says whether any was. The text is
    // read without recursion, so any depth is safe.
    static std::optional<Value> JSONObjectWithDataLimitingDepth(std::string_view text, int maxDepth, bool* truncated,
                                                                ErrorPtr* error = nullptr);
    // Data, dates, errors and non-finite numbers have no JSON form and fail the write.
    static std::optional<std::string> dataWithJSONObject(const Value& value, bool prettyPrinted = false,
                                                         ErrorPtr* error = nullptr);
};

} // namespace ns
