/*
 * Drives VoruzaAssetFilteredDataSource through paging, sorting, searching, MIME type filtering and
 * selection trimming, and compares the lists it shows with the delegate calls it makes. The
 * fixture's cases use a scripted folder: a load leaves a request open, the test answers or fails
 * it by hand, and Recorder keeps the resulting calls in order. The last case lists a cloud store
 * instead and waits for its answers with settle.
 */
#include "ui/assets/files/VoruzaAssetFilteredDataSource.h"

#include "model/assets/VoruzaAssetMimeTypes.h"
#include "model/assets/testing/AssetsTestSupport.h"
#include "model/assets/testing/ScriptedAssetFolder.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"
#include "ui/assets/VoruzaUXNotifications.h"

#include <gtest/gtest.h>

namespace {

using voruza::testing::ListedAssetFile;
using voruza::testing::ScriptedAssetFolder;
using Items = VoruzaAssetDataSource::Items;
using Sections = VoruzaAssetFilteredDataSourceDelegate::Sections;
using Rows = VoruzaAssetFilteredDataSourceDelegate::Rows;

std::shared_ptr<VoruzaAsset> named(const std::string& name, const std::string& type = kVoruzaMimeTypePNG)
{
    return std::make_shared<ListedAssetFile>(name, type, "folder-guid/" + name);
}

std::vector<std::string> namesOf(const Items& items)
{
    std::vector<std::string> names;
    for (const auto& item : items)
        names.push_back(item->name());
    return names;
}

// Writes each delegate call down as a short text, so a test can compare which calls came and in
// what order: didSortByType(0, 1) becomes "sort 0 1". Sections and rows are those of the latest
// didLoadMoreDataWithCount, and clearing calls leaves them standing.
class Recorder : public VoruzaAssetFilteredDataSourceDelegate {
public:
    void didLoadMoreDataWithCount(std::size_t count, const Sections& sections, const Rows& rows) override
    {
        calls.push_back("more " + std::to_string(count));
        lastSections = sections;
        lastRows = rows;
    }
    void didFailToLoadMoreDataWithError(const ns::ErrorPtr&) override { calls.push_back("fail"); }
    void didSortByType(long type, long state) override
    {
        calls.push_back("sort " + std::to_string(type) + " " + std::to_string(state));
    }
    void didStartLoadingMorePagesToFilter() override { calls.push_back("start"); }
    void didStopLoadingMorePagesToFilter() override { calls.push_back("stop"); }
    void didFilterResults() override { calls.push_back("filter"); }
    void didClearFilterString() override { calls.push_back("clear"); }
    std::vector<std::string> calls;
    Sections lastSections;
    Rows lastRows;
};

// A folder the test answers page by page, sorted by name (alphabetical sections) unless a case says otherwise.
class FilteredDataSourceTest : public ::testing::Test {
protected:
    // The order matters: the roots point at the temporary folder before the defaults are opened
    // again, and the sort type is set before the source is created, so the source starts with the
    // alphabetical collation.
    FilteredDataSourceTest()
    {
        ns::testing::FileRoots::use(roots.path());
        ns::UserDefaults::resetStandardUserDefaults(); // opened again in this test's folder
        VoruzaCommonLearnedSettings::setLastFilesSortType(1);
        source = VoruzaAssetFilteredDataSource::create();
        source->setTargetFolder(folder);
        source->setDelegate(recorder);
        VoruzaFileBrowserAssetSelectionState::setIsMultiSelectModeSupported(true);
    }
    // Multi-select mode is switched through static calls rather than on an object, so it would
    // carry over into the next test if it were not turned off here.
    ~FilteredDataSourceTest() override
    {
        VoruzaFileBrowserAssetSelectionState::setIsMultiSelectModeActive(false);
        VoruzaFileBrowserAssetSelectionState::setIsMultiSelectModeSupported(false);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
    }
    // Loads one page of these names; `more` says whether the folder goes on.
    void page(const Items& items, bool more)
    {
        ASSERT_TRUE(source->loadItems());
        folder->answerOldest(items, more);
    }

    kittest::TempDir roots;
    ns::testing::ManualClockScope clock;
    std::shared_ptr<ScriptedAssetFolder> folder = std::make_shared<ScriptedAssetFolder>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<VoruzaAssetFilteredDataSource> source;
};

TEST_F(FilteredDataSourceTest, AFirstPageBuildsTheSectionsAndLaterPagesReportTheirNewSectionsAndRows)
{
    ASSERT_TRUE(std::dynamic_pointer_cast<VoruzaFileBrowserAlphaIndexCollation>(source->sortIndexCollator()));
    int endRefresh = 0;
    auto seen = ns::NotificationCenter::defaultCenter().addObserver(VoruzaUXEndRefreshNotification, source.get(),
                                                                    [&](const ns::Notification&) { ++endRefresh; });
    const Items first = {named("Ελένη"),  named("Straße"), named("日本"),   named("apple"), named("Anise"),
                         named("banana"), named("Bread"),  named("cherry"), named("straw"), named("ελιά")};
    page(first, true);
    EXPECT_EQ(folder->requests.size(), 0u);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"more 10"}));
    // The first page is reported by its count alone, with sections and rows unset; a later page
    // also names the places where its items went in.
    EXPECT_FALSE(recorder->lastSections);
    EXPECT_FALSE(recorder->lastRows);
    EXPECT_EQ(source->count(), 10u);
    EXPECT_EQ(source->sortIndexCollator()->numberOfSections(), 6u); // Ε S 日 A B C
    EXPECT_EQ(endRefresh, 1);

    const Items second = {named("avocado"), named("Ζήνων"), named("apricot")};
    page(second, true);
    ASSERT_TRUE(recorder->lastSections && recorder->lastRows);
    // After the first page the sections are Ε 0, S 1, 日 2, A 3, B 4 and C 5, and A holds apple and
    // Anise. So avocado and apricot take rows 2 and 3 of section 3, while Ζήνων opens section 6 at
    // row 0. The rows are expected by section, not by arrival, where Ζήνων came between the two.
    EXPECT_EQ(*recorder->lastSections, (std::set<std::size_t>{6}));
    EXPECT_EQ(*recorder->lastRows, (std::vector<ns::IndexPath>{{3, 2}, {3, 3}, {6, 0}})) << "(section, row)";
    EXPECT_EQ(source->count(), 13u);

    // An empty last page of a folder whose size fills its pages keeps the list and its sections.
    page({}, false);
    EXPECT_EQ(source->count(), 13u);
    EXPECT_EQ(source->sortIndexCollator()->numberOfSections(), 7u);
    // At the folder's end loadItems still answers true while loadNextPage answers false. Neither
    // adds an end of refresh: the three counted below belong to the three pages.
    EXPECT_TRUE(source->loadItems()) << "nothing more to load";
    EXPECT_FALSE(source->loadNextPage());
    EXPECT_EQ(endRefresh, 3);

    // A failure is told and ends the refresh; a load from scratch stays from scratch until a page merges.
    folder->setHasMorePages(true);
    ASSERT_TRUE(source->loadItemsFromScratch(true));
    folder->failOldest(ns::Error::create("VoruzaNetworkErrorDomain", 3));
    EXPECT_EQ(recorder->calls.back(), "fail");
    EXPECT_EQ(endRefresh, 4);
    EXPECT_TRUE(source->fromScratch());
    EXPECT_EQ(source->count(), 13u);
    // The failed load left the 13 old items on show. The next page to arrive replaces them instead
    // of adding to them, which gives 1 item and not 14.
    page({named("only")}, false);
    EXPECT_EQ(namesOf(source->assetsToDisplay()), (std::vector<std::string>{"only"}));
    EXPECT_FALSE(source->fromScratch());
}

TEST_F(FilteredDataSourceTest, ASortChangeMergesOnlyTheFreshFirstPageWhicheverAnswerComesFirst)
{
    for (bool freshFirst : {false, true}) {
        SCOPED_TRACE(freshFirst ? "fresh first" : "stale first");
        folder = std::make_shared<ScriptedAssetFolder>();
        source = VoruzaAssetFilteredDataSource::create();
        source->setTargetFolder(folder);
        source->setDelegate(recorder);
        recorder->calls.clear();
        ASSERT_TRUE(source->loadItems()); // by name, still out
        source->sortFolderByType(0, 1);
        ASSERT_EQ(folder->requests.size(), 2u) << "the stale request and the fresh one";
        EXPECT_EQ(recorder->calls, (std::vector<std::string>{"sort 0 1"}));
        const Items stale = {named("stale")}, fresh = {named("fresh"), named("fresher")};
        // The first argument of answer is a position among the open requests, and an answered
        // request leaves that list. The fresh request is therefore answered at 1 when it goes
        // first, but at 0 once the stale one is gone.
        if (freshFirst) {
            folder->answer(1, fresh, false);
            folder->answer(0, stale, false);
        } else {
            folder->answer(0, stale, true);
            folder->answer(0, fresh, false);
        }
        EXPECT_EQ(namesOf(source->assetsToDisplay()), (std::vector<std::string>{"fresh", "fresher"}));
        EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaFileBrowserTimeIndexCollation>(source->sortIndexCollator()));
        EXPECT_EQ(source->sortIndexCollator()->currentSortState(), 1);
        // Merging the stale page would have added a "more 1" here. The source must also have
        // stopped waiting in both orders, whichever answer came last.
        EXPECT_EQ(recorder->calls, (std::vector<std::string>{"sort 0 1", "more 2"}));
        EXPECT_FALSE(source->pageLoading());
    }
}

TEST_F(FilteredDataSourceTest, SearchingNarrowsWidensAndClearsAcrossAccentsCaseAndScripts)
{
    page({named("Ελένη"), named("ΕΛΙΑ"), named("Straße"), named("STRASSE map"), named("日本の旅"), named("Café"),
          named("folder")},
         false);
    recorder->calls.clear();
    struct Step {
        const char* text;
        std::vector<std::string> matches;
    };
    // The steps run on one source with no clearing in between, so each search starts from the
    // state the last one left. Going from "ελ" to "ελέ" narrows two matches to one, and going back
    // has to widen them again; "cafx" leaves nothing, yet "café" must still find its file
    // afterwards. Matching Straße with "strasse" needs ß to be treated as ss.
    const std::vector<Step> steps = {
        {"ελ", {"Ελένη", "ΕΛΙΑ"}},
        {"ελέ", {"Ελένη"}},
        {"ελ", {"Ελένη", "ΕΛΙΑ"}},
        {"strasse", {"Straße", "STRASSE map"}},
        {"strasse m", {"STRASSE map"}},
        {"cafe", {"Café"}},
        {"日本", {"日本の旅"}},
        {"cafx", {}},
        {"café", {"Café"}},
    };
    for (const auto& step : steps) {
        source->filterWithSearchString(std::string(step.text));
        EXPECT_EQ(namesOf(source->assetsToDisplay()), step.matches) << step.text;
        EXPECT_EQ(source->filterString(), std::optional<std::string>(step.text));
    }
    EXPECT_EQ(recorder->calls.front(), "filter");
    EXPECT_EQ(recorder->calls[1], "stop") << "a complete folder has no pages left to pull";
    // An empty text ends the search: filterString goes back to holding no value, and the last call
    // reported is "clear" rather than "filter".
    source->filterWithSearchString(std::string());
    EXPECT_EQ(recorder->calls.back(), "clear");
    EXPECT_EQ(source->count(), 7u);
    EXPECT_FALSE(source->filterString());
}

TEST_F(FilteredDataSourceTest, TheOneUpListKeepsFilesThatPassTheMimeTypes)
{
    // Listed by name, as the folder asks the server.
    const Items items = {named("a.png"), named("b.psd", kVoruzaMimeTypeTamsor), named("c.jpg", kVoruzaMimeTypeJPEG)};
    auto folderItem = std::make_shared<ScriptedAssetFolder>("files/Scripted/sub");
    folderItem->setName("sub");
    Items all = items;
    all.push_back(folderItem);
    page(all, false);
    struct Case {
        const char* what;
        std::shared_ptr<VoruzaAssetMIMETypeFilter> filter;
        std::vector<std::string> oneUp;
    };
    // The filter's second argument is its mode: 2 leaves out the listed types, 1 keeps only them.
    // An empty inclusive list lets every file through, just like no filter at all. The folder sub
    // is in none of the expected lists, so while the grid shows 4 items the one-up list holds 2,
    // 3, 1 and 3 in turn.
    const std::vector<Case> cases = {
        {"exclusive PSD",
         std::make_shared<VoruzaAssetMIMETypeFilter>(VoruzaAssetMIMETypeFilter::List{kVoruzaMimeTypeTamsor}, 2),
         {"a.png", "c.jpg"}},
        {"inclusive and empty",
         std::make_shared<VoruzaAssetMIMETypeFilter>(VoruzaAssetMIMETypeFilter::List{}, 1),
         {"a.png", "b.psd", "c.jpg"}},
        {"inclusive PNG",
         std::make_shared<VoruzaAssetMIMETypeFilter>(VoruzaAssetMIMETypeFilter::List{kVoruzaMimeTypePNG}, 1),
         {"a.png"}},
        {"none", nullptr, {"a.png", "b.psd", "c.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        source->setFilter(c.filter);
        source->filterWithSearchString(std::nullopt); // the display list changed: the one-up list is made again
        const auto& expected = c.oneUp;
        EXPECT_EQ(namesOf(source->purifiedAssetsToDisplay()), expected);
        EXPECT_EQ(source->count(), 4u) << "the grid still shows every item";
        ASSERT_EQ(source->numberOfAssetsInAssetBrowserView(), expected.size());
        auto adapter = source->assetAdapterForItemAtIndex(0);
        EXPECT_EQ(adapter->name(), std::optional<std::string>(expected.front()));
    }
}

TEST_F(FilteredDataSourceTest, TheSelectionIsTrimmedOnlyAgainstTheCompleteListing)
{
    using State = VoruzaFileBrowserAssetSelectionState;
    State::setIsMultiSelectModeActive(true);
    auto kept = named("kept"), gone = named("gone");
    State::addSelectedAsset(kept);
    State::addSelectedAsset(gone);
    // The three pages list kept, other and last, but not gone. Trimming after page 1 or 2 would be
    // too early, because a later page could still bring a selected file, so gone is dropped only
    // when the page that ends the folder arrives.
    page({kept}, true);
    page({named("other")}, true);
    EXPECT_TRUE(State::containsAsset(kept)) << "checked on page 1, still checked after page 2";
    EXPECT_TRUE(State::containsAsset(gone)) << "the listing is not complete yet";
    page({named("last")}, false);
    EXPECT_TRUE(State::containsAsset(kept));
    EXPECT_FALSE(State::containsAsset(gone)) << "not in the complete listing";
}

// Against the store: a search pulls the remaining pages one request at a time while the user scrolls.
class FilteredSearchPagesTest : public assetstest::CloudAssetsTest {};

TEST_F(FilteredSearchPagesTest, ASearchPullsEveryPageOneRequestAtATime)
{
    storage.setListingPageSize(30);
    storage.storeDirectory("/files/Many");
    // 95 files at 30 a page take four requests, of 30, 30, 30 and 5 files. Numbers 0, 10 and so on
    // up to 90 get the Zürich name, which makes the 10 matches for the search text without its
    // accent.
    for (int i = 0; i < 95; ++i)
        storage.storeFile("/files/Many/" + std::string(i % 10 == 0 ? "Zürich " : "file ") + std::to_string(i) + ".png",
                          "png", kVoruzaMimeTypePNG, "{}");
    auto source = VoruzaAssetFilteredDataSource::create();
    auto recorder = std::make_shared<Recorder>();
    source->setDelegate(recorder);
    source->setTargetFolder(VoruzaAssetFolder::folderFromHref("Many", cloud));
    ASSERT_TRUE(source->loadItems());
    ASSERT_TRUE(settle([&] { return source->count() == 30; }));
    source->filterWithSearchString(std::string("zurich"));
    // The wait watches items(), which grows to all 95 files, because count() covers only the
    // filtered list and ends at 10. loadNextPage is tried each time the condition is evaluated and
    // must answer false on the last pass too, when no page is left.
    ASSERT_TRUE(settle([&] {
        EXPECT_FALSE(source->loadNextPage()) << "scrolling asks for nothing while the search pulls a page";
        return !source->loadingItemsWhileFiltering() && source->items().size() == 95;
    }));
    EXPECT_EQ(source->count(), 10u);
    EXPECT_EQ(recorder->calls.back(), "stop");
    std::vector<std::string> starts;
    for (const auto& request : storage.requestsTo("/files/Many")) {
        auto query = request.queryPairs();
        // The opening request carries no start and is noted as "first", so four different entries
        // mean four different pages.
        starts.push_back(query.count("start") ? query["start"] : "first");
    }
    EXPECT_EQ(starts.size(), 4u);
    EXPECT_EQ(std::set<std::string>(starts.begin(), starts.end()).size(), starts.size()) << "no page asked twice";
}

} // namespace
