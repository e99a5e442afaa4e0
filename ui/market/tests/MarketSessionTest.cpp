/*
 * Checks the market session against a local server: how its host is chosen, which requests carry a
 * token, when its cache is set up, how it reconnects, where its temporary files go and how it is
 * registered. Each test starts from the MarketTest fixture, which signs a user in with token-1 and
 * selects environment 1, so a session made with a null endpoint talks to that server. A typical
 * test hands an Outcome's blocks to an operation, settles it, then compares what arrived with the
 * requests the server recorded. Sign-in, endpoint, cache and session registry are shared state, so
 * the order of changing them and making a session matters.
 */
#include "MarketTestSupport.h"

#include "model/network/VoruzaCloud.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/VoruzaSessionManager.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/Regex.h"

#include <filesystem>
#include <fstream>

using namespace markettest;
using namespace std::chrono_literals;
using Session = VoruzaMarketSession;

namespace {

// Lets the span pass on the main loop so that due timers fire, waits for the connection checks
// those timers may have started, then drains the loop once more. Without the last step a caller
// could look at the session before work posted by a check had run.
void tick(ns::Clock::Duration span, VoruzaCloudServiceSession& session)
{
    ns::RunLoop::main().runFor(span, ns::RunLoopMode::Default);
    session.waitForConnectionChecks();
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
}

} // namespace

// The environment is set before serviceEndpoint() is called, because the endpoint's URL is worked
// out from the value current at that call.
TEST_F(MarketTest, TheEnvironmentChoosesTheHost)
{
    // One environment number and the URL expected for it; no value means the endpoint must have no
    // "default" entry at all.
    struct Case {
        std::int64_t environment;
        std::optional<std::string> url;
    };
    // Environment 1 yields the production setting, which the fixture points at the local server,
    // while 2 and 3 share the staging setting. 0 and 4 lie just outside that range and must yield
    // no URL.
    for (const Case& c :
         {Case{1, server.url("/")}, Case{2, std::string("https://market-stage.invalid/")},
          Case{3, std::string("https://market-stage.invalid/")}, Case{0, std::nullopt}, Case{4, std::nullopt}}) {
        SCOPED_TRACE(c.environment);
        auth.auth().setEndpoint(c.environment);
        auto endpoint = Session::serviceEndpoint();
        EXPECT_EQ(endpoint->serviceType(), 2);
        // A missing entry is turned into an empty optional, so one comparison covers both the
        // found and the absent case.
        auto found = endpoint->serviceURLs().find("default");
        EXPECT_EQ(found == endpoint->serviceURLs().end() ? std::nullopt
                                                         : std::optional<std::string>(found->second.absoluteString()),
                  c.url);
    }
    // The shipped settings name both hosts; none is written into the code.
    ns::testing::ConfigurationFile::use("");
    for (std::int64_t environment : {1, 2}) {
        auth.auth().setEndpoint(environment);
        auto urls = Session::serviceEndpoint()->serviceURLs();
        // Stops the test unless there is exactly one entry, since begin() is dereferenced next.
        ASSERT_EQ(urls.size(), 1u);
        EXPECT_EQ(urls.begin()->second.scheme(), "https");
    }
}

// Without a URL for the environment the session has no service: nothing is sent and the error says so.
TEST_F(MarketTest, NoServiceSendsNothing)
{
    auth.auth().setEndpoint(0);
    // A session is still made when its endpoint has no URL; what it lacks is the service, so
    // callers have to expect service() to be null.
    auto session = Session::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    EXPECT_FALSE(session->service());
    Outcome outcome;
    EXPECT_FALSE(session->getAssets(0, 1, 20, noText, VoruzaMarketAssetSortType::Featured, noText, noText, {}, {}, {},
                                    nullptr, outcome.onDictionary(), outcome.onError()));
    ASSERT_TRUE(outcome.settle());
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.thread, std::this_thread::get_id());
    EXPECT_EQ(outcome.error->domain(), VoruzaAssetErrorDomain);
    // The failure is layered: the asset error with code 2 is what the caller gets, and the network
    // error with code 9 that explains it sits inside as the underlying error.
    EXPECT_EQ(outcome.error->code(), 2);
    auto underlying = underlyingOf(outcome.error);
    ASSERT_TRUE(underlying);
    EXPECT_EQ(underlying->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(underlying->code(), 9);
    EXPECT_EQ(detailsOf(underlying), "Voruza cloud not specified.");
    // No HTTP answer was involved, so the status reads as 0.
    EXPECT_EQ(outcome.error->userInfo()->objectForKey(VoruzaNetworkHTTPStatusKey).integerValue(), 0);
    EXPECT_TRUE(server.requests().empty());

    // The routine itself answers at once, on the caller's thread.
    Session::ResponsePtr answered;
    EXPECT_FALSE(session->getResponseFor(ns::URLRequest(*ns::URL::URLWithString("/x")), std::nullopt, std::nullopt, 0,
                                         [&](const Session::ResponsePtr& response) { answered = response; }));
    ASSERT_TRUE(answered && answered->error());
    EXPECT_EQ(answered->error()->code(), 9);
}

// Signed out, no "Authorization" goes; signed in, the market's own links carry the token and others never do.
TEST_F(MarketTest, TheTokenGoesToTheMarketOnly)
{
    voruza::testing::MarketServer elsewhere;
    // A relative link, an absolute link to the market's own host and an absolute link to another
    // host. The second server listens separately, so host matching has to tell two local servers
    // apart.
    const std::vector<std::string> links = {"/api/v1/market/downloads?page=2",
                                            server.url("/api/v1/market/downloads?page=3"),
                                            elsewhere.url("/api/v1/market/downloads?page=2")};
    // Which "Authorization" the market and the other host saw for the three links.
    auto sentWith = [&](VoruzaMarketSession& session) {
        // Both logs are emptied first because the lambda runs several times, and requests from an
        // earlier round would shift the expected positions.
        server.clearRequests();
        elsewhere.clearRequests();
        for (const std::string& link : links) {
            // Each link is settled before the next one is sent, which fixes the order of the
            // recorded requests and keeps the Outcome alive until its blocks have run.
            Outcome outcome;
            (void)session.getDownLoadedAssetsForLink(link, 0, nullptr, outcome.onDictionary(), outcome.onError());
            EXPECT_TRUE(outcome.settle());
            EXPECT_TRUE(outcome.completed) << link;
        }
        // Market requests are listed before those of the other host, the same order as the links,
        // so entry 0 belongs to link 0 and so on. A request without the header gives an empty
        // entry.
        std::vector<std::optional<std::string>> seen;
        for (const auto& request : server.requests())
            seen.push_back(request.header("authorization"));
        for (const auto& request : elsewhere.requests())
            seen.push_back(request.header("authorization"));
        return seen;
    };
    using Seen = std::vector<std::optional<std::string>>;

    // The service's bearer replaces the session's token on the market; the other host gets neither.
    auto session = Session::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    EXPECT_EQ(sentWith(*session), (Seen{"Bearer token-1", "Bearer token-1", std::nullopt}));

    // A service without a token of its own: the session's token alone, and still only on the market.
    auth.signOut();
    // Made while signed out, so its service holds no bearer. After the later sign-in the same
    // session sends the plain "identity-token", without the "Bearer " prefix seen above.
    auto quiet = Session::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(quiet);
    EXPECT_EQ(sentWith(*quiet), (Seen{std::nullopt, std::nullopt, std::nullopt})) << "signed out";
    auth.signIn("user@VoruzaID", "identity-token");
    EXPECT_EQ(sentWith(*quiet), (Seen{"identity-token", "identity-token", std::nullopt}));
}

// The cache is configured once a user is signed in, and only once.
TEST_F(MarketTest, SetUpConfiguresTheCacheOnceSignedIn)
{
    auto cache = VoruzaCommonCache::sharedCache();
    auth.signOut();
    auto session = Session::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    EXPECT_FALSE(session->isCacheConfigured());
    EXPECT_FALSE(cache->doesCacheExist(VoruzaMarketSessionCacheID));
    EXPECT_EQ(session->cacheID(), "com.voruza.qj.market");

    auth.signIn("user@VoruzaID", "token-2");
    auth.auth().postLoggedIn();
    EXPECT_TRUE(session->isCacheConfigured());
    EXPECT_TRUE(cache->doesCacheExist(VoruzaMarketSessionCacheID));

    // Gone from the cache, it stays gone: a further set-up does not configure it again.
    ASSERT_TRUE(cache->removeCache(VoruzaMarketSessionCacheID));
    session->setUpService();
    auth.auth().postLoggedIn();
    EXPECT_FALSE(cache->doesCacheExist(VoruzaMarketSessionCacheID));
    // The flag records that the set-up was done, not that the cache still exists, so it stays true
    // after the removal.
    EXPECT_TRUE(session->isCacheConfigured());
}

// Every 15 s the ongoing check takes a disconnected service back, and posts nothing.
TEST_F(MarketTest, TheOngoingCheckReconnectsQuietly)
{
    // Nothing is expected to listen on port 1 of the loopback address, so requests fail without
    // leaving the machine. The endpoint is passed in, so the configured host plays no part.
    auto endpoint = std::make_shared<VoruzaCloudEndpoint>(std::nullopt, ns::URL::URLWithString("http://127.0.0.1:1/"),
                                                          Session::kServiceType);
    auto session = Session::sessionForCloudEndpoint(endpoint);
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->useOngoingTimer());
    EXPECT_EQ(session->disconnectionNotifier(), "VoruzaMarketServiceDisconnected");
    int posts = 0;
    ns::NotificationCenter::defaultCenter().addObserver(this, VoruzaMarketServiceDisconnectedNotification, nullptr,
                                                        [&](const ns::Notification&) { ++posts; });
    auto service = session->service();
    // With a threshold of 1, the single failed request below is enough to disconnect the service.
    service->setRecentErrorThresholdToDisconnect(1);
    (void)service->getResponseForDataRequest(ns::URLRequest(*ns::URL::URLWithString("http://127.0.0.1:1/x")), 0, {});
    ASSERT_FALSE(service->isConnected());
    tick(15s, *session);
    EXPECT_TRUE(service->isConnected()) << "taken back within 15 s";
    EXPECT_FALSE(session->hasConnectionTimer());
    // A further minute spans four more 15 s periods, so a notice that came late or on a repeat
    // would be counted too.
    tick(60s, *session);
    EXPECT_EQ(posts, 0);
    // The observer's block holds a reference to the local counter, so it is removed before that
    // counter goes out of scope.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

// The folder lies in the private temporary folder, only this user's; temporary paths are fresh and made by nobody.
TEST_F(MarketTest, TheTemporaryFolderIsPrivate)
{
    auto session = Session::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->fileManager(), ns::FileManager::defaultManager());
    const std::string tmp = ns::FileManager::defaultManager()->temporaryDirectory();
    auto folder = Session::createTmpDir();
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, tmp + "/CommunityPlatformSessionTemp");
    // Python prints the permission bits of both folders, masked with 0o777 to drop the file type.
    // 0o700 means read, write and search for the owner and nothing for group or others.
    const std::string modes =
        ns::testing::run(ns::testing::python3() +
                         " -c 'import os,sys; print(*(oct(os.stat(p).st_mode & 0o777) for p in sys.argv[1:]))' " +
                         ns::testing::shellQuoted(tmp) + " " + ns::testing::shellQuoted(*folder));
    EXPECT_EQ(modes, "0o700 0o700\n");
    auto first = Session::createTmpFile();
    auto second = Session::createTmpFile();
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // The name is "temp" followed by a UUID in upper-case hex, in groups of 8, 4, 4, 4 and 12
    // digits.
    const char* const name(R"(temp[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})");
    for (const std::string& path : {*first, *second}) {
        EXPECT_EQ(std::filesystem::path(path).parent_path().string(), *folder);
        EXPECT_TRUE(ns::testing::regexMatches(std::filesystem::path(path).filename().string(), name)) << path;
        EXPECT_FALSE(std::filesystem::exists(path));
    }

    // Something else in its place is not written through.
    (void)ns::testing::removeTree(*folder);
    // The link leads to a real directory, so a check that follows links would accept it;
    // createTmpDir() must refuse it. The old folder has to go first, as a link cannot be created
    // over an existing path.
    std::filesystem::create_directory(dir + "/elsewhere");
    std::filesystem::create_directory_symlink(dir + "/elsewhere", *folder);
    EXPECT_FALSE(Session::createTmpDir());
    // Making a session depends on the folder, so the refusal above leaves the caller with a null
    // session.
    EXPECT_FALSE(Session::sessionForCloudEndpoint(nullptr));
}

// Service type 2 makes market sessions, for clouds and for the session manager.
TEST_F(MarketTest, TheRegistryMakesMarketSessions)
{
    // Registration comes before the cloud is asked for service 2, because the cloud finds the
    // class to build through the registry.
    Session::registerSessionClass();
    auto cloud = VoruzaCloud::create();
    auto fromCloud = std::dynamic_pointer_cast<Session>(cloud->sessionForService(2));
    ASSERT_TRUE(fromCloud);
    EXPECT_EQ(fromCloud, cloud->sessionForService(2)) << "kept for later calls";
    EXPECT_EQ(fromCloud->disconnectionNotifier(), "VoruzaMarketServiceDisconnected");
    EXPECT_EQ(fromCloud->service()->baseURL()->absoluteString(), server.url("/")) << "the built-in endpoint";

    auto manager = VoruzaSessionManager::sharedManager();
    manager->resetAllEndpoints();
    auto fromManager = std::dynamic_pointer_cast<Session>(manager->marketSession());
    ASSERT_TRUE(fromManager);
    EXPECT_EQ(fromManager->disconnectionNotifier(), "VoruzaMarketServiceDisconnected");
    manager->resetAllEndpoints();
    // The registry outlives this test, so the class is taken out again for those that follow.
    VoruzaCloudServiceSessionRegistry::unregisterSessionClass(2);

    EXPECT_EQ(Session::sharedSession(), Session::sharedSession());
}

// The operations no caller uses send nothing and call no block.
TEST_F(MarketTest, TheUnusedOperationsDoNothing)
{
    auto session = Session::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    // One Outcome serves all the calls below, so a single count of 0 at the end covers each of
    // them.
    Outcome o;
    const Session::Ids ids{"a"};
    EXPECT_FALSE(session->deleteAsset("a", 0, nullptr, o.onDictionary(), o.onError()));
    EXPECT_FALSE(
        session->updateMetadataforAsset("a", ns::Dictionary::create(), 0, nullptr, o.onDictionary(), o.onError()));
    EXPECT_FALSE(session->getContentForAssets(ids, noText, 0, nullptr, o.onData(), o.onError()));
    EXPECT_FALSE(session->getSimilarAssetsForAsset("a", noText, 1, 20, noText, ids, noText, ids, 0, nullptr,
                                                   o.onDictionary(), o.onError()));
    EXPECT_FALSE(session->reportAbuseForAsset("a", nullptr, 0, nullptr, o.onDictionary(), o.onError()));
    EXPECT_FALSE(session->getCommentsForAsset("a", 1, 20, 0, nullptr, o.onDictionary(), o.onError()));
    EXPECT_FALSE(session->getInfoAboutComment("c", 0, nullptr, o.onDictionary(), o.onError()));
    EXPECT_FALSE(session->addComment("c", "a", 0, nullptr, o.onDictionary(), o.onError()));
    EXPECT_FALSE(session->deleteComment("c", 0, nullptr, o.onDictionary(), o.onError()));
    // Drains the main loop before counting, so a block that was posted rather than called directly
    // would still show.
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_EQ(o.callCount(), 0);
    EXPECT_TRUE(server.requests().empty());
}

// The routine sends a body given as data, uploads from a stream path for any method but GET, and a session over a
// caller's service uses that service as it is.
TEST_F(MarketTest, TheRequestRoutineCarriesBodiesAndStreams)
{
    auto session = Session::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    const std::string upload = dir + "/upload.bin";
    // The temporary stream closes at the end of this statement, so the whole body is on disk
    // before the upload reads it.
    std::ofstream(upload, std::ios::binary) << "streamed body";
    // Each case fills either the stream path or the data, and body is what the server must
    // receive.
    struct Case {
        const char* method;
        std::optional<std::string> stream;
        std::optional<ns::Data> data;
        std::string body;
    };
    for (const Case& c : {Case{"POST", std::nullopt, ns::Data::fromString("as data"), "as data"},
                          Case{"PUT", upload, std::nullopt, "streamed body"}}) {
        SCOPED_TRACE(c.method);
        ns::URLRequest request(*ns::URL::URLWithString("/api/v1/market/assets/asset-1/notes"));
        request.setHTTPMethod(c.method);
        Outcome outcome;
        EXPECT_TRUE(session->getResponseFor(request, c.stream, c.data, 0, [&](const Session::ResponsePtr& response) {
            // The routine hands over the raw response, so a 404 counts as an answer here and not
            // as a failure. A null response leaves completed false.
            outcome.record([&](Outcome& o) { o.completed = response && response->statusCode() == 404; });
        }));
        ASSERT_TRUE(outcome.settle());
        EXPECT_TRUE(outcome.completed) << "answered";
        auto sent = server.lastRequest("/api/v1/market/assets/asset-1/notes");
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->method, c.method);
        EXPECT_EQ(sent->body, c.body);
    }

    // A wrapped session shares the very same service object, but has no disconnection notice and
    // no ongoing check of its own.
    auto wrapped = Session::sessionWithHTTPService(session->service());
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->service(), session->service());
    EXPECT_EQ(wrapped->disconnectionNotifier(), std::nullopt);
    EXPECT_FALSE(wrapped->useOngoingTimer());
    Outcome outcome;
    (void)wrapped->getInfoAboutAsset("asset-5", 0, nullptr, outcome.onDictionary(), outcome.onError());
    ASSERT_TRUE(outcome.settle());
    // If no dictionary came, the comparison uses an empty string and fails plainly instead of
    // dereferencing null.
    EXPECT_EQ(outcome.dictionary ? outcome.dictionary->objectForKey("id").stringOr() : "", "asset-5");
}
