#pragma once

#include "platform/foundation/archives/PropertyList.h"

#include <cstdint>
#include <string>
#include <string_view>

// The two forms of property list, read and written by the foundation itself: no reader recurses past
// kMaxDepth or builds more than kMaxNodes values, so no file can exhaust the stack or the memory.
namespace ns::plist {

constexpr int kMaxDepth = 512;
constexpr std::size_t kMaxNodes = std::size_t(1) << 20;

// Dates the XML form can write: years 1 to 9999 in UTC.
constexpr double kEarliestXMLDate = -62135596800.0; // 0001-01-01T00:00:00Z, since 1970
constexpr double kLatestXMLDate = 253402300799.0;   // 9999-12-31T23:59:59Z

// Each returns false with a short reason in `problem`.
[[nodiscard]] bool readBinary(std::string_view bytes, Value& out, std::string& problem);
[[nodiscard]] bool writeBinary(const Value& value, std::string& out, std::string& problem);
[[nodiscard]] bool readXML(std::string_view bytes, Value& out, std::string& problem);
[[nodiscard]] bool writeXML(const Value& value, std::string& out, std::string& problem);

// Empty when the value can be written in that form, else why not.
std::string whyNotWritable(const Value& value, PropertyListFormat format);

} // namespace ns::plist
