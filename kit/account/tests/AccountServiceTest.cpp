/*
 * Checks how the account service merges refreshes, sign-ins and sign-outs that overlap, and what
 * tokens, workers and the delegate hear of them. Workers block in refresh on their own threads,
 * while refreshAsync registers a callback from the main thread. The auth double holds each step
 * until the test answers it, so a test first gets its callers waiting, then looks at the pending
 * state, then answers. Delegate events are compared as whole lists, so an extra event fails a test
 * as surely as a missing one.
 */
#include "AccountTestSupport.h"

#include "kit/account/TWKAccountService.h"

#include <future>

using namespace accounttest;

namespace {

// Records what the service tells its delegate, in order.
class DelegateRecorder : public TWKAccountServiceDelegate {
public:
    void accountDidAuthenticate(TWKAccountService&) override { events.push_back("authenticate"); }
    void accountDidDeauthenticate(TWKAccountService&) override { events.push_back("deauthenticate"); }
    void accountDidFailToAuthenticate(TWKAccountService&) override { events.push_back("fail"); }
    void deviceTokenDidExpire(TWKAccountService&) override { events.push_back("expire"); }
    std::vector<std::string> events;
};

class AccountServiceTest : public AccountTest {
protected:
    // The fixture keeps the recorder as well, so events can still be read whatever the service
    // does with its delegate.
    std::shared_ptr<TWKAccountService> makeService() { return TWKCreateAccountService(1, "PellocClient", delegate); }
    // Starts `count` workers in refresh(showUI) and waits until each is waiting.
    std::vector<std::future<bool>> startWorkers(const std::shared_ptr<TWKAccountService>& service, int count,
                                                bool showUI = false)
    {
        // A future from std::async waits for its thread when destroyed, so a test has to let the
        // refresh end before these go out of scope, or it hangs there.
        std::vector<std::future<bool>> workers;
        for (int i = 0; i < count; ++i)
            workers.push_back(std::async(std::launch::async,
                                         [service, showUI] { return service->createAccountToken()->refresh(showUI); }));
        // The comparison is exact, so no other worker may be waiting on the service when this is
        // called. The main loop keeps turning meanwhile, which lets work that the workers hand to
        // the main thread run.
        EXPECT_TRUE(turnUntil([&] { return service->waitingWorkers() == count; }));
        return workers;
    }
    // A wait of zero seconds only polls, so the main thread is not held up by a worker that is
    // still blocked.
    static bool ready(std::future<bool>& f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

    std::shared_ptr<DelegateRecorder> delegate = std::make_shared<DelegateRecorder>();
};

// Three workers must lead to one refresh, one delegate event and the same new token for each of
// them.
TEST_F(AccountServiceTest, WorkersShareOneSilentRefreshAndTheMainThreadIsRefusedAtOnce)
{
    auth->signIn("device-1", "access-1");
    auto service = makeService();
    EXPECT_EQ(service->createAccountToken()->getToken(), "access-1");

    // On the main thread the answer is NO at once, and nothing starts.
    EXPECT_FALSE(service->refresh(false));
    // Turning the loop shows that the refused call did not queue a refresh for later either.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(auth->refreshes(), 0);

    auto workers = startWorkers(service, 3);
    ASSERT_TRUE(turnUntil([&] { return auth->refreshes() == 1; }));
    for (auto& worker : workers)
        EXPECT_FALSE(ready(worker));
    // The new token has to be in place before the answer, because the answer wakes the workers and
    // the service then hands out access-2.
    auth->setToken("access-2");
    auth->answer(true);
    std::vector<std::optional<std::string>> tokens;
    for (auto& worker : workers) {
        // get blocks the main thread without turning its loop, so the answer alone has to be
        // enough to release the workers.
        EXPECT_TRUE(worker.get());
        tokens.push_back(service->createAccountToken()->getToken());
    }
    EXPECT_EQ(tokens, std::vector<std::optional<std::string>>(3, std::string("access-2")));
    EXPECT_EQ(auth->refreshes(), 1);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"authenticate"});
}

// The first caller wants no screen, and a worker that does want one joins while the silent refresh
// is running. One request for the screen is enough to make the failed refresh go on to a sign-in
// for both.
TEST_F(AccountServiceTest, AWorkerAskingForTheScreenTurnsAFailedSilentRefreshIntoASignIn)
{
    auth->signIn();
    auto service = makeService();
    std::vector<bool> outcomes;
    auto token = service->createAccountToken();
    token->refreshAsync([&](bool outcome) { outcomes.push_back(outcome); }, false);
    ASSERT_EQ(auth->refreshes(), 1);

    auto workers = startWorkers(service, 1, true);
    // This refusal with code 3 is recorded as an expiry, while the refusal with code 5 in the
    // ordering test below is recorded as a plain failure.
    auth->answer(false, 3);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(auth->logins(), 1);
    EXPECT_FALSE(ready(workers[0]));
    // The silent caller is not told about the failed refresh yet; it hears the outcome of the
    // sign-in that follows.
    EXPECT_TRUE(outcomes.empty());
    // The silent refusal marked the sign-in expired.
    EXPECT_EQ(delegate->events, std::vector<std::string>{"expire"});

    auth->answer(true);
    EXPECT_TRUE(workers[0].get());
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(service->lastDeviceToken(), "device-1");
}

TEST_F(AccountServiceTest, AWorkerWaitsForARunningLogoutAndThenHasNoToken)
{
    auth->signIn();
    auto service = makeService();
    service->logout();
    // The state changes as soon as logout is called, before the manager has finished it.
    EXPECT_EQ(service->accountState(), 3);
    ASSERT_EQ(auth->logouts(), 1);

    auto workers = startWorkers(service, 1);
    ns::RunLoop::main().runUntilIdle();
    // The worker is waiting, but it must not start a refresh while the sign-out is still under
    // way.
    EXPECT_EQ(auth->refreshes(), 0);
    auth->finishLogouts();
    // The worker gets YES although no token is left, so a YES from refresh has to be followed by a
    // look at getToken.
    EXPECT_TRUE(workers[0].get());
    EXPECT_EQ(service->createAccountToken()->getToken(), std::nullopt);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"deauthenticate"});
}

TEST_F(AccountServiceTest, WaitingTokensHearOneOutcomeInTheOrderTheyRegistered)
{
    auth->signIn();
    auto service = makeService();
    std::vector<std::string> heard;
    auto first = service->createAccountToken();
    auto second = service->createAccountToken();
    first->refreshAsync([&](bool outcome) { heard.push_back("first " + std::to_string(outcome)); }, false);
    second->refreshAsync([&](bool outcome) { heard.push_back("second " + std::to_string(outcome)); }, true);
    // One token twice: only its latest callback counts.
    first->refreshAsync([&](bool outcome) { heard.push_back("first again " + std::to_string(outcome)); }, false);
    // Three registrations from two tokens share the one running refresh.
    EXPECT_EQ(auth->refreshes(), 1);

    auth->answer(true);
    // Registering again also moves a token to the end: the order was first, second, first again,
    // and the replaced callback is never heard.
    EXPECT_EQ(heard, (std::vector<std::string>{"second 1", "first again 1"}));
    EXPECT_EQ(auth->refreshes(), 1);
    // The second token allowed the screen, but a refresh that succeeds has no need of it.
    EXPECT_EQ(auth->logins(), 0);

    // A failed refresh without a screen step tells every waiting token NO.
    heard.clear();
    // An outcome clears the list, so both tokens register anew. The wish for a screen from the
    // earlier round does not carry over, otherwise the failure below would lead to a sign-in.
    first->refreshAsync([&](bool outcome) { heard.push_back("first " + std::to_string(outcome)); }, false);
    second->refreshAsync([&](bool outcome) { heard.push_back("second " + std::to_string(outcome)); }, false);
    auth->answer(false, 5);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 0", "second 0"}));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"authenticate", "fail"}));
}

TEST_F(AccountServiceTest, AScreenStepThatLeavesNoDeviceTokenEndsSignedOut)
{
    // Nobody signed in: the silent step fails at once and the sign-in screen runs.
    auto service = makeService();
    std::vector<bool> outcomes;
    service->createAccountToken()->refreshAsync([&](bool outcome) { outcomes.push_back(outcome); }, true);
    EXPECT_EQ(auth->refreshes(), 0);
    ASSERT_EQ(auth->logins(), 1);
    // The screen reports success and there is an access token, but without a device token the
    // service counts the sign-in as failed and signs out itself.
    auth->setToken("access-without-device");
    auth->answer(true);
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_EQ(service->lastAccessToken(), std::nullopt);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"deauthenticate"});
    EXPECT_EQ(auth->logouts(), 1);

    // Account creation asks for the sign-up screen instead.
    service->createAccountToken()->refreshByCreatingIDAsync([&](bool outcome) { outcomes.push_back(outcome); });
    EXPECT_EQ(auth->signUps(), 1);
    auth->answer(false);
    EXPECT_EQ(outcomes, (std::vector<bool>{false, false}));
}

// The user signed out while a refresh ran: whatever that refresh answers, the account ends signed out.
TEST_F(AccountServiceTest, ASignOutDuringARefreshWinsWhateverTheRefreshAnswers)
{
    // Both rounds expect the same results, which is the point: the answer to the refresh must not
    // matter once logout has been called.
    for (bool refreshSucceeds : {true, false}) {
        SCOPED_TRACE(refreshSucceeds ? "refresh succeeds" : "refresh fails");
        delegate->events.clear();
        auth->signIn();
        // The auth double is shared by both rounds, so steps left from the first are dropped and
        // its logout count is compared with a starting value.
        auth->dropWaitingSteps();
        const int logoutsBefore = auth->logouts();
        auto service = makeService();
        std::vector<bool> outcomes;
        service->createAccountToken()->refreshAsync([&](bool outcome) { outcomes.push_back(outcome); }, false);
        auto workers = startWorkers(service, 1);

        service->logout();
        // The sign-out is held back while the refresh runs and reaches the manager only after the
        // answer.
        EXPECT_EQ(auth->logouts(), logoutsBefore);
        auth->answer(refreshSucceeds);
        // The waiters hear NO when the refresh is answered, before the sign-out itself has
        // finished.
        EXPECT_FALSE(workers[0].get());
        EXPECT_EQ(outcomes, std::vector<bool>{false});
        EXPECT_EQ(auth->logouts(), logoutsBefore + 1);
        auth->finishLogouts();
        EXPECT_EQ(service->lastAccessToken(), std::nullopt);
        EXPECT_EQ(service->lastDeviceToken(), std::nullopt);
        // Even a refresh that succeeds must not report an authentication first.
        EXPECT_EQ(delegate->events, std::vector<std::string>{"deauthenticate"});
    }
}

// Nobody is signed in here. Both errors are read without turning the main loop, so the completions
// have to run during the calls themselves.
TEST_F(AccountServiceTest, RequestsWithoutAnAccessTokenFailWithTheServiceError)
{
    auto service = makeService();
    ns::ErrorPtr profileError, quotaError;
    service->getFolivoProfileWithCompletionBlock([&](const auto&, const ns::ErrorPtr& e) { profileError = e; });
    service->getQuotaWithCompletionBlock([&](const auto&, const ns::ErrorPtr& e) { quotaError = e; });
    for (const auto& error : {profileError, quotaError}) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), "TWKAccountService");
        EXPECT_EQ(error->code(), 1);
    }
    // A token without a service answers NO and none, and never calls back.
    TWKAccountToken orphan(nullptr);
    bool called = false;
    orphan.refreshAsync([&](bool) { called = true; }, true);
    EXPECT_FALSE(orphan.refresh(false));
    EXPECT_EQ(orphan.getToken(), std::nullopt);
    EXPECT_FALSE(called);
}

} // namespace

TEST_F(AccountServiceTest, ATokenWaitingForARefreshThatNeverEndsDoesNotKeepTheServiceAlive)
{
    auth->signIn();
    auto service = makeService();
    // Weak pointers let the test see when the objects die without keeping them alive itself.
    std::weak_ptr<TWKAccountService> watched = service;
    auto token = service->createAccountToken();
    std::weak_ptr<TWKAccountToken> watchedToken = token;
    token->refreshAsync([](bool) {}, false);
    ASSERT_EQ(auth->refreshes(), 1);
    EXPECT_EQ(token->owner(), service);
    token.reset();
    service.reset();
    // The manager drops the refresh without an answer (it was torn down): nothing may hold on to the rest.
    auth->dropWaitingSteps();
    // A strong reference from the pending refresh or its callback back to the token or the service
    // would form a cycle and keep one of these alive.
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(watchedToken.expired());
}
