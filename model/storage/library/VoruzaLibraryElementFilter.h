#pragma once

#include <optional>
#include <string>
#include <vector>

// A query over a library's elements. Each condition that is set is tested (text conditions as a
// case-insensitive containment); matchAny takes an element that meets any of them, otherwise all.
struct VoruzaLibraryElementFilter {
    std::optional<std::string> name;
    std::optional<std::string> type;
    std::optional<std::string> category;
    std::optional<std::vector<std::string>> contentTypes;
    bool matchAny = false;
};
