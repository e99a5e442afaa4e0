/*
 * Drives a ResolverCache through merge, refresh, lookup, erase, clear and purge, and compares the
 * records it hands out with the JSON document underneath. The last argument of a merge chooses
 * whether records are built at once (false) or left for refresh() (true), and several tests lean
 * on that difference. Lookups such as GetBrushByGUID show the record side, while documentArray and
 * documentText show the document side, which can keep entries that have no record. The purge tests
 * share a fixture with a hand-driven clock, because the order of dropping depends on when each
 * texture was filled. The closing test checks file names, sizes and data rules on the asset
 * objects themselves.
 */
#include "brushdata/ResolverCache.h"
#include "brushdata/RibbonBrush.h"
#include "brushdata/SVG.h"
#include "brushdata/SampledBrush.h"
#include "brushdata/Texture.h"
#include "brushdata/UnknownBrush.h"
#include "brushdata/VectorBrush.h"
#include "brushdata/tests/TestSupport.h"

#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/Regex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace brushdata {
namespace {

using fixture::documentArray;
using fixture::documentText;
using fixture::presetInDocument;

// The GUID is pasted in unescaped, so it must hold no quote or backslash. Class, date and GUID are
// all well formed here, which lets refresh() build a record without repairing anything first.
std::string ribbonPreset(const std::string& guid)
{
    return R"({"class": "brushPreset", "brush": {"class": "ribbonBrush"},
               "creationDate": {"type": "char", "value": "2015-06-30T14:05:09Z"},
               "GUID": {"type": "char", "value": ")" +
           guid + R"("}})";
}

TEST(ResolverCacheTest, ADeferredMergeIsFoundOnlyAfterRefresh)
{
    ResolverCache cache;
    // A deferred merge still answers with the GUID at once, so a caller cannot take the returned
    // "D1" as proof that a lookup will work.
    EXPECT_EQ(cache.mergeActionDataJSON(ribbonPreset("D1"), true), "D1");
    EXPECT_TRUE(cache.mergeThumbnailDataJSON(R"({"GUID": "TH1"})", true));
    EXPECT_FALSE(cache.GetBrushByGUID("D1"));
    EXPECT_FALSE(cache.GetThumbnailTextureByGUID("TH1"));
    cache.refresh();
    EXPECT_TRUE(cache.GetBrushByGUID("D1"));
    EXPECT_TRUE(cache.GetThumbnailTextureByGUID("TH1"));

    // With false as the last argument the record exists as soon as the merge returns; no refresh()
    // comes between the merge and the lookup.
    EXPECT_EQ(cache.mergeActionDataJSON(ribbonPreset("N1"), false), "N1");
    EXPECT_TRUE(RibbonBrush::Get(&cache, "N1"));
    EXPECT_TRUE(cache.mergeSVGDataJSON(R"({"GUID": "S1"})", false));
    EXPECT_TRUE(cache.GetSVGByGUID("S1"));
    // D1 and N1 make two; the thumbnail TH1 and the outline S1 are kept apart from the brushes.
    EXPECT_EQ(cache.GetBrushes().size(), 2u);
}

TEST(ResolverCacheTest, InvalidJSONChangesNothing)
{
    ResolverCache cache;
    cache.mergeActionDataJSON(ribbonPreset("R1"), false);
    cache.mergeSampleDataJSON(R"({"GUID": "T1"})", false);
    // The snapshot holds one brush and one texture, so a failed merge that emptied or half changed
    // the existing content would show up, not only one that added something.
    const std::string before = documentText(cache);
    // Covers empty text, objects and arrays cut off early, and a complete object followed by one
    // brace too many: a parser that stopped after the first whole value would wrongly accept that
    // last one.
    for (const char* bad : {"", "{", R"({"GUID": )", "[1, 2", "{\"a\": 1}}"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(cache.mergeActionDataJSON(bad, false), "");
        EXPECT_FALSE(cache.mergeSampleDataJSON(bad, false));
        EXPECT_FALSE(cache.mergeThumbnailDataJSON(bad, false));
        // These two calls pass true, which shows that bad text is refused at the merge itself and
        // not left for a later refresh().
        EXPECT_FALSE(cache.mergeToolTipDataJSON(bad, true));
        EXPECT_FALSE(cache.mergeSVGDataJSON(bad, true));
        EXPECT_EQ(documentText(cache), before);
    }
}

TEST(ResolverCacheTest, RefreshRepairsMissingAndEmptyDatesAndGUIDs)
{
    // Upper-case hexadecimal in groups of 8, 4, 4, 4 and 12 digits; a GUID in lower case would not
    // match.
    const char* const guid("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$");
    const char* const date(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)");
    const char* presets[] = {
        R"({"class": "brushPreset", "brush": {"class": "vectorBrush"}})",
        R"({"class": "brushPreset", "brush": {"class": "vectorBrush"},
            "creationDate": {"type": "char", "value": ""}, "GUID": {"type": "char", "value": ""}})",
    };
    // Each preset gets its own cache, so index 0 of the brush array is the preset under test.
    for (const char* text : presets) {
        ResolverCache cache;
        EXPECT_EQ(cache.mergeActionDataJSON(text, true), "") << "answered before any repair";
        cache.refresh();
        // The values are read from the document, not from a brush record, which proves that the
        // repair is written back into the JSON and would be kept if the document were saved.
        ns::DictionaryPtr preset = documentArray(cache, "brush")->objectAtIndex(0).dictionary();
        const std::string newGUID = preset->objectForKey("GUID").dictionary()->objectForKey("value").stringOr();
        const std::string newDate = preset->objectForKey("creationDate").dictionary()->objectForKey("value").stringOr();
        EXPECT_TRUE(ns::testing::regexMatches(newGUID, guid)) << newGUID;
        EXPECT_TRUE(ns::testing::regexMatches(newDate, date)) << newDate;
        EXPECT_EQ(preset->objectForKey("GUID").dictionary()->objectForKey("type"), ns::Value("char"));
        ASSERT_TRUE(VectorBrush::Get(&cache, newGUID));
        // A second refresh keeps what the first one made.
        cache.refresh();
        // Had the second refresh() made another GUID, the lookup by the first one would fail here.
        EXPECT_TRUE(cache.GetBrushByGUID(newGUID));
    }
}

TEST(ResolverCacheTest, MalformedPresetsStayInTheDocumentWithoutRecords)
{
    ResolverCache cache;
    // Each entry breaks one thing: a GUID without its type, a date without its value, a wrong
    // outer class, a brush without a class, and two values that are no objects. Compare the repair
    // test: a date that is absent or an empty string gets mended, but a date object lacking its
    // value keeps the preset from having a record.
    const char* presets[] = {
        R"({"class": "brushPreset", "brush": {"class": "ribbonBrush"}, "GUID": {"value": "M1"}})",
        R"({"class": "brushPreset", "brush": {"class": "ribbonBrush"}, "GUID": {"type": "char", "value": "M2"},
            "creationDate": {"type": "char"}})",
        R"({"class": "somethingElse", "brush": {"class": "ribbonBrush"}, "GUID": {"type": "char", "value": "M3"}})",
        R"({"class": "brushPreset", "brush": {}, "GUID": {"type": "char", "value": "M4"}})",
        "null",
        "17",
    };
    for (const char* text : presets)
        cache.mergeActionDataJSON(text, false);
    cache.refresh();
    // Six merges give six array entries, null and 17 included: being valid JSON is enough to enter
    // the document, and only the building of records is strict.
    EXPECT_EQ(documentArray(cache, "brush")->count(), 6u);
    EXPECT_TRUE(cache.GetBrushes().empty());
}

TEST(ResolverCacheTest, AnErasedBrushStaysGone)
{
    ResolverCache cache;
    cache.mergeActionDataJSON(ribbonPreset("E1"), false);
    cache.mergeActionDataJSON(ribbonPreset("E2"), false);
    // This handle is taken before the erase so that the brush can still be asked about its links
    // after the cache has let it go.
    auto erased = cache.GetBrushByGUID("E1");
    erased->setLinkGUIDs("LIB", "ELEMENT");
    EXPECT_TRUE(cache.EraseByGUID("E1"));
    // The second erase finds nothing and says so, which lets a caller tell a real removal from a
    // repeated one.
    EXPECT_FALSE(cache.EraseByGUID("E1"));
    EXPECT_FALSE(cache.GetBrushByGUID("E1"));
    // Erasing puts null in the slot and does not shorten the array, so E2 stays at index 1 and the
    // count stays 2.
    ASSERT_EQ(documentArray(cache, "brush")->count(), 2u);
    EXPECT_TRUE(documentArray(cache, "brush")->objectAtIndex(0).isNull());
    EXPECT_EQ(erased->linkGroupGUID(), "") << "the links go with the brush";
    // refresh() goes over the document again; the null slot must not bring E1 back, and E2 must
    // survive the pass.
    cache.refresh();
    EXPECT_FALSE(cache.GetBrushByGUID("E1"));
    EXPECT_TRUE(cache.GetBrushByGUID("E2"));
    EXPECT_EQ(cache.GetBrushes().size(), 1u);
}

TEST(ResolverCacheTest, OneRecordPerAssetGUIDAndTheFirstObjectAnswers)
{
    ResolverCache cache;
    // The first T1 is deferred and the second is not, so the order of the objects in the document
    // has to decide which one answers, not the order in which records could be built.
    cache.mergeSampleDataJSON(R"({"GUID": "T1", "ColorMode": "rgba", "Bounds": {"xmin": 0, "ymin": 0, "xmax": 4,
                                  "ymax": 3}})",
                              true);
    cache.mergeSampleDataJSON(R"({"GUID": "T1", "ColorMode": "gray", "Bounds": {"xmin": 0, "ymin": 0, "xmax": 9,
                                  "ymax": 9}})",
                              false);
    cache.mergeSampleDataJSON("null", false);
    // The GUID sits inside an array, one level too deep, so this entry must not count as another
    // T1.
    cache.mergeSampleDataJSON(R"([{"GUID": "T1"}])", false);
    cache.refresh();
    auto texture = cache.GetBrushTextureByGUID("T1");
    ASSERT_TRUE(texture);
    // 4 by 3 and rgba come from the first object; the second would have given 9 by 9 and grey.
    EXPECT_EQ(texture->Width(), 4u);
    EXPECT_EQ(texture->Height(), 3u);
    EXPECT_TRUE(texture->ColorMode());
    EXPECT_EQ(texture->PNGURL(), "T1.png");
    // A refresh keeps the records and what they hold.
    texture->setPlane(0, {1, 2});
    cache.refresh();
    // Comparing the pointers shows that refresh() keeps the same record object; a rebuilt one
    // would have lost the two bytes just set.
    EXPECT_EQ(cache.GetBrushTextureByGUID("T1"), texture);
    EXPECT_EQ(texture->DataSize(), 2u);
}

TEST(ResolverCacheTest, AnAssetWithAnEmptyGUIDNeverMultipliesOnRefresh)
{
    ResolverCache cache;
    // If a refresh met the empty GUID by adding an object, the array would grow with each pass, so
    // two passes run before the count is checked.
    cache.mergeThumbnailDataJSON(R"({"GUID": ""})", false);
    cache.refresh();
    cache.refresh();
    EXPECT_EQ(documentArray(cache, "thumbnailData")->count(), 1u);
    EXPECT_FALSE(cache.GetThumbnailTextureByGUID(""));
}

TEST(ResolverCacheTest, AnUnknownClassGivesNoUsableBrushAndNoNewPresets)
{
    ResolverCache cache;
    cache.mergeActionDataJSON(R"({"class": "brushPreset", "brush": {"class": "smudgeBrush"},
                                  "GUID": {"type": "char", "value": "U1"}})",
                              false);
    cache.refresh();
    cache.refresh();
    EXPECT_EQ(documentArray(cache, "brush")->count(), 1u);
    auto brush = cache.GetBrushByGUID("U1");
    // Either outcome is accepted, no record at all or one that is not fully loaded, so callers
    // have to test for both before using a brush.
    EXPECT_TRUE(!brush || !brush->FullyLoaded());

    // The placeholder record writes its own preset, which is why refreshing never makes one.
    auto placeholder = std::make_shared<UnknownBrush>(&cache, "");
    EXPECT_EQ(documentArray(cache, "brush")->count(), 2u);
    EXPECT_EQ(placeholder->Class(), "unknownBrush");
    EXPECT_FALSE(placeholder->FullyLoaded());
    cache.refresh();
    EXPECT_EQ(documentArray(cache, "brush")->count(), 2u);
    // The document now holds two presets, yet neither U1 nor the placeholder is listed among the
    // brushes.
    EXPECT_TRUE(cache.GetBrushes().empty());
}

TEST(ResolverCacheTest, ClearStartsAnEmptyDocumentAndKeepsLinks)
{
    ResolverCache cache;
    cache.mergeActionDataJSON(ribbonPreset("C1"), false);
    cache.GetBrushByGUID("C1")->setLinkGUIDs("LIB", "ELEMENT");
    cache.clear();
    EXPECT_FALSE(cache.GetBrushByGUID("C1"));
    ResolverCache fresh;
    // Comparing with the text of a newly made cache covers the whole document, not just the brush
    // array.
    EXPECT_EQ(documentText(cache), documentText(fresh));
    ResolverCacheAutoLock lock(&cache);
    // Erasing a single brush drops its links, but clear() leaves them in the map; only the
    // ClearAllLinks call below empties it. The map is reached directly here, hence the lock taken
    // first.
    EXPECT_EQ(cache.linkGroupByGUID()["C1"], "LIB");
    cache.ClearAllLinks();
    EXPECT_TRUE(cache.linkGroupByGUID().empty());
}

// Sizes of 100, 200, 300 and 400 bytes add up to 1000, so each total checked below tells exactly
// which textures are gone.
class PurgeTest : public ::testing::Test {
protected:
    // Four textures filled one second apart; all but "C" came from files.
    void SetUp() override
    {
        const std::pair<const char*, std::size_t> fills[] = {{"A", 100}, {"B", 200}, {"C", 300}, {"D", 400}};
        for (const auto& [guid, size] : fills) {
            cache.mergeSampleDataJSON(std::string(R"({"GUID": ")") + guid + "\"}", false);
            // Moving the clock before each fill gives every texture its own time, with A the
            // oldest and D the newest; with equal times the order of dropping would not be
            // settled.
            clock.advance(std::chrono::seconds(1));
            auto texture = cache.GetBrushTextureByGUID(guid);
            texture->setPlane(Texture::kAlphaPlane, std::vector<std::uint8_t>(size, 7));
            texture->setLoadedFromFile(std::string(guid) != "C");
        }
        cache.mergeSVGDataJSON(R"({"GUID": "S"})", false);
        cache.GetSVGByGUID("S")->setText("<svg/>");
        // Marked as loaded like the textures, so the outline would be a candidate if purging
        // reached beyond textures.
        cache.GetSVGByGUID("S")->setLoadedFromFile(true);
    }

    // Adds up the textures' own sizes, so the result does not depend on any count the cache may
    // keep.
    std::size_t total()
    {
        std::size_t sum = 0;
        for (const char* guid : {"A", "B", "C", "D"})
            sum += cache.GetBrushTextureByGUID(guid)->DataSize();
        return sum;
    }

    bool has(const char* guid) { return cache.GetBrushTextureByGUID(guid)->HasData(); }

    // Declared before the cache, so the manual clock is in place when the cache is built and goes
    // away after it.
    ns::testing::ManualClockScope clock;
    ResolverCache cache;
};

TEST_F(PurgeTest, ALimitBetweenTotalsDropsTheOldestLoadedFirst)
{
    EXPECT_EQ(total(), 1000u);
    // From 1000, dropping A leaves 900, still over 750; dropping B leaves 700, and the purge stops
    // there without touching D.
    cache.PurgeTextureData(750);
    EXPECT_FALSE(has("A"));
    EXPECT_FALSE(has("B"));
    EXPECT_TRUE(has("C"));
    EXPECT_TRUE(has("D"));
    EXPECT_EQ(total(), 700u);
    // Next the not-loaded one is passed over and the newest goes.
    cache.PurgeTextureData(500);
    EXPECT_TRUE(has("C"));
    EXPECT_FALSE(has("D"));
    EXPECT_EQ(total(), 300u);
    EXPECT_TRUE(cache.GetSVGByGUID("S")->HasData()) << "outlines are never purged";
}

TEST_F(PurgeTest, AFreshFillMovesATextureToTheBackOfTheLine)
{
    clock.advance(std::chrono::seconds(1));
    // Refilled with the same 100 bytes, A changes only its age, so B becomes the oldest. Dropping
    // B takes 1000 to exactly 800, which already meets the limit.
    cache.GetBrushTextureByGUID("A")->setPlane(Texture::kAlphaPlane, std::vector<std::uint8_t>(100, 1));
    cache.PurgeTextureData(800);
    EXPECT_TRUE(has("A"));
    EXPECT_FALSE(has("B"));
    EXPECT_EQ(total(), 800u);
}

TEST_F(PurgeTest, ZeroDropsEveryLoadedAssetAndTheTotalDropsNothing)
{
    // The limit is inclusive: a total equal to it drops nothing.
    cache.PurgeTextureData(1000);
    EXPECT_EQ(total(), 1000u);
    // Zero cannot be reached while C, not loaded from a file, holds 300 bytes; the purge ends with
    // the total above its limit.
    cache.PurgeTextureData(0);
    EXPECT_EQ(total(), 300u);
    EXPECT_TRUE(has("C"));
    for (const char* guid : {"A", "B", "D"}) {
        auto texture = cache.GetBrushTextureByGUID(guid);
        EXPECT_FALSE(texture->HasData());
        // Clearing a vector keeps its capacity, so a zero capacity is what shows that the storage
        // was released.
        EXPECT_EQ(texture->plane(Texture::kAlphaPlane).capacity(), 0u) << "the memory itself is given back";
        EXPECT_TRUE(texture->isLoadedFromFile()) << "the flag stays for the next fill";
    }
}

TEST(TextureTest, NamesSizesAndDataFollowTheDefinition)
{
    ResolverCache cache;
    // The bounds start away from the origin, so width must be 50 - 12 = 38 and height 51 - 13 =
    // 38; using xmax alone would give 50.
    cache.mergeSampleDataJSON(R"({"GUID": "G", "ColorMode": "gray", "Bounds": {"xmin": 12, "ymin": 13,
                                  "xmax": 50, "ymax": 51}})",
                              false);
    // With ymax missing, the bounds as a whole fall back to their default; the three numbers given
    // are not kept.
    cache.mergeSampleDataJSON(R"({"GUID": "H", "Bounds": {"xmin": 1, "ymin": 2, "xmax": 3}})", false);
    cache.mergeThumbnailDataJSON(R"({"GUID": "TH", "ColorMode": "rgba"})", false);
    auto grey = cache.GetBrushTextureByGUID("G");
    auto partial = cache.GetBrushTextureByGUID("H");
    auto thumbnail = cache.GetThumbnailTextureByGUID("TH");

    EXPECT_EQ(grey->Width(), 38u);
    EXPECT_EQ(grey->Height(), 38u);
    EXPECT_FALSE(grey->ColorMode());
    EXPECT_EQ(grey->PNGURL(), "G.c55.png");
    EXPECT_EQ(grey->JSONURL(), "G.json");
    // Channel numbers are padded to two digits but never cut: 5 becomes c05, and 123 keeps all
    // three digits.
    EXPECT_EQ(grey->ChannelURL(5), "G.c05");
    EXPECT_EQ(grey->ChannelURL(55), "G.c55");
    EXPECT_EQ(grey->ChannelURL(123), "G.c123");
    EXPECT_EQ(partial->Bounds(), TextureBounds{});
    EXPECT_EQ(partial->Width(), 0u);
    EXPECT_FALSE(partial->ColorMode()) << "no ColorMode counts as grey";
    EXPECT_EQ(thumbnail->PNGURL(), "TH.png");

    EXPECT_FALSE(grey->setPlane(58, {1}));
    EXPECT_FALSE(grey->HasData());
    for (std::size_t plane : {0, 1, 2, 55})
        thumbnail->setPlane(plane, std::vector<std::uint8_t>(6, 9));
    // Four planes of six bytes each: the size counts every filled plane, 55 as well as the first
    // three.
    EXPECT_EQ(thumbnail->DataSize(), 24u);
    EXPECT_TRUE(thumbnail->HasData());
    thumbnail->PurgeData();
    EXPECT_FALSE(thumbnail->HasData());
    EXPECT_EQ(thumbnail->DataSize(), 0u);

    auto pattern = std::make_shared<PatternTexture>(&cache, "");
    pattern->setPlane(Texture::kAlphaPlane, {1, 2, 3});
    EXPECT_FALSE(pattern->HasData()) << "a pattern counts its colour planes only";
    pattern->setPlane(2, {1});
    EXPECT_TRUE(pattern->HasData());

    auto svg = std::make_shared<SVG>(&cache, "");
    // The expected name is built from the object's own GUID(), so the check holds whatever GUID it
    // has after being made with an empty one.
    EXPECT_EQ(svg->SVGURL(), svg->GUID() + ".svg");
    EXPECT_FALSE(svg->HasData());
}

} // namespace
} // namespace brushdata
