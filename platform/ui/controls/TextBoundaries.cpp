/*
 * Turns UTF-16 offsets into caret places by walking the UTF-8 bytes into a sorted list, which each
 * lookup rebuilds and then searches.
 */
#include "platform/ui/controls/TextBoundaries.h"

#include <algorithm>
#include <vector>

namespace ui::text {

namespace {

// The UTF-16 indices between whole characters, 0 and the length included.
std::vector<std::size_t> boundaries(const std::string& text)
{
    std::vector<std::size_t> out{0};
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length, so the text must be valid UTF-8. An ASCII letter
        // followed by a four-byte character gives 0, 1, 3.
        const std::size_t bytes = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units += bytes == 4 ? 2 : 1;
        i += bytes;
        out.push_back(units);
    }
    return out;
}

} // namespace

std::size_t previousBoundary(const std::string& text, std::size_t index)
{
    const auto b = boundaries(text);
    // The entry before the first one not below index is strictly smaller: in 0, 1, 3 both 2 and 3
    // give 1.
    auto it = std::lower_bound(b.begin(), b.end(), index);
    return it == b.begin() ? 0 : *std::prev(it);
}

std::size_t nextBoundary(const std::string& text, std::size_t index)
{
    const auto b = boundaries(text);
    auto it = std::upper_bound(b.begin(), b.end(), index);
    return it == b.end() ? b.back() : *it;
}

std::size_t snapToBoundary(const std::string& text, std::size_t index)
{
    const auto b = boundaries(text);
    auto it = std::lower_bound(b.begin(), b.end(), index);
    return it == b.end() ? b.back() : *it;
}

} // namespace ui::text
