#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace ns {

enum class PropertyListFormat { XML, Binary };

// Property lists in XML and binary form (NSPropertyListSerialization), read and written with libplist.
// Values hold booleans, integers, reals, strings, data, dates, arrays and dictionaries; null and error
// values cannot be written.
class PropertyListSerialization {
public:
    // Reads either form (detected from the bytes); nullopt and a Cocoa-domain error on bad input.
    static std::optional<Value> propertyListWithData(const Data& data, ErrorPtr* error = nullptr,
                                                     PropertyListFormat* format = nullptr);
    static std::optional<Data> dataWithPropertyList(const Value& value, PropertyListFormat format,
                                                    ErrorPtr* error = nullptr);

    // Whether the value can be written: no null or error values anywhere in it.
    static bool isValidPropertyList(const Value& value);

    static std::optional<Value> propertyListWithContentsOfFile(const std::string& path, ErrorPtr* error = nullptr);
    // Written atomically.
    static bool writePropertyList(const Value& value, const std::string& path, PropertyListFormat format,
                                  ErrorPtr* error = nullptr);
};

} // namespace ns
