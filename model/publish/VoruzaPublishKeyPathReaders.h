#pragma once

#include "platform/foundation/dates/Date.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"

#include <optional>
#include <string>
#include <string_view>

// How the models read the network's JSON: the value at a key path ("stats.items" walks nested dictionaries; a
// path through anything else, an array included, finds nothing), then a type check with a fixed answer for a
// missing, null or wrongly typed value.

// The value at the key path; null when there is none.
[[nodiscard]] ns::Value VoruzaPublishValueForKeyPath(const ns::Value& json, std::string_view keyPath);

[[nodiscard]] std::optional<std::string> VoruzaPublishStringKeyPathNilIfNull(const ns::Value& json,
                                                                             std::string_view keyPath);
[[nodiscard]] std::string VoruzaPublishStringKeyPathEmptyIfNull(const ns::Value& json, std::string_view keyPath);
// A string of at least one character (a blank counts); else none.
[[nodiscard]] std::optional<std::string> VoruzaPublishStringKeyPathNilIfNullOrEmpty(const ns::Value& json,
                                                                                    std::string_view keyPath);
// A number, or a string as it is (not converted); else none.
[[nodiscard]] std::optional<ns::Value> VoruzaPublishNumberKeyPathNilIfNull(const ns::Value& json,
                                                                           std::string_view keyPath);
// A number, or a string as it is; else the number 0.
[[nodiscard]] ns::Value VoruzaPublishNumberKeyPathZeroIfNull(const ns::Value& json, std::string_view keyPath);
// A number whose whole value is not 0, as that many seconds after 1970 (UTC); else none, strings included.
[[nodiscard]] std::optional<ns::Date> VoruzaPublishDateKeyPathNilIfNull(const ns::Value& json,
                                                                        std::string_view keyPath);
[[nodiscard]] ns::DictionaryPtr VoruzaPublishDictKeyPathNilIfNull(const ns::Value& json, std::string_view keyPath);
[[nodiscard]] ns::ArrayPtr VoruzaPublishArrayKeyPathNilIfNull(const ns::Value& json, std::string_view keyPath);

// The platform's boolValue, integerValue and doubleValue of a reply field. A string: white space skipped, the
// longest decimal prefix for the numbers (0 without one); true when, past an optional sign and leading zeros, it
// begins with "Y", "y", "T", "t" or a digit 1-9. A number as itself (true when not zero); anything else 0.
[[nodiscard]] bool VoruzaPublishBoolValue(const ns::Value& value);
[[nodiscard]] long long VoruzaPublishIntegerValue(const ns::Value& value);
[[nodiscard]] double VoruzaPublishDoubleValue(const ns::Value& value);

// A number or a string by the readings above; else NO, 0 or 0.0.
[[nodiscard]] bool VoruzaPublishBoolKeyPathNoIfNull(const ns::Value& json, std::string_view keyPath);
[[nodiscard]] long long VoruzaPublishIntegerKeyPathZeroIfNull(const ns::Value& json, std::string_view keyPath);
[[nodiscard]] double VoruzaPublishDoubleKeyPathZeroIfNull(const ns::Value& json, std::string_view keyPath);

// A web address from a reply: kept only when it is absolute http or https, so a reply never makes the program
// read a local file or open another scheme.
[[nodiscard]] std::optional<ns::URL> VoruzaPublishWebURL(const std::optional<std::string>& text);
// The string at the key path as a web address (VoruzaPublishWebURL); none otherwise.
[[nodiscard]] std::optional<ns::URL> VoruzaPublishURLKeyPathNilIfNull(const ns::Value& json, std::string_view keyPath);
// The value under the key of largest integer value of a dictionary of sizes (covers, avatars): starting from
// "0", a key replaces the one taken only when its integer value is strictly greater, so the first of equal
// sizes stays; null when the largest is below 1 or the value is not a dictionary.
[[nodiscard]] ns::Value VoruzaPublishValueOfLargestSize(const ns::Value& sizes);
