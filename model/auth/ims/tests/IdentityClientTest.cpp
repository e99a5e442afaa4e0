/*
 * Exercises the identity client at four depths: pure URL and query encoding with no store,
 * requests against a loopback server over a private keyring, installation as the process-wide
 * service, and the disconnect watch on a hand-driven clock. Server handlers run on other threads,
 * so the fixture records requests under a mutex and the tests wait on conditions with a 20 second
 * limit. Some behaviour can only be seen from another process. For that the same binary is started
 * again with a mode, which main() handles before googletest starts, and the parent compares what
 * the child printed.
 */
#include "model/auth/ims/VoruzaAuthIdentityManagementClient.h"

#include "model/auth/ims/VoruzaAuthURLAdditions.h"
#include "model/auth/base/VoruzaAuthKeychain.h"
#include "model/auth/keychain/VoruzaAuthKeychainStore.h"
#include "model/auth/keychain/VoruzaAuthLogging.h"
#include "model/auth/keychain/VoruzaAuthSharedKeychain.h"
#include "model/auth/keychain/testing/KeychainTestEnvironment.h"
#include "model/auth/testing/VoruzaAuthDouble.h"

#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/foundation/testing/FreshProcess.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/testing/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

using Client = VoruzaAuthIdentityManagementClient;
using voruza::testing::KeychainTestEnvironment;

// Sign-out has to send this value whole, while the log and the keyring's files must not contain
// it; both tests compare against this one constant.
const std::string kClientSecret = "7C9E6679-7425-40DE-944B-E07FC1F90AE7";

// Waits for other threads without sleeping: the condition is rechecked as they signal.
class Signal {
public:
    // The count is kept, so a notification that comes before waitFor() is not lost.
    void notify()
    {
        std::lock_guard lock(mutex_);
        ++count_;
        // Signalled with the lock still held, so a waiter cannot leave waitFor() and destroy a
        // Signal on its stack while notify_all() is still using cv_.
        cv_.notify_all();
    }
    // The count is the total since construction, not since the last wait: a second wait on the
    // same Signal must ask for 2. Returns false after 20 seconds.
    bool waitFor(int count = 1)
    {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, 20s, [&] { return count_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    // Only grows; nothing resets it between waits.
    int count_ = 0;
};

// For conditions that nobody signals. The condition runs on the calling thread, so it may do work
// of its own, such as running the main run loop between checks.
template <class Done> bool spinUntil(Done done)
{
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(IdentityRequestsTest, EncodingsPagesAndQueries)
{
    // Keys are ordered without regard to case: "alpha" comes before "Beta", though byte order
    // would put the capital first. An empty key is dropped. One level of nesting gives a plain
    // p[q], but with two levels the inner pair of brackets is escaped and only the last stays
    // plain, as in p%5Bq%5D[r]. An array repeats its key with escaped brackets, and a null
    // dictionary encodes like an empty one.
    const std::vector<std::pair<ns::DictionaryPtr, std::string>> dictionaries = {
        {ns::Dictionary::create({{"b", ns::Value("x y")}, {"a", ns::Value(1)}}), "a=1&b=x%20y"},
        {ns::Dictionary::create({{"p", ns::Value(ns::Dictionary::create({{"q", ns::Value("v")}}))}}), "p[q]=v"},
        {ns::Dictionary::create({{"p", ns::Value(ns::Dictionary::create(
                                           {{"q", ns::Value(ns::Dictionary::create({{"r", ns::Value("v")}}))}}))}}),
         "p%5Bq%5D[r]=v"},
        {ns::Dictionary::create({{"t", ns::Value(ns::Array::create({ns::Value("u"), ns::Value("w")}))}}),
         "t%5B%5D=u&t%5B%5D=w"},
        {ns::Dictionary::create({{"Beta", ns::Value("2")}, {"alpha", ns::Value("1")}, {"", ns::Value("x")}}),
         "alpha=1&Beta=2"},
        {ns::Dictionary::create(), ""},
        {nullptr, ""},
    };
    for (const auto& [dictionary, expected] : dictionaries)
        EXPECT_EQ(Client::encodedDictionary(dictionary), expected);
    EXPECT_EQ(Client::encodedString("a+b/c~d"), "a%2Bb%2Fc~d");
    // Escaping works on UTF-8 bytes, so the one letter at the start becomes two escapes, %C3%A9.
    // The reserved characters are all escaped too, which keeps a value from ending its own
    // parameter.
    EXPECT_EQ(Client::encodedString("\xC3\xA9:?#[]@!$&'()*,;="),
              "%C3%A9%3A%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2C%3B%3D");
    EXPECT_EQ(Client::encodedString(std::nullopt), "");

    // Split before decoding: an escaped "&" or "=" stays inside its value.
    const std::vector<std::pair<std::string, std::map<std::string, std::string>>> queries = {
        {"signin://complete?a=1&b=two+words&c=1=2", {{"a", "1"}, {"b", "two words"}}},
        {"signin://complete?code=a%26device_token%3Dx", {{"code", "a&device_token=x"}}},
        {"signin://complete?a=1&a=2&&b=%C3%A9", {{"a", "2"}, {"b", "\xC3\xA9"}}},
        {"signin://complete", {}},
    };
    // In the first URL "c=1=2" gives no entry at all, because a piece with two equals signs is not
    // a pair, and "+" is read as a space. In the third the later a=2 replaces a=1, and the empty
    // piece between the two ampersands is skipped.
    for (const auto& [text, expected] : queries) {
        auto found = voruza::auth::queries(*ns::URL::URLWithString(text));
        std::map<std::string, std::string> got;
        // Copied into a std::map so that one comparison finds missing, extra and wrong entries,
        // whatever order allKeys() has.
        for (const auto& key : found->allKeys())
            got[key] = found->objectForKey(key).stringOr();
        EXPECT_EQ(got, expected) << text;
    }
    // The joining character depends on the URL: "?" when it has no query yet, "&" when it has one.
    EXPECT_EQ(voruza::auth::URLByAppendingQueryString(*ns::URL::URLWithString("signin://complete"), "el=true")
                  ->absoluteString(),
              "signin://complete?el=true");
    EXPECT_EQ(voruza::auth::URLByAppendingQueryString(*ns::URL::URLWithString("signin://complete?a=1"), "el=true")
                  ->absoluteString(),
              "signin://complete?a=1&el=true");

    // Scopes and URLs need no keychain store, so none is given.
    auto client = std::make_shared<Client>(nullptr);
    EXPECT_EQ(client->clientScope(), "cirrane_kit,VoruzaID");
    // Added scopes are trimmed, empty ones are dropped, and one already in the base list is not
    // repeated: of the four given here, two are appended.
    client->setAdditionalClientScopesWith(std::vector<std::string>{" vuv.qje_private ", "", "VoruzaID", "x"});
    EXPECT_EQ(client->clientScope(), "cirrane_kit,VoruzaID,vuv.qje_private,x");
    // Back to the base scopes, which the URLs below expect.
    client->setAdditionalClientScopesWith(std::nullopt);

    // The first preferred language becomes the locale parameter. The setting belongs to the
    // process, not the client, so it is cleared again further down.
    ns::Bundle::setPreferredLanguages({"fr-CA", "en"});
    client->setImsHost("https://ims.example.test/ims");
    client->setClientID("PellocClient");
    client->setGrantType(1);
    // An empty state leaves the parameter out altogether, instead of sending "state=".
    client->setClientState("");
    EXPECT_EQ(client->signInURL()->absoluteString(),
              "https://ims.example.test/ims/authorize/v1?redirect_uri=signin%3A%2F%2Fcomplete&scope=cirrane_kit,"
              "VoruzaID&idp_flow=login&client_id=PellocClient&locale=fr-CA");
    // Grant type 0 adds response_type=device together with the device's id and name; the URL for
    // type 1 above has none of the three.
    client->setGrantType(0);
    client->setDeviceID("dev 1");
    client->setDeviceName("Studio tablet");
    client->setClientState("s t");
    EXPECT_EQ(client->signUpURL()->absoluteString(),
              "https://ims.example.test/ims/authorize/v1?redirect_uri=signin%3A%2F%2Fcomplete&scope=cirrane_kit,"
              "VoruzaID&idp_flow=create_account&response_type=device&device_id=dev%201&device_name=Studio%20tablet&"
              "client_id=PellocClient&locale=fr-CA&state=s%20t");
    // RFC 7636's example verifier and challenge.
    client->setCodeVerifier("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    // The challenge is the SHA-256 of the verifier in unpadded base64url. Only this part is
    // searched for, since the comparisons above already fix the rest of the URL.
    EXPECT_NE(client->signInURL()->absoluteString().find(
                  "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&code_challenge_method=S256"),
              std::string::npos);
    EXPECT_EQ(client->validateTokenURL()->absoluteString(), "https://ims.example.test/ims/validate_token/v1");
    ns::Bundle::setPreferredLanguages({});

    // With no host there is nothing to build on, so the URL getters answer null and callers have
    // to check for it.
    client->setImsHost(std::nullopt);
    EXPECT_FALSE(client->tokenURL());
    EXPECT_FALSE(client->signInURL());
}

// A client against a loopback identity server, over the test's own keyring.
class IdentityServerTest : public ::testing::Test {
protected:
    // The order matters: the handlers are registered before the server starts, the server's
    // address goes into the settings of the environment, and the store and client are created on
    // top of that environment.
    void SetUp() override
    {
        server_.server.Get("/ims/validate_token/v1",
                           [this](const httplib::Request& request, httplib::Response& response) {
                               record(request);
                               // Read anew for each request, so a test can change the status
                               // between two calls. The body stays the same even with a 500.
                               response.status = validateStatus_;
                               // The time is in milliseconds; the refresh test expects it as
                               // 1700000000 seconds.
                               response.set_content(R"({"expires_at": 1700000000000})", "application/json");
                           });
        server_.server.Post("/ims/logout/v1", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            // Keeps the answer back until the test calls release(). The request is recorded before
            // this, so waitForRequests() can return while the client is still waiting.
            server_.hold();
            response.set_content("{}", "application/json");
        });
        server_.start();
        env_ = std::make_unique<KeychainTestEnvironment>(
            ::testing::UnitTest::GetInstance()->current_test_info()->name(),
            voruza::testing::KeychainTestOptions{
                .accessGroup = "PELLOCGRP.com.voruza.shared",
                .settings = {{ns::AppConfiguration::kIMSHostProduction, server_.url("")}},
                .resourcesFrom = PELLOC_SOURCE_DIR "/resources"});
        // A fatal failure in SetUp() makes googletest skip the test body but still run TearDown(),
        // where resetting the null client_ and store_ does nothing.
        ASSERT_TRUE(env_->isRunning()) << env_->problem();
        store_ = VoruzaAuthKeychainStore::create();
        client_ = Client::create(store_);
        client_->provideEnvironment();
        client_->setEnvironment(4);
        client_->setClientID("PellocClient");
        client_->setClientSecret(kClientSecret);
        client_->setDevTokenKeychain(VoruzaAuthSharedKeychain::create());
        // Answers in order, so the answer of one request has arrived when the next one's has.
        client_->networkService()->setConcurrentRequestCount(1);
        client_->networkService()->setRetryOn5xxDelays({});
    }
    void TearDown() override
    {
        // Stopped first, because its handlers use this fixture: requests_, cv_ and mutex_ are
        // declared after server_ and so are destroyed before it. The rest then goes in reverse
        // order of creation.
        server_.stop();
        client_.reset();
        store_.reset();
        env_.reset();
    }
    void record(const httplib::Request& request)
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        cv_.notify_all();
    }
    // Returns a copy, so a test can index it without the lock while the server goes on recording.
    std::vector<httplib::Request> requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Counts from the start of the test, including the requests that drain() sends; a test that
    // wants one more has to add to the size it saw before.
    bool waitForRequests(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, 20s, [&] { return requests_.size() >= count; });
    }
    // Asks the server once more and waits for that answer, so every earlier answer has been handled.
    void drain()
    {
        Signal done;
        // Either outcome counts as an answer, so this also works while the server is set to fail.
        // It relies on the client sending one request at a time.
        client_->getTokenExpirationTime(
            "drain-token", [&](const auto&) { done.notify(); }, [&](const auto&) { done.notify(); });
        ASSERT_TRUE(done.waitFor());
    }
    // The expirations lie an hour ahead because an expired token is not handed out. The logging
    // test searches for these same token strings, so they have to change there too.
    void signIn()
    {
        client_->updateAccessToken("access-token-0123456789abcdef");
        client_->updateAccessTokenExpirationTime(ns::Date::now().dateByAddingTimeInterval(3600));
        client_->updateVoruzaID("ABC@VoruzaID");
        client_->updateSharedDeviceToken("shared-device-token-0123456789");
        client_->updateSharedDeviceTokenExpirationTime(ns::Date::now().dateByAddingTimeInterval(3600));
    }

    TestServer server_;
    std::unique_ptr<KeychainTestEnvironment> env_;
    std::shared_ptr<VoruzaAuthKeychainStore> store_;
    std::shared_ptr<Client> client_;
    // Atomic because the test thread writes it while a server thread may be reading it.
    std::atomic<int> validateStatus_{200};
    // Guards requests_, and is the mutex cv_ waits with.
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<httplib::Request> requests_;
};

TEST_F(IdentityServerTest, UpdatedTokensAreStoredByteForByteAndReadBackOnlyBeforeTheirExpiration)
{
    // A two-byte letter and the characters "+", "/" and "=" show that nothing re-encodes or trims
    // the token on its way into the keyring and back.
    const std::string token = "eyJ0eXAi.\xC3\xA9+/=token";
    client_->updateAccessToken(token);
    EXPECT_EQ(env_->lookupOwn("AccessToken"), token);
    client_->updateAccessTokenExpirationTime(ns::Date::now().dateByAddingTimeInterval(120));
    // The child builds its own store and client, so it can only know the token and its expiration
    // from what was written to the keyring.
    EXPECT_EQ(env_->runSecondProcess("readtoken").output, token + "\n");
    // One second in the past is enough for the token to be withheld, and the child prints "nil".
    client_->updateAccessTokenExpirationTime(ns::Date::now().dateByAddingTimeInterval(-1));
    EXPECT_EQ(env_->runSecondProcess("readtoken").output, "nil\n");

    // Shared token: the group member writes it; nil deletes it.
    client_->updateSharedDeviceToken("shared-token-value");
    EXPECT_EQ(env_->lookup(env_->sharedPrefix(), "DeviceToken", "PELLOCGRP.com.voruza.shared"), "shared-token-value");
    client_->updateLanguages(std::vector<std::string>{"en", "de"});
    EXPECT_EQ(env_->lookupOwn("Languages"), "en,de");
    client_->updateLanguages(std::nullopt);
    EXPECT_EQ(env_->lookupOwn("Languages"), std::nullopt);
    client_->updateAccessToken(std::nullopt);
    EXPECT_EQ(env_->lookupOwn("AccessToken"), std::nullopt);
}

TEST_F(IdentityServerTest, RefreshExpirationIsProvisionalAtOnceThenTheServersAnswer)
{
    const double before = ns::Date::now().timeIntervalSince1970();
    // Takes the token, not a time: the client sets a provisional expiration itself and asks the
    // server for the real one.
    client_->setRefreshTokenExpiration("refresh-token-0123456789");
    const auto provisional = client_->refreshTokenExpirationTime();
    ASSERT_TRUE(provisional);
    // 1209600 seconds are 14 days of 86400. The five seconds of tolerance cover the time between
    // the two clock readings.
    EXPECT_NEAR(provisional->timeIntervalSince1970(), before + 1209600, 5);
    ASSERT_TRUE(waitForRequests(1));
    EXPECT_EQ(requests()[0].get_param_value("client_id"), "PellocClient");
    EXPECT_EQ(requests()[0].get_param_value("token"), "refresh-token-0123456789");
    // The client does have a secret here, but a validation request must not carry it.
    EXPECT_FALSE(requests()[0].has_param("client_secret"));
    drain();
    const auto answered = store_->refreshTokenExpiration();
    ASSERT_TRUE(answered);
    const std::time_t seconds = std::time_t(answered->timeIntervalSince1970());
    // Broken down as UTC so the expected text holds in any time zone: 1700000000 seconds are 19675
    // days and 80000 seconds, and 80000 seconds are 22:13:20.
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    EXPECT_EQ(std::string(text), "2023-11-14T22:13:20Z");
    EXPECT_EQ(client_->refreshTokenExpirationTime(), answered);

    // With a failing server the provisional time has to survive: it is the same before and after
    // the answer, and the store holds it as well.
    validateStatus_ = 500;
    client_->setAccessTokenExpiration("access-token-0123456789");
    const auto kept = client_->accessTokenExpirationTime();
    drain();
    EXPECT_EQ(client_->accessTokenExpirationTime(), kept);
    ASSERT_TRUE(kept && store_->accessTokenExpiration());
    EXPECT_NEAR(store_->accessTokenExpiration()->timeIntervalSince1970(), kept->timeIntervalSince1970(), 1e-6);

    // Nothing to ask about: nothing is sent.
    client_->setAccessTokenExpiration(std::nullopt);
    const auto asked = requests().size();
    // Filled and read without a lock or a wait, because both calls below must report their error
    // before they return.
    std::vector<ns::ErrorPtr> errors;
    client_->setClientSecret(std::nullopt);
    client_->getTokenExpirationTime("t", nullptr, [&](const ns::ErrorPtr& e) { errors.push_back(e); });
    // The secret is missing here too, yet the error is 6 and not 5: a nil token is reported ahead
    // of a missing secret.
    client_->getTokenExpirationTime(std::nullopt, nullptr, [&](const ns::ErrorPtr& e) { errors.push_back(e); });
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0]->domain(), VoruzaAuthErrorDomain);
    EXPECT_EQ(errors[0]->code(), 5);
    EXPECT_EQ(errors[1]->code(), 6);
    EXPECT_EQ(errors[1]->userInfo()->objectForKey("VoruzaErrorDetailsStringKey").stringOr(), "token is nil");
    EXPECT_EQ(requests().size(), asked);
}

TEST_F(IdentityServerTest, SignOutClearsLocalStateBeforeTheServerAnswers)
{
    // Outlives both sign-outs: each answer is waited for before the next one starts.
    Signal answered;
    // Signal never resets its count, so the first round waits for 1 and the second for 2.
    int answers = 0;
    for (const bool keepShared : {true, false}) {
        SCOPED_TRACE(keepShared);
        signIn();
        const auto sent = requests().size();
        client_->signOut(
            keepShared, [&] { answered.notify(); }, [&](const ns::ErrorPtr&) { answered.notify(); });
        ASSERT_TRUE(waitForRequests(sent + 1));
        // The number of requests can stand for the number of holds only because this test sends
        // nothing but logouts, and each of those is held.
        server_.waitUntilHeld(int(sent + 1));
        const auto request = requests().back();
        EXPECT_EQ(request.get_param_value("access_token"), "access-token-0123456789abcdef");
        EXPECT_EQ(request.get_param_value("client_id"), "PellocClient");
        EXPECT_EQ(request.get_param_value("client_secret"), kClientSecret);
        // The server still holds the request.
        EXPECT_EQ(client_->accessToken(), std::nullopt);
        EXPECT_EQ(env_->lookupOwn("AccessToken"), std::nullopt);
        EXPECT_EQ(env_->lookupOwn("VoruzaID"), std::nullopt);
        const auto shared = env_->lookup(env_->sharedPrefix(), "DeviceToken");
        // The flag decides about the shared token alone; the access token and the id are gone in
        // both rounds.
        EXPECT_EQ(shared.has_value(), keepShared);
        EXPECT_EQ(client_->sharedDeviceToken().has_value(), keepShared);
        server_.release();
        ASSERT_TRUE(answered.waitFor(++answers));
    }

    // Without a token nothing is sent and the shared token goes too.
    signIn();
    // The token is cleared in the client as well as in the keyring, so that sign-out finds it in
    // neither place.
    client_->setAccessToken(std::nullopt);
    client_->updateAccessToken(std::nullopt);
    const auto sent = requests().size();
    ns::ErrorPtr error;
    client_->signOut([] {}, [&](const ns::ErrorPtr& e) { error = e; });
    ASSERT_TRUE(error);
    // The code comes from the client itself: the request count below shows that no server was
    // asked.
    EXPECT_EQ(error->code(), 404);
    EXPECT_EQ(error->localizedDescription(), "No access token found.");
    EXPECT_EQ(requests().size(), sent);
    EXPECT_EQ(env_->lookup(env_->sharedPrefix(), "DeviceToken"), std::nullopt);
}

TEST_F(IdentityServerTest, VerboseLoggingShowsNoWholeTokenAndNoSecret)
{
    // Lines can arrive from other threads as well as this one, so both the capture and the checks
    // at the end take this lock.
    std::mutex linesMutex;
    std::string lines;
    ns::LogCapture capture([&](ns::LogLevel, std::string_view line) {
        std::lock_guard lock(linesMutex);
        lines.append(line).append("\n");
    });
    VoruzaAuthLogging::sharedLogger()->setVerboseAuthLogging(true);
    // Level and verbosity belong to shared loggers, so they are put back before the checks, where
    // a fatal failure can no longer skip it.
    const auto previousLevel = VoruzaCommonLogging::sharedLogger()->logLevel();
    VoruzaCommonLogging::sharedLogger()->setLogLevel(8);

    auto verboseStore = VoruzaAuthKeychainStore::create();
    signIn();
    client_->setDeviceTokenExpiration("device-token-0123456789abcdef");
    client_->updateDeviceToken("device-token-0123456789abcdef");
    // The result is dropped on purpose here and in the next call; they are made for what they may
    // log.
    client_->deviceToken();
    client_->signInURL();
    verboseStore->printContents();
    // Takes the path that fails for want of a secret, with null callbacks. The secret is restored
    // afterwards because the sign-out below sends it.
    client_->setClientSecret(std::nullopt);
    client_->getTokenExpirationTime("token-without-secret-0123456789", nullptr, nullptr);
    client_->setClientSecret(kClientSecret);
    // The profile's keys may show, never what it says of the user.
    client_->setProfileFetcher([](Client::ProfileCompletion completion) {
        completion(ns::Dictionary::create({{"userId", ns::Value("U77@VoruzaID")},
                                           {"email", ns::Value("ada@example.org")},
                                           {"name", ns::Value("Ada Lovelace")},
                                           {"address", ns::Value("12 Analytical Row")}}),
                   false, nullptr);
    });
    client_->profileFromServiceOnSuccess(nullptr, nullptr);
    client_->signOut(true, nullptr, nullptr);
    server_.waitUntilHeld();
    server_.release();
    // Waits until the logout's answer has been handled, so that anything logged for it is in the
    // captured lines before they are searched.
    drain();

    VoruzaCommonLogging::sharedLogger()->setLogLevel(previousLevel);
    VoruzaAuthLogging::sharedLogger()->setVerboseAuthLogging(false);
    std::lock_guard lock(linesMutex);
    // The last ten characters are what a token may show: "access-token-0123456789abcdef" becomes
    // "...6789abcdef". This also proves that the capture worked, without which the searches below
    // would pass on empty text.
    EXPECT_NE(lines.find("set accessToken: ...6789abcdef"), std::string::npos) << lines;
    EXPECT_NE(lines.find("VoruzaAuthKeychain contents:"), std::string::npos);
    // The keys are logged in alphabetical order, though the fetcher gives userId first.
    EXPECT_NE(lines.find("User Profile keys: address, email, name, userId"), std::string::npos) << lines;
    for (const std::string& secret : std::vector<std::string>{
             "access-token-0123456789abcdef", "device-token-0123456789abcdef", "shared-device-token-0123456789",
             kClientSecret, "U77@VoruzaID", "ada@example.org", "Ada Lovelace", "12 Analytical Row"}) {
        EXPECT_EQ(lines.find(secret), std::string::npos) << secret;
        // The files under the Secret Service's home are searched too, so a value stored there
        // unencrypted would be found.
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(sec::testing::SecretServiceSession::shared().home())) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            // The extra parentheses keep this from being parsed as the declaration of a function.
            const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(content.find(secret), std::string::npos) << secret << " in " << entry.path();
        }
    }
}

void installTheSharedClientAndWriteAnEnvironment()
{
    KeychainTestEnvironment env("install", {.resourcesFrom = PELLOC_SOURCE_DIR "/resources"});
    ASSERT_TRUE(env.isRunning()) << env.problem();
    Client::install();
    auto client = Client::sharedService();
    // One object answers for both the identity service and the keychain, so a change made through
    // one is seen through the other.
    EXPECT_EQ(VoruzaAuthIdentityManagementService::sharedService(), client);
    EXPECT_EQ(VoruzaAuthKeychain::sharedKeychain(), client);
    // An unchanged value is not written again, so the value changes first.
    client->setEnvironment(client->environment() == 3 ? 2 : 3);
    client->setEnvironment(3);
    client->updateVoruzaID("ABC@VoruzaID");
    EXPECT_EQ(env.lookupOwn("EnvironmentIndicator"), "3");
    EXPECT_EQ(VoruzaAuthKeychain::sharedKeychain()->hashedVoruzaID(),
              VoruzaAuthKeychain::hashOfVoruzaID("ABC@VoruzaID"));
    // Both shared pointers are cleared while the environment still exists, as env is destroyed
    // when the function returns.
    VoruzaAuthKeychain::setSharedKeychain(nullptr);
    VoruzaAuthIdentityManagementService::setSharedService(nullptr);
}

// Without a keyring the store keeps nothing, yet the session is signed in: the seam the sessions, the shared cache
// and the browsers read answers the account the client holds, and nothing once it signs out. A second process,
// whose bus leads nowhere (the README's way to run the program without a desktop).
TEST(IdentityInstallTest, WithoutAKeyringTheSeamAnswersTheSignedInAccountUntilTheSignOut)
{
    KeychainTestEnvironment env("nokeyring", {.resourcesFrom = PELLOC_SOURCE_DIR "/resources"});
    ASSERT_TRUE(env.isRunning()) << env.problem();
    const std::string home = env.folder() + "/nokeyring";
    std::filesystem::create_directories(home);
    // The bus address names a socket that does not exist in the new folder, so the child finds no
    // Secret Service. The home and data paths keep its files inside that folder too.
    const auto result =
        env.runSecondProcess("nokeyring", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home + "/no-bus"},
                                           {"HOME", home},
                                           {"XDG_DATA_HOME", home + "/data"},
                                           {"XDG_RUNTIME_DIR", home}});
    // "store nil" beside a filled seam is the point: the account comes from the client's memory,
    // not from a keyring. After the sign-out both answers are nil.
    EXPECT_EQ(result.output, "store nil, seam ABC@VoruzaID hashed " +
                                 VoruzaAuthKeychain::hashOfVoruzaID("ABC@VoruzaID") + "; signed out nil nil\n");
}

// The shared client and its store are made once a process, and the store keeps the bundle of the test that
// opened it first: the case runs in a process of its own (with its own Secret Service), where it is that test.
TEST(IdentityInstallTest, TheSharedClientAndStoreStandBehindTheSeamAndGiveTheEnvironment)
{
    ns::testing::inFreshProcess(installTheSharedClientAndWriteAnEnvironment);
}

TEST(IdentityConnectionWatchTest, ReconnectsAtFifteenSecondsAndGivesUpAtThirty)
{
    // Time moves only through advance(), so thirty seconds of watching take no real waiting.
    ns::testing::ManualClockScope clock;
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    voruza::testing::AuthScope auth;
    // The watch goes on only while somebody is signed in; the last part of the test turns this
    // off.
    auth.auth().setSignedIn(true);
    auto client = std::make_shared<Client>(nullptr);
    auto service = VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString("http://127.0.0.1:9/"), "test", {});
    // Never connected, even after a reconnect.
    service->setRecentErrorThresholdToDisconnect(0);
    int notices = 0;
    bool onMain = false;
    // The observer refers to local variables, so it has to be removed before the test ends.
    auto observer = ns::NotificationCenter::defaultCenter().addObserverForName(VoruzaAuthIMSDisconnectedNotification,
                                                                               nullptr, [&](const ns::Notification&) {
                                                                                   ++notices;
                                                                                   onMain = ns::RunLoop::isMainThread();
                                                                               });

    client->HTTPServiceDidDisconnect(*service);
    const auto timer = client->connectionTimer();
    // A second disconnect during a watch keeps the running timer; a new one would start the
    // fifteen seconds again.
    client->HTTPServiceDidDisconnect(*service);
    EXPECT_EQ(client->connectionTimer(), timer);
    ASSERT_TRUE(timer);

    clock.advance(15s);
    ns::RunLoop::main().runUntilIdle();
    // Polled because the flag may not be set yet when the run loop goes idle.
    ASSERT_TRUE(spinUntil([&] { return client->triedReconnecting(); }));
    // Still valid after firing once: the same timer also makes the check at thirty seconds.
    EXPECT_TRUE(timer->isValid());

    clock.advance(15s);
    ns::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(spinUntil([&] {
        // The notice is delivered on the main thread, which is this one, so the loop has to run
        // between checks or the notice might not arrive.
        ns::RunLoop::main().runUntilIdle();
        return notices == 1;
    }));
    EXPECT_TRUE(onMain);
    // Giving up clears the timer and the reconnect flag, so the next disconnect starts a full
    // watch of its own.
    EXPECT_FALSE(timer->isValid());
    EXPECT_FALSE(client->connectionTimer());
    EXPECT_FALSE(client->triedReconnecting());

    // Activity ends a new watch; so does nobody being signed in.
    client->HTTPServiceDidDisconnect(*service);
    ASSERT_TRUE(client->connectionTimer());
    client->HTTPServiceIsActive(*service);
    EXPECT_FALSE(client->connectionTimer());
    client->HTTPServiceDidDisconnect(*service);
    // Signed out in the middle of a watch: the next tick ends it and the notice count stays at 1.
    auth.auth().setSignedIn(false);
    clock.advance(15s);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(client->connectionTimer());
    EXPECT_EQ(notices, 1);
    ns::NotificationCenter::defaultCenter().removeObserver(observer);

    EXPECT_FALSE(client->HTTPServiceAuthenticationDidFail(*service));
    EXPECT_TRUE(client->HTTPAllowConnectionToContinueWithCertificate("127.0.0.1"));
    EXPECT_FALSE(client->HTTPAllowConnectionToContinueWithCertificate("Charles Proxy SSL Proxying"));
    // The bundle path is shared by the whole process, so it is reset for the tests that run after
    // this one.
    ns::Bundle::setMainBundlePath("");
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before googletest is set up: a child started with a mode does its one job and
    // exits, and would otherwise run the whole suite again.
    if (const auto mode = KeychainTestEnvironment::adoptParentSetUp()) {
        if (*mode == "readtoken") {
            auto client = Client::create(VoruzaAuthKeychainStore::create());
            const auto token = client->accessToken();
            // The parent compares the output exactly, newline included, so a child must print
            // nothing else to standard output.
            std::printf("%s\n", token ? token->c_str() : "nil");
        } else if (*mode == "nokeyring") {
            Client::install();
            auto client = Client::sharedService();
            client->stuffCredentialsWithAccessToken("access-0123456789abcdef", "ABC@VoruzaID", "Ada", "Ada", "Lovelace",
                                                    "ada@example.org", "true");
            auto seam = VoruzaAuthKeychain::sharedKeychain();
            const auto text = [](const std::optional<std::string>& v) { return v.value_or("nil"); };
            // Put together before resetKeys(), since the string has to hold the values from while
            // the account was signed in.
            const std::string signedIn = "store " + text(client->keychain()->voruzaID()) + ", seam " +
                                         text(seam->voruzaID()) + " hashed " + text(seam->hashedVoruzaID());
            client->resetKeys();
            // The temporary strings from text() live until the end of this statement, so their
            // c_str() pointers are valid throughout the call.
            std::printf("%s; signed out %s %s\n", signedIn.c_str(), text(seam->voruzaID()).c_str(),
                        text(seam->hashedVoruzaID()).c_str());
        }
        // A mode that matches neither name prints nothing and still exits with 0; the parent would
        // notice only by the empty output.
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
