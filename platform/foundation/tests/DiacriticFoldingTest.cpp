#include "platform/foundation/DiacriticFolding.h"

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

} // namespace
