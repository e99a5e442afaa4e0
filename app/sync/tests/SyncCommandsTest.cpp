/*
 * Runs the sync commands against a real project store and a signed-out, online account, and checks
 * the account's state, the shown errors, the projects and the drawing tools. A sign-in goes in
 * three steps: the command opens the screen, answerSignIn ends it, and a turn of the main run loop
 * does the first-launch check. The authentication double and the service double count or record
 * what is asked of them, so a test can also show that nothing was asked. The last test swaps the
 * real store for the asset kit double, because it counts the calls that reach the context and the
 * facade.
 */
#include "SyncTestSupport.h"

#include "app/sync/SyncCommands.h"
#include "kit/TWKCommandError.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/account/TWKAccountCommands.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "app/model/MarkingTool.h"
#include "platform/foundation/files/Bundle.h"
#include "kit/testing/RecordingPresenter.h"

#include <thread>

using namespace synctest;

namespace {

using kittest::RecordingPresenter;

// The account service with its two account requests recorded with the thread that asked.
class ServiceDouble : public TWKAccountService {
public:
    using TWKAccountService::TWKAccountService;
    // The completion is dropped, so the profile request stays unanswered and a test sees no more
    // than that it was made.
    void getFolivoProfileWithCompletionBlock(ProfileCompletion) override
    {
        profileThreads.push_back(std::this_thread::get_id());
    }
    void getQuotaWithCompletionBlock(RequestCompletion) override { quotaThreads.push_back(std::this_thread::get_id()); }
    // One entry per request, so comparing with a one-element vector checks both the number of
    // requests and the thread.
    std::vector<std::thread::id> profileThreads, quotaThreads;
};

// A real project store behind the model, the account signed out and online, a recording presenter.
class SyncCommandsTest : public ::testing::Test {
protected:
    // The fixture member is already constructed here, with its doubles installed; this replaces
    // the parts that must be real and builds the account without makeAccount, so f.service and
    // f.sync stay null.
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // The fixture's constructor shared its asset kit double; it is taken out before the store
        // is made.
        TWKAssetKit::setShared(nullptr);
        ns::ErrorPtr error;
        store = TWKAssetContext::createContextAtPath((f.dir / "store").string(), "U1", 1, nullptr, "PellocClient",
                                                     "application/vnd.voruza.pelloc.project+dcx", "metadata",
                                                     "voruzapelloc", "pelloc", {}, &error);
        ASSERT_TRUE(store) << (error ? error->description() : "");
        f.model = Model::createWithStoragePath((f.dir / "models").string(), 1, "PellocClient", "U1", nullptr, &error);
        f.model->setAssetContext(TWKAssetContextHandle(store));
        Model::setInstance(f.model);

        f.account = TWKAccountModel::create();
        // The account is passed as the service's delegate, where the fixture's makeAccount passes
        // an empty one.
        service = std::make_shared<ServiceDouble>(1, "PellocClient", f.account);
        f.account->setAccountService(service);
        f.account->setNetworkState(1);
        TWKAccountModel::setInstance(f.account);
        TWKErrorPresenter::setInstance(presenter);
    }
    // Turns still queued are run while the model and the store exist; the model, which was given
    // the store as its context, is let go before the store. The fixture's destructor runs after
    // this and finds the model gone.
    void TearDown() override
    {
        TWKErrorPresenter::setInstance(nullptr);
        ns::RunLoop::main().runUntilIdle();
        Model::setInstance(nullptr);
        f.model.reset();
        store.reset();
        ns::Bundle::setMainBundlePath("");
    }
    // The identity service lets the user in when the sign-in screen is answered.
    void answerSignIn(bool success)
    {
        // The tokens must be in place before the answer, since the answer may run the sign-in's
        // completion at once. A refused sign-in gets none.
        if (success)
            f.auth->setTokens("device-1", "access-1");
        f.auth->answer(success);
    }
    bool hasLaunched() { return f.model->appData()->appState()->hasLaunchedApplication(); }
    // A sign-in through the screen that succeeds; the first-launch check follows on a later turn.
    void signInOnce()
    {
        SyncCommands::signIn();
        answerSignIn(true);
        ns::RunLoop::main().runUntilIdle();
        EXPECT_TRUE(hasLaunched());
    }
    std::string projectName(std::int64_t index)
    {
        auto project = std::dynamic_pointer_cast<TWKProjectAsset>(store->rootCollection()->assetAtIndex(index));
        return project ? project->name() : "<none>";
    }

    // Declared first and so destroyed last: the store, service and presenter go before the doubles
    // and the directory they were set up with.
    SyncFixture f;
    std::shared_ptr<TWKAssetContext> store;
    std::shared_ptr<ServiceDouble> service;
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
};

TEST_F(SyncCommandsTest, SignInAndSignUpStartOnlyWhenSignedOut)
{
    for (TWKAuthenticationState state : {TWKAuthenticationState::SigningIn, TWKAuthenticationState::SignedIn}) {
        SCOPED_TRACE(static_cast<int>(state));
        // The state is forced without a screen, so both commands meet an account that is busy or
        // already in.
        f.account->setAuthenticationState(state);
        SyncCommands::signIn();
        SyncCommands::createVoruzaID();
        EXPECT_EQ(f.account->authenticationState(), state);
    }
    EXPECT_EQ(f.auth->logins() + f.auth->signUps() + f.auth->refreshes(), 0);
    EXPECT_TRUE(presenter->errors.empty());

    f.account->setAuthenticationState(TWKAuthenticationState::SignedOut);
    SyncCommands::createVoruzaID();
    EXPECT_EQ(f.account->authenticationState(), TWKAuthenticationState::SigningIn);
    // The sign-up is left unanswered; the fixture's destructor drops the waiting step.
    EXPECT_EQ(f.auth->signUps(), 1);
}

TEST_F(SyncCommandsTest, OfflineEachShowsOneNoNetworkErrorAndStartsNothing)
{
    // Plain function pointers are enough because the commands are static and take no arguments.
    struct Case {
        void (*command)();
        const char* text;
    };
    const Case cases[] = {{&SyncCommands::signIn, "Signing In Requires an Active Network Connection"},
                          {&SyncCommands::createVoruzaID, "Signing Up Requires an Active Network Connection"}};
    f.account->setNetworkState(0);
    for (const Case& c : cases) {
        // Cleared for each command, so the count of one below belongs to this command and not to
        // the one before.
        presenter->errors.clear();
        c.command();
        // An assertion rather than an expectation, because the next lines index the first error.
        ASSERT_EQ(presenter->errors.size(), 1u) << c.text;
        EXPECT_EQ(presenter->errors[0]->domain(), twk::kCommandErrorDomain);
        EXPECT_EQ(presenter->errors[0]->localizedDescription(), c.text);
        EXPECT_EQ(f.account->authenticationState(), TWKAuthenticationState::SignedOut);
    }
    EXPECT_EQ(f.auth->logins() + f.auth->signUps(), 0);
}

TEST_F(SyncCommandsTest, ACancelledSignInLeavesTheFirstLaunchFlag)
{
    SyncCommands::signIn();
    ASSERT_EQ(f.auth->logins(), 1);
    // The refusal sets no tokens; the run loop is still drained, so a first-launch check that was
    // queued by mistake would show up below.
    answerSignIn(false);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(f.account->authenticationState(), TWKAuthenticationState::SignedOut);
    EXPECT_FALSE(hasLaunched());
    EXPECT_EQ(store->rootCollection()->assetCount(), 0);
    EXPECT_TRUE(service->quotaThreads.empty());
}

TEST_F(SyncCommandsTest, TheFirstSignInMakesOneUnfocusedProjectInAnEmptyStore)
{
    SyncCommands::signIn();
    answerSignIn(true);
    EXPECT_EQ(f.account->authenticationState(), TWKAuthenticationState::SignedIn);
    // Proves that the answer alone does not do the check, which is why the run loop has to turn
    // before the store is examined.
    EXPECT_FALSE(hasLaunched()) << "the check follows on a later turn";
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(hasLaunched());
    ASSERT_EQ(store->rootCollection()->assetCount(), 1);
    EXPECT_EQ(projectName(0), "Project");
    // The project is created in the store but not opened in the model.
    EXPECT_FALSE(f.model->project());
    EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->objectForKey("appState").dictionary())
        << "the model was saved";

    // Later sign-ins find the flag set.
    SyncCommands::signOut();
    // The second sign-in goes through the same check with the flag already set: the count stays at
    // 1 instead of rising to 2.
    signInOnce();
    EXPECT_EQ(store->rootCollection()->assetCount(), 1);
}

TEST_F(SyncCommandsTest, TheFirstSignInWithProjectsOnlySetsTheFlag)
{
    ns::ErrorPtr error;
    // Made before the first sign-in, so the check finds a store that is not empty and must add no
    // "Project" beside "Trip".
    auto project = TWKProjectAsset::createProjectWithName("Trip", store->rootCollection(), &error);
    ASSERT_TRUE(project);
    ASSERT_FALSE(project->saveAndSyncNow(false));
    signInOnce();
    EXPECT_TRUE(hasLaunched());
    ASSERT_EQ(store->rootCollection()->assetCount(), 1);
    EXPECT_EQ(projectName(0), "Trip");
}

TEST_F(SyncCommandsTest, ACompletionOnAWorkerThreadRunsOnTheMainThread)
{
    SyncCommands::signIn();
    ASSERT_EQ(f.auth->logins(), 1);
    f.auth->setTokens("device-1", "access-1");
    // The answer is given on another thread. Joining before the vectors are read keeps the two
    // threads from touching them at the same time.
    std::thread worker([this] { f.auth->answer(true); });
    worker.join();
    EXPECT_TRUE(service->quotaThreads.empty()) << "nothing of the account data ran on the worker";
    EXPECT_TRUE(service->profileThreads.empty());
    // The main loop now runs what the worker's answer left for it; the thread recorded by both
    // requests must be this one.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(service->quotaThreads, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(service->profileThreads, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_TRUE(hasLaunched());
    EXPECT_EQ(store->rootCollection()->assetCount(), 1);
}

TEST_F(SyncCommandsTest, SignOutResetsTheToolsOnlyWhenSignedIn)
{
    auto& tools = f.model->appData()->appState()->availableMarkingTools();
    auto pen = tools.at(1);
    // Width 9 marks the pen as changed: it must survive the first sign-out, made while signed out,
    // and return to the default after the second.
    pen->setWidth(9);
    SyncCommands::signOut();
    EXPECT_EQ(pen->width(), 9) << "signed out: nothing";

    f.account->setAuthenticationState(TWKAuthenticationState::SignedIn);
    f.model->appData()->appState()->setCurrentMarkingTool(pen);
    pen->setColor({1, 0, 0, 1});
    SyncCommands::signOut();
    // Holds without a turn of the run loop, because the authentication double ends a sign-out at
    // once.
    EXPECT_EQ(f.account->authenticationState(), TWKAuthenticationState::SignedOut);
    EXPECT_EQ(pen->width(), pen->defaultWidth());
    EXPECT_EQ(pen->color(), MarkingTool::defaultColor());
    EXPECT_EQ(f.model->appData()->appState()->currentMarkingTool(), tools.at(0)) << "the pencil again";
}

} // namespace

namespace {

TEST(SyncCommandsOnContextTest, NetworkConditionAndImmediateSyncsReachTheContextAndFacade)
{
    SyncFixture f;
    f.startSignedIn();
    SyncCommands::setMinimumNetworkStateForSynchronizing(1);
    // The condition is already 1, so setting 1 is not passed on; the change to 2 gives the single
    // set counted below.
    EXPECT_EQ(f.context().networkStateSets, 0) << "the current value changes nothing";
    SyncCommands::setMinimumNetworkStateForSynchronizing(2);
    EXPECT_EQ(f.context().networkStateSets, 1);
    EXPECT_EQ(f.context().networkState, 2);

    SyncCommands::updateSyncAssets();
    EXPECT_EQ(f.context().updates, 1);
    // Counted from here, since starting the manager may have refreshed the facade already.
    const int refreshes = f.facade().refreshes;
    SyncCommands::updateDesignLibraries();
    EXPECT_EQ(f.facade().refreshes, refreshes + 1);

    // After a failed set-up there is no model: nothing happens.
    Model::setInstance(nullptr);
    // The shared model is gone but the fixture still owns its own, so the context's counter can be
    // read afterwards and must still be 1.
    SyncCommands::setMinimumNetworkStateForSynchronizing(1);
    SyncCommands::updateSyncAssets();
    SyncCommands::updateDesignLibraries();
    SyncCommands::verifyFirstLaunch();
    EXPECT_EQ(f.context().updates, 1);
}

} // namespace
