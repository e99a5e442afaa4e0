/*
 * Tests the application's own keychain store, the shared device token store and the device
 * identifier against a running Secret Service. Each fixture test calls start() to get a fresh
 * environment, acts through the stores and then checks the items through the peer, so a fault in
 * the stores' reading cannot hide one in their writing. Some cases run this executable again as a
 * second process; main recognises that by its mode and prints one line for the parent to compare.
 */
#include "model/auth/keychain/VoruzaAuthDataEncryptor.h"
#include "model/auth/keychain/VoruzaAuthKeychainStore.h"
#include "model/auth/keychain/VoruzaAuthLogging.h"
#include "model/auth/keychain/VoruzaAuthSharedKeychain.h"
#include "model/auth/keychain/VoruzaCirraneKitPrivateInternalAppLib.h"
#include "model/auth/keychain/testing/KeychainTestEnvironment.h"

#include "platform/foundation/files/UserDefaults.h"
#include "platform/security/testing/SecretServiceSession.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

using voruza::testing::KeychainTestEnvironment;
using voruza::testing::KeychainTestOptions;

// The version and the environment indicator are left out on purpose: they survive a wipe, so a
// wiped store gives an empty list from ownTokenAndProfileItems while both are still there.
const std::vector<std::string> kTokenAndProfileKeys = {"AccessToken",
                                                       "DeviceToken",
                                                       "RefreshToken",
                                                       "ContinuationToken",
                                                       "AccessTokenExpiration",
                                                       "DeviceTokenExpiration",
                                                       "RefreshTokenExpiration",
                                                       "VoruzaID",
                                                       "IsEnterprise",
                                                       "FullName",
                                                       "DisplayName",
                                                       "FirstName",
                                                       "LastName",
                                                       "Email",
                                                       "EmailVerified",
                                                       "PhoneNumber",
                                                       "CountryCode",
                                                       "UtcOffset",
                                                       "Languages"};

// Enciphers as a readable wrapper that names the password, so a test sees which password was used.
class DecipheringDouble : public VoruzaAuthDataEncryptor {
public:
    // Static, so that a scene can prepare stored values without an encryptor object. The plain
    // text Ada under the password pw becomes enc[pw]Ada.
    static ns::Data blob(const std::string& plain, const std::string& password)
    {
        return ns::Data::fromString("enc[" + password + "]" + plain);
    }
    std::optional<ns::Data> decrypt(const ns::Data& data, const std::string& password) override
    {
        const std::string text(data.view());
        const std::string head = "enc[" + password + "]";
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. Another password gives another head, so the text is refused as a real
        // cipher would refuse a wrong key.
        if (text.rfind(head, 0) != 0)
            return std::nullopt;
        return ns::Data::fromString(text.substr(head.size()));
    }
    std::optional<ns::Data> encrypt(const ns::Data& plain, const std::string& password) override
    {
        return blob(std::string(plain.view()), password);
    }
};

class KeychainStoreTest : public ::testing::Test {
public:
    // Called by each test and not from SetUp, because the options differ from test to test. It
    // returns void because ASSERT_TRUE leaves the function with a plain return.
    void start(KeychainTestOptions options = {})
    {
        // The running test's name becomes part of the bundle identifier, so left items can be
        // traced to their test.
        env_ = std::make_unique<KeychainTestEnvironment>(
            ::testing::UnitTest::GetInstance()->current_test_info()->name(), std::move(options));
        ASSERT_TRUE(env_->isRunning()) << env_->problem();
    }
    void TearDown() override
    {
        // The shared encryptor is process-wide, so a double set by one case must be taken out
        // before the next. Both steps may be repeated: OpeningCases calls this after each case and
        // the framework calls it once more at the end.
        VoruzaAuthDataEncryptor::setShared(nullptr);
        env_.reset();
    }
    std::optional<std::string> own(const std::string& account) { return env_->lookupOwn(account); }
    std::vector<std::string> ownTokenAndProfileItems()
    {
        std::vector<std::string> present;
        // The result follows the order of the key list, so a comparison with an expected list must
        // use that order.
        for (const auto& key : kTokenAndProfileKeys)
            if (own(key))
                present.push_back(key);
        return present;
    }
    // Fetched anew at each use, because the environment resets the standard defaults when it is
    // set up and when it is taken down.
    std::shared_ptr<ns::UserDefaults> defaults() { return ns::UserDefaults::standardUserDefaults(); }

    // Null until start() runs and again after TearDown(), so own() may be called only in between.
    std::unique_ptr<KeychainTestEnvironment> env_;
};

// Each opening case sets the scene, opens the stores and checks what the peer then finds.
struct OpeningCase {
    const char* name;
    // Runs in the fresh environment before a store is opened, so that it can plant items, defaults
    // or another environment number.
    std::function<void(KeychainStoreTest&, KeychainTestEnvironment&)> scene;
    std::function<void(KeychainStoreTest&, KeychainTestEnvironment&)> check;
};

TEST_F(KeychainStoreTest, OpeningCases)
{
    // Only the first part of the password. The scene that needs it adds the bundle identifier,
    // which is not known until its environment has been made.
    const std::string password = "6F9619FF-8B86-D011-B42D-00C04FC964FF\xC2\xA7";
    const std::vector<OpeningCase> cases = {
        {"fresh install", [](auto&, auto&) {},
         [](KeychainStoreTest& t, KeychainTestEnvironment&) {
             // The returned store is not kept: opening alone must write the items checked below.
             // The 4 is the environment number a new test environment starts with.
             VoruzaAuthKeychainStore::create();
             EXPECT_EQ(t.own("EnvironmentIndicator"), "4");
             EXPECT_EQ(t.own("KeychainVersion"), "10");
             EXPECT_TRUE(t.defaults()->boolForKey("UseKeychain"));
         }},
        {"reinstall over left items",
         [](KeychainStoreTest&, KeychainTestEnvironment& e) {
             for (const auto& key : kTokenAndProfileKeys)
                 e.storeThroughPeer(e.bundleIdentifier(), key, "left-" + key);
             // Indicator and version already have their expected values, so neither gives a reason
             // to wipe. What tells this from a kept installation is the defaults, which are fresh.
             e.storeThroughPeer(e.bundleIdentifier(), "EnvironmentIndicator", "4");
             e.storeThroughPeer(e.bundleIdentifier(), "KeychainVersion", "10");
         },
         [](KeychainStoreTest& t, KeychainTestEnvironment&) {
             VoruzaAuthKeychainStore::create();
             EXPECT_EQ(t.ownTokenAndProfileItems(), std::vector<std::string>());
             EXPECT_EQ(t.own("KeychainVersion"), "10");
             // Opened once, the installation keeps what it stores.
             auto again = VoruzaAuthKeychainStore::create();
             again->updateOrAddKeyById("VoruzaID", ns::Value("kept"));
             EXPECT_EQ(VoruzaAuthKeychainStore::create()->voruzaID(), "kept");
         }},
        {"earlier store version 8",
         [password](KeychainStoreTest& t, KeychainTestEnvironment& e) {
             // Must be in place before the check opens the store, since the earlier values are
             // readable only through this double.
             VoruzaAuthDataEncryptor::setShared(std::make_shared<DecipheringDouble>());
             const std::string pass = password + e.bundleIdentifier() + "\xC2\xB6";
             auto d = t.defaults();
             d->setInteger(8, "KeychainVersion");
             // The same text begins the password above, so the two must be changed together or the
             // earlier values can no longer be deciphered.
             d->setObject(ns::Value("6F9619FF-8B86-D011-B42D-00C04FC964FF"), "UUID");
             const std::map<std::string, std::string> earlier = {{"EnvironmentIndicator", "4"},
                                                                 {"AccessToken", "old-access"},
                                                                 {"DeviceToken", "old-device"},
                                                                 {"RefreshToken", "old-refresh"},
                                                                 {"AccessTokenExpiration", "1700000000.500000"},
                                                                 {"RefreshTokenExpiration", "1800000000.000000"},
                                                                 {"VoruzaID", "ABC@VoruzaID"},
                                                                 {"FirstName", "Ada"},
                                                                 {"Email", "ada@example.org"},
                                                                 {"Languages", "en-GB,fr"},
                                                                 {"PhoneNumber", "+44 1"}};
             // Each value is planted in the defaults in enciphered form, under its plain key.
             for (const auto& [key, value] : earlier)
                 d->setObject(ns::Value(DecipheringDouble::blob(value, pass)), key);
             // This installation's own store already holds a device token expiration.
             e.storeThroughPeer(e.bundleIdentifier(), "EnvironmentIndicator", "4");
             // The earlier values hold no DeviceTokenExpiration, so this item shows whether
             // carrying them over leaves alone what it has no replacement for.
             e.storeThroughPeer(e.bundleIdentifier(), "DeviceTokenExpiration", "1600000000.000000");
         },
         [](KeychainStoreTest& t, KeychainTestEnvironment&) {
             VoruzaAuthKeychainStore::create();
             // The access token is dropped although its expiration is carried over; the device and
             // refresh tokens both move.
             EXPECT_EQ(t.own("AccessToken"), std::nullopt);
             EXPECT_EQ(t.own("DeviceToken"), "old-device");
             EXPECT_EQ(t.own("RefreshToken"), "old-refresh");
             EXPECT_EQ(t.own("AccessTokenExpiration"), "1700000000.500000");
             EXPECT_EQ(t.own("RefreshTokenExpiration"), "1800000000.000000");
             EXPECT_EQ(t.own("DeviceTokenExpiration"), "1600000000.000000"); // missing earlier: kept
             EXPECT_EQ(t.own("VoruzaID"), "ABC@VoruzaID");
             EXPECT_EQ(t.own("FirstName"), "Ada");
             EXPECT_EQ(t.own("Email"), "ada@example.org");
             EXPECT_EQ(t.own("Languages"), "en-GB,fr");
             EXPECT_EQ(t.own("PhoneNumber"), std::nullopt); // not carried over
             EXPECT_EQ(t.own("KeychainVersion"), "10");
             // The version now lives in the keychain, and the old entry must be gone from the
             // defaults so that the next opening does not find an earlier store again.
             EXPECT_TRUE(t.defaults()->objectForKey("KeychainVersion").isNull());
             EXPECT_TRUE(t.defaults()->boolForKey("UseKeychain"));
             // Samples the old entries, including the access token that was not carried over: the
             // defaults must lose them either way.
             for (const char* key : {"AccessToken", "DeviceToken", "RefreshToken", "VoruzaID", "Languages"})
                 EXPECT_TRUE(t.defaults()->objectForKey(key).isNull()) << key;
         }},
        {"shared 6 becomes 7",
         [](KeychainStoreTest&, KeychainTestEnvironment& e) {
             // The indicator equals the current environment, so opening sees no switch and the
             // reset checked below comes from the version alone: 6 <= 7 - 1.
             for (const auto& [key, value] :
                  std::map<std::string, std::string>{{"KeychainVersion", "6"},
                                                     {"EnvironmentIndicator", "4"},
                                                     {"DeviceToken", "shared-device"},
                                                     {"DeviceTokenExpiration", "1900000000.000000"}})
                 e.storeThroughPeer(e.sharedPrefix(), key, value);
         },
         [](KeychainStoreTest&, KeychainTestEnvironment& e) {
             auto shared = VoruzaAuthSharedKeychain::create();
             EXPECT_EQ(e.lookup(e.sharedPrefix(), "KeychainVersion"), "7");
             // Checked before deviceToken() is called, because that read writes the indicator
             // again.
             EXPECT_EQ(e.lookup(e.sharedPrefix(), "EnvironmentIndicator"), std::nullopt);
             EXPECT_EQ(e.lookup(e.sharedPrefix(), "DeviceToken"), std::nullopt);
             EXPECT_EQ(e.lookup(e.sharedPrefix(), "DeviceTokenExpiration"), std::nullopt);
             // The missing indicator counts as a switch: the read records 4, wipes once more and
             // returns nullopt.
             EXPECT_EQ(shared->deviceToken(), std::nullopt);
             EXPECT_EQ(e.lookup(e.sharedPrefix(), "EnvironmentIndicator"), "4");
         }},
        {"environment 3 to 4 wipes at the next read",
         [](KeychainStoreTest&, KeychainTestEnvironment& e) { e.setEnvironment(3); },
         [](KeychainStoreTest& t, KeychainTestEnvironment& e) {
             // Opened under environment 3, so the indicator stored with the two values below is 3.
             auto store = VoruzaAuthKeychainStore::create();
             store->updateOrAddKeyById("AccessToken", ns::Value("stage-token"));
             store->updateOrAddKeyById("Email", ns::Value("stage@example.org"));
             e.setEnvironment(4);
             // A write only records the switch; the read after it wipes.
             store->updateOrAddKeyById("FirstName", ns::Value("Ada"));
             // The write has replaced indicator 3 by 4, and the token stored under 3 is still
             // there.
             EXPECT_EQ(t.own("EnvironmentIndicator"), "4");
             EXPECT_EQ(t.own("AccessToken"), "stage-token");
             // A write under 3 puts the indicator back to 3, so the read under 4 that follows
             // finds a difference again.
             e.setEnvironment(3);
             store->updateOrAddKeyById("Languages", ns::Value("en"));
             e.setEnvironment(4);
             // The address was stored, so nullopt here shows that the read wiped before it
             // answered. The list below shows that the wipe took the other items too.
             EXPECT_EQ(store->emailAddress(), std::nullopt);
             EXPECT_EQ(t.ownTokenAndProfileItems(), std::vector<std::string>());
             EXPECT_EQ(t.own("EnvironmentIndicator"), "4");
             EXPECT_EQ(t.own("KeychainVersion"), "10");
         }},
        {"environment 0 keeps the own store and wipes the shared one",
         [](KeychainStoreTest&, KeychainTestEnvironment&) {},
         [](KeychainStoreTest&, KeychainTestEnvironment& e) {
             auto store = VoruzaAuthKeychainStore::create();
             auto shared = VoruzaAuthSharedKeychain::create();
             store->updateOrAddKeyById("RefreshToken", ns::Value("own-refresh"));
             shared->updateOrAddKeyById("DeviceToken", ns::Value("shared-device"));
             // Both stores hold indicator 4 at this point. The own store is expected to leave its
             // items and its 4 alone under environment 0.
             e.setEnvironment(0);
             EXPECT_EQ(store->refreshToken(), "own-refresh");
             EXPECT_EQ(e.lookupOwn("EnvironmentIndicator"), "4");
             // The shared store compares 4 with 0, finds a difference, records 0 and wipes its
             // token.
             EXPECT_EQ(shared->deviceToken(), std::nullopt);
             EXPECT_EQ(e.lookup(e.sharedPrefix(), "DeviceToken"), std::nullopt);
             EXPECT_EQ(e.lookup(e.sharedPrefix(), "EnvironmentIndicator"), "0");
         }},
        {"an indicator that is no number counts as a switch",
         [](KeychainStoreTest&, KeychainTestEnvironment& e) {
             e.storeThroughPeer(e.bundleIdentifier(), "KeychainVersion", "10");
         },
         [](KeychainStoreTest& t, KeychainTestEnvironment& e) {
             auto store = VoruzaAuthKeychainStore::create();
             store->updateOrAddKeyById("VoruzaID", ns::Value("someone"));
             // Planted after the store was opened, so it is the next read that meets the text and
             // not the opening.
             e.storeThroughPeer(e.bundleIdentifier(), "EnvironmentIndicator", "four");
             EXPECT_EQ(store->voruzaID(), std::nullopt);
             EXPECT_EQ(t.own("VoruzaID"), std::nullopt);
             // The read also repairs the indicator, so the reads after it find a number that
             // matches.
             EXPECT_EQ(t.own("EnvironmentIndicator"), "4");
         }},
    };
    for (const auto& c : cases) {
        // Adds the case's name to each failure below, which would otherwise show only a line
        // inside a lambda.
        SCOPED_TRACE(c.name);
        start();
        c.scene(*this, *env_);
        c.check(*this, *env_);
        // Needed before the next start(): assigning env_ destroys the old environment only after
        // the new one is built, and that destructor would remove the provider and paths just
        // installed.
        TearDown();
    }
}

TEST_F(KeychainStoreTest, ValuesKeepTheirTextForms)
{
    start();
    auto store = VoruzaAuthKeychainStore::create();
    // A quarter is exact in binary and fits the six decimals of the stored text, so the date read
    // back can be compared for equality.
    const ns::Date quarter = ns::Date::dateWithTimeIntervalSince1970(1700000000.25);
    ASSERT_TRUE(store->updateOrAddKeyById("AccessTokenExpiration", ns::Value(quarter)));
    EXPECT_EQ(own("AccessTokenExpiration"), "1700000000.250000");
    EXPECT_EQ(store->accessTokenExpiration(), quarter);

    // A missing date answers the one read last; a reset also clears the hashed id.
    store->deleteKeyById("AccessTokenExpiration");
    // The item is gone, so the answer comes from the store's memory of the read above.
    EXPECT_EQ(store->accessTokenExpiration(), quarter);

    ASSERT_TRUE(store->updateOrAddKeyById("KeychainVersion", ns::Value(10)));
    EXPECT_EQ(own("KeychainVersion"), "10");
    ASSERT_TRUE(store->updateOrAddKeyById("FullName", ns::Value("Ada Lovelace")));
    // A null value has no text form: the call fails and the name stored before stays.
    EXPECT_FALSE(store->updateOrAddKeyById("FullName", ns::Value()));
    EXPECT_EQ(own("FullName"), "Ada Lovelace");

    // Both a missing item and an empty text must give an empty list, not a list with one empty
    // language.
    EXPECT_EQ(store->languages(), std::vector<std::string>());
    store->updateOrAddKeyById("Languages", ns::Value("en,de"));
    EXPECT_EQ(store->languages(), (std::vector<std::string>{"en", "de"}));
    store->updateOrAddKeyById("Languages", ns::Value(""));
    EXPECT_EQ(store->languages(), std::vector<std::string>());

    // Setters touch the cache only.
    store->setAccessToken("memory-only");
    // The peer finds no item, which shows that the setter did not reach the keychain.
    EXPECT_EQ(own("AccessToken"), std::nullopt);
    // Deleting an item that was never stored still reports success.
    EXPECT_TRUE(store->deleteKeyById("AccessToken"));
}

TEST_F(KeychainStoreTest, HashedVoruzaIDIsTheMD5OfTheAccountIdAndAResetClearsIt)
{
    start();
    auto store = VoruzaAuthKeychainStore::create();
    // Without an account id there is nothing to hash, so the answer is nullopt and not the hash of
    // an empty text.
    EXPECT_EQ(store->hashedVoruzaID(), std::nullopt);
    store->updateOrAddKeyById("VoruzaID", ns::Value("ABC123@VoruzaID"));
    // openssl computes the expected value independently of the code under test. With -r the digest
    // comes first on the line, and the 16 bytes of MD5 make 32 digits.
    const auto md5 = ns::testing::runCommand("printf %s 'ABC123@VoruzaID' | openssl dgst -md5 -r").output.substr(0, 32);
    EXPECT_EQ(store->hashedVoruzaID(), md5);
    store->resetTokens();
    // The hash was read just before the reset, so this also catches a remembered value that
    // outlives the stored id.
    EXPECT_EQ(store->hashedVoruzaID(), std::nullopt);
    // A reset removes tokens and profile but keeps the indicator; without it the next read would
    // count as a switch.
    EXPECT_EQ(own("EnvironmentIndicator"), "4");
}

// At most the last ten characters are shown, and only for a token longer than that. The eleven
// characters 0123456789a give ...123456789a, while exactly ten give only the dots, since their
// tail would be the whole token.
TEST(VoruzaAuthLoggingTest, DisplayTokenNeverShowsAShortTokenWhole)
{
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> table = {
        {std::nullopt, std::nullopt},
        {"0123456789abcdef", "...6789abcdef"},
        {"0123456789a", "...123456789a"},
        {"0123456789", "..."},
        {"abc", "..."},
        {"", "..."},
    };
    // A missing token stays missing, whereas an empty one gives the dots; the failure text marks
    // the missing one as (nil).
    for (const auto& [token, shown] : table)
        EXPECT_EQ(VoruzaAuthLogging::displayToken(token), shown) << token.value_or("(nil)");
}

TEST_F(KeychainStoreTest, SharedTokenLivesUnderThePrefixInTheAccessGroup)
{
    // The group goes into the bundle's information dictionary, where open() reads it.
    start({.accessGroup = "PELLOCGRP.com.voruza.shared"});
    auto shared = VoruzaAuthSharedKeychain::create();
    EXPECT_EQ(shared->groupID(), "PELLOCGRP.com.voruza.shared");
    ASSERT_TRUE(shared->updateOrAddKeyById("DeviceToken", ns::Value("shared-device-token")));
    // Three lookups of one item: any group finds it, its own group finds it, and the empty group
    // does not, which shows that the group was stored with it.
    EXPECT_EQ(env_->lookup(env_->sharedPrefix(), "DeviceToken"), "shared-device-token");
    EXPECT_EQ(env_->lookup(env_->sharedPrefix(), "DeviceToken", "PELLOCGRP.com.voruza.shared"), "shared-device-token");
    EXPECT_EQ(env_->lookup(env_->sharedPrefix(), "DeviceToken", ""), std::nullopt);
    EXPECT_EQ(env_->lookup(env_->sharedPrefix(), "KeychainVersion"), "7");
    EXPECT_EQ(shared->deviceToken(), "shared-device-token");
    shared->resetTokens();
    EXPECT_EQ(env_->lookup(env_->sharedPrefix(), "DeviceToken"), std::nullopt);
    // resetTokens deletes the token and its expiration only. The version stays, so a later opening
    // does not take the store for an outdated one.
    EXPECT_EQ(env_->lookup(env_->sharedPrefix(), "KeychainVersion"), "7");
}

TEST_F(KeychainStoreTest, DeviceIdentifierIsTheHMACOfTheStoredUUID)
{
    start({.accessGroup = "PELLOCGRP.com.voruza.shared"});
    const std::string id = VoruzaCirraneKitPrivateInternalAppLib::getDeviceID();
    // Read through the peer from the exact account and group, so the test also fixes where the
    // UUID is kept.
    const auto uuid =
        env_->lookup(env_->sharedPrefix(), "A0AE4879-A8D3-5ABE-BA05-5A2E95813E2E", "PELLOCGRP.com.voruza.shared");
    ASSERT_TRUE(uuid);
    // A UUID in text form has 32 digits and 4 hyphens.
    EXPECT_EQ(uuid->size(), 36u);
    using ns::testing::shellQuoted;
    // The same HMAC worked out by openssl, over the stored UUID with the suffix and under the
    // configured key. The first 64 characters of the output are the digest.
    const auto expected =
        ns::testing::runCommand("printf %s " + shellQuoted(*uuid + "_iOS_") + " | openssl dgst -sha256 -r -hmac " +
                                shellQuoted(env_->deviceIdentifierKey()))
            .output.substr(0, 64);
    EXPECT_EQ(id, expected);
    EXPECT_EQ(id.size(), 64u);
    EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); }));

    // The second call must find the stored UUID; a new one would change the identifier.
    EXPECT_EQ(VoruzaCirraneKitPrivateInternalAppLib::getDeviceID(), id);
    // Another process has nothing in memory, so an equal identifier can come only from the shared
    // item and the shared key. The newline is the one main prints.
    EXPECT_EQ(env_->runSecondProcess("deviceid").output, id + "\n");

    // Names the account, so only the UUID is cleared and other items under the prefix stay.
    ns::testing::runCommand("secret-tool clear service " + shellQuoted(env_->sharedPrefix()) +
                            " account A0AE4879-A8D3-5ABE-BA05-5A2E95813E2E");
    // With the item gone a new UUID is made, so the identifier differs although the key is the
    // same.
    const std::string fresh = VoruzaCirraneKitPrivateInternalAppLib::getDeviceID();
    EXPECT_NE(fresh, id);
    EXPECT_EQ(fresh.size(), 64u);
}

TEST_F(KeychainStoreTest, WithoutAGroupTheUUIDItemHasNone)
{
    start();
    VoruzaCirraneKitPrivateInternalAppLib::getDeviceID();
    // The empty group is given explicitly, because a lookup without one would also accept an item
    // that has a group.
    EXPECT_TRUE(env_->lookup(env_->sharedPrefix(), "A0AE4879-A8D3-5ABE-BA05-5A2E95813E2E", ""));
    EXPECT_EQ(VoruzaCirraneKitPrivateInternalAppLib::constructQueryWithSSOGroup(std::nullopt).accessGroup, "");
}

TEST_F(KeychainStoreTest, WithoutABusReadsAreNilWritesFailAndNoFileHoldsTheValue)
{
    start();
    // Lies inside the environment's folder, so that the search below covers whatever the second
    // process writes to its home or data folders.
    const std::string home = env_->folder() + "/nobus";
    std::filesystem::create_directories(home);
    // The address names a socket that does not exist, so connecting to the bus fails. Home, data
    // and runtime folders are moved as well, to catch a fallback that would write the value to a
    // file.
    auto result = env_->runSecondProcess("nobus", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home + "/no-bus"},
                                                   {"HOME", home},
                                                   {"XDG_DATA_HOME", home + "/data"},
                                                   {"XDG_RUNTIME_DIR", home}});
    // In order: the own store's read and write, then the shared store's read and write.
    EXPECT_EQ(result.output, "nil NO nil NO\n");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(env_->folder())) {
        // Folders cannot be opened as streams, so only regular files are searched.
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The text must be the same as the value that main stores in its nobus branch, or the
        // search would pass without testing anything.
        EXPECT_EQ(content.find("no-bus-secret-value"), std::string::npos) << entry.path();
    }
}

} // namespace

// Adopting the parent's set-up comes first: a second process must do its one job and leave, since
// running the tests there would start further processes. An ordinary run has no mode and goes on
// to the tests.
int main(int argc, char** argv)
{
    if (const auto mode = KeychainTestEnvironment::adoptParentSetUp()) {
        if (*mode == "deviceid") {
            std::printf("%s\n", VoruzaCirraneKitPrivateInternalAppLib::getDeviceID().c_str());
        } else if (*mode == "nobus") {
            auto store = VoruzaAuthKeychainStore::create();
            // The results of the writes are taken before the reads in the printf below, so those
            // reads also show that a refused value is not answered from memory.
            const bool wrote = store->updateOrAddKeyById("AccessToken", ns::Value("no-bus-secret-value"));
            auto shared = VoruzaAuthSharedKeychain::create();
            // Without a bus the shared store finds no indicator, so its read counts as a switch
            // and gives nullopt.
            const bool wroteShared = shared->updateOrAddKeyById("DeviceToken", ns::Value("no-bus-secret-value"));
            std::printf("%s %s %s %s\n", store->accessToken() ? "value" : "nil", wrote ? "YES" : "NO",
                        shared->deviceToken() ? "value" : "nil", wroteShared ? "YES" : "NO");
        }
        // A mode that matches no branch prints nothing, and the parent then sees the difference in
        // the output.
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
