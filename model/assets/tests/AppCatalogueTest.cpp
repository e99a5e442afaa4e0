/*
 * Tests the application catalogue from the network up to the list a screen shows. The session
 * fetches or revalidates the catalogue, looks its ids up in the store and merges both answers; the
 * data source then filters, orders and reports to its delegate. The fixture points configuration,
 * locale, file root and shared instances at a loopback server and resets them afterwards. Requests
 * are observed twice: the service notes their priorities, the server their queries. The cache is
 * not configured by the fixture, so a test that needs it must do so before its first load.
 */
#include "model/assets/VoruzaAppLibraryDataSource.h"
#include "model/assets/VoruzaAppLibraryItem.h"
#include "model/assets/VoruzaAppLibrarySession.h"
#include "model/assets/testing/CatalogueServer.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/net/Reachability.h"
#include "platform/net/URLRequest.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using voruza::testing::CatalogueAnswer;
using voruza::testing::CatalogueApp;
using voruza::testing::CatalogueServer;

// The service as the session uses it, noting the queue priority of each request (the server cannot see it).
class PriorityRecordingService : public VoruzaNetworkHTTPService {
public:
    // Configures an object of this subclass, so that the override below is the one the session
    // calls. With no retry delays, the 500 and 503 cases end on the first answer.
    static std::shared_ptr<PriorityRecordingService> make()
    {
        auto service = std::make_shared<PriorityRecordingService>();
        service->configure(std::nullopt, "com.voruza.pelloc", {}, {});
        service->setRetryOn5xxDelays({});
        return service;
    }
    // Notes the request and passes it on unchanged, so the real network path still runs. An entry
    // reads like "GET /lookup 0": the path carries no query, which tests read from the server
    // instead.
    std::shared_ptr<VoruzaNetworkHTTPRequest> getResponseForDataRequest(const ns::URLRequest& request, long priority,
                                                                        const VoruzaNetworkRequestOptions& options,
                                                                        Completion completion) override
    {
        {
            // The inner block frees the mutex before the base class is called, so takeSent is not
            // kept waiting while the request is being started.
            std::lock_guard lock(mutex);
            sent.push_back(request.HTTPMethod() + " " + request.url().path() + " " + std::to_string(priority));
        }
        return VoruzaNetworkHTTPService::getResponseForDataRequest(request, priority, options, std::move(completion));
    }
    // Hands over the list and leaves it empty in one locked step, so no request noted in between
    // is lost or reported twice.
    std::vector<std::string> takeSent()
    {
        std::lock_guard lock(mutex);
        return std::exchange(sent, {});
    }

private:
    std::mutex mutex; // guards sent
    std::vector<std::string> sent;
};

CatalogueApp app(const std::string& id, const std::string& title, std::optional<std::string> categoryId = {},
                 std::vector<std::string> devices = {"iPad2Wifi", "iPhone5s"})
{
    CatalogueApp made;
    made.appId = id;
    made.title = title;
    made.bundleId = "com.voruza." + id;
    made.categoryId = std::move(categoryId);
    made.urlScheme = "app" + id;
    made.artwork = "https://icons.invalid/" + id + ".png";
    made.devices = std::move(devices);
    return made;
}

// What one load ended with.
struct LoadOutcome {
    // Results and errors are counted apart, so that a load which ends twice, or in both ways, can
    // be told from one that ends once.
    int results = 0, errors = 0;
    ns::DictionaryPtr result;
    ns::ErrorPtr error;
    int ends() const { return results + errors; }
};

class AppCatalogueTest : public ::testing::Test {
protected:
    // The server, directories and reachability are members, so they exist before this body runs
    // and the server's addresses can go into the configuration.
    AppCatalogueTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::setReachabilityProvider(reachability);
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::testing::FileRoots::use(roots.path());
        // The source of the "lang=en&country=US" in the expected lookups; without a fixed locale
        // they would depend on the machine.
        ns::Locale::setCurrentLocaleIdentifier("en_US");
        // Production, staging and lookup addresses all lead to the loopback server. The file must
        // be written before ConfigurationFile is pointed at it.
        auto config = ns::Dictionary::create(
            {{VoruzaAppLibraryProductionURLSetting, ns::Value(server.catalogueURL())},
             {VoruzaAppLibraryStagingURLSetting, ns::Value(server.url("/staging/resources/appLibrary.json"))},
             {VoruzaAppStoreLookupURLSetting, ns::Value(server.url("/"))}});
        (void)ns::PropertyListSerialization::writePropertyList(
            ns::Value(config), settings.path() + "/Configuration.plist", ns::PropertyListFormat::XML);
        ns::testing::ConfigurationFile::use(settings.path() + "/Configuration.plist");
        service = PriorityRecordingService::make(); // its user agent reads the main bundle's kit version
        session = VoruzaAppLibrarySession::initWithHTTPService(service);
        // The data source is not given a session, so its loads reach this one through the shared
        // instance.
        ns::testing::SharedInstance<VoruzaAppLibrarySession>::set(session);
        // The default catalogue, whose ids make the recurring lookup "id=101,202".
        server.setApps({app("101", "Sketchbook", "IDS_APPLIBRARY_CATEGORY_DRAWING"),
                        app("202", "Lumen", "IDS_APPLIBRARY_CATEGORY_PHOTOGRAPHY")});
    }
    ~AppCatalogueTest() override
    {
        // Work still queued on the main loop runs before the session and cache are dropped. The
        // rest undoes process-wide settings, including the locale, idiom and user defaults that
        // single tests change, so that none of them reaches the next test.
        server.release();
        ns::RunLoop::main().runUntilIdle();
        ns::testing::SharedInstance<VoruzaAppLibrarySession>::drop();
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::testing::ConfigurationFile::use("");
        ns::Locale::setCurrentLocaleIdentifier("");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ns::setReachabilityProvider(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }

    // The cache as the catalogue's presenter makes it.
    static void configureCacheAsThePresenterDoes()
    {
        // A fatal failure here leaves this helper alone; the calling test goes on and fails at its
        // own expectations.
        ASSERT_TRUE(VoruzaCommonCache::sharedCache()->configureCache(VoruzaAppLibrarySessionCacheID, 16 << 20,
                                                                     128 << 20, VoruzaCommonCacheAllowOfflineUse));
    }

    // Loads the production catalogue through the session and waits for its end. The lambdas refer
    // to the local outcome, so whatever they report has to arrive before the return.
    LoadOutcome load()
    {
        LoadOutcome outcome;
        session->appLibraryItemsFromPath(
            server.catalogueURL(), 0,
            [&](const ns::DictionaryPtr& result) {
                ++outcome.results;
                outcome.result = result;
            },
            [&](const ns::ErrorPtr& error) {
                ++outcome.errors;
                outcome.error = error;
            });
        // Any end stops the wait, and the tests then check that it was the right one and that it
        // came once.
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return outcome.ends() > 0; }));
        // A second outcome would come on a later turn.
        ns::RunLoop::main().runUntilIdle();
        return outcome;
    }

    // Asks first whether the cache exists, so a test that never configured it gets false without a
    // query for an entry.
    bool catalogueCached()
    {
        return VoruzaCommonCache::sharedCache()->doesCacheExist(VoruzaAppLibrarySessionCacheID) &&
               VoruzaCommonCache::sharedCache()->containsItemWithGUID(
                   VoruzaAppLibraryListGUID, std::string(VoruzaAppLibraryListKey), VoruzaAppLibrarySessionCacheID);
    }

    // The queries of the lookups since the server's log was last cleared. Unlike takeSent this
    // does not empty the log, so tests call clearRequests between loads.
    std::vector<std::string> lookups() const
    {
        std::vector<std::string> queries;
        for (const auto& request : server.requestsWith("GET", "/lookup"))
            queries.push_back(request.query);
        return queries;
    }

    kittest::TempDir roots, settings;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    CatalogueServer server;
    // Declared after the server, so the session and then the service are released before the
    // server they talk to is destroyed.
    std::shared_ptr<PriorityRecordingService> service;
    std::shared_ptr<VoruzaAppLibrarySession> session;
};

// A std::string, so that the expected lines can be put together with +.
const std::string kCatalogue = CatalogueServer::kCataloguePath;

// Three loads cover the three ways to a catalogue: nothing cached, cached with the same stamp, and
// cached with a newer one. The number ending each expected line is the queue priority: 4 for
// downloading the catalogue, 0 for the HEAD and the lookup.
TEST_F(AppCatalogueTest, TheCatalogueIsFetchedOnceAndThenRevalidatedByItsLastModified)
{
    configureCacheAsThePresenterDoes();
    auto first = load();
    ASSERT_EQ(first.results, 1) << (first.error ? first.error->description() : "");
    EXPECT_EQ(first.errors, 0);
    EXPECT_EQ(service->takeSent(), (std::vector<std::string>{"GET " + kCatalogue + " 4", "GET /lookup 0"}));
    // The ids go out in catalogue order, joined by commas. The order matters because the answers
    // are paired with the entries by position.
    EXPECT_EQ(lookups(), (std::vector<std::string>{"id=101,202&lang=en&country=US"}));
    auto results = first.result->objectForKey("results").array();
    ASSERT_TRUE(results);
    ASSERT_EQ(results->count(), 2u);
    EXPECT_EQ(results->objectAtIndex(1).dictionary()->objectForKey("title").stringOr(), "Lumen");
    EXPECT_EQ(first.result->objectForKey("description").stringOr(), "Apps from the makers of this one");
    EXPECT_TRUE(catalogueCached());

    // The same stamp: a HEAD at normal priority and the cached bytes go to the lookup.
    server.clearRequests();
    // The content changes while the stamp stays. A lookup for 101,303 here would mean the
    // catalogue had been downloaded again; 101,202 shows that the cached bytes were used.
    server.setApps({app("101", "Sketchbook 2", "IDS_APPLIBRARY_CATEGORY_DRAWING"), app("303", "Other")});
    auto second = load();
    EXPECT_EQ(second.results, 1);
    EXPECT_EQ(service->takeSent(), (std::vector<std::string>{"HEAD " + kCatalogue + " 0", "GET /lookup 0"}));
    EXPECT_TRUE(server.requestsWith("GET", kCatalogue).empty());
    EXPECT_EQ(lookups(), (std::vector<std::string>{"id=101,202&lang=en&country=US"})) << "the cached catalogue";

    // A new stamp drops the set and downloads the new catalogue.
    server.clearRequests();
    // With the stamp changed too, the entries set before the second load are seen at last, and the
    // lookup asks for 101,303.
    server.setLastModified("Tue, 29 Dec 2026 09:00:00 GMT");
    auto third = load();
    EXPECT_EQ(third.results, 1);
    EXPECT_EQ(service->takeSent(),
              (std::vector<std::string>{"HEAD " + kCatalogue + " 0", "GET " + kCatalogue + " 4", "GET /lookup 0"}));
    EXPECT_EQ(lookups(), (std::vector<std::string>{"id=101,303&lang=en&country=US"}));
}

// With no stamp there is nothing to compare, so a HEAD cannot show the cached copy to be current
// and the GET follows it.
TEST_F(AppCatalogueTest, ACatalogueWithoutLastModifiedIsDownloadedAfterEveryHead)
{
    configureCacheAsThePresenterDoes();
    // Has to come before the first load, or that load would store a stamp for the later ones to
    // compare with.
    server.setLastModified(std::nullopt);
    EXPECT_EQ(load().results, 1);
    (void)service->takeSent(); // the first load is the case above
    // The second round shows that the download made in the first does not alter the pattern.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(load().results, 1);
        EXPECT_EQ(service->takeSent(),
                  (std::vector<std::string>{"HEAD " + kCatalogue + " 0", "GET " + kCatalogue + " 4", "GET /lookup 0"}))
            << round;
    }
}

// Each row scripts the server, loads once and checks the end, the lookups sent and whether the
// catalogue stayed cached. Those are independent: a load may fail with its catalogue kept, or
// succeed with no cache at all.
TEST_F(AppCatalogueTest, LoadsEndInOneOutcomeWithWhatTheCatalogueAllows)
{
    std::vector<CatalogueApp> many;
    // Ids run from 1000 to 1249, which is 50 more than one lookup takes.
    for (int i = 0; i < 250; ++i)
        many.push_back(app(std::to_string(1000 + i), "App " + std::to_string(i)));
    // Builds "id=1000,1001" and so on up to 1199, with a comma before each id but the first.
    std::string first200 = "id=";
    for (int i = 0; i < 200; ++i)
        first200 += (i ? "," : "") + std::to_string(1000 + i);
    // Only the first 200 entries are read: a bad id among them leaves 199, none taken from past them.
    std::vector<CatalogueApp> badFirst = many;
    // The letter makes the id invalid. The entry still takes up one of the 200 places, so 1200 is
    // not drawn in to replace it.
    badFirst[0].appId = "10x0";
    // Cuts through the first comma, which drops "id=1000", and puts "id=" back: the list now
    // starts at 1001 and ends at 1199.
    const std::string other199 = "id=" + first200.substr(first200.find(',') + 1);

    const struct Case {
        const char* name;
        bool cache; // made as the presenter makes it
        std::function<void(CatalogueServer&)> script;
        // The exact queries expected; an empty list means that the load ended before the store was
        // asked.
        std::vector<std::string> lookups;
        std::size_t results; // merged entries, on success
        // Empty for a load that should succeed; the loop below chooses its checks by this.
        std::string errorDomain;
        // Zero for an error that carries no HTTP status; its code is then expected to be zero as
        // well.
        long status; // of the error, when it carries one
        bool cachedAfter;
    } cases[] = {
        {"250 entries ask the first 200",
         true,
         [&](CatalogueServer& s) { s.setApps(many); },
         {first200 + "&lang=en&country=US"},
         200,
         "",
         0,
         true},
        {"250 entries with a bad first id ask the other 199 of the first 200",
         true,
         [&](CatalogueServer& s) { s.setApps(badFirst); },
         {other199 + "&lang=en&country=US"},
         199,
         "",
         0,
         true},
        {"no results",
         true,
         [](CatalogueServer& s) {
             // Valid JSON without a results list: there are no ids to look up, so the load fails,
             // yet the catalogue itself is kept. The HTML row further down ends in the same error
             // domain but is not cached.
             s.setAnswer("GET", CatalogueServer::kCataloguePath, {200, R"({"description": "none"})"});
         },
         {},
         0,
         VoruzaAppLibraryNoAppIdsDomain,
         0,
         true},
        {"an empty list",
         true,
         [](CatalogueServer& s) { s.setApps({}); },
         {},
         0,
         VoruzaAppLibraryNoAppIdsDomain,
         0,
         true},
        {"a 500 catalogue (mended)",
         true,
         [](CatalogueServer& s) {
             // A failed status reaches the caller in the error, and the page that came with it is
             // not stored.
             s.setAnswer("GET", CatalogueServer::kCataloguePath, {500, "<html>down</html>", "text/html"});
         },
         {},
         0,
         "VoruzaAssetErrorDomain",
         500,
         false},
        {"an HTML page with 200 is not cached",
         true,
         [](CatalogueServer& s) {
             // The status alone would pass this page as good. It is no JSON, so it yields no ids,
             // and keeping it would have later loads revalidate a page that is no catalogue.
             s.setAnswer("GET", CatalogueServer::kCataloguePath, {200, "<html>portal</html>", "text/html"});
         },
         {},
         0,
         VoruzaAppLibraryNoAppIdsDomain,
         0,
         false},
        {"an id 12a is left out (mended)",
         true,
         [](CatalogueServer& s) {
             // 12a is not a number, so that entry is left out and the other two are still asked
             // for and merged.
             s.setApps({app("101", "One"), app("12a", "Bad"), app("303", "Three")});
         },
         {"id=101,303&lang=en&country=US"},
         2,
         "",
         0,
         true},
        {"no cache yet still delivers one result (mended)",
         false,
         [](CatalogueServer&) {},
         {"id=101,202&lang=en&country=US"},
         2,
         "",
         0,
         false},
        {"a lookup answered 503 is an error",
         true,
         [](CatalogueServer& s) {
             // The catalogue was downloaded and stored before the lookup failed, so it stays
             // cached although the load ends in an error.
             s.setAnswer("GET", "/lookup", {503, "{}"});
         },
         {"id=101,202&lang=en&country=US"},
         0,
         "VoruzaAssetErrorDomain",
         503,
         true},
    };
    // Every row starts from a new cache in a directory of its own, with scripted answers and
    // request log cleared; otherwise a catalogue kept by one row would turn the next row's GET
    // into a HEAD.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        kittest::TempDir caseRoots;
        ns::testing::FileRoots::use(caseRoots.path());
        server.clearAnswers();
        server.clearRequests();
        // The default list is set first and the row's script runs last, so a script needs to state
        // just what differs.
        server.setApps({app("101", "Sketchbook"), app("202", "Lumen")});
        if (c.cache)
            configureCacheAsThePresenterDoes();
        c.script(server);
        auto outcome = load();
        // Neither silence nor a second callback passes: results and errors together must come to
        // one.
        EXPECT_EQ(outcome.ends(), 1);
        EXPECT_EQ(lookups(), c.lookups);
        EXPECT_EQ(catalogueCached(), c.cachedAfter);
        if (c.errorDomain.empty()) {
            ASSERT_EQ(outcome.results, 1) << (outcome.error ? outcome.error->description() : "");
            EXPECT_EQ(outcome.result->objectForKey("results").array()->count(), c.results);
            // What follows concerns errors alone.
            continue;
        }
        ASSERT_EQ(outcome.errors, 1);
        EXPECT_EQ(outcome.error->domain(), c.errorDomain);
        // With a status, as in the 500 and 503 rows, the number is read from the error's user
        // info; without one the error's own code is checked.
        if (c.status)
            EXPECT_EQ(outcome.error->userInfo()->objectForKey(VoruzaNetworkHTTPStatusKey).integerValue(), c.status);
        else
            EXPECT_EQ(outcome.error->code(), 0);
        // Dropped while caseRoots, which holds its files, is still in scope.
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
    }
    // The last row's directory has gone out of scope, so the file root returns to the fixture's,
    // which lasts until the test is over.
    ns::testing::FileRoots::use(roots.path());
}

// The first load fills the cache, so a usable catalogue is at hand when the HEAD fails. The load
// still ends in an error: without an answer on the stamp, the session neither uses the cached copy
// nor downloads a new one.
TEST_F(AppCatalogueTest, ADroppedHeadIsAnErrorAndTheCachedCatalogueIsNotUsed)
{
    configureCacheAsThePresenterDoes();
    ASSERT_EQ(load().results, 1);
    server.clearRequests();
    CatalogueAnswer dropped;
    dropped.dropped = true;
    server.setAnswer("HEAD", kCatalogue, dropped);
    auto outcome = load();
    EXPECT_EQ(outcome.errors, 1);
    EXPECT_EQ(outcome.results, 0);
    ASSERT_TRUE(outcome.error);
    // The network failure must stay distinguishable from a catalogue that holds no ids. The exact
    // domain is left open.
    EXPECT_NE(outcome.error->domain(), VoruzaAppLibraryNoAppIdsDomain);
    // One HEAD, so the dropped request was not repeated.
    EXPECT_EQ(server.requestsWith("HEAD", kCatalogue).size(), 1u);
    EXPECT_TRUE(lookups().empty());
    EXPECT_TRUE(server.requestsWith("GET", kCatalogue).empty());
}

// "fr" names a language but no country, and "qq_ZZ" names two codes that are not assigned. In both
// cases the lookup carries the ids alone, so a language is not sent without a country.
TEST_F(AppCatalogueTest, ALocaleTheISOListsLackAddsNoLanguageOrCountry)
{
    for (const char* locale : {"fr", "qq_ZZ"}) {
        // The log has to be emptied each round, or the second would also see the first one's
        // lookup. No cache is configured here, so each load downloads the catalogue.
        server.clearRequests();
        ns::Locale::setCurrentLocaleIdentifier(locale);
        EXPECT_EQ(load().results, 1) << locale;
        EXPECT_EQ(lookups(), (std::vector<std::string>{"id=101,202"})) << locale;
    }
}

// Merge and items: the lookup pairs with the catalogue by position; items read the merged entries.
TEST(AppCatalogueMerge, EntriesTakeOnlyNonEmptyKeysAndItemsReadThem)
{
    // The item's category name comes from the bundle's string table, so the path must be set
    // before any item is made. No fixture resets it here; the end of the test does.
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    // Entry 1 has empty strings and the older category key, entry 2 is fully set, and entry 3 has
    // a category key that no table holds.
    const auto catalogue = ns::JSONSerialization::JSONObjectWithData(std::string_view(R"({
        "description": "d",
        "results": [
            {"appId": "1", "categoryId": "", "category": "IDS_APPLIBRARY_CATEGORY_VIDEO", "urlScheme": ""},
            {"appId": "2", "categoryId": "IDS_APPLIBRARY_CATEGORY_DESIGN", "urlScheme": "two"},
            {"appId": "3", "categoryId": "NOT_IN_THE_TABLE"}
        ]})"));
    const std::string lookup = R"({"results": [
        {"trackName": "One", "artistName": "A", "bundleId": "b.one", "artworkUrl512": "",
         "supportedDevices": ["iPad4"]},
        {"trackName": "Two", "artworkUrl512": "https://icons.invalid/2.png", "supportedDevices": []},
        {"trackName": "Three", "supportedDevices": ["iPodTouchFifth"]}]})";
    auto result = VoruzaAppLibrarySession::parseLookupData(ns::Data::fromString(lookup), catalogue);
    auto merged = result->objectForKey("results").array();
    ASSERT_EQ(merged->count(), 3u);
    auto one = merged->objectAtIndex(0).dictionary();
    // An empty value is left out, not copied, so a reader can take a present key as a usable one.
    EXPECT_FALSE(one->containsKey("categoryId"));
    EXPECT_FALSE(one->containsKey("urlScheme"));
    EXPECT_EQ(one->objectForKey("category").stringOr(), "IDS_APPLIBRARY_CATEGORY_VIDEO");
    // The image dictionary is there even without artwork, so the address can be looked up in it
    // without a check for the dictionary itself.
    EXPECT_TRUE(one->objectForKey("image").dictionary()->empty());
    auto two = merged->objectAtIndex(1).dictionary();
    // The empty device list is dropped in the merge, which is why item two below counts as fit for
    // both kinds of device.
    EXPECT_FALSE(two->containsKey("supportedDevices"));
    EXPECT_EQ(two->objectForKey("image").dictionary()->objectForKey("url").stringOr(), "https://icons.invalid/2.png");

    auto itemOne = VoruzaAppLibraryItem::initWithData(*one);
    // categoryId was dropped as empty, so the item falls back to the entry's category key; the
    // table turns that key into "Video".
    EXPECT_EQ(itemOne->categoryId, "IDS_APPLIBRARY_CATEGORY_VIDEO");
    EXPECT_EQ(itemOne->category, "Video");
    EXPECT_EQ(itemOne->bundleIdentifier, "b.one");
    EXPECT_EQ(itemOne->supportedDeviceType, VoruzaAppLibraryDeviceType::PadOnly);
    auto itemTwo = VoruzaAppLibraryItem::initWithData(*two);
    EXPECT_EQ(itemTwo->category, "Design");
    EXPECT_EQ(itemTwo->urlScheme, "two");
    EXPECT_EQ(itemTwo->thumbnailPath, "https://icons.invalid/2.png");
    EXPECT_EQ(itemTwo->supportedDeviceType, VoruzaAppLibraryDeviceType::Both) << "no list";
    auto itemThree = VoruzaAppLibraryItem::initWithData(*merged->objectAtIndex(2).dictionary());
    EXPECT_EQ(itemThree->category, "NOT_IN_THE_TABLE") << "a key the table lacks comes back as itself";
    EXPECT_EQ(itemThree->supportedDeviceType, VoruzaAppLibraryDeviceType::PhoneOnly);
    // The device type is printed as its number, and for this phone-only item that is 1, so
    // renumbering the enumeration changes this text.
    EXPECT_EQ(itemThree->description(), "Title: Three, App ID: 3, Device: 1");

    // Fewer results than entries pair with the first entries; a body that is no JSON gives an empty list.
    auto fewer = VoruzaAppLibrarySession::parseLookupData(ns::Data::fromString(R"({"results": [{"trackName": "x"}]})"),
                                                          catalogue);
    // One result against three entries: the merged list is as long as the lookup's answer, and its
    // single entry carries the id of the first.
    ASSERT_EQ(fewer->objectForKey("results").array()->count(), 1u);
    EXPECT_EQ(fewer->objectForKey("results").array()->objectAtIndex(0).dictionary()->objectForKey("appId").stringOr(),
              "1");
    EXPECT_TRUE(VoruzaAppLibrarySession::parseLookupData(ns::Data::fromString("<html>"), catalogue)
                    ->objectForKey("results")
                    .array()
                    ->empty());
    ns::Bundle::setMainBundlePath("");
}

// An iPad prefix counts for the pad, iPhone and iPod prefixes for the phone. With both kinds
// present, or neither, the answer is Both, so an unknown device such as "AppleTV" or an empty list
// hides no application.
TEST(AppCatalogueMerge, DeviceTypesFollowTheNamePrefixes)
{
    const struct {
        std::vector<const char*> devices;
        VoruzaAppLibraryDeviceType type;
    } cases[] = {{{"iPad2Wifi", "iPhone5s"}, VoruzaAppLibraryDeviceType::Both},
                 {{"iPad2Wifi", "iPadAir"}, VoruzaAppLibraryDeviceType::PadOnly},
                 {{"iPodTouchFifth"}, VoruzaAppLibraryDeviceType::PhoneOnly},
                 {{"iPhone6", "iPodTouchSixth"}, VoruzaAppLibraryDeviceType::PhoneOnly},
                 {{"ïPadMini"}, VoruzaAppLibraryDeviceType::PadOnly},     // diacritic-insensitive
                 {{"ipad3", "IPHONE"}, VoruzaAppLibraryDeviceType::Both}, // case-sensitive: neither kind
                 {{"AppleTV"}, VoruzaAppLibraryDeviceType::Both},
                 {{}, VoruzaAppLibraryDeviceType::Both}};
    for (const auto& c : cases) {
        auto list = ns::Array::create();
        for (const char* name : c.devices)
            list->addObject(name);
        // The first device name labels a failure; an empty list has none to read, hence the check.
        EXPECT_EQ(VoruzaAppLibraryItem::deviceTypeForSupportedDevices(list), c.type)
            << (c.devices.empty() ? "empty" : c.devices.front());
    }
}

// Reduces items to their titles in order, so that lists can be compared and printed as plain
// strings.
std::vector<std::string> titles(const VoruzaAppLibraryDataSource::Items& items)
{
    std::vector<std::string> out;
    for (const auto& item : items)
        out.push_back(item->title);
    return out;
}

// The default bundle differs from the host's, so an item is dropped as the host just where a test
// asks for it.
VoruzaAppLibraryItem::Ptr item(const std::string& title, const std::string& categoryId = "C",
                               const std::string& bundle = "com.other")
{
    auto made = std::make_shared<VoruzaAppLibraryItem>();
    made->title = title;
    made->categoryId = categoryId;
    made->bundleIdentifier = bundle;
    return made;
}

// One source serves all rows, with type and filter set anew each time. The host is missing from
// each expected list, even with no filter, since its removal does not depend on the filter type.
TEST(AppCatalogueDataSource, FiltersKeepTheCallersCategoriesAndNeverTheHost)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources"); // the host is com.voruza.pelloc
    const VoruzaAppLibraryDataSource::Items items = {item("a", "DRAW"), item("host", "DRAW", "com.voruza.pelloc"),
                                                     item("b", "PHOTO"), item("c", "VIDEO")};
    auto source = VoruzaAppLibraryDataSource::initWithOrder(VoruzaAppLibraryOrder::Catalogue);
    auto one = ns::Array::create({ns::Value("PHOTO")});
    auto empty = ns::Array::create();
    const struct {
        VoruzaAppLibraryFilterType type;
        // The table owns these arrays for the whole loop. That matters because the source does not
        // keep its filter alive, as the last part of this test shows.
        ns::ArrayPtr filter;
        std::vector<std::string> kept;
    } cases[] = {{VoruzaAppLibraryFilterType::None, one, {"a", "b", "c"}},
                 {VoruzaAppLibraryFilterType::Include, empty, {"a", "b", "c"}},
                 {VoruzaAppLibraryFilterType::Include, nullptr, {"a", "b", "c"}},
                 {VoruzaAppLibraryFilterType::Include, one, {"b"}},
                 {VoruzaAppLibraryFilterType::Exclude, one, {"a", "c"}},
                 {VoruzaAppLibraryFilterType(7), one, {"a", "b", "c"}}};
    for (const auto& c : cases) {
        source->setFilterType(c.type);
        source->setFilter(c.filter);
        EXPECT_EQ(titles(source->filterAppLibraryItems(items)), c.kept) << int(c.type);
    }
    // The filter is the screen's: once the screen lets it go, nothing is filtered.
    auto owned = ns::Array::create({ns::Value("DRAW")});
    source->setFilterType(VoruzaAppLibraryFilterType::Exclude);
    source->setFilter(owned);
    EXPECT_EQ(titles(source->filterAppLibraryItems(items)), (std::vector<std::string>{"b", "c"}));
    // This was the last owning reference. The source sees the filter as gone, and "a", whose
    // category DRAW was excluded a line earlier, comes back.
    owned.reset();
    EXPECT_EQ(titles(source->filterAppLibraryItems(items)), (std::vector<std::string>{"a", "b", "c"}));
    ns::Bundle::setMainBundlePath("");
}

// Titles compare by character code, not by the rules of a language: M is 77, Z is 90 and a is 97,
// so "aster" sorts after "Zebra". The unknown order 9 is expected to leave the list as it was
// given.
TEST(AppCatalogueDataSource, OrdersSortByPlainTitleOrderOrKeepTheCatalogues)
{
    const VoruzaAppLibraryDataSource::Items items = {item("aster"), item("Zebra"), item("Maple")};
    const struct {
        VoruzaAppLibraryOrder order;
        std::vector<std::string> titles;
    } cases[] = {{VoruzaAppLibraryOrder::Catalogue, {"aster", "Zebra", "Maple"}},
                 {VoruzaAppLibraryOrder::TitleAscending, {"Maple", "Zebra", "aster"}},
                 {VoruzaAppLibraryOrder::TitleDescending, {"aster", "Zebra", "Maple"}},
                 {VoruzaAppLibraryOrder(9), {"aster", "Zebra", "Maple"}}};
    for (const auto& c : cases) {
        auto source = VoruzaAppLibraryDataSource::initWithOrder(c.order);
        EXPECT_EQ(titles(source->reorderAppLibraryItems(items)), c.titles) << int(c.order);
    }
}

// Every order of three items is equally likely: 6000 shuffles give each of the six about 1000. The bound is
// five standard deviations (about 29 each), so a fair shuffle fails it less than once in a million runs, while
// the common faults (a draw over all n each step, or the last step left out) move some order by 250 or more.
TEST(AppCatalogueDataSource, ShufflesGiveEveryOrderAlike)
{
    const VoruzaAppLibraryDataSource::Items items = {item("a"), item("b"), item("c")};
    // Counts by the joined titles, such as "bca". Single letters keep the joined text unambiguous.
    std::map<std::string, int> seen;
    for (int i = 0; i < 6000; ++i) {
        std::string order;
        for (const auto& title : titles(VoruzaAppLibraryDataSource::randomizeArrayFromArray(items)))
            order += title;
        ++seen[order];
    }
    // Three items have 3 * 2 * 1 = 6 orders. An order that never came up has no entry, so the loop
    // below could not notice it; this count does.
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen)
        EXPECT_NEAR(count, 1000, 150) << order;
    EXPECT_EQ(titles(items), (std::vector<std::string>{"a", "b", "c"})) << "the given list is left alone";
}

// Writes the delegate calls down in the order they come, with an error reduced to its domain, so
// that a whole load can be compared with a short list.
class RecordingCatalogueDelegate : public VoruzaAppLibraryDataSourceDelegate {
public:
    void willLoadAppLibraryItemsFromScratch() override { calls.push_back("will"); }
    void didLoadAppLibraryItemsFromScratch() override { calls.push_back("did"); }
    void didFailToLoadAppLibraryItemsWithError(const ns::ErrorPtr& error) override
    {
        calls.push_back("fail " + error->domain());
    }
    std::vector<std::string> calls;
};

// Follows the data source through its delegate: a load for each device idiom, then a failed load,
// then the choice of endpoint.
TEST_F(AppCatalogueTest, TheDataSourceTellsItsDelegateAndKeepsWhatThePhoneRuns)
{
    configureCacheAsThePresenterDoes();
    server.setApps({app("101", "Both"), app("202", "Pad only", {}, {"iPadAir"}),
                    app("303", "Phone only", {}, {"iPhone8"}), app("404", "Host")});
    // The host application itself, as the store names it.
    auto hostApps = std::vector<CatalogueApp>{app("101", "Both"), app("202", "Pad only", {}, {"iPadAir"}),
                                              app("303", "Phone only", {}, {"iPhone8"}), app("404", "Host")};
    // Replaces com.voruza.404 with the test bundle's own identifier, which is how the source
    // recognises the host and leaves it out.
    hostApps[3].bundleId = "com.voruza.pelloc";
    server.setApps(hostApps);
    auto delegate = std::make_shared<RecordingCatalogueDelegate>();
    auto source = VoruzaAppLibraryDataSource::initWithOrder(VoruzaAppLibraryOrder::Catalogue);
    source->setDelegate(delegate);

    // A pad also runs phone applications, so it loses nothing but the host. A phone loses "Pad
    // only" as well, and an unspecified idiom is treated as a phone.
    const struct {
        ns::Device::Idiom idiom;
        std::vector<std::string> titles;
    } cases[] = {{ns::Device::Idiom::Pad, {"Both", "Pad only", "Phone only"}},
                 {ns::Device::Idiom::Phone, {"Both", "Phone only"}},
                 {ns::Device::Idiom::Unspecified, {"Both", "Phone only"}}};
    for (const auto& c : cases) {
        delegate->calls.clear();
        ns::Device::setUserInterfaceIdiom(c.idiom);
        source->loadAppLibraryItemsFromScratch();
        // "will" has been called by the time the load returns; the second call needs the main loop
        // to run. That lets a screen show that it is loading before any result arrives.
        EXPECT_EQ(delegate->calls, (std::vector<std::string>{"will"}));
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return delegate->calls.size() == 2; }));
        EXPECT_EQ(delegate->calls[1], "did");
        // The same catalogue is served to all three rows, so the difference between the lists
        // comes from the idiom alone.
        EXPECT_EQ(titles(source->appLibraryItems()), c.titles) << int(c.idiom);
        EXPECT_EQ(source->appLibraryDesc(), "Apps from the makers of this one");
    }

    // A failed load tells the delegate and keeps the last list.
    delegate->calls.clear();
    server.setApps({});
    // The empty list would go unnoticed without this: with the old stamp, the HEAD would have the
    // cached catalogue used again and the load would succeed.
    server.setLastModified("Wed, 30 Dec 2026 09:00:00 GMT");
    source->loadAppLibraryItemsFromScratch();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return delegate->calls.size() == 2; }));
    // Gives a third call the chance to arrive, so the comparison also shows that the failure is
    // reported once and not followed by "did".
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"will", std::string("fail ") + VoruzaAppLibraryNoAppIdsDomain}));
    // Still "Both" and "Phone only" from the last row, the unspecified idiom.
    EXPECT_EQ(source->appLibraryItems().size(), 2u);

    // The staging catalogue is the user default's 2.
    server.clearRequests();
    // The endpoint is worked out at each call, so changing the default takes effect at once: 2
    // gives the staging address and 1 the production one, both from the configuration the fixture
    // wrote. The destructor resets the defaults.
    ns::UserDefaults::standardUserDefaults()->setInteger(2, VoruzaAppLibraryServerEndpointDefault);
    EXPECT_EQ(VoruzaAppLibraryDataSource::endpointForAppLibraryItems(),
              server.url("/staging/resources/appLibrary.json"));
    ns::UserDefaults::standardUserDefaults()->setInteger(1, VoruzaAppLibraryServerEndpointDefault);
    EXPECT_EQ(VoruzaAppLibraryDataSource::endpointForAppLibraryItems(), server.catalogueURL());
}

} // namespace
