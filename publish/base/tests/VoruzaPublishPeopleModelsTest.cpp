/*
 * Checks how the people models of the publishing service (users, profiles, jobs, teams, portfolio
 * settings and locations) are built from JSON and what survives when they are copied or archived.
 * A fixture gives each test a temporary directory, a scripted local server, a fresh country table
 * and a fixed locale and time zone, then puts the process-wide settings back. Most tests feed
 * small JSON records through objectFromJson and compare fields, often from a table of cases run in
 * a loop. The location test also counts requests at the server, and the stored-user test has
 * Python read the archive as an independent check. Locale, time zone and device idiom are global,
 * so a test that changes them affects what the models answer from then on.
 */
#include "publish/base/content/GXLocationUtilities.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/content/VoruzaPublishLocation.h"
#include "publish/base/content/VoruzaPublishStats.h"
#include "publish/base/content/VoruzaPublishTeam.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/base/content/VoruzaPublishWorkExperience.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/dates/Calendar.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "publish/base/testing/PortfolioServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using publish_testing::PortfolioServer;

// Text that does not parse becomes a null value, not a failure, so a typing error in a literal
// shows up later as a null record.
ns::Value json(const std::string& text)
{
    auto value = ns::JSONSerialization::JSONObjectWithData(std::string_view(text));
    return value ? *value : ns::Value();
}

// Turns a missing URL into the text "none", so a failed comparison prints readable text and no
// empty optional is dereferenced.
std::string addressOf(const std::optional<ns::URL>& url)
{
    return url ? url->absoluteString() : std::string("none");
}

// Holds what the tests share: the temporary directory, the auth double, the server and the client
// that talks to it. The globals these are installed into outlive the fixture, which is why
// TearDown undoes them.
class VoruzaPublishPeopleModelsTest : public ::testing::Test {
protected:
    // The directory is made before the file roots point to it, and the server's settings file is
    // in place before the client is installed, so a client that reads its configuration at that
    // moment finds this server.
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/pelloc-people-XXXXXX";
        dir = ::mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        VoruzaUXAuthManager::setSharedManager(auth);
        ns::testing::ConfigurationFile::use(server.writeSettings());
        client = VoruzaPublishAPIClient::installShared();
        // The country table is shared by the whole process. Dropping it makes each test start
        // without countries, whatever ran before; the request counts in the location test rely on
        // that.
        ns::testing::SharedInstance<GXLocationTables>::drop();
        ns::Locale::setCurrentLocaleIdentifier("en_US");
        ns::TimeZone::setSystemTimeZoneName("America/Los_Angeles");
    }
    // Waits for outstanding work first, so that no operation or callback runs while the shared
    // objects are being taken away. The directory goes last, after the settings that may refer to
    // it have been reset.
    void TearDown() override
    {
        settle();
        ns::testing::SharedInstance<GXLocationTables>::drop();
        ns::Locale::setCurrentLocaleIdentifier("");
        ns::TimeZone::setSystemTimeZoneName("");
        // The location test leaves the idiom changed from row to row, and a failed assertion can
        // end a test early, so the phone is restored here and not in the test.
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        ns::testing::ConfigurationFile::use("");
        VoruzaUXAuthManager::setSharedManager(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::removeTree(dir);
    }
    // The order matters: operations are finished first, then the main loop runs whatever they
    // posted to it. The other way round, such callbacks would still be pending on return.
    void settle()
    {
        client->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
    }
    // The countries as the location path answers them, loaded into the table.
    void loadCountries()
    {
        server.script("GET", "/utilities/location",
                      {200, R"({"US":{"id":"US","n":"United States"},"CA":{"id":"CA","n":"Canada"},
                                 "JP":{"id":"JP","n":"Japan"}})"});
        bool done = false;
        // The flag is captured by reference, which works because this function stays on the stack
        // and runs the main loop until the completion has set it.
        GXLocationUtilities::loadCountryCodesWithCompletion([&] { done = true; });
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return done; }));
        settle();
    }

    std::string dir;
    std::shared_ptr<voruza::testing::VoruzaAuthDouble> auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
    PortfolioServer server;
    // Declared after the server, so it is destroyed before it: members go in reverse order of
    // declaration.
    std::shared_ptr<VoruzaPublishAPIClient> client;
};

TEST_F(VoruzaPublishPeopleModelsTest, AUserIsMappedFieldByFieldWithTheAvatarOfTheLargestSize)
{
    auto full = VoruzaPublishUser::objectFromJson(json(PortfolioServer::userRecord(7, "https://cdn.example.net")));
    EXPECT_EQ(full->uniqueID, ns::Value(7));
    EXPECT_EQ(full->uniqueName, "user7");
    EXPECT_EQ(addressOf(full->avatarURL), "https://cdn.example.net/avatars/7_276.png");
    EXPECT_EQ(full->numFollowers, ns::Value(70));
    EXPECT_EQ(full->creativeIndexField, ns::Value(88));
    EXPECT_EQ(full->creativeIndexFieldTitle, "Illustration");
    EXPECT_EQ(full->twitter, "user7");
    ASSERT_TRUE(full->social_links);
    EXPECT_TRUE(full->workExperience.empty()) << "the mapping never fills the work history";

    // Each record isolates one oddity. Avatar sizes compare as numbers: of 50, 138 and 100 the
    // winner is 138, while compared as text "50" would come out greatest. Size 0 never wins, and
    // images given as an array or with a file address leave no avatar.
    const struct {
        const char* name;
        const char* record;
        std::function<void(const VoruzaPublishUser&)> check;
    } cases[] = {
        {"sizes 50, 138, 100", R"({"images":{"50":"https://a/50","138":"https://a/138","100":"https://a/100"}})",
         [](auto& u) { EXPECT_EQ(addressOf(u.avatarURL), "https://a/138"); }},
        {"only size 0", R"({"images":{"0":"https://a/0"}})", [](auto& u) { EXPECT_FALSE(u.avatarURL); }},
        {"no sizes", R"({"images":{}})", [](auto& u) { EXPECT_FALSE(u.avatarURL); }},
        {"images as an array", R"({"images":["https://a/1"]})", [](auto& u) { EXPECT_FALSE(u.avatarURL); }},
        {"a file avatar", R"({"images":{"50":"file:///etc/passwd"}})", [](auto& u) { EXPECT_FALSE(u.avatarURL); }},
        {"a file page", R"({"url":"file:///etc/passwd"})", [](auto& u) { EXPECT_FALSE(u.url); }},
        {"an empty city", R"({"city":"","state":" "})",
         [](auto& u) {
             // An empty text counts as missing, but a single space is kept: texts are not trimmed.
             EXPECT_FALSE(u.city);
             EXPECT_EQ(u.state, " ");
         }},
        {"following as text", R"({"is_following":"1"})", [](auto& u) { EXPECT_TRUE(u.isFollowing()); }},
        {"created on 0", R"({"created_on":0})", [](auto& u) { EXPECT_FALSE(u.createdDate); }},
        {"an id as text", R"({"id":"42"})", [](auto& u) { EXPECT_EQ(u.uniqueID, ns::Value("42")); }},
        {"no stats", R"({"id":3})",
         [](auto& u) {
             // Counters fall back to zero when the stats are missing, while the creative indexes
             // stay null, so "no index" can be told from an index of zero.
             for (const auto* counter :
                  {&u.numFollowers, &u.numFollowing, &u.numAppreciations, &u.numComments, &u.numViews})
                 EXPECT_EQ(*counter, ns::Value(0));
             EXPECT_TRUE(u.creativeIndexAll.isNull());
             EXPECT_TRUE(u.creativeIndexField.isNull());
         }},
        {"not an object", R"([1,2])",
         [](auto& u) {
             // A record of the wrong kind still yields a user, one with nothing filled in but the
             // zero counters.
             EXPECT_TRUE(u.uniqueID.isNull());
             EXPECT_FALSE(u.displayName);
             EXPECT_EQ(u.numFollowers, ns::Value(0));
             EXPECT_FALSE(u.isFollowing());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto user = VoruzaPublishUser::objectFromJson(json(c.record));
        ASSERT_TRUE(user);
        c.check(*user);
    }
    // Null is refused with an exception here, unlike the array above, which gives an empty user.
    EXPECT_THROW((void)VoruzaPublishProfile::objectFromJson(ns::Value()), ns::InvalidArgumentException);
}

TEST_F(VoruzaPublishPeopleModelsTest, TheLocationReadsAsOneLineAndDecidesWhetherThereIsMoreToShow)
{
    // Before the countries are in, the name stands as given, and one country lookup goes out.
    server.script("GET", "/utilities/location", {200, R"({"US":{"id":"US","n":"United States"}})"});
    EXPECT_EQ(GXLocationUtilities::stringWithCountry("United States", "California", "San Jose"),
              "San Jose, CA, United States");
    settle();
    auto lookups = server.requestsTo("/utilities/location");
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].query.at("level"), "1");
    // The first lookup has finished by now. Dropping the table forces loadCountries to ask again,
    // which makes the total of two requests checked further down.
    ns::testing::SharedInstance<GXLocationTables>::drop();
    loadCountries();

    // With the table loaded, names turn into codes and the locale picks the order: en_US puts the
    // city first, ja_JP and ko_KR the country. Without a country the whole line is empty. An
    // unknown country such as Atlantis gives an empty code but keeps its separator, hence "CA, ".
    // A state without an abbreviation, such as Tokyo, stands as written, and an empty city is left
    // out like a missing one.
    const struct {
        const char* locale;
        std::optional<std::string> country, state, city;
        const char* text;
    } places[] = {
        {"en_US", "United States", "California", "San Jose", "San Jose, CA, US"},
        {"ja_JP", "United States", "California", "San Jose", "US, CA, San Jose"},
        {"ko_KR", "Canada", "quebec", std::nullopt, "CA, QC"},
        {"en_US", std::nullopt, "California", "San Jose", ""},
        {"en_US", "", "California", "San Jose", ""},
        {"en_US", "Atlantis", "California", std::nullopt, "CA, "},
        {"en_US", "Japan", "Tokyo", "", "Tokyo, JP"},
    };
    for (const auto& p : places) {
        ns::Locale::setCurrentLocaleIdentifier(p.locale);
        EXPECT_EQ(GXLocationUtilities::stringWithCountry(p.country, p.state, p.city), p.text) << p.text;
    }
    ns::Locale::setCurrentLocaleIdentifier("en_US");
    // Abbreviations are found with case ignored, as "quebec" was above; country names are not, as
    // the next check shows.
    EXPECT_EQ(GXLocationUtilities::stateProvinceFullNameFromAbbreviation("ny"), "New York");
    EXPECT_EQ(GXLocationUtilities::countryCodeFromFullName("canada"), std::nullopt) << "names match exactly";
    EXPECT_EQ(server.requestsTo("/utilities/location").size(), 2u) << "a loaded table asks no more";

    // More to show: on a phone a place alone counts, on a pad only the extras and, for a person, the work.
    const struct {
        const char* name;
        std::function<void(VoruzaPublishUser&)> fill;
        bool phone, pad;
    } profiles[] = {
        {"nothing", [](auto&) {}, false, false},
        {"a country alone", [](auto& u) { u.country = "Japan"; }, true, false},
        {"a city alone", [](auto& u) { u.city = "Osaka"; }, false, false},
        {"an occupation", [](auto& u) { u.occupation = "Inker"; }, true, true},
        {"a Twitter name", [](auto& u) { u.twitter = "ink"; }, true, true},
        {"an empty company", [](auto& u) { u.company = ""; }, false, false},
    };
    // The same user is asked under both idioms, so the answer has to be worked out at the call and
    // not when the fields are set. A city alone counts for nothing even on a phone, in line with
    // the places above: without a country the location is empty.
    for (const auto& p : profiles) {
        auto user = VoruzaPublishUser::create();
        p.fill(*user);
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        EXPECT_EQ(user->hasMoreInfo(), p.phone) << p.name << " on a phone";
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        EXPECT_EQ(user->hasMoreInfo(), p.pad) << p.name << " on a pad";
    }
    // A team uses the same country table: Japan alone reads as "JP", with no separators for the
    // missing state and city.
    auto team = std::make_shared<VoruzaPublishTeam>();
    team->country = "Japan";
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    EXPECT_TRUE(team->hasMoreInfo());
    EXPECT_EQ(team->location(), "JP");
}

TEST_F(VoruzaPublishPeopleModelsTest, TheStoredUserIsReadByPythonDecodesWholeAndTellsTheOwner)
{
    // With nobody stored there is no current user, and so no owner either, even for a user that
    // has an id.
    EXPECT_FALSE(VoruzaPublishUser::currentUser()) << "nothing stored";
    auto someone = VoruzaPublishUser::create();
    someone->uniqueID = ns::Value(7);
    EXPECT_FALSE(someone->currentUserIsOwner());

    auto user = VoruzaPublishUser::objectFromJson(json(PortfolioServer::userRecord(7, "https://cdn.example.net")));
    auto job = VoruzaPublishWorkExperience::objectFromJson(json(R"({"position":"Lead","start_date":"03-2012"})"));
    // The mapping leaves the work history empty, so a job is put in by hand to take a nested
    // object through the archive and the copy.
    user->workExperience = {job};
    user->projectIds = ns::Array::create({ns::Value(3), ns::Value(4)});
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(user));
    ASSERT_TRUE(data);
    // currentUser() reads the archive back from under this key, so from here on user 7 is the
    // logged-in user against whom ownership is judged.
    ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(*data), VoruzaPublishLoggedInUserKey);
    ns::UserDefaults::standardUserDefaults()->synchronize();

    // python's plistlib reads the archive: the user's keys, each value where the reply had one.
    const std::string file = dir + "/user.archive";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before Python opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data->bytes()), std::streamsize(data->length()));
    const std::string script = "import plistlib, sys\n"
                               "a = plistlib.load(open(sys.argv[1], 'rb'))\n"
                               "top = a['$top']\n"
                               "assert top['$class'] == 'VoruzaPublishUser'\n"
                               "user = top['$fields']\n"
                               "print(','.join(sorted(user)))\n"
                               "print(user['uniqueID'], user['displayName'], user['isFollowing'], user['avatarURL'])\n";
    // Standard error is merged into the output, so a failed assert in the script or a missing
    // interpreter shows up in the comparison below as text.
    const std::string out = ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                                             ns::testing::shellQuoted(file) + " 2>&1");
    // This is the full list of archived keys in sorted order, so a field added to or removed from
    // the archive has to be changed here too. social_links is absent, which matches the last check
    // of the loop below.
    EXPECT_EQ(out, "avatarURL,city,company,country,createdDate,creativeIndexAll,creativeIndexField,"
                   "creativeIndexFieldTitle,displayName,featuredOn,fields,firstName,isFollowing,lastName,links,"
                   "numAppreciations,numComments,numFollowers,numFollowing,numViews,occupation,projectCovers,"
                   "projectIds,sections,state,twitter,uniqueID,uniqueName,url,website,workExperience\n"
                   "7 User 7 True https://cdn.example.net/avatars/7_276.png\n");

    auto back = VoruzaPublishUser::currentUser();
    ASSERT_TRUE(back);
    EXPECT_NE(back, VoruzaPublishUser::currentUser()) << "decoded afresh at each call";
    auto copy = std::static_pointer_cast<const VoruzaPublishUser>(user->copyObject());
    // The decoded user and the copied one pass through the same checks, so a field kept by one
    // route and lost by the other is noticed.
    for (const VoruzaPublishUser* other : std::vector<const VoruzaPublishUser*>{back.get(), copy.get()}) {
        EXPECT_EQ(other->uniqueID, user->uniqueID);
        EXPECT_EQ(other->displayName, user->displayName);
        EXPECT_EQ(other->createdDate->timeIntervalSince1970(), user->createdDate->timeIntervalSince1970());
        EXPECT_EQ(addressOf(other->avatarURL), addressOf(user->avatarURL));
        EXPECT_EQ(addressOf(other->url), addressOf(user->url));
        EXPECT_EQ(other->city, user->city);
        EXPECT_EQ(ns::Value(other->sections), ns::Value(user->sections));
        EXPECT_EQ(ns::Value(other->links), ns::Value(user->links));
        EXPECT_EQ(other->isFollowing(), user->isFollowing());
        EXPECT_EQ(other->numFollowers, user->numFollowers);
        EXPECT_EQ(other->creativeIndexAll, user->creativeIndexAll);
        EXPECT_EQ(other->firstName, user->firstName);
        // Wrapped in ns::Value, the lists compare by content. The decoded list is a different
        // object from the original, so comparing the pointers would fail.
        EXPECT_EQ(ns::Value(other->projectIds), ns::Value(user->projectIds));
        ASSERT_EQ(other->workExperience.size(), 1u);
        EXPECT_EQ(other->workExperience[0]->position, "Lead");
        ASSERT_TRUE(other->workExperience[0]->startDate);
        EXPECT_EQ(other->workExperience[0]->startDate->timeIntervalSince1970(),
                  job->startDate->timeIntervalSince1970());
        EXPECT_FALSE(other->social_links) << "neither archived nor copied";
    }

    // The owner: the same id as numbers, or the same user name; equality goes by id alone.
    const struct {
        ns::Value id;
        std::optional<std::string> name;
        bool owner;
    } owners[] = {
        {ns::Value(7), std::nullopt, true}, {ns::Value(7.0), std::nullopt, true}, {ns::Value(8), "user7", true},
        {ns::Value(8), "User7", false},     {ns::Value(), std::nullopt, false},
    };
    // The stored user has id 7 and the name user7. Id 7.0 matches as a number, and id 8 with the
    // name user7 matches by name. User7 does not, because case counts, and a candidate with
    // neither id nor name owns nothing.
    for (const auto& o : owners) {
        auto candidate = VoruzaPublishUser::create();
        candidate->uniqueID = o.id;
        candidate->uniqueName = o.name;
        EXPECT_EQ(candidate->currentUserIsOwner(), o.owner) << o.id.description();
    }
    auto other = VoruzaPublishUser::create();
    // Equality accepts the text "7" for the number 7.
    other->uniqueID = ns::Value("7");
    EXPECT_TRUE(user->isEqual(other.get()));
    // Two users without an id are not equal, yet a user without one still equals itself, so
    // missing ids never make strangers the same.
    auto nameless = VoruzaPublishUser::create();
    EXPECT_FALSE(nameless->isEqual(VoruzaPublishUser::create().get()));
    EXPECT_TRUE(nameless->isEqual(nameless.get()));
    EXPECT_EQ(user->description(), "<VoruzaPublishUser uniqueID:'7', displayName:'User 7', uniqueName:'user7', "
                                   "url:'https://cdn.example.net/user7'>");
}

TEST_F(VoruzaPublishPeopleModelsTest, AProfileSharesItsPageByMailShortMessageOrAddress)
{
    auto user = VoruzaPublishUser::create();
    user->displayName = "Ana Lima";
    user->url = ns::URL::URLWithString("https://folivo.example/ana");
    // any_cast throws unless the held type is exactly the one asked for, so these checks also fix
    // the kind of item: mail and Twitter get a string, other activities and the placeholder a URL.
    EXPECT_EQ(
        std::any_cast<std::string>(user->activityViewControllerItemForActivityType(nullptr, ui::kActivityTypeMail)),
        "I thought you would find Ana Lima's portfolio interesting: https://folivo.example/ana");
    EXPECT_EQ(std::any_cast<std::string>(
                  user->activityViewControllerItemForActivityType(nullptr, ui::kActivityTypePostToTwitter)),
              "Ana Lima on @folivo: https://folivo.example/ana");
    EXPECT_EQ(std::any_cast<ns::URL>(user->activityViewControllerItemForActivityType(nullptr, "ui.activity.Print"))
                  .absoluteString(),
              "https://folivo.example/ana");
    EXPECT_EQ(std::any_cast<ns::URL>(user->activityViewControllerPlaceholderItem(nullptr)).absoluteString(),
              "https://folivo.example/ana");
    EXPECT_EQ(user->activityViewControllerSubjectForActivityType(nullptr, ui::kActivityTypeMail), "Ana Lima");

    // The profile's own copy keeps its fields too.
    VoruzaPublishProfile profile;
    profile.displayName = "Team Ink";
    profile.country = "Japan";
    // Filled in on purpose: only a value that was there can show that the copy leaves it out.
    profile.social_links = ns::Array::create({ns::Value("x")});
    auto copy = std::static_pointer_cast<const VoruzaPublishProfile>(profile.copyObject());
    EXPECT_EQ(copy->displayName, "Team Ink");
    EXPECT_EQ(copy->country, "Japan");
    EXPECT_FALSE(copy->social_links);
}

TEST_F(VoruzaPublishPeopleModelsTest, AJobRunsFromTheFirstOfItsMonthAndReadsInTheLocalesOwnOrder)
{
    auto job = VoruzaPublishWorkExperience::objectFromJson(
        json(R"({"position":"Lead","organization":"Ink Co","location":"Paris","start_date":"03-2012"})"));
    ASSERT_TRUE(job->startDate);
    // 1 March 2012, 00:00 in Los Angeles (UTC-8 before the change to summer time).
    EXPECT_EQ(job->startDate->timeIntervalSince1970(), 1330588800.0);
    EXPECT_EQ(ns::Calendar::gregorianYearMonth(*job->startDate).month, 3);
    EXPECT_FALSE(job->endDate);
    // A start without an end reads as a job still held.
    EXPECT_EQ(job->duration(), "MAR 2012 - PRESENT");

    const struct {
        const char* locale;
        const char* end;
        std::optional<std::string> duration;
    } durations[] = {
        {"en_US", "06-2014", "MAR 2012 - JUN 2014"},
        {"fr_FR", "06-2014", "MARS 2012 - JUIN 2014"},
        {"de_DE", nullptr, "M\u00c4RZ 2012 - PRESENT"},
        {"ja_JP", "06-2014", "2012\u5e743\u6708 - 2014\u5e746\u6708"},
    };
    // The job is reused from row to row, so its end date is set anew each time; otherwise the
    // German row would keep June 2014 from the row before. Month names are upper-cased beyond
    // ASCII too, as in MÄRZ, the Japanese form puts the year first, and PRESENT stays in English
    // under a German locale.
    for (const auto& d : durations) {
        ns::Locale::setCurrentLocaleIdentifier(d.locale);
        job->endDate = d.end ? VoruzaPublishWorkExperience::monthDateFromString(d.end) : std::nullopt;
        EXPECT_EQ(job->duration(), d.duration) << d.locale;
    }
    ns::Locale::setCurrentLocaleIdentifier("en_US");
    // The format is strict: two digits for the month, a hyphen, four for the year. A missing
    // leading zero, month 13, swapped parts, a slash or a fifth year digit each give no date at
    // all, and without a start there is no duration.
    for (const char* text : {"", "3-2012", "13-2012", "2012-03", "03/2012", "03-20123", "MAR 2012"}) {
        auto odd = VoruzaPublishWorkExperience::objectFromJson(
            json(std::string(R"({"start_date":")") + text + R"(","end_date":")" + text + R"("})"));
        EXPECT_FALSE(odd->startDate) << text;
        EXPECT_FALSE(odd->endDate) << text;
        EXPECT_FALSE(odd->duration()) << text;
    }
    // An end date is still read on its own, but it takes a start to make a duration.
    auto endOnly = VoruzaPublishWorkExperience::objectFromJson(json(R"({"end_date":"06-2014"})"));
    EXPECT_TRUE(endOnly->endDate);
    EXPECT_FALSE(endOnly->duration());
    auto copy = std::static_pointer_cast<const VoruzaPublishWorkExperience>(job->copyObject());
    EXPECT_EQ(copy->organization, "Ink Co");
    EXPECT_EQ(copy->startDate->timeIntervalSince1970(), job->startDate->timeIntervalSince1970());
}

TEST_F(VoruzaPublishPeopleModelsTest, PortfolioSettingsReadNoOrZeroForWhatIsMissingAndRoundTrip)
{
    // There are two sets of defaults: settings built from nothing have theme 1, while settings
    // read from a record that lacks the key have theme 0.
    VoruzaPublishPortfolioSettings defaults;
    EXPECT_EQ(defaults.portfolioTheme, 1);
    auto empty = VoruzaPublishPortfolioSettings::objectFromJson(json("{}"));
    EXPECT_FALSE(empty->showTitlesEnabled);
    EXPECT_EQ(empty->portfolioTheme, 0);
    EXPECT_EQ(empty->portfolioLayout, 0);
    // Texts are accepted for flags and numbers: "true" reads as true and "3" as 3.
    auto read = VoruzaPublishPortfolioSettings::objectFromJson(
        json(R"({"isShowTitlesEnabled":"true","portfolioTheme":"3","portfolioLayout":2})"));
    EXPECT_TRUE(read->showTitlesEnabled);
    EXPECT_EQ(read->portfolioTheme, 3);
    VoruzaPublishPortfolioSettings back(read->dictionary());
    EXPECT_EQ(ns::Value(back.dictionary()), ns::Value(read->dictionary()));
    // An empty dictionary is a record with everything missing and gives 0; a null one leaves the
    // constructed default of 1.
    EXPECT_EQ(VoruzaPublishPortfolioSettings(ns::Dictionary::create()).portfolioTheme, 0);
    EXPECT_EQ(VoruzaPublishPortfolioSettings(nullptr).portfolioTheme, 1);
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(read));
    // Registration comes after the archiving here and before it in the team test; in both it
    // precedes the decoding.
    VoruzaPublishRegisterArchiveClasses();
    auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithData(*data)->objectAs<VoruzaPublishPortfolioSettings>();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(ns::Value(decoded->dictionary()), ns::Value(read->dictionary()));
}

TEST_F(VoruzaPublishPeopleModelsTest, ATeamIsMappedCopiedAndArchivedWithoutItsMembershipFlag)
{
    // Teams follow rules close to those of users, with differences worth keeping in mind: the name
    // comes from "slug", and empty texts are kept. Sizes again compare as numbers, so 138 beats 50
    // and 115, and a key such as "large" gives no avatar. A creation time given as text is not
    // read as a date, while a counter given as text keeps its text.
    const struct {
        const char* record;
        std::function<void(const VoruzaPublishTeam&)> check;
    } cases[] = {
        {R"({"id":12,"stats":{"members":7},"is_admin":1})",
         [](auto& t) {
             EXPECT_EQ(t.uniqueID, ns::Value(12));
             EXPECT_EQ(t.numMembers, ns::Value(7));
             EXPECT_TRUE(t.isOwner());
             EXPECT_FALSE(t.isMember());
             EXPECT_EQ(t.numFollowers, ns::Value(0));
             EXPECT_TRUE(t.isTeam());
             EXPECT_FALSE(t.isUser());
             // Holds although this test stores no user: for a team the answer follows from the
             // is_admin flag of the record.
             EXPECT_TRUE(t.currentUserIsOwner());
         }},
        {R"({"id":"12","city":""})",
         [](auto& t) {
             EXPECT_EQ(t.uniqueID, ns::Value("12"));
             EXPECT_EQ(t.city, "") << "a team keeps its empty texts";
         }},
        {R"({"images":{"50":"https://a","138":"https://b","115":"https://c"}})",
         [](auto& t) { EXPECT_EQ(addressOf(t.avatarURL), "https://b"); }},
        {R"({"images":{"0":"https://a"}})", [](auto& t) { EXPECT_FALSE(t.avatarURL); }},
        {R"({"images":{"large":"https://a"}})", [](auto& t) { EXPECT_FALSE(t.avatarURL); }},
        {R"({"created_on":0})", [](auto& t) { EXPECT_FALSE(t.createdDate); }},
        {R"({"created_on":"1400000000"})", [](auto& t) { EXPECT_FALSE(t.createdDate); }},
        {R"({"slug":"ink","is_member":"1","stats":{"followers":"9"}})",
         [](auto& t) {
             EXPECT_EQ(t.uniqueName, "ink");
             EXPECT_TRUE(t.isMember());
             EXPECT_EQ(t.numFollowers, ns::Value("9"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        c.check(*VoruzaPublishTeam::objectFromJson(json(c.record)));
    }

    auto team = VoruzaPublishTeam::objectFromJson(json(PortfolioServer::teamRecord(1, "https://cdn.example.net")));
    team->members = {VoruzaPublishUser::objectFromJson(json(PortfolioServer::userRecord(2, "https://x.example")))};
    // The original must be a member, or the check below that copies are not would prove nothing.
    ASSERT_TRUE(team->isMember());
    VoruzaPublishRegisterArchiveClasses();
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(team));
    ASSERT_TRUE(data);
    auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithData(*data)->objectAs<VoruzaPublishTeam>();
    auto copy = std::static_pointer_cast<const VoruzaPublishTeam>(team->copyObject());
    for (const auto& other : std::vector<std::shared_ptr<const VoruzaPublishTeam>>{decoded, copy}) {
        ASSERT_TRUE(other);
        ASSERT_EQ(other->members.size(), 1u);
        EXPECT_EQ(other->members[0]->uniqueName, "user2");
        EXPECT_EQ(other->numMembers, team->numMembers);
        EXPECT_TRUE(other->isOwner());
        // The owner flag survives both the archive and the copy; the membership flag survives
        // neither.
        EXPECT_FALSE(other->isMember());
        EXPECT_EQ(other->displayName, "Team 1");
    }
}

TEST_F(VoruzaPublishPeopleModelsTest, LocationsSortNamelessFirstThenByNameWithCaseIgnored)
{
    // An entry whose name is null counts as nameless, like one without the key. Names that differ
    // only in case keep the order they had in the input, so bolivia from key 2 stays ahead of
    // Bolivia from key 5.
    auto sorted = VoruzaPublishLocation::sortedLocationArrayFromResponse(
        json(R"({"1":{"n":"Canada"},"2":{"n":"bolivia"},"3":{"id":"x"},"4":{"n":null,"id":"y"},"5":{"n":"Bolivia"}})"));
    ASSERT_TRUE(sorted);
    std::vector<std::string> order;
    for (const auto& entry : *sorted) {
        auto dict = entry.dictionary();
        // Nameless entries are written as a dash and their id, so the expected order can tell them
        // apart.
        order.push_back(dict->objectForKey("n").string() ? *dict->objectForKey("n").string()
                                                         : "-" + dict->objectForKey("id").stringOr());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"-x", "-y", "bolivia", "Bolivia", "Canada"}));
    // An array is sorted as readily as an object; plain text yields no list.
    EXPECT_TRUE(VoruzaPublishLocation::sortedLocationArrayFromResponse(json(R"([{"n":"b"},{"n":"A"}])")));
    EXPECT_FALSE(VoruzaPublishLocation::sortedLocationArrayFromResponse(json(R"("text")")));
    const struct {
        const char* left;
        const char* right;
        int order;
    } pairs[] = {
        {R"({"id":1})", R"({"n":"a"})", -1}, {R"({"n":"a"})", R"({"id":1})", 1},   {R"({"id":1})", R"({"id":2})", 0},
        {R"({"n":"a"})", R"({"n":"A"})", 0}, {R"({"n":"a"})", R"({"n":"B"})", -1}, {R"({"n":"b"})", R"({"n":"A"})", 1},
        {"[]", R"({"n":"a"})", 0},           {R"({"n":"a"})", "null", 0},
    };
    // The comparison puts nameless before named and calls two nameless entries equal whatever
    // their ids. "a" comes before "B" although its byte value is higher, since case is ignored. If
    // either side is not an object the result is 0, so 0 means "no preference" and not "the same
    // entry".
    for (const auto& p : pairs)
        EXPECT_EQ(VoruzaPublishLocation::searchResultCaseInsensitiveDictionaryCompare(json(p.left), json(p.right)),
                  p.order)
            << p.left << " " << p.right;

    // A thousand entries, every other one without a name: the nameless keep their order, the named are sorted.
    auto many = ns::Array::create();
    // Odd numbers become nameless entries with that id, even ones get a scattered name: 2 gives
    // 15838 % 1000, so "838", and 4 gives "676". 7919 shares no factor with 1000, so no name
    // occurs twice.
    for (int i = 0; i < 1000; ++i)
        many->addObject(i % 2
                            ? ns::Value(ns::Dictionary::create({{"id", ns::Value(i)}}))
                            : ns::Value(ns::Dictionary::create({{"n", ns::Value(std::to_string((i * 7919) % 1000))}})));
    auto result = VoruzaPublishLocation::sortedLocationArrayFromResponse(ns::Value(many));
    ASSERT_EQ(result->count(), 1000u);
    // The nameless half comes first in input order: position 0 holds id 1, position 499 holds id
    // 999.
    for (std::size_t i = 0; i < 500; ++i)
        EXPECT_EQ(result->objectAtIndex(i).dictionary()->objectForKey("id"), ns::Value(int(2 * i + 1)));
    // Starts at 501 because each entry is compared with the one before it, and 500 is the first
    // with a name. The names are digits compared as text, so "10" sorts before "2".
    for (std::size_t i = 501; i < 1000; ++i)
        EXPECT_LE(*result->objectAtIndex(i - 1).dictionary()->objectForKey("n").string(),
                  *result->objectAtIndex(i).dictionary()->objectForKey("n").string());
}

} // namespace
