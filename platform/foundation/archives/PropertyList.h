#pragma once

#include "platform/foundation/objects/Value.h"

#include <optional>
#include <string>

namespace ns {

enum class PropertyListFormat { XML, Binary };

// Property lists in XML and binary form (NSPropertyListSerialization), read and written by the foundation.
// Values hold booleans, integers, reals, strings, data, dates, arrays and dictionaries; null and error
// values cannot be written. Both forms hold UTF-8 text only; binary strings keep every byte, zero bytes
// included, while XML cannot carry a zero byte or other control characters and refuses them. Dates are
// any finite time in binary and whole seconds of the years 1 to 9999 in XML. Readers accept exactly what
// the writers write (anything else is an error), so whatever is read can be written back.
class PropertyListSerialization {
public:
    // Reads either form (detected from the bytes); nullopt and a Cocoa-domain error on bad input.
    static std::optional<Value> propertyListWithData(const Data& data, ErrorPtr* error = nullptr,
                                                     PropertyListFormat* format = nullptr);
    static std::optional<Data> dataWithPropertyList(const Value& value, PropertyListFormat format,
                                                    ErrorPtr* error = nullptr);

    // Whether the value can be written in that form.
    static bool isValidForFormat(const Value& value, PropertyListFormat format);
    // Whether it can be written in binary form (what user defaults write).
    static bool isValidPropertyList(const Value& value);

    static std::optional<Value> propertyListWithContentsOfFile(const std::string& path, ErrorPtr* error = nullptr);
    // Written atomically.
    [[nodiscard]] static bool writePropertyList(const Value& value, const std::string& path, PropertyListFormat format,
                                                ErrorPtr* error = nullptr);
};

} // namespace ns
