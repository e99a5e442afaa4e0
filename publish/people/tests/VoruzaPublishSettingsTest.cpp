/*
 * Checks how push and safe-browsing settings are read, stored and sent, using a fixture that
 * supplies a signed-in identity, a scripted server and a group defaults file. Push flags come from
 * two sources: the network's JSON object, and a property list on the device with one dictionary
 * per identity. The tests follow a flag from its numeric action type to its category name, then
 * into the file, and at last into the merged object that callers receive. Sign-in state is shared
 * by the store and the network calls, so the order of the identity changes inside a test matters.
 */
#include "publish/people/VoruzaPublishSettings.h"

#include "platform/foundation/files/GroupUserDefaults.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"
#include "publish/base/parts/VoruzaPublishAppGroup.h"
#include "publish/base/testing/PortfolioCallsTest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace settings_tests {

using Settings = VoruzaPublishSettings;

// Text that does not parse becomes a null value here, so bad JSON and JSON of the wrong shape both
// reach objectFromJson, and the caller has to check the returned pointer.
std::shared_ptr<Settings> settings(const std::string& text)
{
    return Settings::objectFromJson(
        ns::JSONSerialization::JSONObjectWithData(std::string_view(text)).value_or(ns::Value()));
}

// "category=0/1" in key order, or "nil".
std::string flags(const ns::DictionaryPtr& dict)
{
    // A missing dictionary and an empty one stay distinguishable: the first gives "nil", the
    // second an empty string.
    if (!dict)
        return "nil";
    std::string out;
    for (const auto& [key, value] : *dict)
        out += (out.empty() ? "" : " ") + key + "=" + (value.boolValue() ? "1" : "0");
    return out;
}

class VoruzaPublishSettingsTest : public PortfolioCallsTest {
protected:
    std::string groupFile() const
    {
        // An empty path means the group's defaults could not be opened. The device test asserts
        // against that first, because its later steps hand this path to Python and to the file
        // system.
        auto defaults = ns::GroupUserDefaults::userDefaultsWithSuiteName(VoruzaPublishFolivoAppGroupID());
        return defaults ? defaults->path() : std::string();
    }
    // The store as python's plistlib reads it: "<identity>: category=flag ..." a line each.
    std::string storeByPython() const
    {
        // A separate process reads the file, so the result shows what reached the disk and not
        // what this process holds in memory. Identities and categories are sorted to make the text
        // stable for an exact comparison.
        const std::string script =
            "import plistlib, sys\n"
            "d = plistlib.load(open(sys.argv[1], 'rb'))[sys.argv[2]]\n"
            "for who in sorted(d):\n"
            "    print(who + ':', ' '.join(k + '=' + str(int(v)) for k, v in sorted(d[who].items())))\n";
        // Standard error is folded into the returned text, so a Python traceback shows up in the
        // failed comparison instead of being lost.
        return ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                                ns::testing::shellQuoted(groupFile()) + " " +
                                VoruzaPublishPushNotificationGranularSettingsKey + " 2>&1");
    }
    void write(std::initializer_list<std::pair<const std::string, ns::Value>> params)
    {
        // The keys are action types written as text: "3" ends up as the category "appreciate".
        // True is expected even when nothing gets stored, as with an unknown type or while signed
        // out, so this check alone does not prove a write.
        EXPECT_TRUE(Settings::updatePushNotificationSettingsWithParams(ns::Dictionary::create(params)));
    }
};

// Holds the numeric types, category names and network keys together in one table. A type tracked
// on the device is one that has a category but no network key, here 3, 6 and 7.
TEST_F(VoruzaPublishSettingsTest, TheCategoryTable)
{
    // The rows include -1, 8 and 15 to cover values below and above the known range of 0 to 7.
    const struct {
        std::int64_t type;
        const char* category;
        const char* jsonKey;
        bool onDevice;
    } rows[] = {
        {-1, nullptr, nullptr, false},
        {0, "projectpublish", "project_publish", false},
        {1, "wippublish", "wip_publish", false},
        {2, "followuser", "following", false},
        {3, "appreciate", nullptr, true},
        {4, "projectcomment", "project_comment", false},
        {5, "wipcomment", "wip_comment", false},
        {6, "projectaddedtocollection", nullptr, true},
        {7, "inboxthreadmessage", nullptr, true},
        {8, nullptr, nullptr, false},
        {15, nullptr, nullptr, false},
    };
    Settings empty;
    for (const auto& row : rows) {
        const auto category = Settings::pushNotificationCategoryForNotificationActionType(row.type);
        EXPECT_EQ(category.value_or("nil"), row.category ? row.category : "nil") << row.type;
        // The key is looked up just for rows that have a category; a row without one compares
        // "nil" with "nil".
        EXPECT_EQ(category ? Settings::jsonKeyForPushNotificationCategory(*category).value_or("nil") : "nil",
                  row.jsonKey ? row.jsonKey : "nil")
            << row.type;
        EXPECT_EQ(Settings::isPushNotificationSettingsTrackedViaLocalStorageForType(row.type), row.onDevice)
            << row.type;
        EXPECT_EQ(empty.isPushNotificationSettingEnabledForType(row.type), row.category != nullptr)
            << row.type << ": a category without an entry is on, no category off";
    }
    EXPECT_FALSE(Settings::jsonKeyForPushNotificationCategory("project")) << "the notification's category is no key";
    // The vectors are compared element by element, so the order of the types is part of what is
    // fixed here, not only which ones are present.
    EXPECT_EQ(Settings::notificationTypesThatTriggerPushNotifications(),
              (std::vector<std::int64_t>{3, 6, 4, 5, 2, 0, 1, 7}));

    // One false entry turns off its own category alone: type 2 finds "followuser" and is off,
    // while type 0 finds no "projectpublish" entry and stays on.
    empty.pushNotificationSettings = ns::Dictionary::create({{"followuser", ns::Value(false)}});
    EXPECT_FALSE(empty.isPushNotificationSettingEnabledForType(2));
    EXPECT_TRUE(empty.isPushNotificationSettingEnabledForType(0));
}

// The five network categories are filled in even when the reply leaves them out, so an absent key
// reads as 0 here, unlike a category missing from a hand-made dictionary, which counts as on.
TEST_F(VoruzaPublishSettingsTest, ReadsTheNetworksSettingsObject)
{
    // The rows mix the accepted spellings of a flag: 1, true, "True", "yes", "Yes" and "t" are on,
    // 0 and "no" are off. In the fourth row "appreciate" is dropped, since it has no network key.
    const struct {
        const char* object;
        const char* push;
        bool safe;
    } rows[] = {
        {R"({"following":"True","safe":1})", "followuser=1 projectcomment=0 projectpublish=0 wipcomment=0 wippublish=0",
         true},
        {R"({"project_publish":1,"wip_publish":"yes","project_comment":true,"wip_comment":"t","safe":"Yes"})",
         "followuser=0 projectcomment=1 projectpublish=1 wipcomment=1 wippublish=1", true},
        {R"({"following":"no","safe":0})", "followuser=0 projectcomment=0 projectpublish=0 wipcomment=0 wippublish=0",
         false},
        {R"({"safe":"no","appreciate":1})", "followuser=0 projectcomment=0 projectpublish=0 wipcomment=0 wippublish=0",
         false},
        {R"({})", "followuser=0 projectcomment=0 projectpublish=0 wipcomment=0 wippublish=0", false},
    };
    for (const auto& row : rows) {
        auto s = settings(row.object);
        ASSERT_TRUE(s) << row.object;
        EXPECT_EQ(flags(s->pushNotificationSettings), row.push) << row.object;
        EXPECT_EQ(s->isSafeBrowsingEnabled(), row.safe) << row.object;
    }
    // A bare JSON string is not a settings object, so the result is null and not an object with
    // defaults.
    EXPECT_FALSE(settings(R"("settings")"));

    // Archived and copied: the dictionary and the flag; a copy shares the dictionary.
    Settings::registerArchiveClass();
    auto s = settings(R"({"following":1,"safe":1})");
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(s));
    ASSERT_TRUE(data);
    auto back = ns::KeyedUnarchiver::unarchiveObjectWithData(*data);
    ASSERT_TRUE(back);
    auto read = back->objectAs<Settings>();
    ASSERT_TRUE(read);
    // The unarchived object is compared by content, while the copy below is compared by its
    // dictionary pointer.
    EXPECT_EQ(flags(read->pushNotificationSettings), flags(s->pushNotificationSettings));
    EXPECT_TRUE(read->isSafeBrowsingEnabled());
    auto copy = std::dynamic_pointer_cast<const Settings>(s->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->pushNotificationSettings, s->pushNotificationSettings);
    EXPECT_TRUE(copy->isSafeBrowsingEnabled());
}

// Follows the stored flags through a change of identity, a write by another process and a
// sign-out, all against the same file, so each step depends on the entries left by the one before.
TEST_F(VoruzaPublishSettingsTest, TheDeviceKeepsEachIdentitysFlagsInTheGroupsFile)
{
    ASSERT_FALSE(groupFile().empty()) << "the settings name the group";
    // Types 8 and -1 have no category and leave no entry; the listing further down shows just two
    // flags for identity 1234, under which this write is stored.
    write({{"3", ns::Value(true)}, {"7", ns::Value(false)}, {"8", ns::Value(true)}, {"-1", ns::Value(true)}});
    EXPECT_TRUE(Settings::isPushNotificationEnabledForCategory("appreciate"));
    EXPECT_FALSE(Settings::isPushNotificationEnabledForCategory("inboxthreadmessage"));
    // Asking the store by category treats a missing entry as off. The instance method that asks by
    // type treats it as on, so the two must not be swapped.
    EXPECT_FALSE(Settings::isPushNotificationEnabledForCategory("followuser")) << "absent";

    // A second identity; then a third program of the group writes its own user between two of our writes.
    auth->setVoruzaID("5678");
    write({{"6", ns::Value(true)}});
    EXPECT_FALSE(Settings::isPushNotificationEnabledForCategory("appreciate")) << "the other person's flag";
    // The script changes the file directly, behind the back of the defaults object. It prints
    // nothing when it succeeds, which is why the expected output is empty.
    const std::string script = "import plistlib, sys\n"
                               "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
                               "d[sys.argv[2]]['9999'] = {'wipcomment': False}\n"
                               "plistlib.dump(d, open(sys.argv[1], 'wb'), fmt=plistlib.FMT_BINARY)\n";
    EXPECT_EQ(ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                               ns::testing::shellQuoted(groupFile()) + " " +
                               VoruzaPublishPushNotificationGranularSettingsKey + " 2>&1"),
              "");
    // This write has to start from the file's present content. Were it based on what was read
    // earlier, the entry for 9999 would vanish from the listing that follows.
    write({{"4", ns::Value(false)}});
    EXPECT_EQ(storeByPython(), "1234: appreciate=1 inboxthreadmessage=0\n"
                               "5678: projectaddedtocollection=1 projectcomment=0\n"
                               "9999: wipcomment=0\n");
    EXPECT_EQ(flags(Settings::localNotificationSettings()->pushNotificationSettings),
              "projectaddedtocollection=1 projectcomment=0");

    // Signed out: nothing read, nothing written; the entries stay for the next sign-in.
    auth->setVoruzaID("1234");
    // The sign-out happens as 1234, whose "appreciate" flag is stored as on. The false below
    // therefore comes from being signed out and not from a missing entry.
    auth->signOut();
    EXPECT_FALSE(Settings::isPushNotificationEnabledForCategory("appreciate"));
    EXPECT_FALSE(Settings::localNotificationSettings()->pushNotificationSettings);
    // An unchanged modification time shows that the file was not even rewritten with the same
    // content.
    const auto before = std::filesystem::last_write_time(groupFile());
    write({{"3", ns::Value(false)}});
    EXPECT_EQ(std::filesystem::last_write_time(groupFile()), before);
    auth->signIn();
    auth->setVoruzaID("1234");
    // Still on, so the false passed while signed out did not reach the entry.
    EXPECT_TRUE(Settings::isPushNotificationEnabledForCategory("appreciate"));
}

// Covers the merge and its two fallbacks. In each case the completion gets a settings object, so
// callers tell the cases apart by success, error and whether the push dictionary is there.
TEST_F(VoruzaPublishSettingsTest, PushSettingsAreTheNetworksWithTheDevicesOverThem)
{
    // Type 4 also exists on the network and tests which side wins; type 3 has no network key, so
    // "appreciate" can enter the merged result only from the device.
    write({{"4", ns::Value(false)}, {"3", ns::Value(true)}});
    auto response = answer([](auto c) { Settings::pushNotificationSettingsWithCompletion(c); });
    ASSERT_TRUE(response && response->successful);
    auto merged = response->result.modelAs<Settings>();
    ASSERT_TRUE(merged);
    // The network says "project_comment" true; the device's false wins.
    EXPECT_EQ(flags(merged->pushNotificationSettings),
              "appreciate=1 followuser=1 projectcomment=0 projectpublish=1 wipcomment=0 wippublish=0");
    expectSent(0, "GET", "/v2/settings/push", "", "push settings");

    // No usable settings: still a success, with a new object that has no push dictionary.
    server.script("GET", "/v2/settings/push", {200, R"({"valid":1})"}, 1);
    response = answer([](auto c) { Settings::pushNotificationSettingsWithCompletion(c); });
    ASSERT_TRUE(response && response->successful);
    ASSERT_TRUE(response->result.modelAs<Settings>());
    EXPECT_FALSE(response->result.modelAs<Settings>()->pushNotificationSettings);
    EXPECT_FALSE(response->result.modelAs<Settings>()->isSafeBrowsingEnabled());

    // A failed fetch: the error, and no push dictionary either.
    server.script("GET", "/v2/settings/push", {500, R"({"valid":false,"code":0})"}, 1);
    response = answer([](auto c) { Settings::pushNotificationSettingsWithCompletion(c); });
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->successful);
    ASSERT_TRUE(response->error);
    ASSERT_TRUE(response->result.modelAs<Settings>());
    EXPECT_FALSE(response->result.modelAs<Settings>()->pushNotificationSettings);
}

// Browsing settings are written and read back through the server, and the delete follows, so the
// index passed to expectSent counts the requests in that order: POST 0, GET 1, DELETE 2.
TEST_F(VoruzaPublishSettingsTest, BrowsingAndDeletingGoToTheNetwork)
{
    auto params = ns::Dictionary::create({{"safe", ns::Value(false)}});
    auto response = answer([&](auto c) { Settings::updateBrowsingSettingsWithParams(params, c); });
    ASSERT_TRUE(response && response->successful);
    EXPECT_TRUE(response->result.empty());
    expectSent(0, "POST", "/v2/settings/browsing", "safe=0", "browsing");
    EXPECT_EQ(params->count(), 1u);
    response = answer([](auto c) { Settings::browsingSettingsWithCompletion(c); });
    ASSERT_TRUE(response && response->successful);
    ASSERT_TRUE(response->result.modelAs<Settings>());
    EXPECT_FALSE(response->result.modelAs<Settings>()->isSafeBrowsingEnabled()) << "the network took the change";
    response = answer([](auto c) { Settings::removePushNotificationSettingsWithCompletion(c); });
    ASSERT_TRUE(response && response->successful);
    expectSent(2, "DELETE", "/v2/settings/push", "", "delete");

    // Signed out: 401 at once, nothing sent, from every call.
    auth->signOut();
    const std::size_t before = server.requests().size();
    for (const Start& start :
         std::vector<Start>{[&](auto c) { Settings::updateBrowsingSettingsWithParams(params, c); },
                            [](auto c) { Settings::browsingSettingsWithCompletion(c); },
                            [](auto c) { Settings::pushNotificationSettingsWithCompletion(c); },
                            [](auto c) { Settings::removePushNotificationSettingsWithCompletion(c); }}) {
        std::vector<Response> at;
        // The call is started directly and not through answer, so the callback must already have
        // run when the size is checked on the next line.
        start([&](const Response& r) { at.push_back(r); });
        ASSERT_EQ(at.size(), 1u);
        EXPECT_FALSE(at[0]->successful);
        ASSERT_TRUE(at[0]->error);
        EXPECT_EQ(at[0]->error->code(), 401);
    }
    // Draining the main loop gives a wrongly queued request the chance to go out before the count
    // is compared.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(server.requests().size(), before);
}

} // namespace settings_tests
