/*
 * Drives the sync manager through a table of scenarios, each on its own fixture, and checks what
 * it asks of the doubles for the context, the facade, the clouds and the authentication. The
 * manager is mostly moved indirectly: a test changes the account's state, network or default
 * cloud, or lets the context report something, and the manager reacts. Requests wait until the
 * test answers them, and time passes on a manual clock, so retry delays are checked to the second
 * without waiting. The order of set-up matters: tokens first, then account, model and manager,
 * because each step uses the one before. A separate test at the end runs a manager with no model
 * at all.
 */
#include "SyncTestSupport.h"

#include "kit/TWKModelTask.h"
#include "kit/TWKModelTaskQueue.h"

#include <functional>
#include <ostream>

using namespace synctest;

namespace {

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. A failed assertion inside run leaves just that function, which ends the case
// because nothing follows it.
struct Case {
    const char* name;
    std::function<void(SyncFixture&)> run;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of Case; without it a
// failing parameter would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

const Case kCases[] = {
    {"OneCloudAndAnotherUsersContextResetsItAndRefreshesTheLibraries",
     [](SyncFixture& f) {
         // Set before makeAccount, because the account's service takes the tokens that the double
         // holds when it is created.
         f.auth->setTokens("device-1", "access-1");
         f.makeAccount("U1", f.cloudA);
         // The context belongs to "OLD" while the account is "U1": this mismatch is what the
         // sign-in has to resolve.
         f.makeModel("OLD", f.cloudA);
         f.appState().setCurrentBrushesLibraryGUID("L-old");
         f.makeSyncManager();
         f.sync->start();
         // The kit keeps a list of the contexts it made. Starting while signed out adds none; the
         // sign-in below adds the second, and f.context() then means the new one.
         ASSERT_EQ(f.kit->contexts.size(), 1u);

         f.account->setAuthenticationState(TWKAuthenticationState::SignedIn);
         ASSERT_EQ(f.kit->contexts.size(), 2u);
         EXPECT_EQ(f.context().userId(), "U1");
         EXPECT_EQ(f.context().cloud(), f.cloudA);
         EXPECT_TRUE(f.kit->contexts[0]->isShutDown);
         EXPECT_EQ(f.facade().refreshes, 1);
         // The chosen library belonged to the former context, so its GUID is cleared together with
         // it.
         EXPECT_EQ(f.appState().currentBrushesLibraryGUID(), "");
         // The manager is registered again, with only brushes asked for.
         auto options = f.libraries.manager().delegateOptions();
         ASSERT_EQ(options.size(), 1u);
         EXPECT_EQ(options[0].elementTypesFilter(),
                   std::vector<std::string>{"application/vnd.voruza.element.brush+dcx"});
         EXPECT_EQ(f.libraries.manager().registrationLog(),
                   (std::vector<std::string>{"register", "deregister", "register"}));
         // The new context and the storage session got the token.
         ASSERT_FALSE(f.context().tokens.empty());
         ASSERT_TRUE(f.context().tokens.back());
         EXPECT_EQ(f.context().tokens.back()->getToken(), "access-1");
         EXPECT_EQ(f.storageToken(f.cloudA), "access-1");
     }},
    {"SameUserAndCloudKeepsTheContextAndTellsTheFacade",
     [](SyncFixture& f) {
         f.auth->setTokens("device-1", "access-1");
         f.makeAccount("U1", f.cloudA);
         f.makeModel("U1", f.cloudA);
         f.makeSyncManager();
         f.sync->start();
         f.account->setAuthenticationState(TWKAuthenticationState::SignedIn);
         // User and cloud both match, so no second context is made. The facade is handed the cloud
         // once and its libraries are not refreshed.
         EXPECT_EQ(f.kit->contexts.size(), 1u);
         EXPECT_EQ(f.facade().cloudUpdates, std::vector<std::shared_ptr<VoruzaCloud>>{f.cloudA});
         EXPECT_EQ(f.facade().refreshes, 0);
         ASSERT_FALSE(f.context().tokens.empty());
         EXPECT_TRUE(f.context().tokens.back());
     }},
    {"SeveralCloudsWaitForADefaultCloud",
     [](SyncFixture& f) {
         // Two clouds and no default leave the choice open, so the sign-in alone must not replace
         // the context of "OLD".
         f.clouds->list = {f.cloudA, f.cloudB};
         f.auth->setTokens("device-1", "access-1");
         f.makeAccount("U1", nullptr);
         f.makeModel("OLD", f.cloudA);
         f.makeSyncManager();
         f.sync->start();
         f.account->setAuthenticationState(TWKAuthenticationState::SignedIn);
         EXPECT_EQ(f.kit->contexts.size(), 1u) << "left alone until a default cloud is set";
         EXPECT_EQ(f.context().userId(), "OLD");

         // The default cloud settles the choice: the context is replaced now, on cloud B, with no
         // further sign-in.
         f.account->setDefaultCloud(f.cloudB);
         ASSERT_EQ(f.kit->contexts.size(), 2u);
         EXPECT_EQ(f.context().userId(), "U1");
         EXPECT_EQ(f.context().cloud(), f.cloudB);
         EXPECT_EQ(f.storageToken(f.cloudB), "access-1");
     }},
    {"RejectedTokenOfflineOnlySetsTheFlagUntilTheNetworkReturns",
     [](SyncFixture& f) {
         f.auth->setTokens("device-1", "access-1");
         f.startSignedIn();
         // The service already has a token of its own: a refresh leaves it.
         f.cloudA->sessionForService(4)->serviceForSchemaId(std::nullopt)->setAuthToken("session-own");
         f.account->setNetworkState(0);
         // The report goes through the model, whose context delegate is the manager. Offline it
         // just sets the flag and sends no request.
         f.model->TWKAssetContextTokenInvalid(f.context());
         EXPECT_TRUE(f.sync->tokenNeedsRefresh());
         EXPECT_EQ(f.auth->refreshes(), 0);

         // The double's token changes before the refresh is answered, so "access-2" in the context
         // can come from this refresh alone.
         f.auth->setTokens("device-1", "access-2");
         f.account->setNetworkState(1);
         EXPECT_EQ(f.auth->refreshes(), 1);
         EXPECT_TRUE(f.sync->isRefreshingToken());
         f.model->TWKAssetContextTokenInvalid(f.context());
         EXPECT_EQ(f.auth->refreshes(), 1) << "one refresh at a time";

         // The context has received tokens before; the successful answer must add exactly one
         // more.
         const auto given = f.context().tokens.size();
         f.auth->answer(true);
         EXPECT_FALSE(f.sync->tokenNeedsRefresh());
         EXPECT_FALSE(f.sync->isRefreshingToken());
         ASSERT_EQ(f.context().tokens.size(), given + 1);
         EXPECT_EQ(f.context().tokens.back()->getToken(), "access-2");
         EXPECT_EQ(f.storageToken(f.cloudA), "session-own");
     }},
    {"FailedRefreshRetriesAfterAMinuteUntilASignOut",
     [](SyncFixture& f) {
         // Signed in with a device token but no access token, so the first refresh goes out as
         // soon as the manager starts.
         f.auth->setTokens("device-1", std::nullopt);
         f.startSignedIn();
         EXPECT_TRUE(f.sync->tokenNeedsRefresh());
         ASSERT_EQ(f.auth->refreshes(), 1);

         f.auth->answer(false);
         // The retry is due 60 seconds after the failure: at 59 the count is still 1, and one
         // second later it is 2.
         f.runFor(59);
         EXPECT_EQ(f.auth->refreshes(), 1);
         f.runFor(1);
         ASSERT_EQ(f.auth->refreshes(), 2);

         f.auth->answer(false);
         // The sign-out falls halfway through the second wait. The next 120 seconds run well past
         // the moment the retry was due, and the count stays at 2.
         f.runFor(30);
         f.account->setAuthenticationState(TWKAuthenticationState::SignedOut);
         f.runFor(120);
         EXPECT_EQ(f.auth->refreshes(), 2);
         EXPECT_FALSE(f.sync->tokenNeedsRefresh());
         EXPECT_FALSE(f.sync->accountToken());
         ASSERT_FALSE(f.context().tokens.empty());
         // The last token handed to the context is an empty one, which takes the old token away
         // from it.
         EXPECT_FALSE(f.context().tokens.back());
     }},
    {"LosingTheNetworkCancelsTheRetryAndItsReturnRefreshesAtOnce",
     [](SyncFixture& f) {
         f.auth->setTokens("device-1", std::nullopt);
         f.startSignedIn();
         f.auth->answer(false);
         f.account->setNetworkState(0);
         // Twice the retry delay passes offline, and the count stays at the first refresh.
         f.runFor(120);
         EXPECT_EQ(f.auth->refreshes(), 1);
         // State 2 counts as a network as well as state 1. The clock does not move here, so the
         // second refresh comes from the network's return and not from a delay.
         f.account->setNetworkState(2);
         EXPECT_EQ(f.auth->refreshes(), 2);
     }},
    {"WithoutAnAccountTokenNoRefreshIsLeftOutstanding",
     [](SyncFixture& f) {
         f.auth->setTokens("device-1", std::nullopt);
         f.makeAccount("U1", f.cloudA);
         auto service = f.account->accountService();
         // Taken away before the manager exists, so start() finds a signed-in account without a
         // service. The need for a token is noted, but no refresh is marked as running, which
         // would otherwise block later ones.
         f.account->setAccountService(nullptr);
         f.makeModel("U1", f.cloudA);
         f.account->setAuthenticationState(TWKAuthenticationState::SignedIn);
         f.makeSyncManager();
         f.sync->start();
         EXPECT_TRUE(f.sync->tokenNeedsRefresh());
         EXPECT_FALSE(f.sync->isRefreshingToken()) << "nothing could answer such a refresh";

         // Once the account has its service again, the network's return refreshes.
         f.account->setAccountService(service);
         // The network state is already 1, so it must drop to 0 first for its return to be a
         // change.
         f.account->setNetworkState(0);
         f.account->setNetworkState(1);
         EXPECT_EQ(f.auth->refreshes(), 1);
         EXPECT_TRUE(f.sync->isRefreshingToken());
     }},
    {"FailedCloudListRetriesAfterThirtySeconds",
     [](SyncFixture& f) {
         f.startSignedIn();
         // The list holds the requests still waiting for an answer; answering one removes it, so
         // an empty list means no retry has been made yet.
         ASSERT_EQ(f.clouds->refreshes.size(), 1u);
         f.clouds->answerRefresh(false);
         // 29 seconds are too few and the thirtieth brings the retry.
         f.runFor(29);
         EXPECT_TRUE(f.clouds->refreshes.empty());
         f.runFor(1);
         ASSERT_EQ(f.clouds->refreshes.size(), 1u);

         // The default is the context's cloud: it stays the account's default and access is fine.
         f.clouds->answerRefresh(true);
         EXPECT_EQ(f.account->defaultCloud(), f.cloudA);
         EXPECT_FALSE(f.account->cloudAccessExpired());

         // Another cloud than the context's: access to this one has expired.
         f.clouds->current = f.cloudB;
         f.sync->refreshClouds();
         f.clouds->answerRefresh(true);
         EXPECT_TRUE(f.account->cloudAccessExpired());

         // Signed out meanwhile: a failure is not retried.
         f.sync->refreshClouds();
         f.account->setAuthenticationState(TWKAuthenticationState::SignedOut);
         f.clouds->answerRefresh(false);
         f.runFor(60);
         EXPECT_TRUE(f.clouds->refreshes.empty());
     }},
    {"MergesRunOnlyOnTheProjectListWithAnEmptyQueue",
     [](SyncFixture& f) {
         f.startSignedIn();
         // An empty project is enough, since the test only counts the merges that reach the
         // context.
         auto project = std::shared_ptr<TWKAnyProjectAsset>();
         f.model->setAppMode(AppMode::Drawing);
         f.model->TWKAssetContextDownloadedChanges(f.context(), project);
         EXPECT_TRUE(f.context().merged.empty());
         EXPECT_EQ(f.context().mergeAlls, 0);

         auto task = std::make_shared<TWKModelTask>();
         TWKModelTaskQueue::mainQueue()->scheduleTask(task);
         // Changing to the project list would start the merge of everything, but the queued task
         // holds it back; finishing the task lets it run, with no other event needed.
         f.model->setAppMode(AppMode::Organizer);
         EXPECT_EQ(f.context().mergeAlls, 0) << "a task is still queued";
         task->finish();
         EXPECT_EQ(f.context().mergeAlls, 1);

         // List showing and queue empty: a single download is now merged at once, unlike the same
         // report made while drawing.
         f.model->TWKAssetContextDownloadedChanges(f.context(), project);
         EXPECT_EQ(f.context().merged.size(), 1u);
     }},
    {"FirstSyncWithoutLibrariesMakesMyLibraryCurrent",
     [](SyncFixture& f) {
         f.startSignedIn();
         f.sync->syncFinished();
         // There is neither a current nor a default library, so one is created, synced once and
         // made current under the GUID the double gave it.
         EXPECT_EQ(f.libraries.manager().createdNames(), std::vector<std::string>{"My Library"});
         EXPECT_EQ(f.libraries.manager().syncCount(), 1);
         EXPECT_EQ(f.appState().currentBrushesLibraryGUID(), "created-1");

         // With a current library, or an existing default, nothing new is made.
         f.sync->syncFinished();
         // With the current library cleared but a default present, the default is taken over; the
         // count of created libraries stays at 1.
         f.appState().setCurrentBrushesLibraryGUID("");
         f.libraries.manager().setDefaultLibrary(f.libraries.manager().addLibrary("L-default"));
         f.sync->syncFinished();
         EXPECT_EQ(f.libraries.manager().createdNames().size(), 1u);
         EXPECT_EQ(f.appState().currentBrushesLibraryGUID(), "L-default");

         // Signed out: nothing.
         f.appState().setCurrentBrushesLibraryGUID("");
         f.account->setAuthenticationState(TWKAuthenticationState::SignedOut);
         f.sync->syncFinished();
         EXPECT_EQ(f.appState().currentBrushesLibraryGUID(), "");
     }},
    {"DeletingOrUnsharingTheCurrentLibraryClearsItsGUID",
     [](SyncFixture& f) {
         f.startSignedIn();
         f.appState().setCurrentBrushesLibraryGUID("L1");
         // Events about another library must leave the current one alone; the same two events for
         // "L1" each clear it.
         f.sync->libraryWasDeleted("L2");
         f.sync->libraryWasUnshared("L2", "Other");
         EXPECT_EQ(f.appState().currentBrushesLibraryGUID(), "L1");
         f.sync->libraryWasDeleted("L1");
         EXPECT_EQ(f.appState().currentBrushesLibraryGUID(), "");
         f.appState().setCurrentBrushesLibraryGUID("L1");
         f.sync->libraryWasUnshared("L1", "Shared");
         EXPECT_EQ(f.appState().currentBrushesLibraryGUID(), "");
     }},
};

class SyncManagerCases : public ::testing::TestWithParam<Case> {};

TEST_P(SyncManagerCases, Run)
{
    // Built afresh for each case, so clock, doubles and shared instances do not carry over from
    // one scenario to the next.
    SyncFixture fixture;
    GetParam().run(fixture);
}

// Uses the case's own name in place of an index, which lets a single scenario be chosen with a
// test filter.
INSTANTIATE_TEST_SUITE_P(Table, SyncManagerCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// After a failed set-up there is no model, context or facade: nothing the manager does may fail.
TEST(SyncManagerTest, WithoutModelOrContextEveryCallIsHarmless)
{
    // makeModel is left out on purpose of the scenario, so f.context() and f.facade() must not be
    // used in this test.
    SyncFixture f;
    f.auth->setTokens("device-1", std::nullopt);
    f.makeAccount("U1", f.cloudA);
    f.account->setAuthenticationState(TWKAuthenticationState::SignedIn);
    // Held by this variable and not set as the shared instance, so that the reset below lets go of
    // the test's reference.
    auto sync = SyncManager::create();
    sync->start();
    sync->mergeAllDownloadedProjects();
    sync->syncFinished();
    sync->libraryWasDeleted("L1");
    sync->updateCloud();
    f.clouds->answerRefresh(true);
    EXPECT_TRUE(f.account->cloudAccessExpired()) << "no context holds the default cloud";
    EXPECT_EQ(f.auth->refreshes(), 1);
    // The refresh is still waiting when the manager goes. Its failure arrives afterwards, and
    // twice the retry delay brings no second request.
    sync.reset();
    f.auth->answer(false);
    f.runFor(120);
    EXPECT_EQ(f.auth->refreshes(), 1) << "a manager that has gone retries nothing";
}

} // namespace
