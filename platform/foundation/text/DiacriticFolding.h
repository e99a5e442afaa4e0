#pragma once

#include <string>
#include <string_view>

namespace ns {

// The text with its diacritics taken off ("ïPad" → "iPad") and its case kept, for comparisons the platform makes
// diacritic-insensitive; text that is not UTF-8 comes back unchanged.
std::string foldingDiacritics(std::string_view text);

// The text folded for a case- and diacritic-insensitive search (the predicate "CONTAINS[cd]"): case folded in full
// ("Straße" and "STRASSE" fold alike), diacritics taken off, composed. Fold each text once, then compare folded
// texts with foldedContains.
std::string foldingForSearch(std::string_view text);
// Whether the folded needle is a substring of the folded text; an empty needle is in every text.
inline bool foldedContains(std::string_view foldedText, std::string_view foldedNeedle)
{
    return foldedText.find(foldedNeedle) != std::string_view::npos;
}

} // namespace ns
