/*
 * Checks the account commands against a real model whose service holds the quota and profile
 * requests until the test answers them. The fixture signs in, creates the model, gives it the
 * service double and installs it as the shared instance, which is where the static commands find
 * it. Tests then issue a command, answer the held request or the authentication double, and look
 * at the model's state, its notices and the stored defaults. Holding the requests lets a test put
 * a sign-out or a failed refresh between a question and its answer.
 */
#include "AccountTestSupport.h"

#include "kit/account/TWKAccountCommands.h"
#include "kit/account/TWKFolivoUser.h"
#include "publish/base/content/VoruzaPublishUser.h"

using namespace accounttest;

namespace {

// The account service with its two requests held until the test answers them.
class ServiceDouble : public TWKAccountService {
public:
    using TWKAccountService::TWKAccountService;
    void getFolivoProfileWithCompletionBlock(ProfileCompletion completion) override
    {
        profileRequests.push_back(std::move(completion));
    }
    void getQuotaWithCompletionBlock(RequestCompletion completion) override
    {
        quotaRequests.push_back(std::move(completion));
    }
    // Answers the oldest held request. On an empty queue the assertion fails the test and returns
    // before front() is reached.
    void answerQuota(const ns::DictionaryPtr& result, const ns::ErrorPtr& error = nullptr)
    {
        ASSERT_FALSE(quotaRequests.empty());
        // The completion is copied out and removed before it runs, so a request it makes in turn
        // is not mixed up with the one being answered.
        auto completion = quotaRequests.front();
        quotaRequests.erase(quotaRequests.begin());
        completion(result, error);
    }
    std::vector<ProfileCompletion> profileRequests;
    std::vector<RequestCompletion> quotaRequests;
};

class AccountCommandsTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // The sign-in comes before the model is created, because creation reads the stored
        // sign-in.
        auth->signIn();
        model = TWKAccountModel::createWithClientID("PellocClient", "secret", "state", 1, nullptr);
        // The model is passed as the service's delegate, so the sign-in outcomes reported by the
        // service reach the same model the commands change.
        service = std::make_shared<ServiceDouble>(1, "PellocClient", model);
        model->setAccountService(service);
        TWKAccountModel::setInstance(model);
    }
    static ns::DictionaryPtr quota(double used, double available, double total)
    {
        return ns::Dictionary::create({{"storage_used", ns::Value(used)},
                                       {"storage_available", ns::Value(available)},
                                       {"storage_quota", ns::Value(total)}});
    }

    std::shared_ptr<TWKAccountModel> model;
    std::shared_ptr<ServiceDouble> service;
};

TEST_F(AccountCommandsTest, SignInPassesThroughOneAndAnswersTheOutcome)
{
    using State = TWKAuthenticationState;
    // States are recorded at each notice, so a passing SigningIn is caught even though the final
    // state hides it.
    std::vector<State> states;
    auto observer =
        ns::ClassObject::named("TWKAccountModel")->addObserver("instance.authenticationState", [&](auto&&...) {
            states.push_back(model->authenticationState());
        });
    std::vector<bool> outcomes;
    TWKAccountCommands::signInWithCompletionBlock([&](bool outcome) { outcomes.push_back(outcome); });
    EXPECT_EQ(model->authenticationState(), TWKAuthenticationState::SigningIn);
    EXPECT_TRUE(model->promptUserWithLoginUI());
    auth->answer(true);
    EXPECT_EQ(states, (std::vector<State>{State::SigningIn, State::SignedIn}));
    EXPECT_EQ(outcomes, std::vector<bool>{true});

    // Signed out, the screen is cancelled: NO, and back to 0.
    auth->signOut();
    // The service keeps a last device token of its own, so it is cleared along with the double's
    // sign-in.
    model->accountService()->setLastDeviceToken(std::nullopt);
    // Only the states are cleared. The outcomes go on collecting, which is why the last check
    // expects true followed by false.
    states.clear();
    TWKAccountCommands::createIDWithCompletionBlock([&](bool outcome) { outcomes.push_back(outcome); });
    ASSERT_EQ(auth->signUps(), 1);
    auth->answer(false, 1);
    EXPECT_EQ(states, (std::vector<State>{State::SigningIn, State::SignedOut}));
    EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
}

TEST_F(AccountCommandsTest, SignOutIsImmediateAndLaterAnswersAreDropped)
{
    // A non-zero value makes the reset to 0 at sign-out visible.
    model->setStorageUsed(5);
    TWKAccountCommands::updateAllAccountData();
    ASSERT_EQ(service->quotaRequests.size(), 1u);
    ASSERT_EQ(service->profileRequests.size(), 1u);

    model->setCloudAccessExpired(true);
    TWKAccountCommands::signOut();
    EXPECT_EQ(model->authenticationState(), TWKAuthenticationState::SignedOut);
    EXPECT_FALSE(model->cloudAccessExpired());
    EXPECT_EQ(model->storageUsed(), 0);
    EXPECT_EQ(auth->logouts(), 1);
    // The logout is still waiting here although the model already says SignedOut: the state does
    // not wait for the logout to finish.
    EXPECT_TRUE(auth->hasWaitingLogouts());

    // Both answers arrive after the sign-out and carry usable data. Had the quota been accepted,
    // storageQuota would be 3 instead of 0.
    service->answerQuota(quota(1, 2, 3));
    service->profileRequests.front()(VoruzaPublishUser::create(), nullptr);
    EXPECT_EQ(model->storageQuota(), 0);
    EXPECT_EQ(model->folivoUser(), nullptr);
    auth->finishLogouts();
    EXPECT_EQ(model->authenticationState(), TWKAuthenticationState::SignedOut);

    // Signed out, the commands ask for nothing.
    TWKAccountCommands::updateAllAccountData();
    TWKAccountCommands::setDefaultCloud(cloud("C1"));
    // The earlier request was taken out when it was answered, so an empty queue means that neither
    // command added one.
    EXPECT_TRUE(service->quotaRequests.empty());
}

TEST_F(AccountCommandsTest, QuotaNumbersPassThroughSinglePrecisionAndGetOneRetry)
{
    TWKAccountCommands::updateAccountQuotaData();
    // 16777217 is 2^24 + 1, which a float cannot hold, so it comes back as 16777216. 1000.5 and
    // 3e9 (5859375 times 512) fit a float exactly and pass unchanged.
    service->answerQuota(quota(16777217.0, 1000.5, 3e9));
    EXPECT_EQ(model->storageUsed(), 16777216.0);
    EXPECT_EQ(model->storageRemaining(), 1000.5);
    EXPECT_EQ(model->storageQuota(), double(float(3e9)));

    // No access token: one silent refresh, one repeat, and a second failure ends it.
    TWKAccountCommands::updateAccountQuotaData();
    service->answerQuota(nullptr, TWKAccountService::noAccessTokenError());
    ASSERT_EQ(auth->refreshes(), 1);
    // The refresh itself fails, yet the quota is asked for once more, as the queue shows next.
    auth->answer(false, 5);
    ASSERT_EQ(service->quotaRequests.size(), 1u);
    service->answerQuota(nullptr, TWKAccountService::noAccessTokenError());
    // The count is still 1, so the second missing token started no further refresh.
    EXPECT_EQ(auth->refreshes(), 1);
    EXPECT_TRUE(service->quotaRequests.empty());

    // Other errors are dropped without a retry.
    TWKAccountCommands::updateAccountQuotaData();
    service->answerQuota(nullptr, ns::Error::create("VoruzaNetworkErrorDomain", 1));
    EXPECT_EQ(auth->refreshes(), 1);
    EXPECT_TRUE(service->quotaRequests.empty());
    // The figure from the first answer remains: failed requests do not clear the stored quota.
    EXPECT_EQ(model->storageUsed(), 16777216.0);
}

TEST_F(AccountCommandsTest, DefaultCloudSwitchesAskForTheQuotaOnlyOfPublicClouds)
{
    struct Case {
        const char* name;
        std::shared_ptr<VoruzaCloud> cloud;
        std::size_t requests;
    };
    // Clearing the default cloud asks for the quota just as a public cloud does; a private one
    // does not.
    const std::vector<Case> cases = {{"private", cloud("P", true), 0}, {"public", cloud("C"), 1}, {"none", nullptr, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The requests are never answered here, so they are cleared to let each case count its
        // own.
        service->quotaRequests.clear();
        TWKAccountCommands::setDefaultCloud(c.cloud);
        EXPECT_EQ(model->defaultCloud(), c.cloud);
        EXPECT_EQ(clouds->current, c.cloud);
        EXPECT_EQ(service->quotaRequests.size(), c.requests);
    }
}

TEST_F(AccountCommandsTest, LostCloudAccessIsReportedOnceAndProfilesAreStored)
{
    int notices = 0;
    auto observer =
        ns::ClassObject::named("TWKAccountModel")->addObserver("instance.cloudAccessExpired", [&](auto&&...) {
            ++notices;
        });
    TWKAccountCommands::cloudAccessHasExpired();
    // The flag is already set, so the second call must post no notice.
    TWKAccountCommands::cloudAccessHasExpired();
    EXPECT_TRUE(model->cloudAccessExpired());
    EXPECT_EQ(notices, 1);
    observer.disconnect();

    TWKAccountCommands::updateAccountProfileData();
    auto user = VoruzaPublishUser::create();
    // The id is a number in the network's object and becomes the text "42" in the record, while
    // currentUser() below still answers the number 42.
    user->uniqueID = 42;
    user->displayName = "Ada";
    ASSERT_EQ(service->profileRequests.size(), 1u);
    service->profileRequests.front()(user, nullptr);
    ASSERT_TRUE(model->folivoUser());
    EXPECT_EQ(model->folivoUser()->userId, "42");
    auto stored = ns::UserDefaults::standardUserDefaults()->dictionaryForKey(TWKAccountModelFolivoProfileKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->objectForKey("display_name"), ns::Value("Ada"));
    // The network's screens know the same person, until the sign-out forgets them.
    auto me = VoruzaPublishUser::currentUser();
    ASSERT_TRUE(me);
    EXPECT_EQ(me->uniqueID, ns::Value(42));
    EXPECT_EQ(me->displayName, std::optional<std::string>("Ada"));
    // The sign-out must also clear the current user held by the network's own class, not just the
    // model's record.
    TWKAccountCommands::signOut();
    EXPECT_EQ(VoruzaPublishUser::currentUser(), nullptr);
}

} // namespace
