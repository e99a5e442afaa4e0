/*
 * Drives the beacon calls against a local test server and checks what goes out, what comes back
 * and in which order callers hear of it. Each call runs through one helper that waits for the
 * reply and writes its arrival into the same log as the beacon notices, so a single list shows
 * both and their order. Two tests script the server's replies to fix exact requests and odd
 * answers; another uses the server's standing beacons and sees changes take hold. Record parsing
 * and the colour helpers are checked from tables without any request.
 */
#include "publish/people/VoruzaPublishBeacon.h"
#include "publish/people/VoruzaPublishColors.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/ProcessLocaleScope.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/base/testing/PortfolioCallsTest.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using publish_testing::PortfolioServer;
using Response = std::shared_ptr<VoruzaPublishNetworkResponse>;

// Text that does not parse becomes a default Value instead of stopping the test, so a typing error
// in a record shows up later as missing fields.
ns::Value beaconJson(const std::string& text)
{
    return ns::JSONSerialization::JSONObjectWithData(std::string_view(text)).value_or(ns::Value());
}

// Extra parameters are written as JSON, so a test can pass a number or a string: {"minor":9} is
// sent as minor=9 and {"page":"2"} as page=2.
ns::DictionaryPtr beaconParams(const std::string& text)
{
    return beaconJson(text).dictionary();
}

// Notices and completions share one log here, because their relative order is part of what the
// tests check.
class VoruzaPublishBeaconTest : public PortfolioCallsTest {
protected:
    void SetUp() override
    {
        PortfolioCallsTest::SetUp();
        const char* names[] = {VoruzaPublishBeaconAddedNotification, VoruzaPublishBeaconUpdatedNotification,
                               VoruzaPublishBeaconRemovedNotification};
        // The null object leaves the subscription open to notices about every beacon, since that
        // slot carries the id of the beacon concerned.
        for (const char* name : names)
            observers.push_back(ns::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const ns::Notification& notice) {
                    // The cast is unchecked: it relies on the poster passing a pointer to an
                    // ns::Value. The id is turned into text inside the callback, so the pointer
                    // need not outlive it. An add of beacon 31 is logged as
                    // "VoruzaPublishBeaconAddedNotification 31".
                    const auto* id = static_cast<const ns::Value*>(notice.object);
                    events.push_back(notice.name + " " + (id ? id->description() : "no object"));
                }));
    }
    void TearDown() override
    {
        // The callbacks capture this and write to events. Members are destroyed in reverse order
        // of declaration, events before observers, so the connections are dropped here while the
        // log still exists.
        observers.clear();
        PortfolioCallsTest::TearDown();
    }
    // The one answer of the call; its arrival is logged among the notices.
    Response logged(const Start& start)
    {
        // The wrapper logs before it passes the reply on to done, so the entry is already in
        // events when the wait ends and the test reads the list.
        return answer([&](VoruzaPublishCompletion done) {
            start([this, done](const Response& r) {
                events.push_back("completion");
                done(r);
            });
        });
    }
    // What the last request sent, as python's urllib reads its query or form.
    std::string lastSent()
    {
        // Builds "METHOD path fields", taking the fields from the query for GET and DELETE and
        // from the body otherwise. A request without fields keeps the space after the path, which
        // is why some expected texts end in a blank.
        auto all = server.requests();
        if (all.empty())
            return "nothing";
        const auto& last = all.back();
        return last.method + " " + last.path + " " +
               publish_testing::formByPython(last.method == "GET" || last.method == "DELETE" ? last.rawQuery
                                                                                             : last.body);
    }

    std::vector<ns::Connection> observers;
    // Every call made through logged() adds a "completion", lookups included, so expected lists
    // must count them too.
    std::vector<std::string> events;
};

TEST_F(VoruzaPublishBeaconTest, ReadsABeaconRecord)
{
    // In the expected columns "-" stands for an absent string and "(null)" for a missing id. The
    // first row shows the name coming from the nested project. The others show that wrong types
    // are not converted: the number 12345 gives no uuid, the string "48.1" gives latitude 0, a
    // project that is a plain string gives no name, and a top-level name is ignored.
    const struct {
        const char* record;
        const char* beaconId;
        const char* uuid;
        long long major, minor;
        const char* name;
        double latitude, longitude;
        const char* projectId;
    } rows[] = {
        {R"({"id":4,"uuid":"B9407F30","major":1,"minor":2,"project":{"name":"Mural"},"latitude":52.5,
            "longitude":13.4,"project_id":77})",
         "4", "B9407F30", 1, 2, "Mural", 52.5, 13.4, "77"},
        {R"({"uuid":12345,"name":"Top","project_id":8})", "(null)", "-", 0, 0, "-", 0, 0, "8"},
        {R"({"id":5,"latitude":"48.1","minor":null})", "5", "-", 0, 0, "-", 0, 0, "(null)"},
        {R"({"id":6,"longitude":-3.5,"project":"Mural"})", "6", "-", 0, 0, "-", 0, -3.5, "(null)"},
    };
    for (const auto& row : rows) {
        auto beacon = VoruzaPublishBeacon::objectFromJson(beaconJson(row.record));
        EXPECT_EQ(beacon->beaconId.description(), row.beaconId) << row.record;
        EXPECT_EQ(beacon->proximityUUID.value_or("-"), row.uuid) << row.record;
        EXPECT_EQ(beacon->major.integerValue(), row.major) << row.record;
        // Holds for the rows without a major as well: the field is then a real number 0, not a
        // null value.
        EXPECT_TRUE(beacon->major.isNumber()) << row.record;
        EXPECT_EQ(beacon->minor.integerValue(), row.minor) << row.record;
        EXPECT_EQ(beacon->name.value_or("-"), row.name) << row.record;
        EXPECT_EQ(beacon->coordinate(), (cl::LocationCoordinate2D{row.latitude, row.longitude})) << row.record;
        // A beacon describes itself by its project id, not its own id: the first row has id 4 and
        // yields "77".
        EXPECT_EQ(beacon->description(), row.projectId) << row.record;
    }
    // As an annotation it provides no title or subtitle, and a ranged record may be attached.
    auto beacon = VoruzaPublishBeacon::objectFromJson(beaconJson("{}"));
    // Bound to the base type so that title and subtitle are asked for through the annotation
    // interface, as a map would do.
    const cl::MapAnnotation& annotation = *beacon;
    EXPECT_FALSE(annotation.title());
    EXPECT_FALSE(annotation.subtitle());
    beacon->beaconData = cl::Beacon{"B9407F30", 1, 2, cl::Proximity::Near, 1.5, -60};
    EXPECT_EQ(beacon->beaconData->proximity, cl::Proximity::Near);
}

// Lookups put their arguments in the query or the path, and extra parameters are merged in.
TEST_F(VoruzaPublishBeaconTest, LookupsSendTheirParameters)
{
    server.script("GET", "/v2/project/beacon", {200, R"({"beacons":[{"id":1,"uuid":"U"},{"id":2}]})"});
    server.script("GET", "/v2/project/beacon/user", {200, R"({"beacons":[{"id":3}]})"});
    server.script("GET", "/v2/project/beacon/9", {200, R"({"beacons":[{"id":9,"project_id":70},{"id":10}]})"});

    // The null value adds no field, and the extra minor 9 replaces the 7 given as an argument,
    // leaving minor=9;uuid=U.
    auto byUUID = logged([](auto done) {
        VoruzaPublishBeacon::beaconsByUUID("U", ns::Value(), ns::Value(7), beaconParams(R"({"minor":9})"), done);
    });
    EXPECT_EQ(lastSent(), "GET /v2/project/beacon minor=9;uuid=U");
    ASSERT_TRUE(byUUID && byUUID->successful);
    ASSERT_TRUE(byUUID->result.models());
    EXPECT_EQ(byUUID->result.models()->size(), 2u);

    // The decimal point stays a point under a process locale that writes commas.
    {
        ns::testing::ProcessLocaleScope german("de_DE.UTF-8");
        ASSERT_TRUE(german.active()) << german.failure();
        // Proves that the comma is really in force; otherwise the request check below would pass
        // without testing anything.
        ASSERT_EQ(ns::testing::ProcessLocaleScope::decimalPoint(), ",");
        // The library keeps a current locale apart from the process one. Both are switched to
        // German, so a number formatted through either would turn 2.5 into 2,5 and fail the check.
        ns::Locale::setCurrentLocaleIdentifier("de_DE");
        (void)logged([](auto done) {
            VoruzaPublishBeacon::beaconsByLocation({52.25, -13.5}, 2.5, beaconParams(R"({"page":"2"})"), done);
        });
        ns::Locale::setCurrentLocaleIdentifier("");
    }
    EXPECT_EQ(lastSent(), "GET /v2/project/beacon distance=2.5;latitude=52.25;longitude=-13.5;page=2");

    (void)logged(
        [](auto done) { VoruzaPublishBeacon::beaconsForCurrentUserWithParams(beaconParams(R"({"page":"3"})"), done); });
    EXPECT_EQ(lastSent(), "GET /v2/project/beacon/user page=3");

    // The scripted reply lists beacons 9 and 10; a lookup of one beacon hands over the first,
    // recognised by its project id 70.
    auto one = logged([](auto done) { VoruzaPublishBeacon::beaconByBeaconId(ns::Value(9), done); });
    ASSERT_TRUE(one && one->successful);
    auto first = one->result.modelAs<VoruzaPublishBeacon>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->projectId, ns::Value(70));
    EXPECT_EQ(lastSent(), "GET /v2/project/beacon/9 ");
    // Four lookups have run so far, hence four completions and no notice between them.
    EXPECT_TRUE(events == std::vector<std::string>(4, "completion")) << "lookups announce nothing";

    // An empty list succeeds with no beacon; no list fails once, keeping the reply.
    server.script("GET", "/v2/project/beacon/10", {200, R"({"beacons":[]})"});
    server.script("GET", "/v2/project/beacon/11", {200, R"({"beacon":{"id":11}})"});
    auto empty = logged([](auto done) { VoruzaPublishBeacon::beaconByBeaconId(ns::Value(10), done); });
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->successful);
    EXPECT_FALSE(empty->result.model());
    auto missing = logged([](auto done) { VoruzaPublishBeacon::beaconByBeaconId(ns::Value(11), done); });
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->successful);
    // The request itself went through with status 200, so the failure carries no error; the caller
    // can tell what came back from the kept response object.
    EXPECT_FALSE(missing->error);
    EXPECT_TRUE(missing->responseObject.dictionary());
}

TEST_F(VoruzaPublishBeaconTest, ChangesAnnounceBeforeTheirCompletionOnlyOnSuccess)
{
    server.script("POST", "/v2/project/beacon", {200, R"({"beacon":{"id":31,"uuid":"U"}})"}, 1);
    server.script("PATCH", "/v2/project/beacon/31", {200, "{}"});
    server.script("DELETE", "/v2/project/beacon/12", {200, "{}"});
    server.script("DELETE", "/v2/project/beacon/13", {404, R"({"http_code":404})"});

    // Null arguments are left out of the form: of the six given here, the second and the last add
    // no field.
    auto added = logged([](auto done) {
        VoruzaPublishBeacon::addBeaconWithUUID("U", ns::Value(), ns::Value(4), ns::Value(77), ns::Value(1.5),
                                               ns::Value(), done);
    });
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->successful);
    // The new beacon is not handed to the completion although the reply contains it; its id 31
    // reaches listeners through the notice.
    EXPECT_FALSE(added->result.model());
    EXPECT_EQ(lastSent(), "POST /v2/project/beacon latitude=1.5;minor=4;project_id=77;uuid=U");

    (void)logged([](auto done) {
        // The scripted reply is an empty object, so the 31 in the notice can come from the
        // argument alone. The whole number -8.0 is sent as -8.
        VoruzaPublishBeacon::updateBeaconLocationWithBeaconId(ns::Value(31), ns::Value(2.25), ns::Value(-8.0), done);
    });
    EXPECT_EQ(lastSent(), "PATCH /v2/project/beacon/31 latitude=2.25;longitude=-8");
    (void)logged([](auto done) { VoruzaPublishBeacon::removeBeaconWithBeaconId(ns::Value(12), done); });
    EXPECT_EQ(lastSent(), "DELETE /v2/project/beacon/12 ");
    auto failed = logged([](auto done) { VoruzaPublishBeacon::removeBeaconWithBeaconId(ns::Value(13), done); });
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->successful);

    // An add whose reply has no beacon succeeds and announces nothing.
    server.script("POST", "/v2/project/beacon", {200, R"({"beacon":"31"})"}, 1);
    // The reply holds "beacon" as a string, which is not a record, so there is no id to announce.
    // With every argument null the form is empty.
    auto quiet = logged([](auto done) {
        VoruzaPublishBeacon::addBeaconWithUUID(std::nullopt, ns::Value(), ns::Value(), ns::Value(), ns::Value(),
                                               ns::Value(), done);
    });
    ASSERT_TRUE(quiet);
    EXPECT_TRUE(quiet->successful);
    EXPECT_EQ(lastSent(), "POST /v2/project/beacon ");

    // The three successful changes each give a notice followed by a completion. The last two
    // completions stand alone: the removal answered with 404 and the add without a beacon record.
    EXPECT_EQ(events, (std::vector<std::string>{"VoruzaPublishBeaconAddedNotification 31", "completion",
                                                "VoruzaPublishBeaconUpdatedNotification 31", "completion",
                                                "VoruzaPublishBeaconRemovedNotification 12", "completion", "completion",
                                                "completion"}));

    // Without a completion the notice still comes; signed out, changes are still sent.
    auth->signOut();
    // The wait below ends as soon as the log has an entry, so old entries must go first or it
    // would end at once.
    events.clear();
    VoruzaPublishBeacon::removeBeaconWithBeaconId(ns::Value(12), nullptr);
    // No completion is there to wait for, so the main loop is run until the notice arrives.
    EXPECT_TRUE(ns::testing::runMainUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"VoruzaPublishBeaconRemovedNotification 12"}));
}

// Runs on the beacons the server holds by itself, with no scripted replies, so filters and changes
// are judged by their effect rather than by the request text.
TEST_F(VoruzaPublishBeaconTest, TheStandingBeaconsAreFoundAndChanged)
{
    // Joins the ids in reply order, such as "1,2". A failed reply and an empty list both give an
    // empty text.
    const auto ids = [](const Response& got) {
        std::string text;
        if (const auto* models = got && got->successful ? got->result.models() : nullptr)
            for (const auto& model : *models)
                if (auto beacon = std::dynamic_pointer_cast<VoruzaPublishBeacon>(model))
                    text += (text.empty() ? "" : ",") + beacon->beaconId.description();
        return text;
    };
    const std::string estimote = "B9407F30-F5F8-466E-AFF9-25556B57FE6D";
    // Expects the reply to succeed even when no beacon is found, so a null result from an unknown
    // id means an empty list, not a failed call. Each use also logs one completion.
    const auto byId = [this](long id) {
        auto got = logged([id](auto done) { VoruzaPublishBeacon::beaconByBeaconId(ns::Value(id), done); });
        EXPECT_TRUE(got && got->successful) << id;
        return got ? std::const_pointer_cast<VoruzaPublishBeacon>(got->result.modelAs<VoruzaPublishBeacon>()) : nullptr;
    };

    auto mural = byId(1);
    ASSERT_TRUE(mural);
    EXPECT_EQ(mural->name.value_or("-"), "Mural am Kanal");
    EXPECT_EQ(mural->proximityUUID.value_or("-"), estimote);
    EXPECT_EQ(mural->coordinate(), (cl::LocationCoordinate2D{52.52, 13.405}));
    EXPECT_EQ(mural->description(), "1");
    auto nowhere = byId(6);
    ASSERT_TRUE(nowhere);
    EXPECT_EQ(nowhere->coordinate(), (cl::LocationCoordinate2D{0, 0}));
    EXPECT_FALSE(byId(99)) << "an id the network does not hold";

    // The uuid and the value 1 select two beacons; the null third argument sets no further
    // condition.
    EXPECT_EQ(ids(logged([&](auto done) {
                  VoruzaPublishBeacon::beaconsByUUID(estimote, ns::Value(1), ns::Value(), nullptr, done);
              })),
              "1,2");
    // Had the 7 been used, beacon 2 would not be picked by its minor; the extra parameter replaces
    // it before the request is sent.
    EXPECT_EQ(ids(logged([&](auto done) {
                  VoruzaPublishBeacon::beaconsByUUID(estimote, ns::Value(), ns::Value(7),
                                                     beaconParams(R"({"minor":2})"), done);
              })),
              "2")
        << "the extra minor wins";
    // The three in the middle of Berlin are within 2.5 km of the first, under a process locale that writes commas.
    {
        ns::testing::ProcessLocaleScope german("de_DE.UTF-8");
        ASSERT_TRUE(german.active()) << german.failure();
        EXPECT_EQ(ids(logged([](auto done) {
                      VoruzaPublishBeacon::beaconsByLocation({52.52, 13.405}, 2.5, nullptr, done);
                  })),
                  "1,2,3");
    }
    EXPECT_EQ(ids(logged([](auto done) { VoruzaPublishBeacon::beaconsForCurrentUserWithParams(nullptr, done); })),
              "1,2,5");

    // Added, moved and removed: the network holds each change, and each success is announced first.
    events.clear();
    auto added = logged([](auto done) {
        VoruzaPublishBeacon::addBeaconWithUUID("U-1", ns::Value(3), ns::Value(4), ns::Value(12), ns::Value(41.9),
                                               ns::Value(12.5), done);
    });
    ASSERT_TRUE(added && added->successful);
    // The server gives the first beacon added in this test the id 100, which the steps below rely
    // on.
    auto made = byId(100);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->proximityUUID.value_or("-"), "U-1");
    EXPECT_EQ(made->projectId, ns::Value(12));
    EXPECT_EQ(made->coordinate(), (cl::LocationCoordinate2D{41.9, 12.5}));
    (void)logged([](auto done) {
        // The null longitude is not sent, so the stored 12.5 stays while the latitude moves from
        // 41.9 to 45.4.
        VoruzaPublishBeacon::updateBeaconLocationWithBeaconId(ns::Value(100), ns::Value(45.4), ns::Value(), done);
    });
    made = byId(100);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->coordinate(), (cl::LocationCoordinate2D{45.4, 12.5})) << "only the given value changes";
    (void)logged([](auto done) { VoruzaPublishBeacon::removeBeaconWithBeaconId(ns::Value(100), done); });
    EXPECT_FALSE(byId(100));
    // Removing the same beacon again fails and therefore posts no second notice.
    auto twice = logged([](auto done) { VoruzaPublishBeacon::removeBeaconWithBeaconId(ns::Value(100), done); });
    ASSERT_TRUE(twice);
    EXPECT_FALSE(twice->successful);
    // Read in order: add, lookup, update, lookup, removal, lookup, failed removal. The three
    // successful changes bring a notice before their completion; the other four calls leave a
    // completion each.
    EXPECT_EQ(events, (std::vector<std::string>{"VoruzaPublishBeaconAddedNotification 100", "completion", "completion",
                                                "VoruzaPublishBeaconUpdatedNotification 100", "completion",
                                                "completion", "VoruzaPublishBeaconRemovedNotification 100",
                                                "completion", "completion", "completion"}));
}

TEST(VoruzaPublishColors, GreysAndHexValues)
{
    // Each channel is its byte divided by 255: 0x33 is 51 and gives 0.2, 0x66 gives 0.4 and 0x99
    // gives 0.6. Bits above the lowest 24 are ignored, so the leading FF in 0xFF336699 does not
    // affect alpha, which comes from the argument. Nothing is clamped: alpha 1.7, grey 300 and
    // grey -51 pass through beyond the range 0 to 1.
    const struct {
        ui::Color color, expected;
    } rows[] = {
        {VoruzaPublishUIColorWithHexGray(51), {0.2, 0.2, 0.2, 1.0}},
        {VoruzaPublishUIColorWithHex(0x333333, 0.1), {0.2, 0.2, 0.2, 0.1}},
        {VoruzaPublishUIColorWithHex(0xFF336699ull, 0.5), {0.2, 0.4, 0.6, 0.5}},
        {VoruzaPublishUIColorWithHex(0xFF0000, 1.7), {1.0, 0.0, 0.0, 1.7}},
        {VoruzaPublishUIColorWithHexGray(300), {300 / 255.0, 300 / 255.0, 300 / 255.0, 1.0}},
        {VoruzaPublishUIColorWithHexGray(-51), {-0.2, -0.2, -0.2, 1.0}},
    };
    for (const auto& row : rows) {
        // Compares with a tolerance of a few rounding steps, since a quotient such as 51/255 need
        // not match the literal 0.2 bit for bit.
        EXPECT_DOUBLE_EQ(row.color.red, row.expected.red);
        EXPECT_DOUBLE_EQ(row.color.green, row.expected.green);
        EXPECT_DOUBLE_EQ(row.color.blue, row.expected.blue);
        EXPECT_DOUBLE_EQ(row.color.alpha, row.expected.alpha);
    }
}

} // namespace
