/*
 * Collects the status and headers of the latest response from header lines given one at a time.
 */
#include "platform/net/HTTPHeaderReader.h"

namespace ns {

namespace {

std::string trimmed(std::string_view text)
{
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    std::size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

void HTTPHeaderReader::readLine(std::string_view line)
{
    if (line.rfind("HTTP/", 0) == 0) {
        headers_.clear();
        // The status is exactly three digits after the version; anything else is no status at all,
        // never a negative or oversized number.
        std::size_t space = line.find(' ');
        // Four characters are taken so that a fourth digit can be seen: "404 " gives 404, while
        // "2000" gives 0.
        std::string_view code = space == std::string_view::npos ? std::string_view() : line.substr(space + 1, 4);
        bool valid = code.size() >= 3 && isDigit(code[0]) && isDigit(code[1]) && isDigit(code[2]) &&
                     (code.size() == 3 || !isDigit(code[3]));
        status_ = valid ? (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0') : 0;
        return;
    }
    // Only the first colon splits the line, so a value may hold more of them; a line without one,
    // such as the blank last line, is skipped.
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return;
    std::string name = trimmed(line.substr(0, colon));
    if (name.empty())
        return;
    std::string value = trimmed(line.substr(colon + 1));
    auto [it, inserted] = headers_.emplace(name, value);
    // emplace leaves an existing value alone: "a" then "b" becomes "a, b", and an empty repeat
    // adds nothing.
    if (!inserted && !value.empty())
        it->second = it->second.empty() ? value : it->second + ", " + value;
}

} // namespace ns
