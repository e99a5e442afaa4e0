#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/VoruzaEntitlementErrorUtils.h"
#include "model/network/VoruzaViverorezevUession.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/net/Reachability.h"
#include "platform/net/testing/TestServer.h"

#include "model/network/testing/KitTestSupport.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/archives/JSON.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/Regex.h"

using namespace std::chrono_literals;

namespace {

const char* kTwoClouds = R"(while (1) {}{"userId":"u1","email":"a@b.invalid","endpoints":[
  {"id":"pub","etag":"1","name":"Cirrane","status":"ONLINE","private":false,
   "features":{"files":{"storage":{"uri":"https://s.invalid/files"}}}},
  {"id":"corp","etag":"7","name":"Corp","status":"online","private":true}]})";
const char* kTwoCloudsReordered = R"({"endpoints":[
  {"id":"corp","etag":"7","name":"Corp","status":"online","private":true},
  {"id":"pub","etag":"1","name":"Cirrane","status":"ONLINE","private":false}]})";
const char* kNewEtag = R"({"endpoints":[
  {"id":"corp","etag":"8","name":"Corp","status":"online","private":true},
  {"id":"pub","etag":"1","name":"Cirrane","status":"ONLINE","private":false}]})";

class ProfileTest : public ::testing::Test {
protected:
    ProfileTest()
    {
        char pattern[] = "/tmp/pelloc-profile-XXXXXX";
        dir = ::mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // An earlier test's network service may have left the shared monitor running: stopped first, installing
        // this test's provider is no change it tells later, as an online notice that refreshes the profile again.
        VoruzaNetworkReachability::sharedNetworkReachability()->stopNotifier();
        ns::setReachabilityProvider(reachability);
        server.server.Get("/api/v2/profile", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            requests.push_back(req);
            arrived.notify_all();
            ns::RunLoop::main().wakeUp(); // a main loop waiting for this request looks again
            res.status = status;
            res.set_content(body, "application/json");
        });
        server.start();
        auto config =
            ns::Dictionary::create({{"ProfileServiceProductionURL", ns::Value(server.url("/"))},
                                    {"FallbackStorageProductionURL", ns::Value("https://fallback.invalid/")},
                                    {"FallbackImageServiceProductionURL", ns::Value("https://img.invalid/")}});
        EXPECT_TRUE(ns::PropertyListSerialization::writePropertyList(ns::Value(config), dir + "/Configuration.plist",
                                                                     ns::PropertyListFormat::XML));
        ns::testing::ConfigurationFile::use(dir + "/Configuration.plist");
        auth.signIn("ABC@VoruzaID", "token-1");
        reset();
        ns::NotificationCenter::defaultCenter().addObserver(this, VoruzaCloudManagerCloudsUpdatedNotification, nullptr,
                                                            [this](const ns::Notification&) { ++cloudsUpdated; });
    }
    ~ProfileTest() override
    {
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        // A refresh the timer started runs on a worker and holds the session until its answer is handled;
        // the next test (or the process's exit) must not find it still running.
        std::weak_ptr<VoruzaViverorezevUession> running = used;
        reset();
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!running.expired() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        server.stop();
        ns::testing::ConfigurationFile::use("");
        ns::setReachabilityProvider(nullptr);
        ns::Bundle::setMainBundlePath("");
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(dir);
    }
    static void reset()
    {
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
        ns::testing::SharedInstance<VoruzaViverorezevUession>::drop();
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
    }
    std::shared_ptr<VoruzaViverorezevUession> session()
    {
        auto s = VoruzaViverorezevUession::sharedSession();
        used = s;
        return s;
    }
    std::weak_ptr<VoruzaViverorezevUession> used;
    // Server errors are not retried here: the retries wait on the manual clock.
    ns::DictionaryPtr fetch(ns::ErrorPtr* error = nullptr)
    {
        if (auto service = session()->service()) {
            service->setRetryOn5xxDelays({});
            service->reconnect();         // what the ongoing check does every 15 s after the failures before
            service->setSuspended(false); // and what a later re-authentication does after a refused one
        }
        return session()->userProfileWithPriority(4, error);
    }
    std::size_t hits()
    {
        std::lock_guard lock(mutex);
        return requests.size();
    }
    void serve(int s, std::string b)
    {
        std::lock_guard lock(mutex);
        status = s;
        body = std::move(b);
    }
    bool cached()
    {
        return VoruzaCommonCache::sharedCache()->containsItemWithGUID(
            VoruzaAuthKeychain::hashOfVoruzaID("ABC@VoruzaID"), std::string("profile"),
            VoruzaViverorezevUessionCacheID);
    }
    void offline() { reachability->setFlags(0); }

    ns::testing::ManualClockScope clock;
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    std::string dir;
    TestServer server;
    std::mutex mutex;
    std::vector<httplib::Request> requests;
    std::condition_variable arrived;
    int status = 200;
    std::string body = kTwoClouds;
    std::atomic<int> cloudsUpdated{0};
};

TEST_F(ProfileTest, TheProfileRequestFeedsTheCloudManagerAndTheCache)
{
    ns::ErrorPtr error;
    auto profile = fetch(&error);
    ASSERT_TRUE(profile) << (error ? error->description() : "");
    EXPECT_EQ(profile->objectForKey("email"), ns::Value("a@b.invalid"));
    ASSERT_EQ(hits(), 1u);
    {
        std::lock_guard lock(mutex);
        const auto& req = requests[0];
        EXPECT_EQ(req.get_header_value("Authorization"), "Bearer token-1");
        EXPECT_EQ(req.get_header_value("x-api-key"), "PellocTestClient");
        EXPECT_EQ(req.get_header_value("x-cirranekit-versions"), VoruzaCloudServiceSession::kitVersionsHeader());
        EXPECT_TRUE(
            ns::testing::regexMatches(req.get_header_value("X-Request-Id"),
                                      "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"));
        EXPECT_NE(VoruzaNetworkHTTPService::userAgent().find(req.get_header_value("User-Agent")), std::string::npos);
        EXPECT_NE(req.get_header_value("User-Agent").find("VoruzaCirraneKit"), std::string::npos);
    }
    auto manager = VoruzaCloudManager::sharedManager();
    ASSERT_EQ(manager->clouds().size(), 2u);
    EXPECT_EQ(cloudsUpdated, 1);
    EXPECT_FALSE(session()->hasStaleData());
    EXPECT_TRUE(cached());
    const std::string folder =
        VoruzaCommonCache::sharedCache()->cacheInstance(VoruzaViverorezevUessionCacheID)->cacheDir();
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/" + VoruzaAuthKeychain::hashOfVoruzaID("ABC@VoruzaID") +
                                                 "/profile"));

    // The same clouds in another order change nothing; a new etag does.
    serve(200, kTwoCloudsReordered);
    bool changed = true;
    std::promise<void> done;
    session()->userProfileWithPriority(4, nullptr, [&](const ns::DictionaryPtr&, bool c, const ns::ErrorPtr&) {
        changed = c;
        done.set_value();
    });
    done.get_future().wait();
    EXPECT_FALSE(changed);
    EXPECT_EQ(cloudsUpdated, 1);
    serve(200, kNewEtag);
    std::promise<bool> again;
    session()->userProfileWithPriority(
        4, nullptr, [&](const ns::DictionaryPtr&, bool c, const ns::ErrorPtr&) { again.set_value(c); });
    EXPECT_TRUE(again.get_future().get());
    EXPECT_EQ(cloudsUpdated, 2);

    // A fresh start reads the profile from the cache.
    reset();
    auto fromCache = session()->userProfileFromCache();
    ASSERT_TRUE(fromCache);
    EXPECT_EQ(fromCache->objectForKey("endpoints").array()->count(), 2u);
}

TEST_F(ProfileTest, FailureTable)
{
    // Offline without a cache, in production: the built-in cloud.
    offline();
    auto profile = fetch();
    ASSERT_TRUE(profile);
    EXPECT_EQ(hits(), 0u);
    auto clouds = VoruzaCloudManager::sharedManager()->clouds();
    ASSERT_EQ(clouds.size(), 1u);
    EXPECT_EQ(clouds[0]->GUID(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(clouds[0]->name(), "Cirrane");
    EXPECT_TRUE(clouds[0]->isAvailable());
    EXPECT_FALSE(cached());

    // No cache, a 500 and a token: the fallback, not stored.
    reachability->setFlags(ns::kReachabilityFlagsReachable);
    serve(500, "{}");
    ns::ErrorPtr error;
    profile = fetch(&error);
    ASSERT_TRUE(profile);
    EXPECT_FALSE(error);
    EXPECT_FALSE(cached());

    // A 200 body that is no profile is a parse failure too.
    serve(200, R"({"endpoints":[1,2]})");
    EXPECT_TRUE(fetch());
    EXPECT_FALSE(cached());

    // With a cache: a 500 is entitlement code 2 and leaves the cache alone; 401 and 400 map as the network's.
    serve(200, kTwoClouds);
    ASSERT_TRUE(fetch());
    ASSERT_TRUE(cached());
    auth.auth().setReauthenticateAnswer(false); // the 401 stands
    struct Case {
        int status;
        const char* domain;
        long code;
        const char* description;
    };
    for (const Case& c :
         {Case{500, VoruzaEntitlementErrorDomain, 2, nullptr}, Case{401, VoruzaNetworkErrorDomain, 5, nullptr},
          Case{400, VoruzaNetworkErrorDomain, 0, "status code 400"}}) {
        serve(c.status, "{}");
        error = nullptr;
        EXPECT_FALSE(fetch(&error));
        ASSERT_TRUE(error) << c.status;
        EXPECT_EQ(error->domain(), c.domain) << c.status;
        EXPECT_EQ(error->code(), c.code) << c.status;
        if (c.description) {
            EXPECT_EQ(error->localizedDescription(), c.description);
        }
    }
    EXPECT_TRUE(cached());

    // Offline with a cache: the cached profile, and nothing sent.
    offline();
    const auto before = hits();
    profile = fetch();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->objectForKey("userId"), ns::Value("u1"));
    EXPECT_EQ(hits(), before);
}

TEST_F(ProfileTest, EnvironmentsWithoutAFallbackAndOtherHostApplications)
{
    offline();
    auth.auth().setEnvironment(2);
    ns::ErrorPtr error;
    EXPECT_FALSE(fetch(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), VoruzaEntitlementErrorDomain);
    EXPECT_EQ(error->code(), 2);
    EXPECT_EQ(error->userInfo()->objectForKey("VoruzaErrorDetailsStringKey"),
              ns::Value("Query for user profile returned an unexpected response."));

    // Another host application always gets the built-in clouds of its environment.
    auth.auth().setEnvironment(4);
    auth.auth().setVoruzaApplication(false);
    std::vector<VoruzaCloudPtr> clouds;
    auto profile = ns::JSONSerialization::JSONObjectWithData(std::string_view(kTwoCloudsReordered))->dictionary();
    EXPECT_TRUE(session()->cloudsFromUserProfile(profile, clouds));
    ASSERT_EQ(clouds.size(), 1u);
    EXPECT_EQ(clouds[0]->GUID(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(clouds[0]->endpoints().at(4)->serviceURLs().at("files").absoluteString(), "https://fallback.invalid/");

    // Two descriptions of one cloud: the second stays.
    auth.auth().setVoruzaApplication(true);
    clouds.clear();
    auto twice =
        ns::JSONSerialization::JSONObjectWithData(
            std::string_view(
                R"({"endpoints":[{"id":"a","etag":"1","name":"first"},{"id":"a","etag":"2","name":"second"}]})"))
            ->dictionary();
    EXPECT_TRUE(session()->cloudsFromUserProfile(twice, clouds));
    ASSERT_EQ(clouds.size(), 1u);
    EXPECT_EQ(clouds[0]->name(), "second");
    clouds.clear();
    error = nullptr;
    EXPECT_FALSE(session()->cloudsFromUserProfile(ns::Dictionary::create(), clouds, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 12);
}

TEST_F(ProfileTest, AProfileFetchedBeforeTheCacheExistedIsStoredByTheNextSetUp)
{
    auth.keychain().setVoruzaID(std::nullopt); // the cache cannot be configured yet
    ASSERT_TRUE(fetch());
    EXPECT_FALSE(VoruzaCommonCache::sharedCache()->doesCacheExist(VoruzaViverorezevUessionCacheID));
    auth.keychain().setVoruzaID("ABC@VoruzaID");
    ASSERT_TRUE(fetch());
    EXPECT_FALSE(cached()) << "still no cache: the profile waits";
    session()->setUpService();
    EXPECT_TRUE(cached());
}

TEST_F(ProfileTest, TheRefreshTimerFiresAtOnceAndEveryTwelveHoursWhileSignedInAndOnline)
{
    auto s = session();
    auto& loop = ns::RunLoop::main();
    // Waits for a request that is on its way, running the main loop meanwhile, since sending it may take more
    // of its turns; the checks for none need no wait, as nothing was sent. The bound is for liveness only.
    const auto settle = [&](std::size_t expected) {
        EXPECT_TRUE(loop.runUntil([&] { return hits() >= expected; }, 60s)) << expected;
    };
    // Waits for a refresh's answer to be handled, so the next refresh is not taken for this one still out. Each
    // answer changes the clouds, whose update is told once the refresh has ended. That happens on the service's
    // worker, which wakes no main loop: the wait is here, off the loop (the answer needs none of its turns). The
    // bound is for liveness only.
    const auto handled = [&](int updates) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (cloudsUpdated < updates && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_EQ(cloudsUpdated, updates);
    };
    loop.runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_TRUE(s->hasRefreshTimer());
    settle(1);
    EXPECT_EQ(hits(), 1u) << "fired as soon as it was made";
    handled(1);
    serve(200, kNewEtag);
    loop.runFor(43199s, ns::RunLoopMode::Default);
    EXPECT_EQ(hits(), 1u);
    loop.runFor(1s, ns::RunLoopMode::Default);
    settle(2);
    EXPECT_EQ(hits(), 2u);
    handled(2);
    serve(200, kTwoClouds);
    offline();
    loop.runFor(43200s, ns::RunLoopMode::Default);
    EXPECT_EQ(hits(), 2u) << "offline: no refresh";
    // Stale data and a return of the network refresh at once.
    s->setUpService();
    reachability->setFlags(ns::kReachabilityFlagsReachable);
    s->networkOnlineNotificationHandler();
    settle(3);
    EXPECT_EQ(hits(), 3u);
    handled(3);
}

TEST_F(ProfileTest, TheCloudManagerKeepsTheDefaultCloudAndForgetsEverythingAtSignOut)
{
    ASSERT_TRUE(fetch());
    auto manager = VoruzaCloudManager::sharedManager();
    auto chosen = manager->defaultCloud();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GUID(), "pub") << "the first public cloud";
    const std::string defaultsPath = ns::UserDefaults::standardUserDefaults()->path();
    const std::string script = "import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                               "print('com.voruza.qj.xrk.defaultCloud' in d)";
    EXPECT_EQ(kittest::run("python3 -c \"" + script + "\" '" + defaultsPath + "'"), "True\n");

    // A fresh manager restores it, strictly equal and without sessions.
    ns::testing::SharedInstance<VoruzaCloudManager>::drop();
    auto restored = VoruzaCloudManager::sharedManager()->defaultCloud();
    ASSERT_TRUE(restored);
    EXPECT_TRUE(restored->isStrictlyEqual(*chosen));
    EXPECT_TRUE(restored->sessions().empty());

    const std::string cacheRoot = VoruzaCommonCache::sharedCache()->rootCacheDir();
    const std::string profileFolder =
        VoruzaCommonCache::sharedCache()->cacheInstance(VoruzaViverorezevUessionCacheID)->cacheDir();
    ASSERT_TRUE(std::filesystem::exists(profileFolder));
    auth.signOut();
    auth.auth().postLoggedOut();
    manager = VoruzaCloudManager::sharedManager();
    EXPECT_TRUE(manager->clouds().empty());
    EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->objectForKey(VoruzaCloudManagerDefaultCloudKey).isNull());
    EXPECT_FALSE(std::filesystem::exists(profileFolder));
    EXPECT_FALSE(VoruzaCommonCache::sharedCache()->doesCacheExist(VoruzaViverorezevUessionCacheID));
}

TEST_F(ProfileTest, CloudManagerEdgeCases)
{
    auto manager = VoruzaCloudManager::sharedManager();
    const auto cloud = [](const char* guid, const char* etag, bool isPrivate) {
        auto c = VoruzaCloud::create();
        c->setGUID(std::string(guid));
        c->setETag(std::string(etag));
        c->setPrivateCloud(isPrivate);
        return c;
    };
    int defaults = 0;
    ns::NotificationCenter::defaultCenter().addObserver(&defaults, VoruzaCloudManagerDefaultCloudUpdatedNotification,
                                                        nullptr, [&](const ns::Notification&) { ++defaults; });
    manager->setClouds({cloud("p", "1", true), cloud("q", "1", false)});
    EXPECT_EQ(manager->bestGuessForDefaultCloud()->GUID(), "q");
    manager->setClouds({cloud("p", "1", true)});
    EXPECT_EQ(manager->bestGuessForDefaultCloud()->GUID(), "p");

    manager->setClouds({cloud("a", "1", false), cloud("b", "1", false)});
    const int before = cloudsUpdated;
    manager->updateClouds({cloud("b", "1", false), cloud("a", "1", false)});
    EXPECT_EQ(cloudsUpdated, before) << "strictly equal: nothing posted";
    manager->updateClouds({cloud("b", "2", false), cloud("a", "1", false)});
    EXPECT_EQ(cloudsUpdated, before + 1);
    EXPECT_EQ(*manager->clouds()[1]->eTag(), "2");
    manager->updateClouds({});
    EXPECT_EQ(cloudsUpdated, before + 2) << "an empty list changes nothing but posts";
    EXPECT_EQ(manager->clouds().size(), 2u);

    auto only = cloud("c", "1", true);
    manager->setDefaultCloud(manager->clouds()[0]);
    manager->updateClouds({only});
    EXPECT_EQ(manager->defaultCloud(), only) << "one cloud becomes the default";
    const int posted = defaults;
    manager->setDefaultCloud(only);
    EXPECT_EQ(defaults, posted + 1) << "posted again for the same default";
    manager->removeCloud(only);
    EXPECT_EQ(defaults, posted + 2);
    EXPECT_NE(manager->defaultCloud(), only);
    ns::NotificationCenter::defaultCenter().removeObserver(&defaults);

    // Signed out, the refresh fails at once with the manager's error.
    auth.signOut();
    ns::ErrorPtr error;
    manager->refreshClouds(nullptr, [&](const ns::ErrorPtr& e) { error = e; });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 8);
}

TEST_F(ProfileTest, WithoutAnEndpointTheManagerRefusesToStart)
{
    auth.auth().setEndpoint(0);
    ns::testing::SharedInstance<VoruzaCloudManager>::drop();
    try {
        VoruzaCloudManager::sharedManager();
        ADD_FAILURE() << "no exception";
    } catch (const ns::InternalInconsistencyException& e) {
        EXPECT_EQ(e.reason(), "The authentication endpoint has not been set.");
    }
    auth.auth().setEndpoint(1);
}

} // namespace
