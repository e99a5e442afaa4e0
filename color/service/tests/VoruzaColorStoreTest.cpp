/*
 * Refreshes the explore themes from a local server and checks that three views agree: the SQLite
 * file as the sqlite3 shell reads it, the collection in memory, and a new read of the store. The
 * sync manager and the app model are shared by the whole process, so each fixture test opens the
 * store at its start and clears both at its end. Completions may come on other threads while the
 * test runs the main run loop, so they set a flag and then wake the loop. The last test needs
 * neither store nor server and compares the JSON written for the service.
 */
#include "color/service/VoruzaColorLocalStore.h"
#include "color/service/VoruzaColorSyncManager.h"
#include "color/service/VoruzaColorThemeParser.h"

#include "color/model/VoruzaColorAppModel.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/Command.h"

#include "ColorServiceFixture.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// An answer of themes given as (id, view count), each with one red swatch.
std::string answer(const std::vector<std::pair<std::int64_t, int>>& themes)
{
    // For {1, 300} this gives id 1, name "T1" and view count 300. The comma goes before each theme
    // but the first, and an empty list gives a valid answer with no themes.
    std::string out = "{\"themes\":[";
    for (std::size_t i = 0; i < themes.size(); ++i)
        out += (i ? "," : "") + std::string("{\"id\":") + std::to_string(themes[i].first) + ",\"name\":\"T" +
               std::to_string(themes[i].first) + "\",\"view\":{\"count\":" + std::to_string(themes[i].second) +
               "},\"swatches\":[{\"hex\":\"FF0000\"}]}";
    return out + "]}";
}

// The main run loop sleeps until something arrives for it: a completion on another thread wakes it to look.
void wakeMain()
{
    // Callers set their flag before calling this. The other way round, the loop could look, find
    // nothing and go back to sleep.
    ns::dispatch::async(ns::dispatch::mainQueue(), [] {});
}

class ColorStoreTest : public ColorServiceFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because openStore() hands its client info to the manager.
        ColorServiceFixture::SetUp();
        openStore();
    }
    void TearDown() override
    {
        // The store is closed before the base fixture runs its own clean-up. The manager, the
        // store operations and the explore collection outlive the test, so anything left in them
        // would show up in the next one.
        manager().closeLocalStorage();
        manager().setVoruzaColorClientInfo(nullptr);
        VoruzaColorThemeModel::setStoreOperations({});
        explore()->setCollection(VoruzaColorThemeOrderedSet::create());
        ColorServiceFixture::TearDown();
    }
    static VoruzaColorSyncManager& manager() { return VoruzaColorSyncManager::sharedManager(); }
    static std::shared_ptr<VoruzaColorThemeCollection> explore()
    {
        return VoruzaColorAppModel::sharedModel().exploreThemeCollection();
    }
    enum class Store { Kept, Empty };
    // Kept reopens the same file, as a new start of the program would; Empty deletes it first. The
    // old store has to be closed before its file is destroyed, and the collection is emptied so
    // that whatever it lists later must come from the reopened store or a new answer.
    void openStore(Store store = Store::Kept)
    {
        manager().closeLocalStorage();
        manager().setVoruzaColorClientInfo(nullptr);
        if (store == Store::Empty)
            (void)ns::PersistentStoreCoordinator::destroyStoreAtPath(storePath()); // none there is as good
        explore()->setCollection(VoruzaColorThemeOrderedSet::create());
        manager().setVoruzaColorClientInfo(info);
        manager().initializeLocalStorage();
    }
    static std::string storePath()
    {
        // The directory is asked of the manager and the name of the store, so that the shell opens
        // the very file the code under test writes.
        return *VoruzaColorSyncManager::userDirectory(ns::SearchPathDirectory::Document) + "/" +
               VoruzaColorLocalStore::kFileName;
    }
    std::string sql(const std::string& query)
    {
        // A separate process sees only what has been committed. The query stands in double quotes
        // in the shell command, so it may use single quotes for its strings but no double quotes
        // or dollar signs. Columns come back parted by "|", and each row ends in a line feed.
        return ns::testing::run("sqlite3 '" + storePath() + "' \"" + query + "\"");
    }
    // One explore refresh against the server's answer, the main run loop spinning meanwhile.
    bool refresh(const std::string& json, int status = 200)
    {
        server.setAnswer({status, json});
        // The flag is 0 while waiting, 1 for success and 2 for failure. It is shared with the
        // completion, not a plain local, because after the 20 s limit this function returns and a
        // late completion would still write to it.
        auto outcome = std::make_shared<std::atomic<int>>(0);
        manager().fetchMostPopularThemesWithSuccessCompletion([outcome](bool ok) {
            *outcome = ok ? 1 : 2;
            wakeMain();
        });
        const auto giveUp = std::chrono::steady_clock::now() + 20s;
        ns::RunLoop::main().runUntil([&] { return *outcome != 0 || std::chrono::steady_clock::now() > giveUp; });
        EXPECT_NE(*outcome, 0) << "no completion";
        return *outcome == 1;
    }
    // The stored explore themes as "id:count,…" by id.
    std::string stored()
    {
        // The cast turns 300.0 into 300. On an empty table group_concat gives NULL, which the
        // shell prints as an empty line, so "\n" means that no themes are stored.
        return sql("select group_concat(themeID || ':' || cast(sort_order as int), ',') from "
                   "(select * from VoruzaColorBaseTheme order by themeID)");
    }
    // The transactions the store's write-ahead log holds since it last began again: of the frames that carry
    // the log header's salt, those that end a transaction (a page count after the commit, big-endian).
    std::size_t loggedTransactions()
    {
        std::ifstream in(storePath() + "-wal", std::ios::binary);
        auto word = [](const unsigned char* p) {
            // The bytes are widened before the shift, since a large first byte shifted by 24 would
            // overflow a signed int. The bytes 00 00 10 00 give 4096.
            return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
        };
        unsigned char header[32];
        // A log that is missing or still empty holds no transactions.
        if (!in.read(reinterpret_cast<char*>(header), sizeof header))
            return 0;
        const std::uint32_t pageSize = word(header + 8);
        std::vector<char> page(pageSize);
        std::size_t commits = 0;
        unsigned char frame[24];
        // SQLite reuses the log file from the start, so frames of an earlier round may follow the
        // current ones; their salt differs and ends the loop. A commit that writes three pages
        // adds three frames, of which only the last has a page count other than zero, so it counts
        // once.
        while (in.read(reinterpret_cast<char*>(frame), sizeof frame) && in.read(page.data(), pageSize) &&
               word(frame + 8) == word(header + 16) && word(frame + 12) == word(header + 20))
            commits += word(frame + 4) != 0;
        return commits;
    }
    // The ids are in the collection's own order, which is part of what the tests check, whereas
    // stored() sorts by id.
    std::string collectionIDs()
    {
        std::string out;
        for (const auto& theme : explore()->collection()->objects())
            out += (out.empty() ? "" : ",") + std::to_string(theme->themeID());
        return out;
    }
    // The store's explore themes as a fresh read gives them (off the main thread, reported there).
    VoruzaColorThemeSetPtr readAll()
    {
        VoruzaColorThemeSetPtr result;
        std::atomic<bool> done{false};
        // The locals can be captured by reference because this function does not return before
        // done is set. The result is written first, so it is complete once the flag is seen.
        VoruzaColorThemeModel::getExploreThemesFromLocalStorage([&](VoruzaColorThemeSetPtr themes) {
            result = themes;
            done = true;
            wakeMain();
        });
        ns::RunLoop::main().runUntil([&] { return done.load(); });
        return result;
    }
};

TEST_F(ColorStoreTest, AnAnswerOfThreeThemesIsStoredAsTheSQLiteShellReadsIt)
{
    ASSERT_TRUE(refresh(VoruzaColorThemeServer::threeThemesAnswer()));
    // Colors are stored as decimal numbers, each followed by "#", and filled up with zeros to
    // five: FF0000 is 16711680 and FFFFFF is 16777215.
    EXPECT_EQ(sql("select themeID, themeTitle, colors, sort_order from VoruzaColorBaseTheme order by sort_order desc"),
              "1|Red and white|16711680#16777215#0#0#0#|300.0\n"
              "2|Quiet|1056816#4214880#7372944#0#0#|200.0\n"
              "3|Theme 3|1#2#3#4#5#|100.0\n");
    EXPECT_EQ(sql("select typeof(themeID), typeof(sort_order), isPublic, harmonyRule, baseColorIndex from "
                  "VoruzaColorBaseTheme where themeID = 2"),
              "integer|real|0|5|2\n");
    EXPECT_EQ(collectionIDs(), "1,2,3");

    // Read back: three swatches come back as five colours, the last two black.
    auto themes = readAll();
    ASSERT_EQ(themes->count(), 3u);
    const auto& quiet = themes->objects()[1];
    ASSERT_EQ(quiet->colors()->size(), 5u);
    EXPECT_EQ(quiet->colors()->at(2)->hex(), 0x708090u);
    EXPECT_EQ(quiet->colors()->at(3)->hex(), 0u);
    EXPECT_EQ(quiet->colors()->at(4)->hex(), 0u);
    // The guid in the file must be the one the listed theme has, because a later save finds the
    // record by it.
    EXPECT_EQ(quiet->guid(), explore()->themeWithThemeID(2)->guid());

    // A 64-bit id is stored and found again.
    const std::int64_t big = std::int64_t(1) << 40;
    // This answer lists a single theme, so the three from before are pruned and one row is left.
    ASSERT_TRUE(refresh(answer({{big, 5}})));
    ns::ManagedObjectPtr found;
    VoruzaColorThemeParser::getExploreThemeWithId(big, [&](ns::ManagedObjectPtr record) { found = record; });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->valueForKey("themeID").integerValue(), big);
    EXPECT_EQ(stored(), "1099511627776:5\n");
    // An id of 0 matches nothing, but the callback still runs, with null. The record found above
    // is still in the variable, so a callback that was skipped would fail the check.
    VoruzaColorThemeParser::getExploreThemeWithId(0, [&](ns::ManagedObjectPtr record) { found = record; });
    EXPECT_FALSE(found);
}

TEST_F(ColorStoreTest, AnswersPruneTheStoreAndTheCollection)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::int64_t, int>> answer;
        std::string store, collection;
    };
    // Themes missing from an answer leave both the store and the collection. A stored count may
    // rise but not fall: theme 1 goes from 300 to 350, while theme 2 stays at 200 although the
    // answer says 150. A theme with id 0 is passed over.
    const Case cases[] = {
        {"none listed", {}, "\n", ""},
        {"the same three, one count up, one down", {{1, 350}, {2, 150}, {3, 100}}, "1:350,2:200,3:100\n", "1,2,3"},
        {"one new, one gone", {{1, 300}, {2, 200}, {4, 50}}, "1:300,2:200,4:50\n", "1,2,4"},
        {"one new, none gone", {{1, 300}, {2, 200}, {3, 100}, {4, 50}}, "1:300,2:200,3:100,4:50\n", "1,2,3,4"},
        {"a theme without an id", {{0, 999}, {1, 300}, {2, 200}, {3, 100}}, "1:300,2:200,3:100\n", "1,2,3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty file and the same three themes, so no result depends on
        // the order of the cases.
        openStore(Store::Empty);
        ASSERT_TRUE(refresh(answer({{1, 300}, {2, 200}, {3, 100}})));
        ASSERT_EQ(stored(), "1:300,2:200,3:100\n");
        ASSERT_EQ(collectionIDs(), "1,2,3");
        ASSERT_TRUE(refresh(answer(c.answer)));
        EXPECT_EQ(stored(), c.store);
        EXPECT_EQ(collectionIDs(), c.collection);
    }
}

TEST_F(ColorStoreTest, AnAnswersThemesAreSavedInOneTransaction)
{
    // New records, then half of them counted up: each answer is one commit, so one sync, however many it holds.
    std::vector<std::pair<std::int64_t, int>> themes;
    for (std::int64_t id = 1; id <= 100; ++id)
        themes.emplace_back(id, 1000);
    // Opening the store may have written to the log already, so the test compares counts from
    // before and after.
    std::size_t before = loggedTransactions();
    ASSERT_TRUE(refresh(answer(themes)));
    EXPECT_EQ(sql("select count(*), sum(sort_order) from VoruzaColorBaseTheme"), "100|100000.0\n");
    EXPECT_EQ(loggedTransactions() - before, 1u);

    // Every second theme goes up by 1000. That is 50 themes, so the sum rises from 100000 to
    // 150000 while the number of rows stays the same.
    for (std::size_t i = 0; i < themes.size(); i += 2)
        themes[i].second = 2000;
    before = loggedTransactions();
    ASSERT_TRUE(refresh(answer(themes)));
    EXPECT_EQ(sql("select count(*), sum(sort_order) from VoruzaColorBaseTheme"), "100|150000.0\n");
    EXPECT_EQ(loggedTransactions() - before, 1u);
}

TEST_F(ColorStoreTest, AFreshManagerReadsTheSameOrderAndASecondReadLeavesTheFirstSetWhole)
{
    ASSERT_TRUE(refresh(VoruzaColorThemeServer::themesAnswer(6)));
    const std::string order = collectionIDs();
    EXPECT_EQ(order, "1,2,3,4,5,6");
    openStore(); // a new coordinator and main context on the same file, an empty collection
    auto& shared = VoruzaColorAppModel::sharedModel();
    std::atomic<int> reads{0};
    shared.fetchExploreThemes([&](bool) { ++reads; });
    ns::RunLoop::main().runUntil([&] { return reads == 1; });
    EXPECT_EQ(collectionIDs(), order);
    // Holding the set that is installed now shows whether the second read builds a new set or
    // refills this one. Refilling would empty the list for whoever is still showing it.
    auto installed = explore()->collection();
    shared.fetchExploreThemes([&](bool) { ++reads; });
    ns::RunLoop::main().runUntil([&] { return reads == 2; });
    EXPECT_EQ(installed->count(), 6u) << "the listed set was emptied by the second read";
    EXPECT_NE(explore()->collection(), installed);
    EXPECT_EQ(collectionIDs(), order);
}

TEST_F(ColorStoreTest, SavingNamesAndDatesANewTheme)
{
    // Seven themes are stored first, so the new one without a name becomes "Theme 8".
    ASSERT_TRUE(refresh(VoruzaColorThemeServer::themesAnswer(7)));
    auto theme = VoruzaColorThemeModel::create();
    theme->generateRandomColors();
    theme->saveToDiskExploreThemes();
    EXPECT_EQ(theme->label(), "Theme 8");
    ASSERT_TRUE(theme->guid());
    // A theme saved here is ordered by seconds since 1970, more than a thousand million, which
    // puts it ahead of view counts in the hundreds.
    EXPECT_GT(theme->sort_order(), 1e9) << "the time of saving";
    EXPECT_EQ(explore()->collection()->objects().front(), theme) << "ahead of themes ordered by view count";
    EXPECT_EQ(sql("select themeTitle from VoruzaColorBaseTheme where identifier = '" + *theme->guid() + "'"),
              "Theme 8\n");
    // Saved again under its guid, it is rewritten in place.
    theme->setLabel("Renamed");
    theme->saveToDiskExploreThemes();
    // The theme has no id from the service, so its themeID is 0 and the guid is what identifies
    // it. A count of 1 shows that the second save added no row, and the maximum of 1 that the row
    // has the new title.
    EXPECT_EQ(sql("select count(*), max(themeTitle = 'Renamed') from VoruzaColorBaseTheme where themeID = 0"), "1|1\n");
}

TEST_F(ColorStoreTest, ContextsFollowTheStoreTheyWereMadeWith)
{
    manager().closeLocalStorage();
    manager().setVoruzaColorClientInfo(nullptr);
    ns::ManagedObjectContextPtr context;
    EXPECT_FALSE(manager().localStorageContext(context)) << "before the store is opened";
    // Reading without an open store still completes and gives an empty set, not null.
    EXPECT_TRUE(readAll()->objects().empty());
    manager().initializeLocalStorage();
    ns::ManagedObjectContextPtr main, again, worker;
    ASSERT_TRUE(manager().localStorageContext(main));
    ASSERT_TRUE(manager().localStorageContext(again));
    EXPECT_EQ(main, again);
    // Opening a store that is already open must leave the main thread's context as it was.
    manager().initializeLocalStorage();
    // Another thread gets a context of its own, on a coordinator of its own. The join comes before
    // the result is looked at, so both threads never use the variable at once.
    std::thread([&] { manager().localStorageContext(worker); }).join();
    ASSERT_TRUE(manager().localStorageContext(again));
    EXPECT_EQ(again, main);
    ASSERT_TRUE(worker);
    EXPECT_NE(worker->persistentStoreCoordinator(), main->persistentStoreCoordinator());

    // No client: nothing is sent and nothing answers. A failed request answers false.
    bool called = false;
    // Without a client the completion is dropped, not called with false, so a caller that waits
    // for it would wait for ever.
    manager().fetchMostPopularThemesWithSuccessCompletion([&](bool) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(server.hitCount(), 0u);
    manager().setVoruzaColorClientInfo(info);
    EXPECT_FALSE(refresh(R"({"message":"gone"})", 404));
    EXPECT_FALSE(refresh("", 200)) << "200 without a body";
}

TEST(ColorSyncManagerWriteForm, ThemesAreWrittenInTheServiceForm)
{
    auto make = [](std::string label, std::int32_t rule, std::uint64_t base) {
        auto theme = VoruzaColorThemeModel::create();
        theme->setLabel(std::move(label));
        // Five colors are given, the number a stored theme holds, each with its channels at zero
        // or full, so that they are written as exactly 0 or 1.
        for (unsigned long hex : {0xFF0000ul, 0x0000FFul, 0x00FF00ul, 0xFFFFFFul, 0ul})
            theme->addColor(VoruzaColor::initWithHex(hex));
        theme->setHarmonyRule(rule);
        theme->setBaseColorIndex(base);
        return theme;
    };
    auto& manager = VoruzaColorSyncManager::sharedManager();
    // Nameless themes are numbered for the life of the process: ours follow a probe's number.
    const std::string probe =
        manager.createDictionaryFromVoruzaColorTheme(*make("", 0, 0))->objectForKey("name").stringOr();
    ASSERT_EQ(probe.rfind("Theme ", 0), 0u) << probe;
    const long first = std::stol(probe.substr(6)) + 1;
    // The text stops after the swatches key; the list, the harmony and the closing brace are
    // appended where it is used.
    auto named = [&](long n) { return "{\"name\":\"Theme " + std::to_string(first + n) + "\",\"swatches\":"; };
    auto written = ns::Array::create();
    // The order matters, since numbers are given out as the themes are written. "Mine" takes none,
    // so the nameless ones get 0, 1 and 2 after the first number. Rule 6 and the unknown rule 9
    // are both written as custom.
    for (auto theme : {make("", 6, 2), make("", 0, 0), make("Mine", 5, 1), make("", 9, 4)})
        written->addObject(manager.createDictionaryFromVoruzaColorTheme(*theme));
    const std::string path = ::testing::TempDir() + "color-write-form-" + std::to_string(::getpid()) + ".json";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before Python opens it. The process id in the name keeps parallel runs apart.
    std::ofstream(path) << *ns::JSONSerialization::dataWithJSONObject(ns::Value(written));
    const std::string swatches = R"([{"mode":"rgb","values":[1,0,0]},{"mode":"rgb","values":[0,0,1]},)"
                                 R"({"mode":"rgb","values":[0,1,0]},{"mode":"rgb","values":[1,1,1]},)"
                                 R"({"mode":"rgb","values":[0,0,0]}])";
    const std::string expected = "[" + named(0) + swatches +
                                 ",\"harmony\":{\"rule\":\"custom\",\"baseSwatchIndex\":2}}," + named(1) + swatches +
                                 ",\"harmony\":{\"rule\":\"analogous\",\"baseSwatchIndex\":0}},"
                                 "{\"name\":\"Mine\",\"swatches\":" +
                                 swatches + ",\"harmony\":{\"rule\":\"shades\",\"baseSwatchIndex\":1}}," + named(2) +
                                 swatches + ",\"harmony\":{\"rule\":\"custom\",\"baseSwatchIndex\":4}}]";
    std::ofstream(path + ".expected") << expected;
    // Python compares the parsed values, so the order of keys, the spacing and 1 against 1.0 make
    // no difference, while the order of themes and swatches does.
    EXPECT_EQ(ns::testing::run("python3 -c \"import json,sys; print(json.load(open(sys.argv[1])) == "
                               "json.load(open(sys.argv[2])))\" '" +
                               path + "' '" + path + ".expected'"),
              "True\n");
}

} // namespace
