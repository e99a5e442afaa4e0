// The social account store over the accounts double and the test's own keyring: the preferred account's short cut
// and what secret-tool finds of it, what one or two accounts store, the errors by the system's answer, Facebook's
// two rounds, the facade's removal, and the specs' reset when the preferred account is gone.
#include "SharingTest.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/Command.h"

using sharing_testing::SharingTest;

namespace account_store_tests {

using Answer = ui::testing::AccountStoreDouble::Answer;

// Drives the social account store against a scripted device and checks what comes out on three
// sides: what the completion received, which requests reached the accounts double, and what
// secret-tool reads back from the keyring. The keyring and the double are shared by the steps of a
// test, and a preferred account left in the keyring short-cuts the next request. Setup therefore
// empties the keyring, and the table of answers empties it again after each row. The last test
// goes one layer up, from the stored accounts to the sharing switches of the specs.
constexpr const char* kTwitter = ui::kAccountTypeIdentifierTwitter;
constexpr const char* kFacebook = ui::kAccountTypeIdentifierFacebook;

// What secret-tool finds under the type: the stored text, empty for none.
std::string lookup(const std::string& type)
{
    // Asking another process checks the keyring itself, not what the store may remember. Error
    // output is dropped, so a failed lookup reads as empty text.
    return ns::testing::runCommand("secret-tool lookup service " +
                                   ns::testing::shellQuoted(ns::Bundle::mainBundle()->bundleIdentifier()) +
                                   " account " + ns::testing::shellQuoted(type) + " 2>/dev/null")
        .output;
}

// What one completion delivered. An empty username list stands both for no list and for a list
// without accounts.
struct Result {
    bool called = false;
    bool onMain = false;
    std::vector<std::string> usernames;
    ns::ErrorPtr error;
};

class AccountStoreTest : public SharingTest {
protected:
    VoruzaPublishAccountStore& store() { return VoruzaPublishAccountStore::sharedAccountStore(); }
    // Asks for the accounts of the type; `atOnce` is whether the answer came before the call returned.
    Result request(const std::string& type, bool* atOnce = nullptr)
    {
        // Shared with the completion, so an answer that arrives after the wait has given up still
        // writes into a live object.
        auto result = std::make_shared<Result>();
        store().requestAccountsWithType(type, [result](const auto& found, const ns::ErrorPtr& error) {
            result->called = true;
            result->onMain = ns::RunLoop::isMainThread();
            if (found)
                for (const auto& account : *found)
                    result->usernames.push_back(account->username());
            result->error = error;
        });
        // Read before the wait below: afterwards a late answer would look the same as an immediate
        // one.
        if (atOnce)
            *atOnce = result->called;
        EXPECT_TRUE(until([&] { return result->called; }));
        // Waiting for the double to run dry keeps an answer still on its way from landing in the
        // next request. These are EXPECTs because an ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(answered());
        return *result;
    }
    // Flattens an error to "code title | message" so that one comparison covers all three. An
    // error without user info reads as "none", just like no error.
    static std::string texts(const ns::ErrorPtr& error)
    {
        if (!error || !error->userInfo())
            return "none";
        return std::to_string(error->code()) + " " + error->userInfo()->objectForKey("localizedErrorTitle").stringOr() +
               " | " + error->userInfo()->objectForKey("localizedErrorMessage").stringOr();
    }
};

TEST_F(AccountStoreTest, APreferredAccountShortCutsTheSystemAndOnlyItsIdentifierIsStored)
{
    // The token is there only to be searched for below; it must not turn up in the keyring.
    auto ana = accounts->addAccount(kTwitter, "ana", "secret-token");
    ASSERT_TRUE(store().storePreferredAccount(ana));
    EXPECT_EQ(lookup(kTwitter), "com.apple.twitter/ana");
    EXPECT_TRUE(store().hasAccountWithTypeIdentifier(kTwitter));
    EXPECT_FALSE(store().hasAccountWithTypeIdentifier(kFacebook));
    EXPECT_FALSE(store().hasAccountWithTypeIdentifier("com.apple.sinaweibo"));
    bool atOnce = false;
    const Result result = request(kTwitter, &atOnce);
    // Answered inside the call, and the empty request list below shows the system was not asked at
    // all.
    EXPECT_TRUE(atOnce);
    EXPECT_EQ(result.usernames, std::vector<std::string>{"ana"});
    EXPECT_FALSE(result.error);
    EXPECT_TRUE(accounts->requests().empty());
    // Nothing but the identifier is kept: no token, no user name.
    const auto all =
        ns::testing::runCommand("secret-tool search --all service " +
                                ns::testing::shellQuoted(ns::Bundle::mainBundle()->bundleIdentifier()) + " 2>&1")
            .output;
    // Both output streams were captured, so the token would be found on whichever one it was
    // printed.
    EXPECT_EQ(all.find("secret-token"), std::string::npos) << all;
    EXPECT_NE(all.find("secret = com.apple.twitter/ana"), std::string::npos) << all;

    // The system deleted the account since: nothing is preferred any more.
    accounts->removeAccounts(kTwitter);
    // Only the double's account was removed, not the keyring item: a stored identifier counts only
    // while it still resolves to an account on the device.
    EXPECT_FALSE(store().preferredAccountWithTypeIdentifier(kTwitter));
    EXPECT_FALSE(store().hasAccountWithTypeIdentifier(kTwitter));
}

TEST_F(AccountStoreTest, TheSystemsAnswerGivesTheAccountsOrTheStoresError)
{
    struct Row {
        std::string name;
        std::vector<std::string> accounts;
        // A default answer grants access. A refusal carries the system's error code, and nullopt
        // there means refused without an error.
        Answer answer;
        std::vector<std::string> usernames;
        std::string error;
        std::string stored;
    };
    const std::string refused = "401 Error Retrieving Account | This app does not have access to your accounts. "
                                "Please go to the Settings app and change your Privacy options to enable sharing.";
    const std::string none = "404 No Twitter Accounts Found | Open the Settings app and add a Twitter account first.";
    // Codes 7 and 9 and a refusal without an error all become 401; code 6 and a grant with no
    // accounts become 404; any other code becomes 500 with the system's own text as the message.
    // Only a single account is stored, since two leave a choice open.
    const std::vector<Row> rows = {
        {"one account becomes preferred", {"ana"}, {}, {"ana"}, "none", "com.apple.twitter/ana"},
        {"two store nothing", {"ana", "bo"}, {}, {"ana", "bo"}, "none", ""},
        {"permission denied", {"ana"}, {false, 7}, {}, refused, ""},
        {"client permission denied", {"ana"}, {false, 9}, {}, refused, ""},
        {"refused with no error", {"ana"}, {false, std::nullopt}, {}, refused, ""},
        {"account not found", {}, {false, 6}, {}, none, ""},
        {"granted with none", {}, {}, {}, none, ""},
        {"another failure",
         {"ana"},
         {false, 3, "com.example.other", "The keyring is locked."},
         {},
         "500 Error Retrieving Account | The keyring is locked.",
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The double keeps its accounts from row to row; without this the row with two accounts
        // would start with the first row's already there.
        accounts->removeAccounts(kTwitter);
        for (const std::string& name : row.accounts)
            accounts->addAccount(kTwitter, name);
        accounts->setAnswer(kTwitter, row.answer);
        const Result result = request(kTwitter);
        EXPECT_TRUE(result.onMain);
        EXPECT_EQ(result.usernames, row.usernames);
        EXPECT_EQ(texts(result.error), row.error);
        // The description shown for an error must be the same text as its message entry.
        if (result.error) {
            EXPECT_EQ(result.error->localizedDescription(),
                      result.error->userInfo()->objectForKey("localizedErrorMessage").stringOr());
        }
        EXPECT_EQ(lookup(kTwitter), row.stored);
        // Guards the back() below, which is undefined on an empty list. Requests pile up over the
        // rows, so the last one belongs to this row.
        ASSERT_FALSE(accounts->requests().empty());
        EXPECT_FALSE(accounts->requests().back().options); // Twitter asks with no options
        // Code 4 clears Twitter's entry. If the first row's "ana" stayed preferred, the second row
        // would be short-cut to "ana" alone instead of returning "ana" and "bo".
        VoruzaPublish::removePreferredAccountWithType(4);
    }
}

TEST_F(AccountStoreTest, FacebookAsksForEmailThenToPublishWithTheAppIdAndTheEveryoneAudience)
{
    VoruzaPublish::sharedInstance().setFacebookAppId("424242");
    accounts->addAccount(kFacebook, "ana.fb");
    // Refuses only the first round, so that the request count shows whether the second is still
    // tried.
    accounts->setAnswerForPermission("email", {false, 7});
    Result result = request(kFacebook);
    // The first 29 characters are the code, the title and the space after it; the message is left
    // unchecked here.
    EXPECT_EQ(texts(result.error).substr(0, 29), "401 Error Retrieving Account ");
    EXPECT_EQ(accounts->requests().size(), 1u) << "a failed first round asks no second";

    accounts->setAnswerForPermission("email", {});
    result = request(kFacebook);
    EXPECT_EQ(result.usernames, std::vector<std::string>{"ana.fb"});
    const auto requests = accounts->requests();
    // One refused email round from the first call, then two rounds from the second. The loop
    // starts at 1 to skip the refused one.
    ASSERT_EQ(requests.size(), 3u);
    std::vector<std::string> asked;
    for (std::size_t i = 1; i < 3; ++i) {
        const auto& options = requests[i].options;
        ASSERT_TRUE(options);
        EXPECT_EQ(requests[i].typeIdentifier, kFacebook);
        EXPECT_EQ(options->objectForKey(ui::kFacebookAppIdKey).stringOr(), "424242");
        EXPECT_EQ(options->objectForKey(ui::kFacebookAudienceKey).stringOr(), "everyone");
        // Each round asks for exactly one permission, never both together.
        auto permissions = options->objectForKey(ui::kFacebookPermissionsKey).array();
        ASSERT_TRUE(permissions && permissions->count() == 1);
        asked.push_back(permissions->objectAtIndex(0).stringOr());
    }
    // The order counts: email first, publishing only once that is granted.
    EXPECT_EQ(asked, (std::vector<std::string>{"email", "publish_actions"}));
    EXPECT_EQ(lookup(kFacebook), "com.apple.facebook/ana.fb");
    // The app id sits on the shared instance and would outlive this test.
    VoruzaPublish::sharedInstance().setFacebookAppId("");
}

TEST_F(AccountStoreTest, TheFacadeRemovesBothForOneEachForItsCodeAndNothingForThree)
{
    auto ana = accounts->addAccount(kTwitter, "ana");
    auto fb = accounts->addAccount(kFacebook, "ana.fb");
    const auto storeBoth = [&] { return store().storePreferredAccount(ana) && store().storePreferredAccount(fb); };
    // Facebook's entry, a comma, then Twitter's: after code 2 only ",com.apple.twitter/ana" is
    // left.
    const auto kept = [&] { return lookup(kFacebook) + "," + lookup(kTwitter); };
    struct Row {
        std::int64_t type;
        std::string left;
    };
    // The codes are not combined as bits: 3 removes nothing, although 1 and 2 each remove
    // something.
    for (const Row& row : std::vector<Row>{{1, ","},
                                           {2, ",com.apple.twitter/ana"},
                                           {4, "com.apple.facebook/ana.fb,"},
                                           {3, "com.apple.facebook/ana.fb,com.apple.twitter/ana"},
                                           {0, "com.apple.facebook/ana.fb,com.apple.twitter/ana"}}) {
        // Stores both again for each row, since the row before may have removed either.
        ASSERT_TRUE(storeBoth());
        VoruzaPublish::removePreferredAccountWithType(row.type);
        EXPECT_EQ(kept(), row.left) << row.type;
    }
    // The store's own answer: removed, then nothing left to remove.
    EXPECT_TRUE(store().removePreferredAccountWithTypeIdentifier(kTwitter));
    EXPECT_EQ(lookup(kTwitter), "");
    // The result tells whether there was an entry to remove, so a second removal gives false.
    EXPECT_FALSE(store().removePreferredAccountWithTypeIdentifier(kTwitter));
}

TEST_F(AccountStoreTest, TheResetTurnsSharingOffWhenThePreferredAccountIsGone)
{
    auto ana = accounts->addAccount(kTwitter, "ana");
    auto fb = accounts->addAccount(kFacebook, "ana.fb");
    ASSERT_TRUE(store().storePreferredAccount(ana) && store().storePreferredAccount(fb));
    // The last publish had both on, as plistlib writes the defaults.
    const std::string plist = dir + "/defaults.plist";
    // Written by another implementation, so the property list reader is tested on a file it did
    // not produce.
    ASSERT_EQ(ns::testing::runCommand(
                  ns::testing::python3() + " -c " +
                  ns::testing::shellQuoted("import plistlib,sys\n"
                                           "plistlib.dump({'kVoruzaPublishWIPTwitterSharingWasEnabledForLastPublish': "
                                           "True, 'kVoruzaPublishWIPFacebookSharingWasEnabledForLastPublish': True}, "
                                           "open(sys.argv[1], 'wb'))") +
                  " " + ns::testing::shellQuoted(plist))
                  .status,
              0);
    auto written = ns::PropertyListSerialization::propertyListWithContentsOfFile(plist);
    ASSERT_TRUE(written && written->dictionary());
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // The flags must be in the standard defaults before the reset below, which is expected to turn
    // both networks on from them.
    for (const auto& [key, value] : *written->dictionary())
        defaults->setObject(value, key);

    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    specs->resetSpecs();
    EXPECT_TRUE(specs->isSharingOnTwitter());
    // Compares pointers: the specs must hold the very account the double handed out.
    EXPECT_EQ(specs->twitterAccount(), ana);
    EXPECT_TRUE(specs->isSharingOnFacebook());
    // Only Twitter's account goes, so the second reset must switch off one network and leave
    // Facebook's switch and account as they were.
    accounts->removeAccounts(kTwitter);
    specs->resetSpecs();
    EXPECT_FALSE(specs->isSharingOnTwitter());
    EXPECT_FALSE(specs->twitterAccount());
    EXPECT_TRUE(specs->isSharingOnFacebook());
    EXPECT_EQ(specs->facebookAccount(), fb);
}

} // namespace account_store_tests
