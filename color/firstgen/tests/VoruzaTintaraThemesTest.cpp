/*
 * Checks theme records and theme lists by building them from small JSON texts and reading their
 * fields back. The first test covers defaults, the fixed five swatch slots, hex parsing, member
 * conversion and how a list counts its themes. The second sends one theme, then a list holding it,
 * through the dictionary form and then sends the list through the keyed archive, because the two
 * forms keep different fields. The helpers at the top turn text into a value, generate swatch
 * arrays and pack a colour into one integer for comparison.
 */
#include "color/firstgen/VoruzaTintaraThemes.h"

#include "platform/foundation/archives/JSON.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// EXPECT_TRUE records a parse failure without stopping, so the fallback to an empty value lets the
// caller run on and the message shows the text that failed to parse.
ns::Value json(const std::string& text)
{
    auto value = ns::JSONSerialization::JSONObjectWithData(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(ns::Value());
}

// The two last hex digits are the decimal text of 10 + i, so swatch 0 has "000010" and swatch 6
// has "000016". Read as hex they equal 0x10 + i only while i is below 10; at i = 10 the text is
// "20", which is 0x20 and not 0x1A. Keep counts at ten or fewer when comparing that way.
std::string swatchesJSON(int count)
{
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        out += std::string(i ? "," : "") + "{\"names\":\"s" + std::to_string(i) + "\",\"hex\":\"0000" +
               std::to_string(10 + i) + "\",\"mode\":\"rgb\",\"values\":[" + std::to_string(i) + "]}";
    }
    return out + "]";
}

// Packs the channels as 0xRRGGBB. A missing colour gives -1, which no colour with channels from 0
// to 1 can produce, so "no colour" and "black" stay distinct in the checks.
int hexOf(const std::optional<cg::Color>& c)
{
    if (!c) {
        return -1;
    }
    // Adding 0.5 before the cast keeps a channel such as 128/255 from dropping to 127 when the
    // multiplication lands slightly under the whole number.
    auto to = [](double v) { return static_cast<int>(v * 255 + 0.5); };
    return (to(c->red) << 16) | (to(c->green) << 8) | to(c->blue);
}

TEST(TintaraRecordsTest, NewRecordsServiceJSONHexColoursAndCounts)
{
    auto fresh = VoruzaTintaraTheme::create();
    // ASSERT rather than EXPECT wherever later lines index or dereference the result, since a
    // wrong size would otherwise lead to reading past the end.
    ASSERT_EQ(fresh->swatches->swatchArray.size(), 5u);
    for (const auto& swatch : fresh->swatches->swatchArray) {
        EXPECT_EQ(swatch->swatchHex(), std::optional<std::string>(""));
        EXPECT_FALSE(swatch->swatchColor);
    }
    EXPECT_TRUE(fresh->canBeDeleted);
    EXPECT_FALSE(fresh->isChecked);
    EXPECT_EQ(fresh->comment->commentCreatedString, std::optional<std::string>("1971-10-15T05:35:20+00:00"));

    // Three swatch objects fill three of five slots; seven fill the five.
    for (int given : {3, 7}) {
        // Names the swatch count in a failure message, as both rounds of the loop run the same
        // checks.
        SCOPED_TRACE(given);
        auto theme = tintara::packageTintaraTheme(json("{\"swatches\":" + swatchesJSON(given) + "}"));
        ASSERT_EQ(theme->swatches->swatchArray.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            const auto& swatch = theme->swatches->swatchArray[static_cast<std::size_t>(i)];
            if (i < given) {
                EXPECT_EQ(swatch->swatchName, std::optional<std::string>("s" + std::to_string(i)));
                EXPECT_EQ(hexOf(swatch->swatchColor), 0x10 + i) << i;
                EXPECT_EQ(swatch->swatchMode, std::optional<std::string>("rgb"));
            } else {
                EXPECT_EQ(swatch->swatchHex(), std::optional<std::string>(""));
                EXPECT_FALSE(swatch->swatchColor);
            }
        }
    }

    // Hex strings.
    EXPECT_EQ(hexOf(tintara::colorFromHexString("0xFF8000")), hexOf(tintara::colorFromHexString("FF8000")));
    // The comparison above would also hold if both forms failed alike, so this line pins the
    // actual value.
    EXPECT_EQ(hexOf(tintara::colorFromHexString("FF8000")), 0xFF8000);
    // A leading # yields black, a colour that is present. Had there been no colour, hexOf would
    // return -1 and not 0.
    EXPECT_EQ(hexOf(tintara::colorFromHexString("#FF8000")), 0);
    EXPECT_FALSE(tintara::colorFromHexString(std::nullopt));
    auto emptyHex = tintara::packageTintaraTheme(json("{\"swatches\":[{\"hex\":\"\"}]}"));
    EXPECT_FALSE(emptyHex->swatches->swatchArray[0]->swatchColor);

    // Members: a numeric string id, a null name leaving no value, nested key paths, timestamps.
    auto theme = tintara::packageTintaraTheme(
        json(R"({"id":"42","name":null,"harmony":{"rule":"triad","baseSwatchIndex":2},"tags":["a","b"],)"
             R"("author":{"id":7,"name":"Ana"},"comment":{"id":3,"commenter_name":"Bo","count":"5"},)"
             R"("like":{"count":9},"view":{"count":11},"createdAt":"2014-03-01T10:00:00+01:00",)"
             R"("editedAt":"2014-03-01T10:00:00+00:00"})"));
    // The id arrives as the string "42" and the comment count below as "5"; both must come out as
    // numbers.
    EXPECT_EQ(theme->themeId, 42);
    EXPECT_FALSE(theme->name);
    EXPECT_EQ(theme->harmony->harmonyRule, std::optional<std::string>("triad"));
    EXPECT_FALSE(theme->harmony->harmonyMood);
    EXPECT_EQ(theme->harmony->harmonyBaseSwatchIndex, 2);
    EXPECT_EQ(theme->themeTag->tagArray->count(), 2u);
    EXPECT_EQ(theme->author->authorName, std::optional<std::string>("Ana"));
    EXPECT_EQ(theme->comment->commentCommenterId, 3);
    EXPECT_EQ(theme->comment->commentCount, 5);
    EXPECT_EQ(theme->likeCount, 9);
    EXPECT_EQ(theme->viewCount, 11);
    ASSERT_TRUE(theme->createdAt && theme->editedAt);
    // 10:00 at +01:00 is 09:00 UTC, while the edit time is 10:00 UTC, so the gap is 3600 seconds
    // only if the offset is applied.
    EXPECT_DOUBLE_EQ(theme->editedAt->timeIntervalSince1970() - theme->createdAt->timeIntervalSince1970(), 3600);
    EXPECT_FALSE(tintara::dateFromDateString("2014-03-01 10:00:00"));
    auto bare = tintara::packageTintaraTheme(json("{}"));
    EXPECT_FALSE(bare->themeTag->tagArray) << "no \"tags\" leaves no array";

    // The count follows the themes.
    auto list = VoruzaTintaraThemes::create();
    list->addTintaraThemeToEnd(theme);
    list->addTintaraThemeAtHead(fresh);
    // Setting 7 must have no effect: the total stays at the two themes actually added.
    list->setTotalCount(7);
    EXPECT_EQ(list->totalCount(), 2);
    EXPECT_EQ(list->tintarathemesMutable()->front(), fresh);
    list->deleteTintaraTheme(ns::IndexPath::indexPathForRow(0, 0));
    EXPECT_EQ(list->totalCount(), 1);
    // Row 5 lies past the end of a one-theme list, so the deletion has to leave the list as it is.
    list->deleteTintaraTheme(ns::IndexPath::indexPathForRow(5, 0));
    EXPECT_EQ(list->totalCount(), 1);
}

// Fields that a form drops are given values other than their defaults first, so that a default on
// the way back proves the field was not carried.
TEST(TintaraRecordsTest, DictionaryFormsRoundTrip)
{
    auto theme = tintara::packageTintaraTheme(
        json(R"({"id":5,"name":"Sea","harmony":{"rule":"analogous","mood":"calm"},"tags":["x"],)"
             R"("swatches":[{"names":"a","hex":"112233","mode":"rgb","values":[1,2,3]}],)"
             R"("rating":{"overall":4,"user":2},"author":{"id":8,"name":"Ana"},)"
             R"("comment":{"count":1,"id":6,"commenter_name":"Bo","content":"nice"},)"
             R"("like":{"count":3},"view":{"count":30},"createdAt":"2014-03-01T10:00:00+00:00"})"));
    // Of these settings only canBeDeleted survives the dictionary form. The checked flag, the
    // selected swatch, the comment id and the comment's creation string come back as defaults, and
    // so do the two dates as absent.
    theme->canBeDeleted = false;
    theme->isChecked = true;
    theme->swatches->swatchSelected = 3;
    theme->comment->commentId = "c1";
    theme->comment->commentCreatedString = "2000-01-01T00:00:00+00:00";
    const auto back = VoruzaTintaraTheme::objectFromDictionary(theme->dictionaryRepresentation());
    EXPECT_EQ(back->themeId, 5);
    EXPECT_EQ(back->name, std::optional<std::string>("Sea"));
    EXPECT_EQ(back->likeCount, 3);
    EXPECT_EQ(back->viewCount, 30);
    EXPECT_FALSE(back->canBeDeleted);
    EXPECT_FALSE(back->isChecked);
    EXPECT_FALSE(back->createdAt);
    EXPECT_FALSE(back->editedAt);
    EXPECT_EQ(back->harmony->harmonyMood, std::optional<std::string>("calm"));
    EXPECT_EQ(back->harmony->harmonySourceURL, std::optional<std::string>(""));
    EXPECT_EQ(back->themeTag->tagArray->count(), 1u);
    ASSERT_EQ(back->swatches->swatchArray.size(), 5u) << "the five slots, the first filled";
    EXPECT_EQ(back->swatches->swatchSelected, 0);
    EXPECT_EQ(back->swatches->totalCountSwatches, 5);
    EXPECT_EQ(hexOf(back->swatches->swatchArray[0]->swatchColor), 0x112233);
    EXPECT_EQ(back->swatches->swatchArray[0]->swatchColorComponentValues->count(), 3u);
    EXPECT_EQ(back->rating->ratingOverall, 4);
    EXPECT_EQ(back->author->authorName, std::optional<std::string>("Ana"));
    EXPECT_EQ(back->comment->commentContent, std::optional<std::string>("nice"));
    EXPECT_EQ(back->comment->commentId, std::optional<std::string>(""));
    EXPECT_EQ(back->comment->commentCreatedString, std::optional<std::string>("1971-10-15T05:35:20+00:00"));

    // A list: the owner goes out as "tintaraThemesOwner" and comes back from "dictResponse".
    auto list = VoruzaTintaraThemes::create();
    list->tintaraThemesOwner()->ownerName = "me";
    list->addTintaraThemeToEnd(theme);
    auto dictionary = list->dictionaryRepresentation();
    EXPECT_EQ(dictionary->objectForKey("tintaraThemesOwner").dictionary()->objectForKey("ownerName").stringOr(), "me");
    // Writing and reading use different keys for the owner, so the dictionary needs this copy
    // before it can be read back with its owner.
    dictionary->setObject(dictionary->objectForKey("tintaraThemesOwner"), "dictResponse");
    auto listBack = VoruzaTintaraThemes::objectFromDictionary(dictionary);
    EXPECT_EQ(listBack->totalCount(), 1);
    EXPECT_EQ(listBack->tintaraThemesOwner()->ownerName, "me");

    // A decoded list has no owner; its dictionary form leaves it out, and reads back.
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(list);
    ASSERT_TRUE(data);
    auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithData(*data);
    ASSERT_TRUE(decoded);
    auto decodedList = decoded->objectAs<VoruzaTintaraThemes>();
    ASSERT_TRUE(decodedList);
    EXPECT_FALSE(decodedList->tintaraThemesOwner());
    ASSERT_EQ(decodedList->totalCount(), 1);
    const auto& archived = decodedList->tintarathemesMutable()->front();
    EXPECT_EQ(hexOf(archived->swatches->swatchArray[0]->swatchColor), 0x112233);
    // The archive keeps the checked flag and the creation date, which the dictionary form loses,
    // but it drops the comment's creation string.
    EXPECT_TRUE(archived->isChecked);
    EXPECT_FALSE(archived->comment->commentCreatedString);
    ASSERT_TRUE(archived->createdAt);
    auto again = VoruzaTintaraThemes::objectFromDictionary(decodedList->dictionaryRepresentation());
    EXPECT_EQ(again->totalCount(), 1);
    EXPECT_FALSE(decodedList->dictionaryRepresentation()->containsKey("tintaraThemesOwner"));

    // The fuzz target's archive seed (its first byte picks the archive reader), written on request.
    if (const char* seeds = std::getenv("PELLOC_TINTARA_SEED_DIR")) {
        // An ofstream does not create directories, so the one named by the variable has to exist.
        // Binary mode keeps the archive bytes unchanged on platforms that translate line ends.
        std::ofstream seed(std::string(seeds) + "/list.archive", std::ios::binary);
        seed << '1';
        seed.write(reinterpret_cast<const char*>(data->bytes()), static_cast<std::streamsize>(data->length()));
    }
}

} // namespace
