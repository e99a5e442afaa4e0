#pragma once

#include <compare>
#include <cstddef>
#include <string>

namespace ns {

// A place in a sectioned list: its section and its item (a table calls it the row). Ordered by section,
// then item.
struct IndexPath {
    long section = 0;
    long item = 0;

    static IndexPath indexPathForItem(long item, long section) { return {section, item}; }
    static IndexPath indexPathForRow(long row, long section) { return {section, row}; }
    long row() const { return item; }
    std::string description() const { return "{" + std::to_string(section) + ", " + std::to_string(item) + "}"; }
    auto operator<=>(const IndexPath&) const = default;
};

} // namespace ns
