/*
 * Checks how a network-backed list source merges pages of rows, decides that the last page has
 * come, moves its cursor and tells its delegate what changed. No server is involved: the tests
 * build replies by hand and pass them to the source's completion methods, so each outcome is known
 * as soon as the call returns. Rows are single letters, so a list's content and order compare as
 * one string, and a recording delegate turns announcements into strings as well. The last test
 * puts a real list controller in a window as the delegate, to check which hint a failed or an
 * empty first page leaves on screen.
 */
#include "platform/foundation/objects/Exception.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/kit/lists/GXNetworkTableController.h"
#include "publish/kit/lists/GXNetworkTableDataSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Letter : public GXTableItem {
public:
    explicit Letter(std::string name) : name(std::move(name)) {}
    std::string name;
};

std::vector<GXRowObject> letters(const std::string& names)
{
    std::vector<GXRowObject> rows;
    for (char c : names) {
        rows.push_back(std::make_shared<Letter>(std::string(1, c)));
    }
    return rows;
}

std::vector<GXRowObject> count(int n)
{
    // All n entries point to one and the same item, which is enough where only the number of rows
    // matters. Don't use these rows to tell one row from another. n must not be negative, since
    // the cast to size_t would make it huge.
    return std::vector<GXRowObject>(std::size_t(n), std::make_shared<GXTableItem>());
}

std::string namesOf(const std::vector<GXRowObject>& rows)
{
    std::string names;
    for (const auto& row : rows) {
        // The cast is unchecked, so every row passed in must be a Letter. A list holding
        // GXTableSection objects can't go through here.
        names += static_cast<Letter&>(*row).name;
    }
    return names;
}

// Supplies the page size and leaves fetching to the base class, so a test starts a fetch and then
// plays the reply itself.
class Twelve : public GXNetworkTableDataSource {
public:
    unsigned long itemsPerPage() override { return 12; }
};

// Every announcement, in order.
class Recorder : public GXNetworkTableDataSourceProtocol {
public:
    std::vector<std::string> log;
    void didAddItemsAtIndexPaths(const std::vector<ns::IndexPath>& paths) override
    {
        log.push_back("add " + list(paths));
    }
    void didRemoveItemsAtIndexPaths(const std::vector<ns::IndexPath>& paths) override
    {
        log.push_back("remove " + list(paths));
    }
    void didUpdateItems() override { log.push_back("update"); }
    // Joins the paths without a separator and in the order given, so the expected strings also pin
    // the order of an announcement. No paths give an empty string, and the entry is then just "add
    // " with its trailing space.
    static std::string list(const std::vector<ns::IndexPath>& paths)
    {
        std::string out;
        for (const auto& p : paths) {
            out += p.description();
        }
        return out;
    }
};

std::shared_ptr<VoruzaPublishNetworkResponse> reply(ns::Value object, ns::ErrorPtr error = nullptr)
{
    return VoruzaPublishNetworkResponse::responseWithSuccess(!error, {}, nullptr, std::move(object), std::move(error));
}

std::shared_ptr<VoruzaPublishNetworkResponse> cursorReply(ns::Value ordinal)
{
    auto body = ns::Dictionary::create();
    // A null ordinal leaves the key out altogether, so the body is an empty dictionary and not one
    // that holds a null.
    if (!ordinal.isNull()) {
        body->setObject(std::move(ordinal), "ordinal");
    }
    return reply(ns::Value(body));
}

ns::ErrorPtr serverError()
{
    return ns::Error::create(VoruzaPublishErrorDomain, 500);
}

} // namespace

TEST(GXNetworkTableDataSource, APageOfOtherThanTwelveRowsIsTheLast)
{
    struct Case {
        std::optional<int> rows;
        bool last;
    };
    // 13 is here to show that the rule is "not equal to the page size", not "fewer than it". The
    // nullopt case passes no row list at all; it too ends the paging and counts as 0 rows.
    for (const Case& c : {Case{12, false}, Case{11, true}, Case{13, true}, Case{std::nullopt, true}}) {
        SCOPED_TRACE(c.rows ? std::to_string(*c.rows) : "nil");
        auto source = std::make_shared<Twelve>();
        auto recorder = std::make_shared<Recorder>();
        source->setDataSourceDelegate(recorder);
        source->fetchData();
        EXPECT_TRUE(source->isFetching());
        source->completeFetchWithResponse(reply({}), c.rows ? std::optional(count(*c.rows)) : std::nullopt);
        EXPECT_FALSE(source->isFetching());
        EXPECT_EQ(source->hitLastPage(), c.last);
        EXPECT_EQ(source->numberOfItemsInLatestFetch(), static_cast<unsigned long>(c.rows.value_or(0)));
    }
    GXNetworkTableDataSource abstract;
    EXPECT_THROW((void)abstract.itemsPerPage(), ns::InvalidArgumentException); // the page size is the subclass's
}

TEST(GXNetworkTableDataSource, TheFirstPageReplacesLaterOnesAppendAndTheNewRowsAreAnnouncedHighestFirst)
{
    auto source = std::make_shared<Twelve>();
    auto recorder = std::make_shared<Recorder>();
    source->setDataSourceDelegate(recorder);
    // Rows already present before page 1 arrives, so that replacing and appending give different
    // results: appending would leave "zzabcdefghij".
    source->setItems(letters("zz"));
    source->completeFetchWithItems(letters("abcdefghij"));
    EXPECT_EQ(namesOf(source->items()), "abcdefghij") << "page 1 replaces";
    source->setPage(2);
    EXPECT_EQ(source->params()->objectForKey("page").integerValue(), 2);
    // Page 1 was announced to the same recorder, so its entries must go before page 2 is checked.
    recorder->log.clear();
    // The ten rows held take indexes 0 to 9, so k, l and m land at 10, 11 and 12 and are announced
    // from 12 down.
    source->completeFetchWithItems(letters("klm"));
    EXPECT_EQ(namesOf(source->items()), "abcdefghijklm");
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"add {0, 12}{0, 11}{0, 10}", "update"}));

    // A sectioned list announces its last section's rows.
    auto sectioned = std::make_shared<Twelve>();
    sectioned->setDataSourceDelegate(recorder);
    recorder->log.clear();
    sectioned->completeFetchWithItems(
        std::vector<GXRowObject>{GXTableSection::create(letters("ab")), GXTableSection::create(letters("cde"))});
    EXPECT_EQ(recorder->log.front(), "add {1, 2}{1, 1}");
    EXPECT_EQ(sectioned->numberOfSectionsInTableView(*ui::TableView::create({})), 2);

    // An empty list is one section without rows; an empty page still announces.
    auto empty = std::make_shared<Twelve>();
    empty->setDataSourceDelegate(recorder);
    recorder->log.clear();
    auto table = ui::TableView::create({});
    EXPECT_EQ(empty->numberOfSectionsInTableView(*table), 1);
    EXPECT_EQ(empty->tableViewNumberOfRowsInSection(*table, 0), 0);
    empty->completeFetchWithItems(std::vector<GXRowObject>{});
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"add ", "update"}));
}

TEST(GXNetworkTableDataSource, TheCursorComesFromTheReplysOrdinalAsANumberOrText)
{
    struct Case {
        const char* name;
        ns::Value ordinal;
        unsigned long cursor;
        bool last;
    };
    const Case cases[] = {
        {"number", ns::Value(40), 40, false},
        {"text", ns::Value("40"), 40, false},
        {"absent", ns::Value(), 7, true},
        {"a list", ns::Value(ns::Array::create()), 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = std::make_shared<Twelve>();
        auto recorder = std::make_shared<Recorder>();
        source->setDataSourceDelegate(recorder);
        source->setUseOrdinalPagination(true);
        // A starting cursor other than 0 lets the last two cases show that an unusable ordinal
        // leaves the cursor as it was, and doesn't reset it.
        source->setOrdinal(7);
        // Two rows are far fewer than twelve, yet the first two cases expect more pages: in cursor
        // mode a usable ordinal decides that, not the row count.
        source->completeFetchWithResponse(cursorReply(c.ordinal), letters("ab"));
        EXPECT_EQ(source->ordinal(), c.cursor);
        EXPECT_EQ(source->hitLastPage(), c.last);
        if (!c.last) {
            EXPECT_EQ(source->params()->objectForKey("ordinal").integerValue(), 40);
            EXPECT_FALSE(source->params()->containsKey("page")) << "page mode's key stays out";
        }
    }
}

TEST(GXNetworkTableDataSource, AnErrorKeepsTheRowsAndTheLatestCountAndRemovalsGoFromTheTop)
{
    auto source = std::make_shared<Twelve>();
    auto recorder = std::make_shared<Recorder>();
    source->setDataSourceDelegate(recorder);
    source->completeFetchWithItems(letters("abcde"));
    recorder->log.clear();
    source->setPage(2);
    // Marks the source as fetching, so the later check that it is not fetching proves that a
    // failed reply ends the fetch too.
    source->fetchData();
    // Rows are passed along with the error on purpose: they must be ignored, leaving "abcde" and
    // the count of 5 from the first page.
    source->completeFetchWithResponse(reply({}, serverError()), letters("xyz"));
    EXPECT_EQ(namesOf(source->items()), "abcde");
    EXPECT_EQ(source->numberOfItemsInLatestFetch(), 5u);
    EXPECT_FALSE(source->isFetching());
    EXPECT_TRUE(recorder->log.empty()) << "nothing was added";

    // A path given twice names one row, and a path past the end none: only the rows removed are announced.
    source->removeItemsAtIndexPaths({{0, 1}, {0, 3}, {0, 1}, {0, 9}});
    EXPECT_EQ(namesOf(source->items()), "ace");
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"remove {0, 1}{0, 3}", "update"}));
    source->removeItemsAtIndexPaths({});
    // The two entries are the "remove" and "update" of the call before.
    EXPECT_EQ(recorder->log.size(), 2u) << "no paths, no announcement";
}

TEST(GXNetworkTableDataSource, WithoutADelegateNothingMergesButTheFetchEnds)
{
    for (bool cursor : {false, true}) {
        auto source = std::make_shared<Twelve>();
        source->setUseOrdinalPagination(cursor);
        source->fetchData();
        // The reply carries an ordinal in both rounds. Page mode ignores it and the cursor stays
        // 0, while cursor mode takes over 24 even though the three rows are dropped.
        source->completeFetchWithResponse(cursorReply(ns::Value(24)), letters("abc"));
        EXPECT_TRUE(source->items().empty());
        EXPECT_EQ(source->numberOfItemsInLatestFetch(), 0u);
        EXPECT_FALSE(source->isFetching());
        EXPECT_EQ(source->ordinal(), cursor ? 24u : 0u) << "the cursor moves all the same";
    }
}

namespace {

// A list that counts its loads and failures over a cursor source.
class Counting : public GXNetworkTableController {
public:
    static std::shared_ptr<Counting> create() { return make<Counting>(GXListMode::Table); }
    int loads = 0, failures = 0;
    void didLoad() override
    {
        // Counts and then calls the base method, so the controller still does its own work and the
        // hints checked below are the real ones.
        ++loads;
        GXNetworkTableController::didLoad();
    }
    void didFailToLoadWithResponse(const std::shared_ptr<VoruzaPublishNetworkResponse>& response) override
    {
        ++failures;
        GXNetworkTableController::didFailToLoadWithResponse(response);
    }

protected:
    friend class ui::ViewController;
    using GXNetworkTableController::GXNetworkTableController;
};

} // namespace

TEST(GXNetworkTableDataSource, AFailedFirstCursorPageKeepsTheErrorHintAndAnEmptyOneShowsTheEmptyHint)
{
    ui::testing::ApplicationScope scope;
    auto window = ui::Window::create({0, 0, 320, 480});
    auto list = Counting::create();
    auto source = std::make_shared<Twelve>();
    source->setUseOrdinalPagination(true);
    list->setNetworkDataSource(source);
    // The list and the source are linked both ways: the list is given its source, and the source
    // reports back to the list as its delegate. Without the second link nothing would merge, as
    // the test above shows.
    source->setDataSourceDelegate(list);
    window->setRootViewController(list);
    window->makeKeyAndVisible();
    scope.advance(0);

    list->load();
    source->completeFetchWithResponse(reply({}, serverError()), std::nullopt);
    EXPECT_EQ(list->failures, 1);
    EXPECT_EQ(list->loads, 0) << "a failure is not a load";
    // The failed reply has no body and so no ordinal, which in cursor mode means that there is no
    // next page.
    EXPECT_TRUE(source->hitLastPage()) << "the cursor is updated all the same";
    EXPECT_FALSE(source->isFetching());
    ASSERT_EQ(list->overlayView()->subviews().size(), 1u);
    EXPECT_EQ(list->overlayView()->subviews()[0], list->errorView()) << "the error hint stays, alone";

    // A successful empty first page: the load through the announcement, then once more for the cursor.
    list->load();
    // An empty vector stands for a page that arrived without rows, unlike the nullopt of the
    // failed reply. The body has no ordinal, so this is the last page as well.
    source->completeFetchWithResponse(cursorReply({}), std::vector<GXRowObject>{});
    EXPECT_EQ(list->loads, 2);
    // Exactly one subview means that the error hint from the first load has gone and isn't lying
    // under the empty one.
    ASSERT_EQ(list->overlayView()->subviews().size(), 1u);
    EXPECT_EQ(list->overlayView()->subviews()[0], list->emptyView());
}
