/*
 * Runs the manager and the identity client against a local HTTP server, a test keychain and
 * doubled sign-in screens, and checks what is sent, stored, announced and handed back. The fixture
 * wires these together, records requests, notices and steps, and takes them down only once the
 * workers have ended. A test stores tokens through the client, starts a sign-in, refresh or
 * sign-out, and turns the main loop until the result is there, because caller blocks and notices
 * are delivered on that loop. The records are shared with server and worker threads and are
 * therefore read and written under the fixture's mutex.
 */
#include "model/auth/ims/VoruzaUXAuthIdentityManager.h"

#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/auth/ims/VoruzaAuthIdentityManagementClient.h"
#include "model/auth/keychain/VoruzaAuthKeychainStore.h"
#include "model/auth/keychain/VoruzaAuthSharedKeychain.h"
#include "model/auth/keychain/testing/KeychainTestEnvironment.h"
#include "model/auth/testing/VoruzaAuthScreensDouble.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/VoruzaNetworkHTTPService.h"

#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/net/Reachability.h"
#include "platform/net/SynchronousRequest.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/net/testing/TestServer.h"
#include "platform/net/testing/RecordedRequests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

using Client = VoruzaAuthIdentityManagementClient;
using Manager = VoruzaUXAuthIdentityManager;
using voruza::testing::KeychainTestEnvironment;

// Appears unescaped in the form body that the login test expects, so it may hold only characters
// that URL escaping leaves alone, such as letters, digits and hyphens.
const std::string kSecret = "7C9E6679-7425-40DE-944B-E07FC1F90AE7";

// Counts the re-authentications that have ended, so that a test waits for the one a tick started and
// leaves only once no worker is still signing in against its server and keychain.
class CountingManager : public Manager {
public:
    using Manager::Manager;
    // The timer's worker arrives here as well, since the method is virtual. The lock is held only
    // around each count and not during the base call: that call blocks for a whole sign-in, and
    // the main thread has to be able to ask for the counts meanwhile.
    bool reauthenticate() override
    {
        {
            std::lock_guard lock(countMutex_);
            ++started_;
        }
        const bool result = Manager::reauthenticate();
        {
            std::lock_guard lock(countMutex_);
            ++ended_;
        }
        return result;
    }
    int ended()
    {
        std::lock_guard lock(countMutex_);
        return ended_;
    }
    // Both counts are compared under one lock, so they belong to the same moment. Before the first
    // call 0 equals 0 and the manager is idle; during a first call the counts are 1 and 0.
    bool isIdle()
    {
        std::lock_guard lock(countMutex_);
        return started_ == ended_;
    }

private:
    std::mutex countMutex_;
    int started_ = 0;
    int ended_ = 0;
};

// The fields start empty and a block that runs fills its own, so a test can tell which ending was
// taken and that the others were not. A success that brings no token leaves all three empty.
struct Outcome {
    std::optional<std::string> token;
    std::optional<std::int64_t> info;
    ns::ErrorPtr error;
};

class AuthManagerTest : public ::testing::Test {
protected:
    // The order matters. Routes are added before the server starts, the server starts before the
    // environment, which needs its address, and the environment exists before the client opens its
    // keychain store.
    void SetUp() override
    {
        // The request is recorded before it is held, so a test can already see a grant that is
        // still waiting. The lock comes last for two reasons: record() takes the same
        // non-recursive mutex, and holding it while the grant waits would block every reader of
        // the records.
        const auto answerToken = [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            if (holdGrants_)
                server_.hold();
            std::lock_guard lock(mutex_);
            response.status = tokenStatus_;
            response.set_content(tokenBody_, "application/json");
        };
        // The notices are counted before the lock is taken, because mainNotes() locks the same
        // mutex and would otherwise deadlock. The count shows how many signed-out notices had been
        // posted when the service heard of the sign-out.
        const auto answerLogout = [this](const httplib::Request& request, httplib::Response& response) {
            const int notices = mainNotes(VoruzaAuthManagerLoggedOutNotification);
            std::lock_guard lock(mutex_);
            noticesAtLogout_.push_back(notices);
            logouts_.push_back(request);
            response.status = logoutStatus_;
        };
        // One server plays both hosts. The prefix in a recorded path therefore tells which
        // endpoint the client had chosen.
        for (const char* prefix : {"", "/stage"}) {
            server_.server.Post(std::string(prefix) + "/ims/logout/v1", answerLogout);
            server_.server.Post(std::string(prefix) + "/ims/token/v1", answerToken);
            server_.server.Post(std::string(prefix) + "/ims/login/v1/device", answerToken);
            server_.server.Get(std::string(prefix) + "/ims/validate_token/v1", [](const httplib::Request&,
                                                                                  httplib::Response& response) {
                // Milliseconds since 1970, two hours ahead: a clock at 1,700,000,000 s gives
                // 1,700,007,200,000. That does not fit in 32 bits, hence the 64-bit integer.
                const auto later = std::int64_t((ns::Date::now().timeIntervalSince1970() + 7200) * 1000);
                response.set_content("{\"expires_at\": " + std::to_string(later) + "}", "application/json");
            });
        }
        server_.start();
        env_ = std::make_unique<KeychainTestEnvironment>(
            ::testing::UnitTest::GetInstance()->current_test_info()->name(),
            voruza::testing::KeychainTestOptions{
                .accessGroup = "PELLOCGRP.com.voruza.shared",
                .settings = {{ns::AppConfiguration::kIMSHostProduction, server_.url("")},
                             {ns::AppConfiguration::kIMSHostStage, server_.url("/stage")}},
                .resourcesFrom = PELLOC_SOURCE_DIR "/resources"});
        // A fatal failure here skips the test's body, but TearDown still runs. At that point
        // manager_ is still null, which is why TearDown checks it before use.
        ASSERT_TRUE(env_->isRunning()) << env_->problem();
        // The provider is put in place first, so that the change reported by setOnline() is judged
        // by the flags the test controls.
        ns::setReachabilityProvider(reachability_);
        setOnline(true);
        client_ = Client::create(VoruzaAuthKeychainStore::create());
        client_->provideEnvironment();
        client_->setEnvironment(4);
        // One request at a time keeps the records in sending order. The empty list of delays keeps
        // a 500 answer from being tried again, which would add grants that the tests do not
        // expect.
        client_->networkService()->setConcurrentRequestCount(1);
        client_->networkService()->setRetryOn5xxDelays({});
        client_->setProfileFetcher([this](Client::ProfileCompletion completion) {
            auto profile =
                ns::Dictionary::create({{"userId", ns::Value("U1@VoruzaID")}, {"displayName", ns::Value("Ada")}});
            // A failing fetch still hands over the profile together with the error, so the code
            // under test has to go by the error and not by whether a profile is present.
            ns::ErrorPtr error = profileFails_ ? ns::Error::create("ProfileDomain", 7) : nullptr;
            // The completion runs the rest of the sign-in on this thread; TearDown joins it.
            std::lock_guard lock(mutex_);
            profileThreads_.emplace_back([completion, profile, error] { completion(profile, false, error); });
        });
        manager_ = std::make_shared<CountingManager>(client_);
        manager_->setPresenter(screens_);
        manager_->setStepTracker([this](const std::string& step, const std::optional<std::string>&) {
            std::lock_guard lock(mutex_);
            steps_.push_back(step);
        });
        // Static entry points of the base class work on the shared manager, so this instance has
        // to be installed for them to reach it.
        VoruzaUXAuthManager::setSharedManager(manager_);
        for (const char* name : {VoruzaAuthManagerLoggedInNotification, VoruzaAuthManagerLoggedOutNotification,
                                 VoruzaAuthManagerRefreshedTokenNotification}) {
            // Notices posted on other threads are recorded too, with false as the second value, so
            // that a test can tell them from those on the main thread. `name` points at a constant
            // array, so the captured pointer stays good after the loop.
            observers_.push_back(ns::NotificationCenter::defaultCenter().addObserverForName(
                name, nullptr, [this, name](const ns::Notification&) {
                    std::lock_guard lock(mutex_);
                    notes_.push_back({name, ns::RunLoop::isMainThread()});
                }));
        }
    }
    void TearDown() override
    {
        // The observers go first, since their blocks write into this fixture and the steps below
        // may still cause notices.
        for (const void* observer : observers_)
            ns::NotificationCenter::defaultCenter().removeObserver(observer);
        if (manager_) {
            // The timer is stopped before the wait, so that no further tick starts a worker while
            // the running one is being waited for.
            manager_->stopReauthenticateTimer();
            // A re-authentication still signing in would outlive the server, the keychain and this fixture.
            EXPECT_TRUE(turnUntil([&] { return manager_->isIdle(); }));
        }
        // The threads are moved out under the lock and joined without it. Their completions run
        // the rest of a sign-in, which can reach the step tracker and the notice observers; both
        // need this mutex, so joining while holding it could deadlock.
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            threads.swap(profileThreads_);
        }
        for (auto& thread : threads)
            thread.join();
        // Lets go of the shared reference before the wait below, which ends only when the
        // fixture's own reference is the last one.
        VoruzaUXAuthManager::setSharedManager(nullptr);
        // The timer's worker block lets go of the manager once its re-authentication has returned.
        if (manager_) {
            EXPECT_TRUE(turnUntil([&] { return manager_.use_count() == 1; }));
        }
        // From here on no worker is left, so the server can stop and the manager, the client and
        // the environment go in the reverse of the order in which they were made.
        server_.stop();
        ns::setReachabilityProvider(nullptr);
        manager_.reset();
        client_.reset();
        env_.reset();
    }

    void setOnline(bool online)
    {
        // Setting the flags alone tells nobody. The explicit call afterwards makes the shared
        // reachability object take note of them, so both steps are needed, in this order.
        reachability_->setFlags(online ? std::uint32_t{ns::kReachabilityFlagsReachable} : 0u);
        VoruzaNetworkReachability::sharedNetworkReachability()->handleNetworkChange(0);
    }
    // Separate from SetUp because the moment matters. Tokens stored before this call make the
    // manager start out signed in, while a call on an empty keychain leaves it signed out. Passing
    // nullopt sets up a client without a device ID.
    void setUp(const std::optional<std::string>& deviceID = std::string("device-1"))
    {
        manager_->setAuthenticationParametersWithClientID("PellocClient", kSecret, std::string("state"), deviceID, 0,
                                                          std::nullopt);
    }
    // Status and body change under one lock, so the server thread cannot answer with the new
    // status and the old body.
    void answer(int status, std::string body)
    {
        std::lock_guard lock(mutex_);
        tokenStatus_ = status;
        tokenBody_ = std::move(body);
    }
    void record(const httplib::Request& request)
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    // Returns a copy, so a test can look through it without the lock while the server goes on
    // recording. It holds the device-login requests as well as the token ones.
    std::vector<httplib::Request> grants()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<std::pair<std::string, bool>> notes()
    {
        std::lock_guard lock(mutex_);
        return notes_;
    }
    // Works on a copy taken under the mutex, so the caller must not already hold that mutex.
    int mainNotes(const std::string& name)
    {
        int count = 0;
        // The comparison binds first, then &&, then +=, so each matching notice from the main
        // thread adds 1 and any other adds 0.
        for (const auto& [n, onMain] : notes())
            count += n == name && onMain;
        return count;
    }
    // Turns the main loop until `done`, giving up after 20 s of real time.
    template <class Done> bool turnUntil(Done done)
    {
        // The standard steady clock is used because a test's manual clock does not move it.
        // Otherwise a stopped test clock would turn a missing result into an endless wait.
        const auto limit = std::chrono::steady_clock::now() + 20s;
        // The condition is tested before the loop is turned, so one that already holds runs no
        // queued work at all. Tests that also need the remaining main-thread work call
        // runUntilIdle() themselves afterwards.
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            // Returns as soon as nothing is ready, so the yield after it gives the worker and
            // server threads their chance to run.
            ns::RunLoop::main().runUntilIdle();
            std::this_thread::yield();
        }
        return true;
    }
    // One sign-in through the identity client, to its end.
    Outcome signIn(std::int64_t interaction, bool withInfo = true, bool withError = true)
    {
        // Shared with the blocks and not captured by reference: when the wait gives up after its
        // limit this function returns, and a block that runs later would otherwise write into dead
        // locals. Each block fills its field first and sets the atomic flag second, so the waiting
        // thread sees the field once it sees the flag.
        auto outcome = std::make_shared<Outcome>();
        auto done = std::make_shared<std::atomic<bool>>(false);
        client_->signIn(
            interaction,
            [outcome, done](const auto&, const std::optional<std::string>& token) {
                outcome->token = token;
                *done = true;
            },
            withInfo ? Client::InfoNeeded([outcome, done](std::int64_t kind) {
                outcome->info = kind;
                *done = true;
            })
                     : nullptr,
            withError ? Client::ErrorBlock([outcome, done](const ns::ErrorPtr& error) {
                outcome->error = error;
                *done = true;
            })
                      : nullptr);
        // Leaving out a block is part of the input and not just a convenience, because the client
        // takes a different ending when there is no information block or no error block.
        EXPECT_TRUE(turnUntil([&] { return done->load(); }));
        // The answer may arrive before the notices that go with it. One more run delivers what is
        // already queued, so that counts taken next are complete.
        ns::RunLoop::main().runUntilIdle();
        return *outcome;
    }
    static ns::Date in(double seconds) { return ns::Date::now().dateByAddingTimeInterval(seconds); }
    void storeRefreshToken(double lifetime = 3600)
    {
        client_->updateRefreshToken("refresh-token-0123456789abcdef");
        client_->updateRefreshTokenExpirationTime(in(lifetime));
    }
    // The access token is pasted into the JSON as it is, so it must contain neither quotes nor
    // backslashes.
    static std::string granted(const std::string& access = "access-new-0123456789abcdef")
    {
        return R"({"access_token":")" + access +
               R"(","refresh_token":"refresh-new-0123456789abcdef","userId":"U1@VoruzaID"})";
    }

    TestServer server_;
    std::unique_ptr<KeychainTestEnvironment> env_;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability_ =
        std::make_shared<ns::SettableReachabilityProvider>();
    std::shared_ptr<Client> client_;
    std::shared_ptr<CountingManager> manager_;
    std::shared_ptr<voruza::testing::VoruzaAuthScreensDouble> screens_ =
        std::make_shared<voruza::testing::VoruzaAuthScreensDouble>();
    // Atomic because the test changes it while the server thread may read it, without taking the
    // mutex. The same goes for the two switches below.
    std::atomic<int> logoutStatus_{200};
    std::vector<httplib::Request> logouts_;
    std::vector<int> noticesAtLogout_;
    std::atomic<bool> holdGrants_{false};
    std::atomic<bool> profileFails_{false};
    std::mutex mutex_;
    int tokenStatus_ = 200;
    std::string tokenBody_ = granted();
    std::vector<httplib::Request> requests_;
    // Each entry is the notice's name and whether it was posted on the main thread.
    std::vector<std::pair<std::string, bool>> notes_;
    std::vector<std::string> steps_;
    std::vector<const void*> observers_;
    std::vector<std::thread> profileThreads_;
};

// Starts from a stored refresh token and follows it through the grant, the keychain, the profile
// and the notices, then logs in again to show that a valid token needs none of this.
TEST_F(AuthManagerTest, LoginTradesTheStoredRefreshTokenOnceAndStoresTheNewTokens)
{
    // Stored before the set-up, which is what makes the manager signed in on the next line but
    // one.
    storeRefreshToken();
    setUp();
    EXPECT_TRUE(manager_->isAuthenticated());
    // A stored sign-in was announced by an earlier run; this one is the first since a sign-out.
    manager_->setLoggedInNotif(false);

    std::shared_ptr<VoruzaAuthUserProfile> profile;
    bool onMain = false;
    manager_->login(
        nullptr,
        [&](const auto& p) {
            profile = p;
            onMain = ns::RunLoop::isMainThread();
        },
        nullptr);
    // Waits for both the profile and the notice, as neither is promised to come last. Stopping at
    // the profile could read the list of notices too early.
    ASSERT_TRUE(
        turnUntil([&] { return profile != nullptr && mainNotes(VoruzaAuthManagerRefreshedTokenNotification); }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(profile->voruzaID, "U1@VoruzaID");

    const auto sent = grants();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/ims/token/v1");
    EXPECT_EQ(sent[0].body, "client_id=PellocClient&client_secret=" + kSecret +
                                "&grant_type=refresh_token&refresh_token=refresh-token-0123456789abcdef");
    // The Secret Service holds the new tokens: a fresh store reads them back.
    auto reader = VoruzaAuthKeychainStore::create();
    EXPECT_EQ(reader->accessToken(), "access-new-0123456789abcdef");
    EXPECT_EQ(reader->refreshToken(), "refresh-new-0123456789abcdef");

    // Keeps only the main-thread notices, in the order in which they came, so the comparison
    // checks the order too: signed in first, token refreshed second.
    std::vector<std::string> onMainThread;
    for (const auto& [name, main] : notes())
        if (main)
            onMainThread.push_back(name);
    EXPECT_EQ(onMainThread, (std::vector<std::string>{VoruzaAuthManagerLoggedInNotification,
                                                      VoruzaAuthManagerRefreshedTokenNotification}));

    // Signed in with a valid token: nothing is sent, nothing announced again.
    bool again = false;
    manager_->login(
        nullptr, [&](const auto&) { again = true; }, nullptr);
    ASSERT_TRUE(turnUntil([&] { return again; }));
    EXPECT_EQ(grants().size(), 1u);
    EXPECT_EQ(mainNotes(VoruzaAuthManagerLoggedInNotification), 1);
}

// Each row arranges stored credentials and an answer, signs in once and checks both the ending and
// the list of grants. The list shows which credentials were tried and in which order, and an empty
// one shows that the client decided without asking the service.
TEST_F(AuthManagerTest, SignInOrderPicksTheCredentialAndHandlesEachAnswer)
{
    setUp();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::int64_t interaction;
        bool withInfo;
        std::vector<std::string> grantTypes;
        std::function<void(const Outcome&)> check;
    };
    const auto grantTypes = [this] {
        std::vector<std::string> types;
        for (const auto& request : grants()) {
            const auto form = request.body;
            // Starts as the path, so a request that carries none of the known keys still appears
            // in the list and makes the comparison fail, instead of going unnoticed.
            std::string type = request.path;
            for (const char* key : {"grant_type=refresh_token", "device_token=", "username="})
                if (form.find(key) != std::string::npos)
                    type = key;
            types.push_back(type);
        }
        return types;
    };
    const std::vector<Case> cases = {
        {"refresh token 10 s from expiry is skipped",
         [this] { storeRefreshToken(10); },
         0,
         true,
         {},
         [](const Outcome& o) { EXPECT_EQ(o.info, 1); }},
        // Expiries are on the wall clock, and the keychain's round trips before the check take seconds on a busy
        // machine: a token that must still count stands well clear of the 10 s minimum.
        {"refresh token 15 s away is used",
         [this] { storeRefreshToken(15); },
         0,
         true,
         {"grant_type=refresh_token"},
         [](const Outcome& o) { EXPECT_EQ(o.token, "access-new-0123456789abcdef"); }},
        {"silent never tries the shared token",
         [this] {
             // This token is present and valid for an hour, yet interaction 0 without an
             // information block sends nothing and ends with error 3.
             client_->updateSharedDeviceToken("shared-token-0123456789");
             client_->updateSharedDeviceTokenExpirationTime(in(3600));
         },
         0,
         false,
         {},
         [](const Outcome& o) {
             ASSERT_TRUE(o.error);
             EXPECT_EQ(o.error->code(), 3);
         }},
        {"interactive stores the shared token's provisional expiry and uses it",
         [this] { client_->updateSharedDeviceToken("shared-token-0123456789"); },
         1,
         true,
         {"device_token="},
         [this](const Outcome& o) {
             // The row stores no expiry for the shared token, so finding one afterwards shows that
             // the sign-in itself wrote it.
             EXPECT_EQ(o.token, "access-new-0123456789abcdef");
             EXPECT_TRUE(client_->sharedDeviceTokenExpirationTime());
         }},
        {"a 200 without a token deletes the refresh token and goes on to the device token",
         [this] {
             // Both stored tokens get the same answer without a token. The refresh token is tried
             // first and deleted, then the device token is tried, and the sign-in ends with
             // information kind 1.
             storeRefreshToken();
             client_->updateDeviceToken("device-token-0123456789");
             client_->updateDeviceTokenExpirationTime(in(3600));
             answer(200, R"({"nothing":true})");
         },
         0,
         true,
         {"grant_type=refresh_token", "device_token="},
         [this](const Outcome& o) {
             // The device token's answer lacks a token too, so the run ends asking for a sign-in.
             EXPECT_EQ(o.info, 1);
             // The client's copy and a newly made store are both asked. The second shows that the
             // deletion reached the keychain and not just the client's memory.
             EXPECT_FALSE(client_->refreshToken());
             EXPECT_FALSE(VoruzaAuthKeychainStore::create()->refreshToken());
         }},
        {"400 deletes access and refresh tokens",
         [this] {
             storeRefreshToken();
             client_->updateAccessToken("access-old-0123456789");
             answer(400, "bad grant");
         },
         0,
         true,
         {"grant_type=refresh_token"},
         [this](const Outcome& o) {
             // The error carries the HTTP status as its code and the response body as its
             // description.
             ASSERT_TRUE(o.error);
             EXPECT_EQ(o.error->code(), 400);
             EXPECT_EQ(o.error->localizedDescription(), "bad grant");
             EXPECT_FALSE(client_->refreshToken());
             EXPECT_FALSE(VoruzaAuthKeychainStore::create()->accessToken());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share one client and one keychain, so the keys and the recorded requests are
        // cleared before each. The usual good answer is set before arrange() runs, which lets a
        // row replace it.
        client_->resetKeys();
        {
            std::lock_guard lock(mutex_);
            requests_.clear();
        }
        answer(200, granted());
        c.arrange();
        // The devTokenKeychain's copy of the shared token is what the client reads back.
        const Outcome outcome = signIn(c.interaction, c.withInfo);
        c.check(outcome);
        auto types = grantTypes();
        // Expiry look-ups are not grants.
        std::erase_if(types, [](const std::string& t) { return t.find("validate_token") != std::string::npos; });
        EXPECT_EQ(types, c.grantTypes);
    }
}

// A refusal arrives as status 200 with an error name in the body, so the name and not the status
// decides the ending.
TEST_F(AuthManagerTest, PasswordRefusalsMapToInformationKinds)
{
    setUp();
    struct Case {
        std::string error;
        bool withError;
        std::optional<std::int64_t> info;
        std::optional<long> code;
    };
    // Three names have a kind of their own: 2, 3 and 4. An unknown name becomes an error with code
    // 200 and the name as its text; when the caller gave no error block, it becomes information
    // kind 0 instead, so the caller still hears of it.
    const std::vector<Case> cases = {
        {"ride_VoruzaID_acct_actreq", true, 2, {}}, {"ride_VoruzaID_acct_terms", true, 3, {}},
        {"ride_VoruzaID_acct_evs", true, 4, {}},    {"something_else", true, {}, 200},
        {"something_else", false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // Set anew in each round, so that the password grant is tried whatever the refusal before
        // it did to the stored name and password.
        client_->setUsername("ada");
        client_->setPassword("pa55word");
        answer(200, R"({"error":")" + c.error + "\"}");
        const Outcome o = signIn(0, true, c.withError);
        // Compares optionals, so for the unknown name with an error block it also checks that no
        // information kind was reported.
        EXPECT_EQ(o.info, c.info);
        if (c.code) {
            ASSERT_TRUE(o.error);
            EXPECT_EQ(o.error->code(), *c.code);
            EXPECT_EQ(o.error->localizedDescription(), c.error);
        }
    }
    EXPECT_EQ(ns::testing::lastOf(grants()).path, "/ims/login/v1/device");
}

// Covers endings that are reached without sending a grant. The records are not cleared in between,
// so the last check holds for the whole test.
TEST_F(AuthManagerTest, GuardsAndSignedInEndingsOfTheSignIn)
{
    // No device id: the password grant fails at once.
    setUp(std::nullopt);
    client_->setUsername("ada");
    client_->setPassword("pa55word");
    Outcome o = signIn(0);
    ASSERT_TRUE(o.error) << o.info.value_or(-1);
    EXPECT_EQ(o.error->code(), 4);
    EXPECT_TRUE(grants().empty());

    // With a name and password still set, the sign-in would try the password grant again. Clearing
    // them and setting up with a device ID opens the way to the signed-in endings below.
    client_->setUsername(std::nullopt);
    client_->setPassword(std::nullopt);
    setUp();
    // Comes after the set-up, which works out this flag from the stored tokens and would find none
    // here.
    manager_->setAuthenticated(true);
    client_->updateAccessToken("access-old-0123456789");

    // Offline: the network error, nothing deleted.
    setOnline(false);
    // The user counts as signed in but has nothing to sign in with. Offline, this must end in the
    // network error; the sign-out shown further down for the same state happens only once the
    // device is online.
    o = signIn(0);
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(o.error->code(), 3);
    EXPECT_EQ(o.error->localizedDescription(), "Device is not online");
    EXPECT_EQ(client_->accessToken(), "access-old-0123456789");

    // Online: the sign-out alert with its two texts, then a sign-in is needed; its button signs out, also when
    // the service refuses the sign-out.
    setOnline(true);
    manager_->setShowAlerts(true);
    for (int status : {200, 500}) {
        logoutStatus_ = status;
        // Starts at -1, a value the client does not report in these tests, so the check below can
        // tell that no answer has come while the alert is open. It is shared and atomic because
        // the answer may come from another thread.
        auto info = std::make_shared<std::atomic<std::int64_t>>(-1);
        client_->signIn(
            0, [](const auto&, const auto&) {}, [info](std::int64_t kind) { *info = kind; },
            [](const ns::ErrorPtr&) {});
        ASSERT_TRUE(turnUntil([&] { return manager_->logoutAlert() != nullptr; }));
        auto alert = manager_->logoutAlert();
        EXPECT_EQ(alert->title(), "Sign-in Error");
        EXPECT_FALSE(alert->message().empty());
        EXPECT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "Close");
        EXPECT_EQ(*info, -1) << "the sign-in waits for the alert";
        // Reaches the manager's delegate method before it returns, so the signed-out state can be
        // checked on the next line without turning the loop.
        alert->dismissWithClickedButtonIndex(0, false);
        EXPECT_FALSE(manager_->isAuthenticated());
        ASSERT_TRUE(turnUntil([&] { return *info == 1; }));
        // Restores the signed-in state with an access token, so that the second round, where the
        // service answers 500, starts from the same point as the first.
        manager_->setAuthenticated(true);
        client_->updateAccessToken("access-old-0123456789");
    }
    EXPECT_TRUE(grants().empty());
}

// Contrasts two failures: one of the connection, which leaves the stored sign-in alone, and one of
// the sign-out request, which must not keep a blocked caller waiting.
TEST_F(AuthManagerTest, ADroppedConnectionKeepsBothTokensAndAFailedSignOutStillEndsReauthentication)
{
    setUp();
    storeRefreshToken();
    client_->updateAccessToken("access-old-0123456789");
    // A server that is gone: the connection fails at the transport.
    TestServer gone;
    // Starting and stopping a server gives an address that was just valid and where this server no
    // longer listens, so the attempt fails in the transport and not with an HTTP status.
    gone.start();
    const std::string goneHost = gone.url("/ims");
    gone.stop();
    // Set after setUp(), so that the host chosen during the set-up does not replace it.
    client_->setImsHost(goneHost);
    const Outcome o = signIn(0);
    ASSERT_TRUE(o.error);
    EXPECT_TRUE(Client::isNetworkDisconnectedError(o.error));
    // A lost connection says nothing about whether the tokens are still good. Deleting them here
    // would sign the user out over a network fault.
    EXPECT_EQ(client_->refreshToken(), "refresh-token-0123456789abcdef");
    EXPECT_EQ(VoruzaAuthKeychainStore::create()->accessToken(), "access-old-0123456789");

    // Signed in, no credentials left, online, and the sign-out fails: the caller is not left waiting.
    client_->resetKeys();
    manager_->setAuthenticated(true);
    logoutStatus_ = 500;
    // Runs on a thread of its own because the call blocks, while this thread has to keep turning
    // the main loop. A zero wait only asks whether the result is ready.
    auto result = std::async(std::launch::async, [this] { return manager_->reauthenticate(); });
    ASSERT_TRUE(turnUntil([&] { return result.wait_for(0s) == std::future_status::ready; }));
    EXPECT_FALSE(result.get());
    EXPECT_FALSE(manager_->isAuthenticated()) << "signed out without asking, since alerts are off";
}

// Goes through the stored state step by step, from an empty keychain to a refresh token with an
// expired access token, and then checks the notices, the guards and the choice of endpoint.
TEST_F(AuthManagerTest, FlagsValidityEndpointsNotificationsAndGuards)
{
    // A first run with nothing stored.
    setUp();
    EXPECT_FALSE(manager_->isAuthenticated());
    EXPECT_TRUE(manager_->loggedOutNotif());
    EXPECT_FALSE(manager_->loggedInNotif());

    // A refresh token only: signed in without a valid access token.
    storeRefreshToken();
    // The access token ran out 5 s ago and the refresh token is good for an hour: signed in, no
    // valid access token, but able to get one.
    client_->updateAccessToken("access-old-0123456789");
    client_->updateAccessTokenExpirationTime(in(-5));
    setUp();
    EXPECT_TRUE(manager_->isAuthenticated());
    EXPECT_FALSE(manager_->hasValidAccessToken());
    EXPECT_TRUE(manager_->canRefreshAccessToken());

    // One second either side of the limit: 299 s left are too few for 300, and 301 s are enough.
    client_->updateAccessTokenExpirationTime(in(299));
    EXPECT_FALSE(manager_->willAccessTokenBeValidIn(300));
    client_->updateAccessTokenExpirationTime(in(301));
    EXPECT_TRUE(manager_->willAccessTokenBeValidIn(300));

    // Each notice once per change of state.
    manager_->setLoggedInNotif(false);
    manager_->sendLoggedInNotification();
    manager_->sendLoggedInNotification();
    manager_->sendLoggedOutNotification();
    manager_->sendLoggedOutNotification();
    manager_->sendLoggedInNotification();
    // Covers the notices since SetUp and not just those sent above, so the exact match also shows
    // that neither of the two set-ups announced anything.
    std::vector<std::string> names;
    for (const auto& [name, main] : notes())
        names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<std::string>{VoruzaAuthManagerLoggedInNotification, VoruzaAuthManagerLoggedOutNotification,
                                        VoruzaAuthManagerLoggedInNotification}));

    // Guards: a nil message gives no user info; a nil block still stops the caller.
    manager_->setAuthenticated(false);
    ns::ErrorPtr error;
    EXPECT_TRUE(manager_->checkAndCallErrorIfNotAuthenticated([&](const ns::ErrorPtr& e) { error = e; }, "Sign in."));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 8);
    client_->updateAccessTokenExpirationTime(in(-5));
    error.reset();
    EXPECT_TRUE(
        manager_->checkAndCallErrorIfInvalidAccessToken([&](const ns::ErrorPtr& e) { error = e; }, std::nullopt));
    ASSERT_TRUE(error);
    EXPECT_TRUE(!error->userInfo() || error->userInfo()->count() == 0);
    EXPECT_TRUE(manager_->checkAndCallErrorIfInvalidAccessToken(nullptr, std::nullopt));

    // Endpoints 7 and 3 select production and stage, seen in the grant's address.
    for (auto [endpoint, path] : {std::pair{7, "/ims/token/v1"}, std::pair{3, "/stage/ims/token/v1"}}) {
        manager_->setAuthenticationEndpoint(endpoint);
        // Stored anew for each endpoint, because a successful grant replaces the refresh token.
        storeRefreshToken();
        signIn(0);
        ASSERT_FALSE(grants().empty());
        EXPECT_EQ(grants().back().path == path || grants()[grants().size() - 2].path == path, true) << endpoint;
    }
}

// Walks along the five-minute limit and counts grants and notices together, as a refreshed-token
// notice should appear exactly when a grant was sent.
TEST_F(AuthManagerTest, RefreshSignsInOnlyWhenTheTokenIsShortOfFiveMinutesUnlessForced)
{
    storeRefreshToken();
    client_->updateAccessToken("access-old-0123456789");
    setUp();
    // Counts by path, so that device logins are left out.
    const auto refreshGrants = [this] {
        int n = 0;
        for (const auto& r : grants())
            n += r.path == "/ims/token/v1";
        return n;
    };
    struct Case {
        double lifetime;
        bool force;
        int grantsAfter;
    };
    // The requests are not cleared between the rows, so the expected number is a running total: 0
    // after the first row, 1 after the second and 2 after the forced one.
    int expected = 0;
    for (const Case& c : {Case{301, false, 0}, Case{299, false, 1}, Case{3600, true, 1}}) {
        SCOPED_TRACE(c.lifetime);
        storeRefreshToken();
        client_->updateAccessTokenExpirationTime(in(c.lifetime));
        // Taken before the call, so the check further down measures what this row adds and not the
        // rows before it.
        const int refreshed = mainNotes(VoruzaAuthManagerRefreshedTokenNotification);
        bool done = false;
        const auto onDone = [&](const auto&) { done = true; };
        if (c.force)
            manager_->forceRefreshAccess(onDone, nullptr);
        else
            manager_->refreshAccess(onDone, nullptr);
        ASSERT_TRUE(turnUntil([&] { return done; }));
        // The success block may run before the notice is delivered; the extra run makes the exact
        // count below reliable.
        ns::RunLoop::main().runUntilIdle();
        expected += c.grantsAfter;
        EXPECT_EQ(refreshGrants(), expected);
        EXPECT_EQ(mainNotes(VoruzaAuthManagerRefreshedTokenNotification), refreshed + c.grantsAfter);
    }
}

// Holds the grant at the server to catch the worker in the middle of its wait, and uses that
// moment to show that the main loop is not blocked with it.
TEST_F(AuthManagerTest, ReauthenticateBlocksItsWorkerWhileTheMainLoopTurns)
{
    storeRefreshToken();
    setUp();
    // Has to be set before the worker starts, or the grant could be answered before the test
    // looks.
    holdGrants_ = true;
    auto result = std::async(std::launch::async, [this] { return manager_->reauthenticate(); });
    // Returns once the request has reached the server, so from here on the worker is known to be
    // inside its sign-in.
    server_.waitUntilHeld();
    // The main loop still runs work while the worker waits.
    bool ran = false;
    ns::dispatch::async(ns::dispatch::mainQueue(), [&] { ran = true; });
    ASSERT_TRUE(turnUntil([&] { return ran; }));
    // Still not ready although the main loop has just run work, so the block lies in the worker
    // alone.
    EXPECT_EQ(result.wait_for(0s), std::future_status::timeout);
    server_.release();
    ASSERT_TRUE(turnUntil([&] { return result.wait_for(0s) == std::future_status::ready; }));
    EXPECT_TRUE(result.get());
    // Two refreshed-token notices belong to one successful re-authentication. After waiting for
    // the second, the loop runs once more and the count is checked again to show that there is no
    // third.
    ASSERT_TRUE(turnUntil([&] { return mainNotes(VoruzaAuthManagerRefreshedTokenNotification) == 2; }));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(mainNotes(VoruzaAuthManagerRefreshedTokenNotification), 2);
    EXPECT_LE(mainNotes(VoruzaAuthManagerLoggedInNotification), 1);

    // A failing server gives NO.
    holdGrants_ = false;
    // The first part traded the stored token for a new one, so the failing attempt is given a
    // token of its own. Holding was switched off before it, as nobody would release this grant.
    storeRefreshToken();
    answer(500, "down");
    auto failed = std::async(std::launch::async, [this] { return manager_->reauthenticate(); });
    ASSERT_TRUE(turnUntil([&] { return failed.wait_for(0s) == std::future_status::ready; }));
    EXPECT_FALSE(failed.get());
}

TEST_F(AuthManagerTest, TheReauthenticationTimerRetriesOnTheClockUntilItSucceedsOrTheUserLeaves)
{
    // In place before the timer is made, so that the timer follows this clock and fires only when
    // the test moves it.
    ns::testing::ManualClockScope clock;
    storeRefreshToken();
    setUp();
    manager_->setAuthenticated(true);
    // The grant works but the profile cannot be read: the re-authentication fails and keeps the tokens.
    profileFails_ = true;
    manager_->setupReauthenticateTimer(15);
    // A second set-up while the timer is running must leave the same timer in place; otherwise
    // repeated calls would keep pushing the next attempt back.
    auto timer = manager_->reauthenticateTimer();
    manager_->setupReauthenticateTimer(15);
    EXPECT_EQ(manager_->reauthenticateTimer(), timer);

    // Each tick starts one re-authentication; the clock stays put until it has ended, so no second tick
    // starts another while it runs.
    const auto tick = [&] {
        // Both counts are taken before the clock moves. A tick passes only if a re-authentication
        // has ended and a request went out, so an attempt that gave up without asking the service
        // does not count.
        const int ended = manager_->ended();
        const auto sent = grants().size();
        clock.advance(15s);
        ns::RunLoop::main().runUntilIdle();
        return turnUntil([&] { return manager_->ended() > ended; }) && grants().size() > sent;
    };
    ASSERT_TRUE(tick());
    ns::RunLoop::main().runUntilIdle();
    // The failed attempt leaves the timer in place, ready for the next tick.
    ASSERT_TRUE(manager_->reauthenticateTimer());

    profileFails_ = false;
    const int refreshed = mainNotes(VoruzaAuthManagerRefreshedTokenNotification);
    // The profile can be read again, so this attempt succeeds and the timer goes away. That
    // happens on another path than the end of the attempt, hence the separate wait.
    ASSERT_TRUE(tick());
    ASSERT_TRUE(turnUntil([&] { return manager_->reauthenticateTimer() == nullptr; }));
    // The success's own main-thread steps (signed in again) have run before the user leaves.
    ASSERT_TRUE(turnUntil([&] { return mainNotes(VoruzaAuthManagerRefreshedTokenNotification) >= refreshed + 2; }));
    ns::RunLoop::main().runUntilIdle();

    // A sign-out stops a running timer at its next tick.
    manager_->setupReauthenticateTimer(15);
    manager_->setAuthenticated(false);
    const auto sent = grants().size();
    clock.advance(15s);
    ns::RunLoop::main().runUntilIdle();
    // The tick itself finds the user signed out, drops the timer and sends nothing, so the number
    // of grants is the same as before it.
    EXPECT_EQ(manager_->reauthenticateTimer(), nullptr);
    EXPECT_EQ(grants().size(), sent);
}

// Sends the same incomplete answer to three ways of signing in: by password, by authorization code
// and by device token. All of them must end in the same error, which names the missing field, and
// not leave the caller without an answer.
TEST_F(AuthManagerTest, AnAnswerWithNeitherTokenNorErrorEndsEverySignIn)
{
    setUp();
    // A well-formed answer with status 200 and a user, but with neither a token nor an error name,
    // so the client must notice for itself that the token is missing.
    answer(200, R"({"userId":"U1@VoruzaID"})");
    const auto expectMissingToken = [](const ns::ErrorPtr& error) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), VoruzaAuthErrorDomain);
        EXPECT_EQ(error->code(), 200);
        EXPECT_NE(error->localizedDescription().find("access_token"), std::string::npos);
    };
    client_->setUsername("ada");
    client_->setPassword("pa55word");
    expectMissingToken(signIn(0).error);

    for (int entry = 0; entry < 2; ++entry) {
        // The client answers on its network thread.
        auto error = std::make_shared<ns::ErrorPtr>();
        auto done = std::make_shared<std::atomic<bool>>(false);
        const auto onError = [error, done](const ns::ErrorPtr& e) {
            *error = e;
            *done = true;
        };
        if (entry == 0)
            client_->signInWithAuthCode("code-1", nullptr, onError);
        else
            client_->signInWithDeviceToken("device-token-0123456789", nullptr, onError);
        ASSERT_TRUE(turnUntil([&] { return done->load(); }));
        expectMissingToken(*error);
    }
}

// The subject is compared as a whole: the same text with a suffix is not refused. The last check
// goes through the static method and so through the manager installed in SetUp.
TEST_F(AuthManagerTest, TheProxyRefusalTakesOnlyTheExactSubject)
{
    EXPECT_TRUE(manager_->isBogusCharlesProxyCertificate("Charles Proxy SSL Proxying"));
    EXPECT_FALSE(manager_->isBogusCharlesProxyCertificate("Charles Proxy SSL Proxying Ltd"));
    EXPECT_FALSE(manager_->isBogusCharlesProxyCertificate("127.0.0.1"));
    EXPECT_TRUE(VoruzaUXAuthManager::refuseSSLCertificateIfBogusCharlesProxy("Charles Proxy SSL Proxying"));
}

} // namespace

namespace {

// A login delegate that keeps the parent's dismissal for itself.
class KeepingDelegate : public VoruzaAuthLoginDelegate {
public:
    bool promptUserWithLoginUI() override { return true; }
    bool handleDismissLoginUI() override { return true; }
};

// Takes the list by value, so the caller's copy stays as it was, and removes each entry equal to
// `step`, however many there are.
std::vector<std::string> without(std::vector<std::string> steps, const std::string& step)
{
    std::erase(steps, step);
    return steps;
}

} // namespace

// Opens each screen for real on a window, then plays the screen's part by calling the block that
// the manager gave it. Each row names the steps to be reported and which of the caller's blocks
// must run.
TEST_F(AuthManagerTest, SignInAndSignUpScreensReportTheirStepsAndHandBackTheirOutcome)
{
    setUp();
    client_->updateFirstName("Ada");
    auto window = ui::Window::create({0, 0, 1024, 768});
    auto parent = ui::ViewController::create();
    window->setRootViewController(parent);
    window->makeKeyAndVisible();

    enum class Screen { Password, SignUp };
    enum class Ending { Success, Cancel, Failure, OtherDismissal };
    struct Case {
        Screen screen;
        Ending ending;
        std::vector<std::string> steps;
        bool callerSuccess;
        bool callerError;
    };
    // Signing up reports a start step and the password screen does not. A dismissal with a code
    // other than the cancel code reports nothing and calls neither block, though the screen still
    // goes away.
    const Case cases[] = {
        {Screen::Password, Ending::Success, {"Login Success"}, true, false},
        {Screen::Password, Ending::Cancel, {"Login Cancel"}, false, true},
        {Screen::Password, Ending::Failure, {"Login Failure"}, false, true},
        {Screen::Password, Ending::OtherDismissal, {}, false, false},
        {Screen::SignUp, Ending::Success, {"Signup Start", "Signup Success"}, true, false},
        {Screen::SignUp, Ending::Cancel, {"Signup Start", "Signup Cancel"}, false, true},
        {Screen::SignUp, Ending::Failure, {"Signup Start", "Signup Failure"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.screen) << "/" << int(c.ending));
        {
            std::lock_guard lock(mutex_);
            steps_.clear();
        }
        bool succeeded = false;
        ns::ErrorPtr failed;
        if (c.screen == Screen::Password)
            manager_->promptForUsernameAndPassword(
                parent, false, false,
                [&](const std::optional<std::string>& id, const std::optional<std::string>& token) {
                    succeeded = id == "U1@VoruzaID" && token == "access-1";
                },
                [&](const ns::ErrorPtr& error) { failed = error; });
        else
            manager_->promptForSignUp(
                parent, false,
                [&](const std::shared_ptr<VoruzaAuthUserProfile>& profile) {
                    succeeded = profile && profile->voruzaID == "U1@VoruzaID";
                },
                [&](const ns::ErrorPtr& error) { failed = error; });
        ASSERT_FALSE(screens_->signInShells.empty());
        // The double collects the shells it has made, so the last one belongs to the prompt just
        // opened.
        auto shell = screens_->signInShells.back();
        EXPECT_EQ(parent->presentedViewController(), shell);
        EXPECT_EQ(shell->defaultToSignUp, c.screen == Screen::SignUp);
        EXPECT_EQ(shell->hostingViewController, parent);
        switch (c.ending) {
        case Ending::Success:
            // What the grant stored, then the answer from another thread, as the identity client gives it.
            client_->updateVoruzaID("U1@VoruzaID");
            client_->updateAccessToken("access-1");
            // Joined at once, while this thread does not turn the main loop. That works only
            // because the block passes its work on to the main thread without waiting for it; a
            // block that waited would deadlock here.
            std::thread([shell] { shell->successBlock("U1@VoruzaID", "access-1"); }).join();
            break;
        case Ending::Cancel:
            // Code 1 counts as the user's cancel and reaches the caller as an error; the dismissal
            // with code 7 below does not reach the caller at all.
            shell->dismissBlock(ns::Error::create(VoruzaAuthErrorDomain, 1));
            break;
        case Ending::Failure:
            shell->errorBlock(ns::Error::create(VoruzaAuthErrorDomain, 5));
            break;
        case Ending::OtherDismissal:
            shell->dismissBlock(ns::Error::create(VoruzaAuthErrorDomain, 7));
            break;
        }
        ASSERT_TRUE(turnUntil([&] { return parent->presentedViewController() == nullptr; }));
        // The screen may be gone before the last blocks have run. Running the loop dry gives an
        // unexpected step or caller block the chance to show itself before the checks.
        ns::RunLoop::main().runUntilIdle();
        std::vector<std::string> steps;
        {
            std::lock_guard lock(mutex_);
            steps = steps_;
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(succeeded, c.callerSuccess);
        EXPECT_EQ(bool(failed), c.callerError);
    }
    EXPECT_EQ(screens_->storyboards.front(),
              ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad ? "Auth_iPad" : "Auth_iPhone");
    screens_->signInShells.clear();
    window->setHidden(true);
}

// The first half checks how the option bits reach the screen; the second half checks what the
// manager does by itself when the caller gave no success block.
TEST_F(AuthManagerTest, TheShellTakesTheOptionsAndWithoutACallerBlockTheManagerSignsIn)
{
    setUp();
    auto window = ui::Window::create({0, 0, 1024, 768});
    auto parent = ui::ViewController::create();
    window->setRootViewController(parent);
    window->makeKeyAndVisible();

    struct Options {
        std::uint64_t auth, ui;
        bool hideSignUp, showSignIn, hideBar, hideClose;
    };
    // Bit 1 of the first value hides sign-up and bit 4 shows sign-in, so 5 does both. In the
    // second value 4 hides the bar and 8 its close button, but 12 sets only the bar's flag, as a
    // hidden bar has no button left to hide.
    for (const Options& o : {Options{1, 4, true, false, true, false}, Options{4, 8, false, true, false, true},
                             Options{5, 12, true, true, true, false}, Options{0, 0, false, false, false, false}}) {
        // Options are read when a screen is made, so both values are set again before each prompt.
        manager_->setAuthenticationParametersWithClientID("PellocClient", kSecret, std::string("state"),
                                                          std::string("device-1"), o.auth, std::nullopt);
        manager_->setAuthenticationUIOptions(o.ui);
        manager_->promptForAuthentication(parent, false, false, false, nullptr, nullptr);
        auto shell = screens_->signInShells.back();
        EXPECT_EQ(shell->hideSignUpOnSignIn, o.hideSignUp) << o.auth;
        EXPECT_EQ(shell->showSignInOnSignUp, o.showSignIn) << o.auth;
        EXPECT_EQ(shell->shouldHideNavigationBar, o.hideBar) << o.ui;
        EXPECT_EQ(shell->shouldHideNavigationBarCloseButton, o.hideClose) << o.ui;
        EXPECT_EQ(shell->manager, manager_);
        EXPECT_EQ(manager_->signInNavController(), shell);
        // A null error is an allowed way to end the screen; with no caller blocks given, only the
        // dismissal is left to check.
        shell->dismissBlock(nullptr);
        ASSERT_TRUE(turnUntil([&] { return parent->presentedViewController() == nullptr; }));
    }

    // No success block: the manager marks the user signed in and says so, once. A login delegate that
    // handles the dismissal keeps the parent's presentation.
    auto delegate = std::make_shared<KeepingDelegate>();
    // The manager does not keep the delegate alive, so the local `delegate` has to last until the
    // checks are done.
    manager_->setLoginDelegate(delegate);
    manager_->promptForAuthentication(parent, false, false, false, nullptr, nullptr);
    auto shell = screens_->signInShells.back();
    // The ID and token are stored before the block runs, as a real grant would have done; the
    // manager's getters are checked against them below.
    client_->updateVoruzaID("U1@VoruzaID");
    client_->updateAccessToken("access-2");
    shell->successBlock("U1@VoruzaID", "access-2");
    ASSERT_TRUE(turnUntil([&] { return manager_->isAuthenticated(); }));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(mainNotes(VoruzaAuthManagerLoggedInNotification), 1);
    EXPECT_EQ(manager_->voruzaID(), "U1@VoruzaID");
    EXPECT_EQ(manager_->accessToken(), "access-2");
    EXPECT_EQ(parent->presentedViewController(), shell) << "the delegate dismisses it";
    // The delegate claimed the dismissal but does nothing with it, so the test removes the screen
    // itself before the window goes.
    parent->dismissViewControllerAnimated(false);
    screens_->signInShells.clear();
    shell.reset();
    window->setHidden(true);
}

// Checks the order of a sign-out: local state first, then the notice, then the request to the
// service. The second part shows that a refusal by the service does not undo the first two.
TEST_F(AuthManagerTest, SignOutClearsEveryCookieAndTellsOnceBeforeTheServiceHearsIt)
{
    setUp();
    manager_->setAuthenticated(true);
    // Describes a user whose sign-in was announced and whose sign-out was not. Without this the
    // signed-out notice would count as already given and would not be posted.
    manager_->setLoggedInNotif(true);
    manager_->setLoggedOutNotif(false);
    client_->updateAccessToken("access-old-0123456789");
    // Cookies of two hosts of this machine, set by their answers.
    TestServer cookies;
    std::vector<std::string> cookieHeaders;
    std::mutex cookieMutex;
    cookies.server.Get("/set", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Set-Cookie", "session=abc; Path=/");
    });
    cookies.server.Get("/echo", [&](const httplib::Request& request, httplib::Response&) {
        std::lock_guard lock(cookieMutex);
        cookieHeaders.push_back(request.get_header_value("Cookie"));
    });
    cookies.start();
    // One server under two names. Cookies are kept by host name, so this gives two separate sets
    // and shows that the sign-out clears more than those of a single host.
    const std::string hosts[] = {"http://127.0.0.1:" + std::to_string(cookies.port),
                                 "http://localhost:" + std::to_string(cookies.port)};
    for (const auto& host : hosts)
        ASSERT_EQ(ns::sendSynchronousRequest(ns::URLRequest(*ns::URL::URLWithString(host + "/set"))).error, nullptr);
    for (const auto& host : hosts)
        EXPECT_FALSE(ns::HTTPCookieStorage::sharedHTTPCookieStorage()
                         .cookiesForURL(*ns::URL::URLWithString(host + "/"))
                         .empty());

    // The signed-out notice comes before the service sees the revocation.
    bool done = false;
    manager_->logout([&] { done = true; }, nullptr);
    // Checked before the loop is turned, so the local sign-out has to happen within the call
    // itself.
    EXPECT_FALSE(manager_->isAuthenticated()) << "signed out before the service answers";
    EXPECT_FALSE(manager_->accessToken());
    ASSERT_TRUE(turnUntil([&] { return done; }));
    EXPECT_EQ(mainNotes(VoruzaAuthManagerLoggedOutNotification), 1);
    for (const auto& host : hosts) {
        EXPECT_TRUE(ns::HTTPCookieStorage::sharedHTTPCookieStorage()
                        .cookiesForURL(*ns::URL::URLWithString(host + "/"))
                        .empty());
        // Asks over the network as well as in the storage. A request without a cookie header is
        // recorded as an empty string, which gives the two empty entries expected below.
        ASSERT_EQ(ns::sendSynchronousRequest(ns::URLRequest(*ns::URL::URLWithString(host + "/echo"))).error, nullptr);
    }
    {
        std::lock_guard lock(cookieMutex);
        EXPECT_EQ(cookieHeaders, (std::vector<std::string>{"", ""})) << "the next requests carry no cookie";
    }
    std::vector<std::string> steps;
    {
        std::lock_guard lock(mutex_);
        steps = steps_;
        EXPECT_EQ(logouts_.size(), 1u);
        // One sign-out request arrived, and one signed-out notice had been posted on the main
        // thread by then. A 0 here would mean that the service was told first.
        EXPECT_EQ(noticesAtLogout_, (std::vector<int>{1}));
    }
    // The attempt step is taken out before comparing, so the check concerns the outcome alone: one
    // success and nothing else.
    EXPECT_EQ(without(steps, "Logout Attempt"), (std::vector<std::string>{"Logout Success"}));
    cookies.stop();

    // A refused revocation is a failure; the user stays signed out.
    manager_->setAuthenticated(true);
    client_->updateAccessToken("access-old-0123456789");
    logoutStatus_ = 500;
    ns::ErrorPtr failure;
    manager_->logout(nullptr, [&](const ns::ErrorPtr& error) { failure = error; });
    ASSERT_TRUE(turnUntil([&] { return failure != nullptr; }));
    // The HTTP status becomes the error's code.
    EXPECT_EQ(failure->code(), 500);
    EXPECT_FALSE(manager_->isAuthenticated());
    {
        std::lock_guard lock(mutex_);
        EXPECT_EQ(steps_.back(), "Logout Failure");
    }
}

// Covers sign-outs that must not reach the service. It also checks that each path either answers
// the caller or, where that is the rule, stays silent.
TEST_F(AuthManagerTest, SignOutWithoutAClientIdSendsNothingAndAlertsWaitForTheUser)
{
    manager_->setAuthenticationParametersWithClientID("", "", std::nullopt, std::nullopt, 0, std::nullopt);
    manager_->setAuthenticated(true);
    manager_->setLoggedOutNotif(false);
    // A stored preference that the sign-out is expected to remove, checked once the sign-out has
    // finished.
    ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(std::int64_t(1)), "VisualLayout");
    bool done = false;
    manager_->logout([&] { done = true; }, nullptr);
    ASSERT_TRUE(turnUntil([&] { return done; }));
    EXPECT_EQ(mainNotes(VoruzaAuthManagerLoggedOutNotification), 1);
    EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->objectForKey("VisualLayout").isNull());
    {
        std::lock_guard lock(mutex_);
        EXPECT_TRUE(logouts_.empty());
        EXPECT_TRUE(steps_.empty());
    }

    // Alerts on while nobody is signed in: nothing happens, neither block runs.
    manager_->setShowAlerts(true);
    bool called = false;
    manager_->logoutWithAlert(
        "Title", "Message", [&] { called = true; }, [&](const ns::ErrorPtr&) { called = true; });
    // Gives a queued block the chance to run, so that the unchanged flag means the call was
    // ignored and not merely late.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(called);
    EXPECT_FALSE(manager_->logoutAlert());

    // The extension's sign-out is not offered here.
    ns::ErrorPtr refused;
    manager_->logoutExtension([&] { called = true; }, [&](const ns::ErrorPtr& error) { refused = error; });
    // Checked without turning the loop, so the refusal has to arrive before the call returns.
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code(), 10);
    EXPECT_EQ(refused->userInfo()->objectForKey("VoruzaErrorDetailsStringKey").stringOr(),
              "API not available in the non-extension version of the Foundation SDK");
    EXPECT_FALSE(called);
}

// Tries the linking screen first without an address, where it must fail before a screen is made,
// and then without a parent, where the manager has to find one.
TEST_F(AuthManagerTest, AccountLinkingNeedsAnAddressAndAnnouncesItsSuccess)
{
    setUp();
    auto window = ui::Window::create({0, 0, 1024, 768});
    auto parent = ui::ViewController::create();
    window->setRootViewController(parent);
    window->makeKeyAndVisible();

    ns::ErrorPtr missing;
    manager_->presentFolivoAccountLinkingControllerWithParent(parent, std::nullopt, nullptr,
                                                              [&](const ns::ErrorPtr& error) { missing = error; });
    ASSERT_TRUE(turnUntil([&] { return missing != nullptr; }));
    EXPECT_EQ(missing->code(), 6);
    // With both blocks null the failure has nobody to go to, and the call must cope with that. The
    // next check covers this call and the one before it.
    manager_->presentFolivoAccountLinkingControllerWithParent(parent, std::nullopt, nullptr, nullptr);
    EXPECT_TRUE(screens_->linkingShells.empty());

    int linked = 0;
    int notices = 0;
    const void* observer = ns::NotificationCenter::defaultCenter().addObserverForName(
        VoruzaAuthManagerVoruzaIDLinkingSuccessNotification, nullptr, [&](const ns::Notification&) { ++notices; });
    // No parent: the key window's root controller presents it.
    manager_->presentFolivoAccountLinkingControllerWithParent(
        nullptr, ns::URL::URLWithString("https://example.com/link"), [&] { ++linked; }, nullptr);
    ASSERT_EQ(screens_->linkingShells.size(), 1u);
    auto shell = screens_->linkingShells.front();
    EXPECT_EQ(shell->linkingUIURL->absoluteString(), "https://example.com/link");
    EXPECT_EQ(parent->presentedViewController(), shell);
    // The presentation is animated, so the test waits for its end before reporting success; the
    // dismissal that follows then starts from a settled screen.
    ASSERT_TRUE(turnUntil([&] { return !shell->isBeingPresented(); })) << "presented, animated";
    shell->successBlock();
    ASSERT_TRUE(turnUntil([&] { return linked == 1; }));
    // The parent dismisses it, animated.
    ASSERT_TRUE(turnUntil([&] { return parent->presentedViewController() == nullptr; }));
    EXPECT_EQ(linked, 1);
    EXPECT_EQ(notices, 1);
    // The observer's block refers to a local counter, so it has to be removed before this function
    // returns.
    ns::NotificationCenter::defaultCenter().removeObserver(observer);
    parent->dismissViewControllerAnimated(false);
    screens_->linkingShells.clear();
    shell.reset();
    window->setHidden(true);
}
