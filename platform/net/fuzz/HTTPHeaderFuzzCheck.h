#pragma once

#include "platform/net/HTTPHeaderReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Shared by the fuzz target and the suite's replay: a response header block, fed line by line as libcurl
// hands it over, must give a status of three digits or none, trimmed non-empty names, trimmed values and
// a content length of -1 or more. A broken invariant aborts.
namespace netfuzz {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline void checkInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ns::HTTPHeaderReader reader;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::size_t take = end == std::string_view::npos ? text.size() : end + 1;
        reader.readLine(text.substr(0, take));
        text.remove_prefix(take);
        require(reader.statusCode() >= 0 && reader.statusCode() <= 999);
    }
    for (const auto& [name, value] : reader.headers()) {
        require(!name.empty() && !isSpace(name.front()) && !isSpace(name.back()));
        require(value.empty() || (!isSpace(value.front()) && !isSpace(value.back())));
        require(name.find('\n') == std::string::npos);
    }
    ns::HTTPURLResponse response(*ns::URL::URLWithString("http://127.0.0.1/"), reader.statusCode(), reader.headers());
    require(response.expectedContentLength() >= -1);
    for (const auto& entry : reader.headers())
        require(response.valueForHTTPHeaderField(entry.first).has_value());
}

} // namespace netfuzz
