/*
 * Drives a market data source, and then the market model, against a loopback server and judges
 * them by three traces: what the delegate hears, which notifications are posted and which requests
 * reach the server. A listener records delegate calls as words, counts and errors, and the tests
 * run the main loop until that record has grown to an expected size before they read the source's
 * state. Held answers let one test choose the order in which two outstanding requests finish. The
 * last test takes the model through login, logout, loss of the network and a TLS trust check.
 */
#include "model/network/base/VoruzaNetworkHTTPResponse.h"

#include "MarketTestSupport.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"

#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/net/URLError.h"
#include "platform/net/URLSession.h"
#include "platform/net/testing/TestServer.h"
#include "ui/assets/VoruzaUXNotifications.h"
#include "ui/market/browser/VoruzaMarketDataSource.h"
#include "ui/market/service/VoruzaMarketModel.h"
#include "platform/net/testing/RecordedRequests.h"

using namespace markettest;
using voruza::testing::MarketAnswer;
using Sort = VoruzaMarketAssetSortType;

namespace datasourcetest {

// What the grid hears, in order.
struct Listener : VoruzaMarketDataSourceDelegate {
    // One word is added per delegate call. Only "loaded" also adds to counts and only "failed" to
    // failures, so the two sizes together give the number of finished page requests.
    std::vector<std::string> heard;
    std::vector<std::uint64_t> counts;
    std::vector<ns::ErrorPtr> failures;
    void willLoadDataFromScratch() override { heard.push_back("scratch"); }
    void willLoadNextPageForExistingCollection() override { heard.push_back("existing"); }
    void willLoadNextPageForNonExistingCollection() override { heard.push_back("none"); }
    // An empty page arrives here as well, with a count of 0, so counts grows by one per delivered
    // page and not per asset.
    void didLoadMoreDataWithCount(std::uint64_t count) override
    {
        heard.push_back("loaded");
        counts.push_back(count);
    }
    void didFailToLoadMoreDataWithError(const ns::ErrorPtr& error) override
    {
        heard.push_back("failed");
        failures.push_back(error);
    }
};

// The two notices a data source posts.
struct Notices {
    // The source is held only as an address to compare with. The observers pass nullptr as the
    // object and the sender is checked in the callback: fromSource turns false at the first
    // refresh notice from another sender and cannot turn true again.
    explicit Notices(const void* source)
    {
        auto& center = ns::NotificationCenter::defaultCenter();
        center.addObserver(this, VoruzaUXEndRefreshNotification, nullptr, [this, source](const ns::Notification& n) {
            ++endRefresh;
            fromSource = fromSource && n.object == source;
        });
        center.addObserver(this, VoruzaMarketDataSourceDidLoadNewPageNotification, nullptr,
                           [this](const ns::Notification&) { ++newPage; });
    }
    // The callbacks capture this, so they are unregistered before the counters they write to are
    // gone.
    ~Notices() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    int endRefresh = 0;
    int newPage = 0;
    bool fromSource = true;
};

// Counts the pages and failures dropped for belonging to a replaced query.
struct Drops {
    // The match is on the text of a log line. If that wording changes in the data source, count
    // stays 0 and the waits for drops.count == 1 run out.
    Drops()
        : capture([this](ns::LogLevel, std::string_view line) {
              if (line.find("of a replaced query is dropped") != std::string_view::npos)
                  ++count;
          })
    {
    }
    // Declared before capture on purpose of order: members are built top down and destroyed in
    // reverse, so the counter outlives the callback that raises it.
    int count = 0;
    ns::LogCapture capture;
};

// A source that has no asset list yet gives no titles, the same result as an empty list. Tests
// that care about the difference ask marketAssets() itself.
std::vector<std::string> titles(const VoruzaMarketDataSource& source)
{
    std::vector<std::string> out;
    for (const auto& asset : source.marketAssets().value_or(VoruzaMarketDataSource::Assets{}))
        out.push_back(asset->title());
    return out;
}

// Tells "no request" from "a request without categories": the first gives a single marker text,
// the second an empty vector. The parameter can be repeated, once per category, and the values are
// returned in the order the parameters keep them, which the comparison relies on.
std::vector<std::string> categoriesSent(const voruza::testing::MarketServer& server)
{
    std::vector<std::string> out;
    auto sent = server.lastRequest("/api/v1/market/assets");
    if (!sent)
        return {"nothing sent"};
    auto [from, to] = sent->params.equal_range("category_id");
    for (auto it = from; it != to; ++it)
        out.push_back(it->second);
    return out;
}

} // namespace datasourcetest

using namespace datasourcetest;

// The source and the listener are built by their member initialisers, before the constructor body
// joins them, so a test can start a load as its first step.
class MarketDataSourceTest : public MarketRecordTest {
protected:
    MarketDataSourceTest() { source->setDelegate(listener); }
    bool loadFromScratch(const std::optional<std::string>& query, Sort sort = Sort::Featured,
                         const std::optional<std::string>& category = std::nullopt)
    {
        return source->loadItemsFromScratch(true, query, sort, std::nullopt, category, std::nullopt);
    }
    // Until the grid heard of `pages` pages or failures in all.
    [[nodiscard]] bool heardOf(std::size_t pages)
    {
        // The total runs from the start of the test, not from the last call. After two pages and
        // one failure the next wait is for 4, although only the third page is then to come.
        const bool heard =
            ns::testing::runMainUntil([&] { return listener->counts.size() + listener->failures.size() >= pages; });
        // Work still queued on the main loop runs before the caller looks, so a surplus delegate
        // call or notice would show up in the checks that follow.
        ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
        return heard;
    }

    VoruzaMarketDataSource::Ptr source = VoruzaMarketDataSource::create();
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

// Page by page to the last, then nothing more is asked; an empty page and a failed one are told as well.
TEST_F(MarketDataSourceTest, PagesAppendUntilTheLast)
{
    Notices notices(source.get());
    // Before any load the source reports a next page, so that a first one can be asked for, and
    // its list is absent rather than empty.
    EXPECT_TRUE(source->hasNextPage());
    EXPECT_FALSE(source->marketAssets());
    EXPECT_TRUE(loadFromScratch(std::nullopt));
    EXPECT_TRUE(source->loadingItems());
    EXPECT_FALSE(source->loadNextPage()) << "one request at a time";
    ASSERT_TRUE(heardOf(1));
    EXPECT_EQ(source->count(), 20u);
    EXPECT_FALSE(source->loadingItems());
    EXPECT_EQ(ns::testing::lastRequestOf(server).target(), "/api/v1/market/assets?page=1&size=20&sort=featured");

    // The next page is asked by the link the service gave, which keeps the sort.
    EXPECT_TRUE(source->loadItems());
    ASSERT_TRUE(heardOf(2));
    EXPECT_EQ(ns::testing::lastRequestOf(server).target(), "/api/v1/market/assets?page=2&size=20&sort=featured");

    // A failed page keeps the paging, and the same page is asked again.
    server.setAnswer("/api/v1/market/assets", MarketAnswer::of(404));
    const auto next = source->hrefNext();
    EXPECT_TRUE(source->loadNextPage());
    ASSERT_TRUE(heardOf(3));
    ASSERT_EQ(listener->failures.size(), 1u);
    EXPECT_EQ(source->hrefNext(), next);
    EXPECT_TRUE(source->firstPageLoaded());
    EXPECT_FALSE(source->loadingItems());
    EXPECT_EQ(source->count(), 40u);
    server.clearAnswers();

    EXPECT_TRUE(source->loadNextPage());
    ASSERT_TRUE(heardOf(4));
    EXPECT_EQ(ns::testing::lastRequestOf(server).target(), "/api/v1/market/assets?page=3&size=20&sort=featured");
    // The 45 assets come as 20, 20 and 5. The failed request added nothing, so the count goes from
    // 40 to 45 here.
    EXPECT_EQ(source->count(), 45u);
    EXPECT_EQ(titles(*source).back(), "Asset 45");
    EXPECT_FALSE(source->hasNextPage());
    // The request total is kept to show that neither call below sends anything. They answer
    // differently at the end of the list: loadNextPage returns false, loadItems returns true.
    const std::size_t asked = server.requests().size();
    EXPECT_FALSE(source->loadNextPage());
    EXPECT_TRUE(source->loadItems()) << "nothing left to load";
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_EQ(server.requests().size(), asked);
    EXPECT_EQ(listener->counts, (std::vector<std::uint64_t>{20, 20, 5}));
    // Four requests were made but only two were announced beforehand: the load from scratch, with
    // no list yet, as "none", and loadItems as "existing". The failed page and its repeat went
    // through loadNextPage, which announces nothing.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"none", "loaded", "existing", "loaded", "failed", "loaded"}))
        << "once exhausted, a load asks nothing and announces nothing";
    // The refresh notice is posted for each finished request, three pages and one failure. The new
    // page notice comes for the three pages alone.
    EXPECT_EQ(notices.endRefresh, 4);
    EXPECT_EQ(notices.newPage, 3);
    EXPECT_TRUE(notices.fromSource);

    // An empty page appends nothing and is still told.
    server.setAnswer("/api/v1/market/assets",
                     MarketAnswer::of(200, MarketAnswer::Body::Text, R"({"_embedded": {"assets": []}, "_links": {}})"));
    auto empty = VoruzaMarketDataSource::create();
    auto quiet = std::make_shared<Listener>();
    empty->setDelegate(quiet);
    Notices emptyNotices(empty.get());
    // No load from scratch comes before this: on an untouched source loadItems fetches the first
    // page itself.
    EXPECT_TRUE(empty->loadItems());
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return !quiet->counts.empty(); }));
    EXPECT_EQ(quiet->counts, (std::vector<std::uint64_t>{0}));
    // After an empty page the list exists with nothing in it, unlike the absent list of a source
    // that never loaded. The answer has no next link, so paging ends here.
    ASSERT_TRUE(empty->marketAssets());
    EXPECT_TRUE(empty->marketAssets()->empty());
    EXPECT_EQ(emptyNotices.endRefresh, 1);
    EXPECT_EQ(emptyNotices.newPage, 1);
    EXPECT_FALSE(empty->hasNextPage());
}

// The categories a page asks for under the host's filter and the chosen category.
TEST_F(MarketDataSourceTest, TheFilterChoosesTheCategories)
{
    using Ids = std::vector<std::string>;
    // A chosen category is sent alone, whatever the filter says. Without one, an inclusive filter
    // is sent as it stands, in the host's order, and an empty or absent one sends no category. An
    // exclusive filter sends the rest of the six categories in their fixed order: leaving out
    // icons and for_placement gives user_interfaces, vector_shapes, patterns, brushes.
    struct Case {
        bool inclusive;
        std::optional<Ids> filter;
        std::optional<std::string> category;
        Ids sent;
    };
    for (const Case& c : {
             Case{false,
                  Ids{"brushes"},
                  std::nullopt,
                  {"for_placement", "user_interfaces", "vector_shapes", "icons", "patterns"}},
             Case{false, Ids{"brushes"}, "brushes", {"brushes"}},
             Case{false,
                  Ids{"icons", "for_placement"},
                  std::nullopt,
                  {"user_interfaces", "vector_shapes", "patterns", "brushes"}},
             Case{true, Ids{}, std::nullopt, {}},
             Case{true, std::nullopt, std::nullopt, {}},
             Case{true, Ids{"patterns", "icons"}, std::nullopt, {"patterns", "icons"}},
             Case{true, Ids{"patterns"}, "icons", {"icons"}},
         }) {
        SCOPED_TRACE(std::to_string(c.inclusive) + " " + c.category.value_or("-"));
        auto fresh = VoruzaMarketDataSource::create();
        auto heard = std::make_shared<Listener>();
        fresh->setDelegate(heard);
        // Both filter settings have to be in place before the load, because the request's
        // categories are worked out from them.
        fresh->setCategoryFilterInclusive(c.inclusive);
        fresh->setCategoryFilter(c.filter);
        // Requests of the case before are forgotten, so categoriesSent cannot read one of them by
        // mistake.
        server.clearRequests();
        EXPECT_TRUE(
            fresh->loadItemsFromScratch(true, std::nullopt, Sort::Featured, std::nullopt, c.category, std::nullopt));
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return !heard->counts.empty(); }));
        EXPECT_EQ(categoriesSent(server), c.sent);
    }
}

// A load from scratch replaces an outstanding page at once; whatever order the answers come in, and also when the
// old request fails, the list holds the new query's assets alone.
TEST_F(MarketDataSourceTest, ANewQueryReplacesAnOutstandingPage)
{
    MarketAnswer held;
    // A held answer stays at the server until a release lets it go, which is what gives the test
    // control over the order of arrival.
    held.held = true;
    enum class Order { NewFirst, OldFirst, OldFails };
    // Never set back between rounds, because the server is waited on with a running total: 1 and 2
    // in the first round, 3 to 5 in the second with its extra first page, 6 and 7 in the third.
    int heldSoFar = 0;
    for (Order order : {Order::NewFirst, Order::OldFirst, Order::OldFails}) {
        SCOPED_TRACE(int(order));
        server.clearAnswers();
        server.setAnswer("/api/v1/market/assets", held);
        // The Downloaded sort is asked at a path of its own, so the old request can be made to
        // fail with 404 while the new one still succeeds. Both stay held.
        MarketAnswer failing = held;
        failing.status = 404;
        server.setAnswer("/api/v1/market/downloads", failing);
        auto replaced = VoruzaMarketDataSource::create();
        auto heard = std::make_shared<Listener>();
        replaced->setDelegate(heard);
        Drops drops;
        Notices notices(replaced.get());

        // The old query; its first page already in the list for two of the cases.
        if (order == Order::OldFirst) {
            // Let go before it is even asked, so this first page comes straight through. It still
            // adds one to the server's held total, hence the increment below.
            server.releaseWhere("query=Asset%203");
            EXPECT_TRUE(replaced->loadItemsFromScratch(true, "Asset 3", Sort::Featured, std::nullopt, std::nullopt,
                                                       std::nullopt));
            ASSERT_TRUE(ns::testing::runMainUntil([&] { return !heard->counts.empty(); }));
            ++heldSoFar;
            // Holds either way: a next page is under way, or there is none to ask for.
            EXPECT_TRUE(replaced->loadNextPage() || !replaced->hasNextPage());
        }
        // The old query lists all 45, newest first, so its page would name a next one.
        const Sort oldSort = order == Order::OldFails ? Sort::Downloaded : Sort::Recent;
        EXPECT_TRUE(
            replaced->loadItemsFromScratch(true, std::nullopt, oldSort, std::nullopt, std::nullopt, std::nullopt));
        // The old request must have reached the server before it is replaced, or there would be no
        // late answer to drop.
        ASSERT_TRUE(server.waitUntilHeld(++heldSoFar));
        ASSERT_TRUE(replaced->loadingItems());

        EXPECT_TRUE(
            replaced->loadItemsFromScratch(true, "Asset 2", Sort::Featured, std::nullopt, std::nullopt, std::nullopt));
        ASSERT_TRUE(server.waitUntilHeld(++heldSoFar)) << "the new request starts at once";
        EXPECT_EQ(replaced->count(), 0u) << "the list is emptied";
        EXPECT_TRUE(replaced->loadingItems());
        EXPECT_FALSE(replaced->loadNextPage()) << "the new request is the outstanding one";

        const char* newQuery = "query=Asset%202";
        // Names the old request by a piece of its address: the path for Downloaded, the sort
        // parameter for Recent, which is sent as date.
        const char* oldQuery = order == Order::OldFails ? "/api/v1/market/downloads" : "sort=date";
        // This is 1 for OldFirst, whose earlier query delivered a page, and 0 for the other two.
        // The new query must raise it by exactly one.
        const std::size_t pagesBefore = heard->counts.size();
        if (order == Order::NewFirst) {
            server.releaseWhere(newQuery);
            ASSERT_TRUE(ns::testing::runMainUntil([&] { return heard->counts.size() > pagesBefore; }));
            server.releaseWhere(oldQuery);
            // A dropped answer changes nothing in the source and tells the delegate nothing, so
            // the log line is what shows that it has arrived and been dealt with.
            ASSERT_TRUE(ns::testing::runMainUntil([&] { return drops.count == 1; }));
        } else {
            server.releaseWhere(oldQuery);
            ASSERT_TRUE(ns::testing::runMainUntil([&] { return drops.count == 1; }));
            EXPECT_TRUE(replaced->loadingItems()) << "the new query's page is still to come";
            server.releaseWhere(newQuery);
            ASSERT_TRUE(ns::testing::runMainUntil([&] { return heard->counts.size() > pagesBefore; }));
        }
        ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
        // The query matches by text, so "Asset 2" also finds Asset 20 to Asset 29: 1 + 10 = 11
        // titles, all on one page, which is why no next link remains.
        std::vector<std::string> expected = {"Asset 2"};
        for (int i = 20; i <= 29; ++i)
            expected.push_back("Asset " + std::to_string(i));
        EXPECT_EQ(titles(*replaced), expected);
        EXPECT_FALSE(replaced->hrefNext());
        EXPECT_TRUE(replaced->firstPageLoaded());
        EXPECT_FALSE(replaced->loadingItems());
        EXPECT_TRUE(heard->failures.empty()) << "the old failure tells nobody";
        EXPECT_EQ(heard->counts.back(), 11u);
        EXPECT_EQ(heard->counts.size(), pagesBefore + 1);
        EXPECT_EQ(notices.newPage, int(pagesBefore) + 1);
        // In OldFirst the list of "Asset 3" is there when both later loads start, which makes 2.
        // In the other rounds no page has come before either load, so both are announced as
        // "none".
        EXPECT_EQ(std::count(heard->heard.begin(), heard->heard.end(), "scratch"), order == Order::OldFirst ? 2 : 0)
            << "the list is emptied only where one exists";
    }
    server.release();
}

// The model: the market cache from login to logout for a stored user, reconnection when the network returns, and
// a certificate refused by the platform's trust evaluation stays refused.
TEST_F(MarketTest, TheMarketModelFollowsTheUserAndTheNetwork)
{
    auto cache = VoruzaCommonCache::sharedCache();
    (void)cache->removeCache(VoruzaMarketSessionCacheID);
    auto model = VoruzaMarketModel::create();
    // The configured field says whether the cache must exist after login(). An empty user id
    // counts like being signed out. In the fourth step the cache is removed without telling the
    // model, and login() does not make it again. Only logout() clears the model's own mark, after
    // which the fifth step's login() creates the cache anew.
    struct Step {
        const char* what;
        std::optional<std::string> user; // none: signed out
        bool removeFirst;
        bool logoutFirst;
        bool configured;
    };
    for (const Step& s : {
             Step{"signed out", std::nullopt, false, false, false},
             Step{"an empty id", std::string(""), false, false, false},
             Step{"signed in", std::string("user@VoruzaID"), false, false, true},
             Step{"once until logout", std::string("user@VoruzaID"), true, false, false},
             Step{"again after logout", std::string("user@VoruzaID"), false, true, true},
         }) {
        SCOPED_TRACE(s.what);
        if (s.user)
            auth.signIn(*s.user);
        else
            auth.signOut();
        if (s.removeFirst)
            (void)cache->removeCache(VoruzaMarketSessionCacheID);
        if (s.logoutFirst) {
            model->logout();
            EXPECT_FALSE(model->isCacheConfigured());
            EXPECT_FALSE(cache->doesCacheExist(VoruzaMarketSessionCacheID));
        }
        model->login();
        EXPECT_EQ(cache->doesCacheExist(VoruzaMarketSessionCacheID), s.configured);
    }
    EXPECT_TRUE(model->isCacheConfigured());
    // The model listens for this notice itself: the mark and the cache both go, as after a direct
    // logout().
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthManagerLoggedOutNotification);
    EXPECT_FALSE(model->isCacheConfigured());
    EXPECT_FALSE(cache->doesCacheExist(VoruzaMarketSessionCacheID));

    // Online again: the session's service, disconnected meanwhile, is told to reconnect.
    auto endpoint = std::make_shared<VoruzaCloudEndpoint>(std::nullopt, ns::URL::URLWithString("http://127.0.0.1:1/"),
                                                          VoruzaMarketSession::kServiceType);
    auto session = VoruzaMarketSession::sessionForCloudEndpoint(endpoint);
    ASSERT_TRUE(session);
    model->setSession(session);
    EXPECT_EQ(model->session(), session);
    auto service = session->service();
    // With a threshold of 1, the single failing request on the next line is enough to disconnect
    // the service.
    service->setRecentErrorThresholdToDisconnect(1);
    (void)service->getResponseForDataRequest(ns::URLRequest(*ns::URL::URLWithString("http://127.0.0.1:1/x")), 0, {});
    ASSERT_FALSE(service->isConnected());
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaNetworkReachabilityOfflineNotification);
    EXPECT_FALSE(model->isOnline());
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaNetworkReachabilityOnlineNotification);
    EXPECT_TRUE(model->isOnline());
    // Reconnecting takes turns of the main loop and is waited for, whereas isOnline() has already
    // changed when the posting call returns.
    EXPECT_TRUE(ns::testing::runMainUntil([&] { return service->isConnected(); }));

    // A self-signed server: the platform refuses it, and the model, asked only after that check, cannot let it in.
    ASSERT_TRUE(makeLoopbackCertificate(dir));
    httplib::SSLServer tls((dir + "/cert.pem").c_str(), (dir + "/key.pem").c_str());
    closeEachConnectionAfterItsAnswer(tls);
    tls.Get("/api/v1/market/types",
            [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
    const int port = tls.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until the server is stopped, so it gets a thread of its own. The
    // port is bound before that, and the loop below holds the requests back until the server is
    // running.
    std::thread thread([&] { tls.listen_after_bind(); });
    while (!tls.is_running())
        std::this_thread::yield();
    auto secure = VoruzaNetworkHTTPService::initWithUrl(
        ns::URL::URLWithString("https://127.0.0.1:" + std::to_string(port) + "/"), "market", {});
    secure->setDelegate(model);
    auto refused =
        secure->getResponseForDataRequest(ns::URLRequest(*ns::URL::URLWithString("/api/v1/market/types")), 0, {});
    // Status 0 means that no HTTP answer came at all: the connection was given up at the
    // certificate, so the reason is in the error.
    EXPECT_EQ(refused->statusCode(), 0);
    ASSERT_TRUE(refused->error());
    EXPECT_EQ(refused->error()->code(), ns::kURLErrorServerCertificateUntrusted);
    // Trusted by the platform, the model lets it go on.
    ns::setCertificateAuthorityFile(dir + "/cert.pem");
    // The server's self-signed certificate now serves as the authority too, so the platform's
    // check passes. A new service is built after that change, with the same model as its delegate.
    auto trusted = VoruzaNetworkHTTPService::initWithUrl(
        ns::URL::URLWithString("https://127.0.0.1:" + std::to_string(port) + "/"), "market", {});
    trusted->setDelegate(model);
    EXPECT_EQ(trusted->getResponseForDataRequest(ns::URLRequest(*ns::URL::URLWithString("/api/v1/market/types")), 0, {})
                  ->statusCode(),
              200);
    ns::setCertificateAuthorityFile("");
    // The thread uses tls by reference. Stopping the server lets listen_after_bind return, and the
    // join then makes sure the thread has ended before tls goes out of scope.
    tls.stop();
    thread.join();
}
