#pragma once

// Shared by the library's text files; not for its users.

#include <cstddef>
#include <string_view>
#include <vector>

namespace cg::detail {

// A word the dictionary can break: its bytes [begin, end) in the text and the byte offsets inside it where a
// break may go (a hyphen is drawn there).
struct HyphenatableWord {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<std::size_t> points;
};

// The words of valid UTF-8 text that the US English dictionary breaks, in order. Only words of Latin letters
// are looked up; other scripts, and words joined to digits or to letters outside ASCII, are left whole. Empty
// when the dictionary is not installed. Takes the text lock.
std::vector<HyphenatableWord> hyphenatableWords(std::string_view text);

} // namespace cg::detail
