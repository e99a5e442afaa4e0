/*
 * Checks how the collations group a listing into sections, label those sections and present them,
 * against a clock held at one fixed morning so that the day, week and month buckets come out the
 * same on every run. Typically file() builds the items, createSectionDataFromMaster sorts them
 * into sections and insertNewItemsIntoSections adds a later page. The result is then read back
 * either in stored order or in the presented order that the sort state chooses. Zone, locale,
 * resources and clock must be set before a collation buckets anything, which the fixture's
 * constructor sees to.
 */
#include "ui/assets/files/VoruzaFileBrowserCollations.h"

#include "model/assets/VoruzaAssetFile.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/dates/ClockDate.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/testing/DynamicType.h"
#include "platform/foundation/testing/ManualClockScope.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Items = VoruzaFileBrowserSortIndexCollation::Items;
using Date = VoruzaAsset::Date;

// Fri 20 March 2015 08:00 in Paris (UTC+1).
constexpr long kNow = 1426834800;
// Days are plain steps of 86400 seconds. Only jun14 lies beyond a Paris clock change: 280 days
// back lands on 13 June 2014 at 09:00 instead of 08:00, which is still the same date.
constexpr long kHour = 3600, kDay = 86400;

Date at(long secondsSince1970)
{
    return Date(std::chrono::seconds(secondsSince1970));
}

// Both dates are optional, so a test can build an item with a modification date, one with only a
// creation date, or one with neither. The time collation falls back from the first to the second.
std::shared_ptr<VoruzaAsset> file(const std::string& name, std::optional<Date> modified,
                                  std::optional<Date> created = std::nullopt)
{
    auto made = std::make_shared<VoruzaAssetFile>();
    made->setName(name);
    made->setModificationDate(modified);
    made->setCreationDate(created);
    return made;
}

// Each stored section's names, in stored order.
std::vector<std::vector<std::string>> sectionsOf(const VoruzaFileBrowserSortIndexCollation& collation)
{
    std::vector<std::vector<std::string>> names;
    // value_or returns its vector by value, so the loop keeps it alive to the end even if the
    // optional itself was a temporary. Without section data the result is simply empty.
    for (const auto& section :
         collation.sectionDataArray().value_or(std::vector<VoruzaFileBrowserSortIndexCollation::Section>{})) {
        names.emplace_back();
        // A missing name is read as "?", which keeps it apart from a file whose name is the empty
        // string, as the alphabetical test has one.
        for (const auto& entry : section)
            names.back().push_back(entry->name().value_or("?"));
    }
    return names;
}

// Paris time, American English, the project's texts, and the clock at the morning of 20 March 2015.
class CollationsTest : public ::testing::Test {
protected:
    CollationsTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::TimeZone::setSystemTimeZoneName("Europe/Paris");
        ns::Locale::setCurrentLocaleIdentifier("en_US");
        // The signed gap between the manual clock and kNow, worked out at run time so that the
        // fixture need not know where the clock starts.
        const double behind = double(kNow) - ns::clockDate().timeIntervalSince1970();
        clock.advance(std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(behind)));
    }
    ~CollationsTest() override
    {
        ns::TimeZone::setSystemTimeZoneName("");
        ns::Locale::setCurrentLocaleIdentifier("");
        ns::Bundle::setMainBundlePath("");
    }
    // As a member it is constructed before the constructor's body runs, so advance() there already
    // moves the manual clock, and it is destroyed only after the destructor's body.
    ns::testing::ManualClockScope clock;
};

// Sections, and the dated items inside them, are stored newest first whatever the input order:
// late (23:50) comes before early (00:10) although early is passed first.
TEST_F(CollationsTest, TheTimeCollationBucketsByDayWeekMonthAndCalendarYear)
{
    // Rounded because the fixture moved the clock through floating-point seconds. With a wrong
    // time the expected buckets would mean nothing, so the test stops here.
    ASSERT_EQ(std::lround(ns::clockDate().timeIntervalSince1970()), kNow);
    struct Case {
        const char* what;
        Items items;
        std::vector<std::string> indexTitles;
        std::vector<std::vector<std::string>> sections;
    };
    // The dates behind the offsets: six is 14 March and thirteen 7 March, feb is 20 February and
    // jan 14 January. dec29 is Monday 29 December 2014, which ISO week numbering puts in week 1 of
    // 2015, so a title built from the week-based year would read '15 instead of '14. ahead is 22
    // March: it falls through to TM, and its section still comes first because its item is the
    // newest.
    const std::vector<Case> cases = {
        {"just after midnight and just before the next share today",
         {file("early", at(kNow - 7 * kHour - 50 * 60)), file("late", at(kNow + 15 * kHour + 50 * 60))},
         {"TD"},
         {{"late", "early"}}},
        {"yesterday 23:00 seen at 08:00 is this week (d = 1)",
         {file("yesterday", at(kNow - 9 * kHour))},
         {"TW"},
         {{"yesterday"}}},
        {"six whole days ago is last week, thirteen this month",
         {file("six", at(kNow - 6 * kDay - kHour)), file("thirteen", at(kNow - 13 * kDay - kHour))},
         {"LW", "TM"},
         {{"six"}, {"thirteen"}}},
        {"earlier months of the year, and the calendar year before",
         {file("feb", at(kNow - 28 * kDay)), file("jan", at(kNow - 65 * kDay)), file("jun14", at(kNow - 280 * kDay)),
          file("dec29", at(1419811200 + 12 * kHour))},
         {"02/15", "01/15", "'14"},
         {{"feb"}, {"jan"}, {"dec29", "jun14"}}},
        {"two days ahead passes neither week rule",
         {file("ahead", at(kNow + 2 * kDay + kHour)), file("older", at(kNow - 3 * kDay))},
         {"TM", "TW"},
         {{"ahead"}, {"older"}}},
        {"a creation date stands in, and undated items share one section after the dated",
         {file("none1", std::nullopt), file("made", std::nullopt, at(kNow - kHour)), file("none2", std::nullopt)},
         {"TD", "U"},
         {{"made"}, {"none1", "none2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new collation for each case, so no sections carry over. The items stay owned by cases
        // during the loop, since the entries do not keep them alive.
        VoruzaFileBrowserTimeIndexCollation collation;
        ASSERT_TRUE(collation.createSectionDataFromMaster(c.items));
        EXPECT_EQ(collation.sectionIndexTitlesArray(), c.indexTitles);
        EXPECT_EQ(sectionsOf(collation), c.sections);
        EXPECT_EQ(collation.sectionTitlesArray().size(), c.sections.size());
        // Every entry's number is the stored section that holds it.
        for (std::size_t s = 0; s < collation.sectionDataArray()->size(); ++s)
            for (const auto& entry : (*collation.sectionDataArray())[s])
                EXPECT_EQ(entry->sectionNumber(), long(s)) << *entry->name();
    }

    // The full texts for a month of this year and for an earlier year. The items are temporaries,
    // so only the texts made from them are checked afterwards, not the items.
    VoruzaFileBrowserTimeIndexCollation months;
    ASSERT_TRUE(
        months.createSectionDataFromMaster(Items{file("feb", at(kNow - 28 * kDay)), file("y", at(1419811200))}));
    EXPECT_EQ(months.sectionTitlesArray(), (std::vector<std::string>{"Updated FEBRUARY 2015", "Updated 2014"}));
    // Unlike sectionIndexTitlesArray, this list ends with an extra "[]", so it is one longer than
    // the sections: three entries for two.
    EXPECT_EQ(months.sectionIndexTitles(), (std::vector<std::string>{"02/15", "'14", "[]"}));
}

// week2 (17 March) joins section 1 and month2 (3 March) joins section 2, while feb (18 February)
// finds no bucket of its own and opens section 3 at the end.
TEST_F(CollationsTest, ALaterPageJoinsTheSectionsItsBucketsAlreadyHave)
{
    VoruzaFileBrowserTimeIndexCollation collation;
    // For the time collation state 1 presents the newest first, which is also the stored order, so
    // a section number below means the same in both.
    collation.setCurrentSortState(1);
    // Entries hold their items weakly: the pages stay, as the data source keeps them.
    const Items first{file("today", at(kNow - kHour)), file("week", at(kNow - 2 * kDay)),
                      file("month", at(kNow - 16 * kDay))};
    ASSERT_TRUE(collation.createSectionDataFromMaster(first));
    ASSERT_EQ(collation.sectionIndexTitlesArray(), (std::vector<std::string>{"TD", "TW", "TM"}));

    const Items second{file("week2", at(kNow - 3 * kDay)), file("month2", at(kNow - 17 * kDay)),
                       file("feb", at(kNow - 30 * kDay))};
    auto counts = collation.insertNewItemsIntoSections(second);
    // Each pair is a section and the number of items it gained. Section 0 gained none and has no
    // pair.
    EXPECT_EQ(counts, (VoruzaFileBrowserSortIndexCollation::Counts{{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(sectionsOf(collation),
              (std::vector<std::vector<std::string>>{{"today"}, {"week", "week2"}, {"month", "month2"}, {"feb"}}));
    EXPECT_EQ(collation.sectionIndexTitlesArray(), (std::vector<std::string>{"TD", "TW", "TM", "02/15"}));
    // week2 is item 1 of its section but item 0 of second. An index running across both pages
    // would give 3.
    EXPECT_EQ(collation.originalIndexForSection(1, 1), 0) << "numbered within the page that brought it";
    // The grid's tiles by index run across the stored sections in stored order.
    const std::vector<std::string> stored{"today", "week", "week2", "month", "month2", "feb"};
    ASSERT_EQ(collation.flattenedCount(), stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(collation.flattenedItemAt(i) ? collation.flattenedItemAt(i)->name() : "null", stored[i]) << i;
    EXPECT_EQ(collation.flattenedItemAt(stored.size()), nullptr);
    // A null listing is refused and leaves the existing sections in place, whereas an empty
    // listing is accepted, as the alphabetical test shows.
    EXPECT_EQ(collation.createSectionDataFromMaster(nullptr), false);
    EXPECT_EQ(collation.numberOfSections(), 4u) << "no listing changes nothing";
}

// Letter case is ignored but accents count: apple and Avocado share A, while Éclair and egg get É
// and E. Sections stand in order of first appearance and are not sorted, so 1 follows A.
TEST_F(CollationsTest, TheAlphabeticalCollationOpensASectionPerWholeInitial)
{
    // The collation does not own the items: its owner keeps them.
    const Items first = {file("apple", {}),  file("1 note", {}), file("Avocado", {}),
                         file("Éclair", {}), file("egg", {}),    file("\xF0\x9F\x98\x80 smile", {}),
                         file("", {}),       file("Ελένη", {})};
    const Items second = {file("Banana", {}), file("avocado 2", {})};
    VoruzaFileBrowserAlphaIndexCollation collation;
    ASSERT_TRUE(collation.createSectionDataFromMaster(first));
    // The four-byte initial must come out whole, since a part of it would not be valid UTF-8. The
    // empty name still gets a section, with an empty title. The last title is a Greek capital that
    // only looks like the Latin E before it.
    EXPECT_EQ(collation.indexTitles(), (std::vector<std::string>{"A", "1", "É", "E", "\xF0\x9F\x98\x80", "", "Ε"}));
    EXPECT_EQ(sectionsOf(collation),
              (std::vector<std::vector<std::string>>{
                  {"apple", "Avocado"}, {"1 note"}, {"Éclair"}, {"egg"}, {"\xF0\x9F\x98\x80 smile"}, {""}, {"Ελένη"}}));
    EXPECT_EQ(collation.titleForHeaderInSection(4), std::optional<std::string>("\xF0\x9F\x98\x80"));
    // The seven sections are numbered 0 to 6, so 7 is the first number out of range and gives no
    // title.
    EXPECT_EQ(collation.titleForHeaderInSection(7), std::nullopt);
    auto counts = collation.insertNewItemsIntoSections(second);
    // Banana opens section 7, behind the existing ones, so the numbers already in use keep their
    // meaning; avocado 2 joins section 0.
    EXPECT_EQ(counts, (VoruzaFileBrowserSortIndexCollation::Counts{{7, 1}, {0, 1}}));
    collation.setCurrentSortState(1);
    EXPECT_EQ(collation.itemAtSection(0, 2)->name(), "avocado 2") << "the sort state does not reorder names";

    VoruzaFileBrowserAlphaIndexCollation empty;
    ASSERT_TRUE(empty.createSectionDataFromMaster(Items{}));
    EXPECT_EQ(empty.numberOfSections(), 0u);
    // The plain collation has one section even without items, while the alphabetical one opens a
    // section only for an initial it meets. A section count above zero therefore does not prove
    // that there are items.
    VoruzaFileBrowserSortIndexCollation plain;
    ASSERT_TRUE(plain.createSectionDataFromMaster(Items{}));
    EXPECT_EQ(plain.numberOfSections(), 1u);
}

// The state has opposite meanings by type: the time collation keeps its stored order at 1 and
// reverses it at 0, while the plain one keeps it at 0 and reverses it at 1. mid and mid2 share
// this week's section, so their swap shows that items are reversed inside a section as well as the
// sections themselves.
TEST_F(CollationsTest, ThePresentedOrderFollowsTheSortState)
{
    const Items items = {file("new", at(kNow - kHour)), file("mid", at(kNow - 2 * kDay)),
                         file("mid2", at(kNow - 3 * kDay)), file("old", at(kNow - 40 * kDay))};
    struct Case {
        std::shared_ptr<VoruzaFileBrowserSortIndexCollation> collation;
        long state;
        std::vector<std::string> presented;
    };
    const std::vector<Case> cases = {
        {std::make_shared<VoruzaFileBrowserTimeIndexCollation>(), 1, {"new", "mid", "mid2", "old"}},
        {std::make_shared<VoruzaFileBrowserTimeIndexCollation>(), 0, {"old", "mid2", "mid", "new"}},
        {std::make_shared<VoruzaFileBrowserSortIndexCollation>(), 0, {"new", "mid", "mid2", "old"}},
        {std::make_shared<VoruzaFileBrowserSortIndexCollation>(), 1, {"old", "mid2", "mid", "new"}},
        {std::make_shared<VoruzaFileBrowserNoIndexCollation>(), 0, {"new", "mid", "mid2", "old"}},
    };
    for (const auto& c : cases) {
        // The type name belongs in the trace because the same state gives different orders for
        // different types.
        SCOPED_TRACE(std::to_string(c.state) + " " + ns::testing::dynamicType(c.collation).name());
        c.collation->setCurrentSortState(c.state);
        ASSERT_TRUE(c.collation->createSectionDataFromMaster(items));
        std::vector<std::string> presented;
        for (std::size_t s = 0; s < c.collation->numberOfSections(); ++s)
            for (std::size_t i = 0; i < c.collation->objectAtIndex(s).size(); ++i)
                presented.push_back(c.collation->itemAtSection(s, i)->name());
        EXPECT_EQ(presented, c.presented);
        EXPECT_EQ(c.collation->flattenedItems().front()->name(), "new") << "stored order whatever the state";
        auto copy = c.collation->emptyCopy();
        // The copy is made through a base pointer, so comparing dynamic types catches a derived
        // collation that would come back as its base.
        EXPECT_EQ(ns::testing::dynamicType(copy), ns::testing::dynamicType(c.collation));
        EXPECT_EQ(copy->currentSortState(), c.state);
    }
    // No sort state is set here, and the default behaves like 0, oldest first. The items fill
    // three sections, today, this week and February, so index position 0 leads to presented
    // section 2, the last one.
    VoruzaFileBrowserTimeIndexCollation oldestFirst;
    ASSERT_TRUE(oldestFirst.createSectionDataFromMaster(items));
    EXPECT_EQ(oldestFirst.titleForHeaderInSection(0), std::optional<std::string>("Updated FEBRUARY 2015"));
    EXPECT_EQ(oldestFirst.sectionForSectionIndexTitleAtIndex(0), 2u);
}

} // namespace
