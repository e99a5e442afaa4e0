#include "platform/foundation/text/DiacriticFolding.h"

#include <gtest/gtest.h>

namespace {

TEST(DiacriticFolding, MarksGoAndCaseStays)
{
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {{"ïPad", "iPad"},
                 {"Résumé", "Resume"},
                 {"IPHONE", "IPHONE"},
                 {"i\xCC\x88Pod", "iPod"}, // a combining diaeresis after its letter
                 {"ø", "ø"},               // a letter of its own, not a marked o
                 {"\xFF\xFEiPad", "\xFF\xFEiPad"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ns::foldingDiacritics(c.text), c.folded) << c.text;
}

TEST(DiacriticFolding, SearchFoldingMatchesAcrossCaseAndMarksButNotAcrossLetters)
{
    const struct {
        const char* text;
        const char* needle;
        bool found;
    } cases[] = {{"Ελένη.png", "ελεν", true}, // Greek case and tonos
                 {"ΕΛΈΝΗ", "ελένη", true},
                 {"Straße", "STRASSE", true}, // full case folding
                 {"Café au lait", "CAFE", true},
                 {"cafe", "café", true}, // marks go on both sides
                 {"日本の旅", "日本", true},
                 {"Øre", "ore", false}, // a letter of its own
                 {"Name", "", true},
                 {"abc", "abcd", false}};
    for (const auto& c : cases)
        EXPECT_EQ(ns::foldedContains(ns::foldingForSearch(c.text), ns::foldingForSearch(c.needle)), c.found)
            << c.text << " / " << c.needle;
}

} // namespace
