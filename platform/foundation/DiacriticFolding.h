#pragma once

#include <string>
#include <string_view>

namespace ns {

// The text with its diacritics taken off ("ïPad" → "iPad") and its case kept, for comparisons the platform makes
// diacritic-insensitive; text that is not UTF-8 comes back unchanged.
std::string foldingDiacritics(std::string_view text);

} // namespace ns
