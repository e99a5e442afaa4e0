#pragma once

#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

// How a listing's records are read (JSONSerialization::JSONObjectWithDataReadingRecords): the array at `path`, the
// keys from the top object down (none: the top value itself), keeps at most `maximum` of its elements, and the rest
// are read past without being built. With `onRecord`, each kept element is handed over as soon as it is read and
// the array stays empty, so only one record's values are held at a time. Arrays and objects nested more than
// `maximumDepth` deep (the top is depth 1) are left out of their parents, unbuilt, for documents whose deepest parts
// are not the reader's.
struct JSONRecordsReading {
    std::vector<std::string> path;
    std::size_t maximum = SIZE_MAX;
    std::function<void(Value record)> onRecord;
    std::size_t maximumDepth = SIZE_MAX;
};

// JSON text into and out of values (NSJSONSerialization), through nlohmann-json's event parser straight into values.
// JSON null is a null value; integers read as signed (unsigned only beyond the signed range), other numbers as reals.
class JSONSerialization {
public:
    // Any JSON value is accepted at the top, not only objects and arrays.
    static std::optional<Value> JSONObjectWithData(std::string_view text, ErrorPtr* error = nullptr);
    static std::optional<Value> JSONObjectWithData(const Data& data, ErrorPtr* error = nullptr)
    {
        return JSONObjectWithData(data.view(), error);
    }
    // A listing read only as far as its request asked (JSONRecordsReading); the rest of the document as the plain
    // reader gives it. A text that is not JSON fails whole, also past the records kept.
    static std::optional<Value> JSONObjectWithDataReadingRecords(std::string_view text,
                                                                 const JSONRecordsReading& records,
                                                                 ErrorPtr* error = nullptr);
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
