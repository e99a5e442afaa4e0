/*
 * Checks the account model from creation to sign-out: how it reads a stored sign-in, follows
 * service, cloud and network notices, and keeps the profile and avatar on disk. Tests prepare the
 * doubles first and then install a model, because creation already reads the sign-in, the current
 * cloud and the reachability flags. Notice counters are attached after that, so what creation
 * posts is not counted. Notices that arrive through the main run loop need the loop turned before
 * the result can be checked. A last test covers the person record's dictionary form without the
 * model.
 */
#include "AccountTestSupport.h"

#include "kit/Paths.h"
#include "kit/account/TWKFolivoUser.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "publish/base/content/VoruzaPublishUser.h"

#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/graphics/Image.h"
#include "platform/net/Reachability.h"

#include <jpeglib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace accounttest;

namespace {

// The model properties whose change notices the tests count, looked up by these names in
// InstanceNotices.
const std::vector<std::string> kKeys = {"authenticationState",
                                        "networkState",
                                        "authenticationExpired",
                                        "cloudAccessExpired",
                                        "defaultCloud",
                                        "storageUsed",
                                        "userId",
                                        "folivoUser",
                                        "folivoUserImage"};

class AccountModelTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // The provider is in place before a test creates a model, since the model reads the
        // network state on creation.
        ns::setReachabilityProvider(reachability);
    }
    void TearDown() override
    {
        AccountTest::TearDown();
        // Taking the provider out keeps this test's flags from reaching the next one.
        ns::setReachabilityProvider(nullptr);
    }
    // Creates a model and makes it the shared instance in place of an earlier one. A test calls it
    // again to see how creation reacts to changed stored data.
    std::shared_ptr<TWKAccountModel> install(TWKEnvironment environment = 1)
    {
        auto model = TWKAccountModel::createWithClientID(
            "PellocClient", "secret-not-logged", "state-1", environment,
            ns::Dictionary::create({{kTWKAccountModelRedirectURL, ns::Value("pelloc://signed-in")}}));
        TWKAccountModel::setInstance(model);
        return model;
    }
    static std::string avatarPath() { return twk::UserProfileImageFilePath(); }
    // Leaves behind what an earlier signed-in run would have: a profile in the defaults and an
    // avatar file. The avatar's content is not an image, as the tests that use this look only at
    // whether the file exists.
    void writeStoredProfileAndAvatar()
    {
        auto stored = TWKFolivoUser::create();
        stored->userId = "7";
        ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(stored->toDictionary()),
                                                            TWKAccountModelFolivoProfileKey);
        // An output stream does not create directories, so without this the avatar would silently
        // not be written.
        std::filesystem::create_directories(std::filesystem::path(avatarPath()).parent_path());
        std::ofstream(avatarPath()) << "old avatar";
    }

    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
};

TEST_F(AccountModelTest, CreationWiresTheManagerAndReadsTheSignInFromIt)
{
    // Environment 0 selects endpoint 2, and environment 1 selects endpoint 1.
    for (TWKEnvironment environment : {0, 1}) {
        auto model = install(environment);
        EXPECT_EQ(auth->endpoint(), environment == 0 ? 2 : 1);
    }
    EXPECT_EQ(auth->clientID(), "PellocClient");
    EXPECT_EQ(auth->switchability(), 1);
    EXPECT_EQ(auth->redirectURL(), "pelloc://signed-in");
    EXPECT_EQ(auth->loginDelegate().get(), TWKAccountModel::instance().get());
    ASSERT_TRUE(auth->deviceIDSet());
    EXPECT_FALSE(auth->deviceIDSet()->empty());

    // Without a device token: signed out, no default cloud anywhere, nothing of a profile left.
    writeStoredProfileAndAvatar();
    // A cloud is set beforehand so that the check for null below proves creation cleared it,
    // rather than finding nothing to begin with.
    clouds->current = cloud("C1");
    auto model = install();
    EXPECT_EQ(model->authenticationState(), TWKAuthenticationState::SignedOut);
    EXPECT_EQ(model->defaultCloud(), nullptr);
    EXPECT_EQ(clouds->current, nullptr);
    EXPECT_EQ(clouds->cacheReloads, 0);
    EXPECT_EQ(model->storageUsed() + model->storageRemaining() + model->storageQuota(), 0);
    EXPECT_EQ(model->userId(), std::nullopt);
    EXPECT_EQ(model->folivoUser(), nullptr);
    EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->objectForKey(TWKAccountModelFolivoProfileKey).isNull());
    EXPECT_FALSE(std::filesystem::exists(avatarPath()));
    ASSERT_TRUE(model->accountService());
    // Each call makes a new token object, so two holders do not share one and its single stored
    // callback.
    EXPECT_NE(model->getAccountToken(), model->getAccountToken());

    // With one: signed in, the identity profile, the clouds reloaded and the stored portfolio profile read.
    auth->signIn();
    // The signed-out creation above dropped both the cloud and the stored profile, so they are set
    // up again before the next model.
    clouds->current = cloud("C1");
    writeStoredProfileAndAvatar();
    model = install();
    EXPECT_EQ(model->authenticationState(), TWKAuthenticationState::SignedIn);
    EXPECT_EQ(model->userId(), "U1@VoruzaID");
    EXPECT_EQ(model->profileEmail(), "ada@example.com");
    EXPECT_EQ(model->defaultCloud(), clouds->current);
    EXPECT_EQ(clouds->cacheReloads, 1);
    ASSERT_TRUE(model->folivoUser());
    EXPECT_EQ(model->folivoUser()->userId, "7");
    // Once signed in there is nothing to prompt for, and dismissing the login screens is still
    // answered with true.
    EXPECT_TRUE(model->promptUserWithLoginUI() == false && model->handleDismissLoginUI());
}

TEST_F(AccountModelTest, TheStoredSignInIsReadOnceTheKeychainAnswersAndCreationNeverWaitsForIt)
{
    // One row for each answer the keychain can give. stateAfter is the numeric authentication
    // state, 2 for signed in and 0 for signed out, and portfolioKept tells whether the stored
    // profile and avatar outlive the answer.
    struct Case {
        const char* name;
        bool stored;
        long stateAfter;
        bool portfolioKept;
    };
    for (const Case& c : {Case{"a sign-in stored", true, 2, true}, Case{"none stored", false, 0, false}}) {
        SCOPED_TRACE(c.name);
        // The double carries its sign-in over from one case to the next, so the second case has to
        // undo the first.
        if (c.stored)
            auth->signIn();
        else
            auth->signOut();
        // The object is kept in a local so that the later checks can tell whether the model ends
        // up with this very cloud.
        const auto stored = cloud("C1");
        clouds->current = stored;
        clouds->cacheReloads = 0;
        writeStoredProfileAndAvatar();
        auth->setStoredSignInAnswer(AuthDouble::StoredSignInAnswer::WhenAnswered);
        // The double's read count is compared with this starting value, so reads made by earlier
        // models do not matter.
        const int readsBefore = auth->deviceTokenReads();

        // Created while the keychain has not answered: the manager wired, signed out, nothing asked of the
        // store, nothing stored dropped, no service yet.
        auto model = install();
        EXPECT_EQ(auth->loginDelegate().get(), model.get());
        EXPECT_EQ(auth->clientID(), "PellocClient");
        EXPECT_EQ(model->authenticationState(), TWKAuthenticationState::SignedOut);
        EXPECT_EQ(auth->deviceTokenReads(), readsBefore);
        EXPECT_EQ(model->userId(), std::nullopt);
        // No service exists until the answer has been handled, which makes accountService() the
        // signal that the wait below watches.
        EXPECT_EQ(model->accountService(), nullptr);
        // An unanswered keychain is not the same as no sign-in. If creation treated it so, a
        // signed-in user would lose the cloud, the profile and the avatar at this point.
        EXPECT_EQ(clouds->current, stored);
        EXPECT_FALSE(ns::UserDefaults::standardUserDefaults()->objectForKey(TWKAccountModelFolivoProfileKey).isNull());
        EXPECT_TRUE(std::filesystem::exists(avatarPath()));

        // The answer comes on the main run loop and the model reads what is stored then.
        auth->answerStoredSignIn();
        // The answer is handled on the main run loop, so the loop has to turn before the model can
        // change.
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return model->accountService() != nullptr; }));
        EXPECT_GT(auth->deviceTokenReads(), readsBefore);
        EXPECT_EQ(model->authenticationState(), static_cast<TWKAuthenticationState>(c.stateAfter));
        EXPECT_EQ(model->userId(), c.stored ? std::optional<std::string>("U1@VoruzaID") : std::nullopt);
        // The clouds are reloaded only for a stored sign-in. Without one the default cloud becomes
        // null and the profile and avatar are removed, but not before the answer.
        EXPECT_EQ(clouds->cacheReloads, c.stored ? 1 : 0);
        EXPECT_EQ(model->defaultCloud(), c.stored ? stored : nullptr);
        EXPECT_EQ(model->folivoUser() != nullptr, c.portfolioKept);
        EXPECT_EQ(std::filesystem::exists(avatarPath()), c.portfolioKept);
    }
}

TEST_F(AccountModelTest, ServiceNoticesMoveTheStateAndNotifyOnTheClass)
{
    // The sign-in is not about the states tested here, since each case sets its own starting
    // state.
    auth->signIn();
    auto model = install();
    InstanceNotices notices(kKeys);
    auto& service = *model->accountService();

    // Each row starts in stateBefore, delivers one notice and gives the state, the number of state
    // notices and the expiry flag expected afterwards. The states are 0 signed out, 1 signing in
    // and 2 signed in.
    struct Case {
        const char* name;
        long stateBefore;
        std::function<void()> notice;
        long stateAfter;
        int stateNotices;
        bool expiredAfter;
    };
    // A failure ends a sign-in under way (1 to 0) but does not sign out a user who is already in
    // (2 stays 2). An expired device token sets the flag only while signed in, and leaves the
    // state alone.
    const std::vector<Case> cases = {
        {"authenticate from 1", 1, [&] { model->accountDidAuthenticate(service); }, 2, 1, false},
        {"authenticate while signed in", 2, [&] { model->accountDidAuthenticate(service); }, 2, 0, false},
        {"deauthenticate", 2, [&] { model->accountDidDeauthenticate(service); }, 0, 1, false},
        {"deauthenticate while signed out", 0, [&] { model->accountDidDeauthenticate(service); }, 0, 0, false},
        {"failure in 1", 1, [&] { model->accountDidFailToAuthenticate(service); }, 0, 1, false},
        {"failure in 2", 2, [&] { model->accountDidFailToAuthenticate(service); }, 2, 0, false},
        {"expiry in 2", 2, [&] { model->deviceTokenDidExpire(service); }, 2, 0, true},
        {"expiry in 1", 1, [&] { model->deviceTokenDidExpire(service); }, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the starting state can itself post a notice, so the counters are reset after it
        // and just before the notice under test.
        model->setAuthenticationState(static_cast<TWKAuthenticationState>(c.stateBefore));
        model->setAuthenticationExpired(false);
        notices.reset();
        c.notice();
        EXPECT_EQ(model->authenticationState(), static_cast<TWKAuthenticationState>(c.stateAfter));
        EXPECT_EQ(notices["authenticationState"], c.stateNotices);
        EXPECT_EQ(model->authenticationExpired(), c.expiredAfter);
    }
    // The expiry flags are reset with a notice every time, changed or not.
    notices.reset();
    // The second call changes nothing, yet both flags must be announced twice. The state differs:
    // the row "authenticate while signed in" expects no notice for it.
    model->accountDidAuthenticate(service);
    model->accountDidAuthenticate(service);
    EXPECT_EQ(notices["authenticationExpired"], 2);
    EXPECT_EQ(notices["cloudAccessExpired"], 2);
    // Written as an implication: being authenticated and online must mean signed in, whatever the
    // network is at the moment.
    EXPECT_FALSE(model->isAuthenticatedAndOnline() && model->authenticationState() != TWKAuthenticationState::SignedIn);
}

// Another entry's sign-in (a share's that signs in first) shows its screens once, without the account's signing-in
// state, and their end is left to the manager; the account's own sign-in leaves its screens to the host.
TEST_F(AccountModelTest, AnEntrysSignInShowsItsScreensOnceAndLeavesThemToTheManager)
{
    auto model = install();
    InstanceNotices notices(kKeys);
    ASSERT_EQ(model->authenticationState(), TWKAuthenticationState::SignedOut);
    // Signed out and without permission for an entry, the login screens are refused.
    EXPECT_FALSE(model->promptUserWithLoginUI());
    EXPECT_TRUE(model->handleDismissLoginUI()) << "the account's own screens are the host's to take away";
    // The account's own sign-in is represented by the state alone, which is enough to allow the
    // screens.
    model->setAuthenticationState(TWKAuthenticationState::SigningIn);
    EXPECT_TRUE(model->promptUserWithLoginUI());
    EXPECT_TRUE(model->handleDismissLoginUI());
    model->setAuthenticationState(TWKAuthenticationState::SignedOut);

    // The entry's screen can end in two ways, closed or signed in there, and the account must look
    // the same after both. The order matters, because the double keeps the sign-in made in the
    // second pass.
    for (const bool token : {false, true}) {
        SCOPED_TRACE(token ? "signed in there" : "closed");
        if (token)
            auth->signIn("device-9", "access-9");
        notices.reset();
        // The permission serves one showing: the first prompt is allowed, and after the dismissal
        // the next prompt is refused. While it applies, the dismissal answers false instead of
        // true.
        model->allowSignInScreensForEntry();
        EXPECT_TRUE(model->promptUserWithLoginUI());
        EXPECT_FALSE(model->handleDismissLoginUI()) << "the manager takes the entry's screen away";
        EXPECT_FALSE(model->promptUserWithLoginUI()) << "the next entry's sign-in is allowed again, or refused";
        EXPECT_EQ(model->authenticationState(), TWKAuthenticationState::SignedOut);
        EXPECT_EQ(notices["authenticationState"], 0) << "the account is left as it was";
    }
    // Allowing and showing the screens must not itself start a login with the manager.
    EXPECT_EQ(auth->logins(), 0);
}

TEST_F(AccountModelTest, DefaultCloudNoticesKeepTheSameCloudOrMarkTheAccessLost)
{
    auth->signIn();
    const auto publicCloud = cloud("PUBLIC");
    const auto privateCloud = cloud("PRIVATE", true);
    // current is the cloud in place when the model is created; managerDefault and list are what
    // the manager offers when the notice arrives. The remaining fields are the model's cloud, the
    // expiry flag and the number of its notices afterwards.
    struct Case {
        const char* name;
        long state;
        std::shared_ptr<VoruzaCloud> current;
        std::shared_ptr<VoruzaCloud> managerDefault;
        VoruzaCloudManager::Clouds list;
        std::shared_ptr<VoruzaCloud> expectedCloud;
        bool expired;
        int expiredNotices;
    };
    // Has the same GUID as publicCloud but is a separate object, so the test can tell whether the
    // model compares identity or GUID.
    const auto sameAgain = cloud("PUBLIC");
    // A cloud with the same GUID replaces the object held, without loss of access. A different
    // default, or none, keeps the old cloud and marks the access lost. A model without a cloud
    // takes a public one from the list, passing over the private one before it, but does not
    // accept a private default.
    const std::vector<Case> cases = {
        {"signed out", 0, publicCloud, cloud("OTHER"), {}, publicCloud, false, 0},
        {"same GUID, another object", 2, publicCloud, sameAgain, {}, sameAgain, false, 0},
        {"no default, only private clouds", 2, publicCloud, nullptr, {privateCloud}, publicCloud, true, 1},
        {"none, then a public cloud", 2, nullptr, nullptr, {privateCloud, publicCloud}, publicCloud, false, 0},
        {"none, then a private cloud", 2, nullptr, privateCloud, {}, nullptr, true, 1},
        {"another cloud", 2, publicCloud, cloud("OTHER"), {}, publicCloud, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This must precede install(), because creation takes its default cloud from here. The
        // manager's new default is set afterwards, so the model learns of it through the notice.
        clouds->current = c.current;
        auto model = install();
        // The double is signed in throughout, so the signed-out row forces its state here, after
        // creation has already read the cloud.
        model->setAuthenticationState(static_cast<TWKAuthenticationState>(c.state));
        clouds->list = c.list;
        InstanceNotices notices(kKeys);
        clouds->current = c.managerDefault;
        // The cloud manager may post from any thread; the model acts on the main thread only.
        std::thread([&] {
            ns::NotificationCenter::defaultCenter().postNotificationName(
                VoruzaCloudManagerDefaultCloudUpdatedNotification, c.managerDefault.get());
        }).join();
        // The post has returned, as the thread is joined, but the main loop has not turned yet. A
        // count above 0 would mean the model acted on the posting thread.
        EXPECT_EQ(notices["cloudAccessExpired"] + notices["defaultCloud"], 0);
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(model->defaultCloud(), c.expectedCloud);
        EXPECT_EQ(model->cloudAccessExpired(), c.expired);
        EXPECT_EQ(notices["cloudAccessExpired"], c.expiredNotices);
    }
}

TEST_F(AccountModelTest, OnlyTheModelsOwnMonitorSetsTheNetworkState)
{
    // Reachable without the WWAN flag reads as state 1. Adding that flag gives 2, and no flags at
    // all give 0.
    reachability->setFlags(ns::kReachabilityFlagsReachable);
    auto model = install();
    EXPECT_EQ(model->networkState(), 1);
    InstanceNotices notices(kKeys);

    // The flags change before the foreign notice is posted. A model that listened to another
    // monitor would now read 2, so staying at 1 shows that the sender is checked.
    reachability->setFlags(std::uint32_t{ns::kReachabilityFlagsReachable} | ns::kReachabilityFlagsIsWWAN);
    auto other = VoruzaNetworkReachability::reachabilityForInternetConnection();
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaNetworkReachabilityChangedNotification,
                                                                 other.get());
    EXPECT_EQ(notices["networkState"], 0);
    EXPECT_EQ(model->networkState(), 1);

    // The monitor's own notice, as a change of the interfaces brings it.
    reachability->fireChange();
    ASSERT_TRUE(turnUntil([&] { return model->networkState() == 2; }));
    reachability->setFlags(0);
    reachability->fireChange();
    ASSERT_TRUE(turnUntil([&] { return model->networkState() == 0; }));
    // A lower bound is used because the two changes awaited above need at least one notice each,
    // and further ones do no harm.
    EXPECT_GE(notices["networkState"], 2);
    // Signed in with no network is not enough: isAuthenticatedAndOnline() needs both.
    model->setAuthenticationState(TWKAuthenticationState::SignedIn);
    EXPECT_FALSE(model->isAuthenticatedAndOnline());
}

// Reads a JPEG with libjpeg: width, height and the first pixel's red.
struct Decoded {
    // A red of -1 means that no row has been read yet, since a real sample lies between 0 and 255.
    int width = 0, height = 0, red = -1;
};
Decoded readJPEG(const std::string& path)
{
    Decoded out;
    FILE* f = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened gives 0 by 0, which fails the caller's size checks.
    if (!f)
        return out;
    jpeg_decompress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    // Reading the header chooses a default output colour space, so RGB is set after it and before
    // decompression starts. This makes the first byte of a row the red sample.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // The output width and component count are settled once decompression has started, so the row
    // buffer is sized here and not earlier.
    std::vector<unsigned char> row(info.output_width * info.output_components);
    JSAMPROW rows[1] = {row.data()};
    out.width = int(info.output_width);
    out.height = int(info.output_height);
    // libjpeg expects all rows to be read before jpeg_finish_decompress(), so the loop runs to the
    // end although just the first pixel is wanted.
    while (info.output_scanline < info.output_height) {
        jpeg_read_scanlines(&info, rows, 1);
        if (out.red < 0)
            out.red = row[0];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    return out;
}

TEST_F(AccountModelTest, TheProfileAndAvatarAreStoredForOtherReadersAndRemovedAtSignOut)
{
    auth->signIn();
    auto model = install();
    auto user = TWKFolivoUser::create();
    user->userId = "12345";
    user->displayName = "Ada";
    user->avatarURL = ns::URL::URLWithString("https://portfolio.example/a.jpg");
    model->setFolivoUser(user);
    // setFolivoUser() changes the model; this separate call is what the test relies on to bring
    // the profile into the defaults file.
    model->saveFolivoProfile();
    const std::string plist = ns::UserDefaults::standardUserDefaults()->path();
    // The defaults file is read by Python's plistlib instead of the application's own classes, to
    // show that another reader can use it. The script prints the sorted key=value pairs, or "not
    // text" if a value is not a string.
    const std::string script =
        "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb'))['folivoUserProfile']; "
        "print(','.join(k+'='+d[k] for k in sorted(d)) if all(isinstance(v,str) for v in d.values()) else 'not "
        "text')\" '" +
        plist + "'";
    const std::string text = ns::testing::run(script);
    // The unset fields are present with empty values, and the final newline comes from Python's
    // print.
    EXPECT_EQ(text, "avatarURL=https://portfolio.example/a.jpg,company=,display_name=Ada,id=12345,location=,"
                    "occupation=,website=\n");

    std::vector<std::uint8_t> pixels;
    // One RGB triple for each of the 16 * 8 = 128 pixels, 384 bytes in all.
    for (int i = 0; i < 16 * 8; ++i)
        pixels.insert(pixels.end(), {200, 40, 40});
    auto image = cg::Image::create(16, 8, cg::PixelFormat::RGB8, pixels);
    model->setFolivoUserImage(image);
    model->saveFolivoProfileImage();
    const Decoded decoded = readJPEG(avatarPath());
    EXPECT_EQ(decoded.width, 16);
    EXPECT_EQ(decoded.height, 8);
    // JPEG is lossy, so a red of 200 may come back as anything from 188 to 212.
    EXPECT_NEAR(decoded.red, 200, 12);

    // A read-only avatar is still removed at sign-out.
    ASSERT_EQ(::chmod(avatarPath().c_str(), 0444), 0);
    // The sign-out is delivered as the service's notice, which must clear the file, the stored
    // profile and the image held in memory.
    model->accountDidDeauthenticate(*model->accountService());
    EXPECT_FALSE(std::filesystem::exists(avatarPath()));
    EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->objectForKey(TWKAccountModelFolivoProfileKey).isNull());
    EXPECT_FALSE(model->folivoUserImage());
}

// Needs no account fixture, because the record works without a model or service.
TEST(FolivoUserTest, DictionaryAndPortfolioFormsRoundTrip)
{
    struct Case {
        const char* name;
        ns::DictionaryPtr in;
        std::string userId;
        bool hasAvatar;
        std::optional<std::string> website;
    };
    // The rows cover a numeric id turned into text, an empty avatar read as no avatar, and a
    // missing id left as empty text.
    const std::vector<Case> cases = {
        {"numeric id", ns::Dictionary::create({{"id", ns::Value(std::int64_t(12345))}}), "12345", false, std::nullopt},
        {"text id, empty avatar",
         ns::Dictionary::create({{"id", ns::Value("77")}, {"avatarURL", ns::Value("")}, {"website", ns::Value("w")}}),
         "77", false, std::string("w")},
        {"avatar", ns::Dictionary::create({{"avatarURL", ns::Value("https://p.example/a.png")}}), "", true,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto user = TWKFolivoUser::createFromDictionary(c.in);
        ASSERT_TRUE(user);
        EXPECT_EQ(user->userId, c.userId);
        EXPECT_EQ(user->avatarURL.has_value(), c.hasAvatar);
        EXPECT_EQ(user->website, c.website);
        EXPECT_FALSE(user->isFollowing);
        EXPECT_EQ(user->previewURL(), std::nullopt);
        auto out = user->toDictionary();
        // The dictionary has its seven entries even when the input held one.
        EXPECT_EQ(out->count(), 7u);
        // The id is written back as text, so the number 12345 that came in leaves as "12345".
        EXPECT_EQ(out->objectForKey("id"), ns::Value(c.userId));
        EXPECT_EQ(out->objectForKey("website"), ns::Value(c.website.value_or("")));
        // The fallback "?" is not empty, so in the rows without an avatar a missing key would fail
        // the check: the entry has to exist as an empty string.
        EXPECT_EQ(out->objectForKey("avatarURL").stringOr("?").empty(), !c.hasAvatar);
    }
    EXPECT_EQ(TWKFolivoUser::createFromDictionary(nullptr), nullptr);

    // No uniqueID is set, so userId and with it assetId() stay empty while the other fields are
    // still copied.
    auto publishUser = VoruzaPublishUser::create();
    publishUser->displayName = "Ada";
    publishUser->following = true;
    auto user = TWKFolivoUser::createFromVoruzaPublishUser(publishUser);
    EXPECT_EQ(user->userId, "");
    EXPECT_EQ(user->assetId(), "");
    EXPECT_EQ(user->displayName, "Ada");
    EXPECT_TRUE(user->isFollowing);
    // The following flag comes from the network's object and has no key in the dictionary, so a
    // round trip turns true into false.
    EXPECT_FALSE(TWKFolivoUser::createFromDictionary(user->toDictionary())->isFollowing);
    EXPECT_EQ(user->description(), "<TWKFolivoUser id: displayName:Ada>");
    EXPECT_EQ(TWKFolivoUser::createFromVoruzaPublishUser(nullptr), nullptr);
}

} // namespace
