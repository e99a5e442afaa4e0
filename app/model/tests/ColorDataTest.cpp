/*
 * Checks the colour history, stored form and default themes of ColorData, and the ordered cache by
 * itself. Colours made by colorOf go in through addColorToHistory and come back as hex keys, which
 * are compared with hexOf of the same number. Key lists read newest first, so front() is the
 * latest entry and back() the next to fall out. Each test builds its own objects and shares no
 * state with the others.
 */
#include "app/model/ColorData.h"
#include "model/storage/library/VoruzaColorTheme.h"
#include "kit/TWKOrderedCache.h"
#include "platform/foundation/text/Format.h"

#include <gtest/gtest.h>

namespace {

// Key expected for colorOf(i): 1 gives 1000, which prints as 0003e8.
std::string hexOf(int i)
{
    return ns::format("%06x", {i * 1000});
}

// Splits the number that hexOf prints into components over 255, so 1 gives 0, 3/255 and 232/255.
// Both helpers must keep the same factor or the key comparisons fail.
cg::Color colorOf(int i)
{
    int v = i * 1000;
    return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0, 1};
}

TEST(ColorDataTest, AddingAColourTruncatesEachComponentToTwoHexDigits)
{
    ColorData data;
    data.addColorToHistory({1.0, 0.5, 0, 1});
    data.addColorToHistory({0.999, 0.004, 0.0, 0.2});
    // 254.745 is cut to fe, 1.02 to 01 and 127.5 to 7f; the alpha of 0.2 leaves no trace in the
    // key.
    EXPECT_EQ(data.colorHistory()->keys(), (std::vector<std::string>{"fe0100", "ff7f00"}));
    EXPECT_EQ(data.colorHistoryHexValues()[1], (cg::Color{1, 127 / 255.0, 0, 1}));
}

TEST(ColorDataTest, HistoryKeepsTheSixtyMostRecentAndMovesAReAddedColourToTheTop)
{
    ColorData data;
    for (int i = 1; i <= 61; ++i)
        data.addColorToHistory(colorOf(i));
    auto keys = data.colorHistory()->keys();
    ASSERT_EQ(keys.size(), 60u);
    EXPECT_EQ(keys.front(), hexOf(61));
    EXPECT_EQ(keys.back(), hexOf(2)); // the first colour fell out

    // Colour 2 is the oldest one held, so adding it again takes it from the back to the front and
    // leaves 3 as the oldest.
    data.addColorToHistory(colorOf(2));
    keys = data.colorHistory()->keys();
    EXPECT_EQ(keys.size(), 60u);
    EXPECT_EQ(keys.front(), hexOf(2));
    EXPECT_EQ(keys.back(), hexOf(3));

    data.colorHistory()->flushCache();
    EXPECT_EQ(data.colorHistory()->count(), 0u);
    for (int i = 1; i <= 70; ++i)
        data.addColorToHistory(colorOf(i));
    EXPECT_EQ(data.colorHistory()->count(), 60u);
}

TEST(ColorDataTest, StoredFormRestoresTheHistoryInFrontOfWhatItHeld)
{
    ColorData saved;
    saved.addColorToHistory(colorOf(1));
    saved.addColorToHistory(colorOf(2));
    saved.addColorToHistory(colorOf(3));
    saved.setColorDataType(4);
    saved.setDefaultColorPickerOption(2);
    saved.setInitialPickerType(1);
    saved.setDefaultLibraryId("LIB");
    auto stored = saved.toDictionary();
    EXPECT_EQ(stored->allKeys(), (std::vector<std::string>{"colorDataType", "colorHistory", "defaultColorPickerOption",
                                                           "defaultLibraryId", "initialPickerType"}));

    ColorData restored;
    restored.addColorToHistory(colorOf(9));
    restored.addColorToHistory(colorOf(2));
    restored.fromDictionary(stored);
    // The stored 3, 2, 1 keep their order ahead of the 9 already there, and 2, present on both
    // sides, appears once.
    EXPECT_EQ(restored.colorHistory()->keys(), (std::vector<std::string>{hexOf(3), hexOf(2), hexOf(1), hexOf(9)}));
    EXPECT_EQ(restored.colorDataType(), 4u);
    EXPECT_EQ(restored.defaultColorPickerOption(), 2u);
    EXPECT_EQ(restored.initialPickerType(), 1u);
    EXPECT_EQ(restored.defaultLibraryId(), std::optional<std::string>("LIB"));

    // No library id at all is left out of the stored form, unlike the empty one.
    saved.setDefaultLibraryId(std::nullopt);
    EXPECT_FALSE(saved.toDictionary()->containsKey("defaultLibraryId"));
    EXPECT_EQ(ColorData().toDictionary()->objectForKey("defaultLibraryId"), ns::Value(""));
}

TEST(ColorDataTest, DefaultThemesAreTheEightPaletteGroups)
{
    ColorData data;
    ASSERT_EQ(data.colorPalette().size(), 40u);
    auto themes = data.getAppThemes();
    ASSERT_EQ(themes.size(), 8u);
    EXPECT_EQ(themes[0]->name(), "Default Theme 1");
    EXPECT_EQ(themes[7]->name(), "Default Theme 8");
    EXPECT_EQ(themes[3]->author(), "Voruza");
    // Forty palette colours over eight themes give five each.
    ASSERT_EQ(themes[1]->colors().size(), 5u);
    EXPECT_EQ(themes[1]->colors()[0], (cg::Color{0, 0x59 / 255.0, 0x6f / 255.0, 1}));
    EXPECT_EQ(themes[7]->colors()[4], *ColorData::colorFromHex("dfe9c7"));
}

TEST(OrderedCacheTest, CapacityOverflowAndReinsertion)
{
    TWKOrderedCache cache;
    cache.setCacheSize(0);
    // put takes the value first and the key second.
    cache.put(std::string("x"), "a"); // capacity 0 keeps nothing
    EXPECT_EQ(cache.count(), 0u);
    cache.setCacheSize(3);
    cache.put(std::any(), "nil");
    for (const char* key : {"a", "b", "c"})
        cache.put(std::string(key), key);
    cache.put(std::string("A"), "a");
    // Putting a held key again replaces its value but not its place: a stays the oldest.
    EXPECT_EQ(cache.keys(), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(std::any_cast<std::string>(cache.get("a")), "A");

    std::vector<std::string> dropped;
    cache.setOnCacheOverflowed([&](const std::string& key) { dropped.push_back(key); });
    cache.setCacheSize(1);
    // Shrinking from 3 to 1 evicts the oldest first and reports each key.
    EXPECT_EQ(dropped, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(cache.keys(), std::vector<std::string>{"c"});
    cache.put(std::string("d"), "d");
    EXPECT_EQ(cache.keys(), std::vector<std::string>{"d"});
    EXPECT_FALSE(cache.get("c").has_value());
}

} // namespace
