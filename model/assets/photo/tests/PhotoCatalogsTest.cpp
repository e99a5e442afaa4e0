/*
 * Checks photo catalogs at three levels: listings parsed from literal bytes, the record object on
 * its own, and requests to the fixture's test server. The first two tests need no server and no
 * main loop. The others go through the shared session or the record's own calls, and afterwards
 * inspect both the record, which is updated in place, and the requests the server kept. The
 * callback forms report on the main queue, so the tests that use them have to run the main loop
 * until their counters reach the expected number.
 */
#include "PhotoTestSupport.h"

#include "model/assets/photo/VoruzaPhotoCatalog.h"
#include "model/assets/photo/VoruzaPhotoErrorUtils.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/Regex.h"

#include <fstream>

using namespace phototest;
using Session = VoruzaPhotoSession;
using Catalog = VoruzaPhotoCatalog;
using voruza::testing::PhotoAnswer;

namespace {

// Has the form of a generated GUID, 32 lowercase hex digits, and serves both as the record's GUID
// and as the last path segment at the server.
const std::string kGuid = "0123456789abcdef0123456789abcdef";

} // namespace

// Listing answers as the listing reads them, from the bytes the service sends.
TEST(PhotoCatalogListing, ReadsTheAnswer)
{
    // One base for every read: a listed record reports it back as its baseHref, and the absolute
    // link to another host further down is off the service when measured against it.
    const std::optional<std::string> base = std::string("https://photos.invalid/");
    auto read = [&](const std::string& text, long type, ns::ErrorPtr* error) {
        return Session::catalogsFromListing(ns::Data::fromString(text), type, nullptr, base, error);
    };
    ns::ErrorPtr error;

    // Nothing listed: type 0 makes the product's catalog here, other types list nothing.
    for (const char* empty : {R"(while (1) {}{"catalogs":[]})", R"({})"}) {
        // The first body has a script prefix that must be skipped before the JSON starts, the
        // second lacks the "catalogs" key altogether; both count as an empty listing and not as an
        // error.
        auto lumaro = read(empty, 0, &error);
        ASSERT_EQ(lumaro.size(), 1u) << empty;
        EXPECT_EQ(lumaro[0]->name(), "lumaro");
        EXPECT_EQ(lumaro[0]->type(), 0);
        EXPECT_FALSE(lumaro[0]->isInSync());
        EXPECT_TRUE(ns::testing::regexMatches(*lumaro[0]->href(), "v1\\.0/catalogs/[0-9a-f]{32}"));
        // The link made here is built from the fresh GUID and is relative, without the leading
        // slash that the links read from the service carry.
        EXPECT_EQ(*lumaro[0]->href(), "v1.0/catalogs/" + *lumaro[0]->GUID());
        EXPECT_TRUE(read(empty, 1, &error).empty());
        EXPECT_FALSE(error);
    }
    // Type 0 is asked on purpose: an array does not even yield the catalog that an empty object
    // would have produced.
    EXPECT_TRUE(read(R"([{"name":"a"}])", 0, &error).empty());
    EXPECT_FALSE(error) << "an array is no listing, and no failure";
    EXPECT_TRUE(read("<html/>", 0, &error).empty());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 11);

    // One entry without a name fails the whole listing; entries that are no objects are skipped.
    EXPECT_TRUE(read(R"({"catalogs":[{"name":"a","_id":"1"},{"_id":"2"}]})", 1, &error).empty());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), VoruzaPhotoErrorDomain);
    EXPECT_EQ(error->code(), 2);
    EXPECT_EQ(detailsOf(error), "Catalog doesn't have a name.");

    // Five entries give three catalogs, since 3 and "x" are no objects. The objects differ in what
    // they leave out: the first has only "created", the second has both dates but no links, the
    // third has no dates and a link to another host.
    auto listed = read(R"({"catalogs":[3, "x", {"id":"i1","_id":"g1","name":"one","created":"c1","subtype":"lumaro",
        "sharing":{},"links":{"self":{"href":"/v1.0/catalogs/g1"}}},
        {"_id":"g2","name":"two","created":"c2","updated":"u2","subtype":"other"},
        {"_id":"g3","name":"three","links":{"self":{"href":"https://elsewhere.invalid/v1.0/catalogs/g3"}}}]})",
                       1, &error);
    // The previous read left an error in this same variable, so this also shows that a successful
    // read clears it.
    EXPECT_FALSE(error);
    ASSERT_EQ(listed.size(), 3u);
    // The two identifiers come from different keys: "id" gives the internal one, "_id" the GUID
    // used in paths.
    EXPECT_EQ(listed[0]->internalID(), "i1");
    EXPECT_EQ(listed[0]->GUID(), "g1");
    EXPECT_EQ(listed[0]->modificationDate().stringOr(), "c1") << "created alone sets both";
    // Type 1 was asked, yet the entry's own subtype "lumaro" makes this record type 0.
    EXPECT_EQ(listed[0]->type(), 0);
    // An empty "sharing" object is enough to count as shared; the second entry, without the key,
    // is not.
    EXPECT_TRUE(listed[0]->isShared());
    EXPECT_TRUE(listed[0]->isInSync());
    EXPECT_EQ(listed[0]->href(), "/v1.0/catalogs/g1");
    EXPECT_EQ(listed[0]->baseHref(), base);
    EXPECT_EQ(listed[1]->modificationDate().stringOr(), "u2");
    EXPECT_FALSE(listed[1]->isShared());
    EXPECT_FALSE(listed[1]->href()) << "no links, no href";
    EXPECT_FALSE(listed[2]->href()) << "a link off the service is not kept";
}

TEST(PhotoCatalogRecord, NamesCopiesAndArchives)
{
    // Registration comes first so that the unarchiver further down can turn the archived data back
    // into this class.
    Catalog::registerArchiveClass();
    auto catalog = Catalog::initWithName(std::string("mine"), std::nullopt, nullptr);
    for (const std::optional<std::string>& ignored :
         {std::optional<std::string>(""), std::optional<std::string>("mine"), std::optional<std::string>()}) {
        // An empty string, the name already held and no name at all leave the record as it is, so
        // a catalog cannot lose its name through the setter.
        catalog->setName(ignored);
        EXPECT_EQ(catalog->name(), "mine");
    }
    catalog->setName(std::string("renamed"));
    EXPECT_EQ(catalog->name(), "renamed");

    auto shared = std::make_shared<Catalog>();
    // A false result means that the dictionary was taken; the name and the GUID compared below
    // come from it.
    ASSERT_FALSE(shared->updateFromDictionary(
        ns::JSONSerialization::JSONObjectWithData(R"({"_id":"g","name":"s","sharing":1})")->dictionary(), nullptr));
    // Set to 1 so that the 0 found on the copy and on the decoded record shows the type being left
    // behind; with the type at 0 here, those checks would prove nothing.
    shared->setType(1);
    auto copy = std::dynamic_pointer_cast<Catalog>(shared->copy());
    ASSERT_TRUE(copy);
    // Equality disregards the type: the two count as equal although one has type 1 and the other
    // type 0.
    EXPECT_TRUE(copy->isEqualToCatalog(*shared));
    EXPECT_EQ(copy->name(), "s");
    EXPECT_EQ(copy->type(), 0);
    EXPECT_FALSE(copy->isShared());
    EXPECT_FALSE(copy->isInSync());

    // The pointer goes in as the base type VoruzaPhoto, and objectAs<Catalog> below shows that the
    // concrete class survives the round trip.
    auto back = ns::KeyedUnarchiver::unarchiveObjectWithData(
        *ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(std::static_pointer_cast<VoruzaPhoto>(shared))));
    ASSERT_TRUE(back);
    auto decoded = back->objectAs<Catalog>();
    ASSERT_TRUE(decoded);
    // Here the two routes differ: a decoded record comes back in sync, a copy does not. Type and
    // sharing are lost on both.
    EXPECT_TRUE(decoded->isInSync());
    EXPECT_EQ(decoded->type(), 0);
    EXPECT_FALSE(decoded->isShared());
    EXPECT_EQ(decoded->name(), "s");
    (void)catalog->description();
    EXPECT_EQ(catalog->objectDescription()->objectForKey("name").stringOr(), "renamed");
}

TEST_F(PhotoTest, CatalogRequestsAtTheServer)
{
    auto session = Session::sharedSession();
    // The blocking form runs on a thread of its own. The join makes sure that got and the caller's
    // error are written before anyone reads them, and that the captured references outlive the
    // thread.
    auto list = [&](long type, ns::ErrorPtr* error) {
        std::vector<Session::CatalogPtr> got;
        std::thread([&] { got = session->listCatalogsOfType(type, nullptr, 0, error); }).join();
        return got;
    };
    ns::ErrorPtr error;
    // The server holds no catalogs yet, as the empty list for type 1 shows, so the single result
    // for type 0 is the one made on this side.
    EXPECT_EQ(list(0, &error).size(), 1u);
    // %3B is an encoded semicolon: both subtypes travel as one query value.
    EXPECT_EQ(lastRequestOf(server).target(), "/v1.0/catalogs?subtype=lumaro%3BX-lumaro");
    EXPECT_TRUE(list(1, &error).empty());
    EXPECT_EQ(lastRequestOf(server).target(), "/v1.0/catalogs?subtype=all");

    // Create: PUT of the name and subtype as JSON, a success only on 201.
    auto catalog = Catalog::initWithName(std::string("Holiday \"24\""), kGuid, nullptr);
    Session::CatalogPtr created;
    std::thread([&] { created = session->createCatalog(catalog, 0, 0, &error); }).join();
    ASSERT_FALSE(error) << error->description();
    // The record passed in is also the one returned. It is filled from the answer in place, so the
    // checks below can go on using catalog.
    ASSERT_EQ(created, catalog);
    auto put = server.lastRequest("/v1.0/catalogs/" + kGuid);
    ASSERT_TRUE(put);
    EXPECT_EQ(put->method, "PUT");
    EXPECT_EQ(put->header("content-type"), "application/json");
    // The quotes in the name must be escaped in the body for this parsed form to come back intact.
    // The list of pairs also fixes the order, name before subtype.
    EXPECT_EQ(pythonJSON(put->body), "[('name', 'Holiday \"24\"'), ('subtype', 'lumaro')]\n");
    EXPECT_TRUE(catalog->isInSync());
    EXPECT_EQ(catalog->internalID(), "internal-" + kGuid);
    EXPECT_EQ(catalog->href(), "/v1.0/catalogs/" + kGuid);
    // A second PUT of the same catalog is answered 204: not the creation's status.
    std::thread([&] { created = session->createCatalog(catalog, 1, 0, &error); }).join();
    EXPECT_FALSE(created);
    ASSERT_TRUE(error);
    EXPECT_EQ(infoOf(error, "VoruzaNetworkHTTPStatus").integerValue(), 204);
    // Type 1 sends an empty subtype instead of leaving the key out. The type argument decides
    // this, since the same record went up as "lumaro" a moment ago.
    EXPECT_EQ(pythonJSON(lastRequestOf(server).body), "[('name', 'Holiday \"24\"'), ('subtype', '')]\n");

    // Update: POST of the name; 204 without a body keeps the fields and marks the catalog in sync.
    server.setAnswer("/v1.0/catalogs/" + kGuid, PhotoAnswer::of(204, PhotoAnswer::Body::Absent));
    // Cleared by hand so that the true value after the update shows the answer setting it again.
    catalog->setInSync(false);
    catalog->setName(std::string("Renamed"));
    Session::CatalogPtr updated;
    std::thread([&] { updated = session->updateCatalog(catalog, 0, &error); }).join();
    ASSERT_FALSE(error) << error->description();
    EXPECT_EQ(updated, catalog);
    EXPECT_TRUE(catalog->isInSync());
    EXPECT_EQ(catalog->internalID(), "internal-" + kGuid);
    auto post = lastRequestOf(server);
    EXPECT_EQ(post.method, "POST");
    // Unlike the PUT above, the POST goes out without a type header, although its body is JSON
    // too.
    EXPECT_FALSE(post.header("content-type"));
    EXPECT_EQ(pythonJSON(post.body), "[('name', 'Renamed')]\n");

    // A catalog without a name, or a GUID that is no segment, sends nothing.
    const std::size_t sent = server.requests().size();
    auto unnamed = Catalog::initWithName(std::nullopt, kGuid, nullptr);
    // The result is checked with EXPECT because an ASSERT would leave only the lambda, not the
    // test.
    std::thread([&] { EXPECT_FALSE(session->createCatalog(unnamed, 0, 0, &error)); }).join();
    EXPECT_EQ(error->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(error->code(), 0);
    EXPECT_EQ(detailsOf(error), "The name must be specified.");
    std::thread([&] { EXPECT_FALSE(session->updateCatalog(unnamed, 0, &error)); }).join();
    EXPECT_EQ(detailsOf(error), "The name must be specified.");
    std::thread([&] { EXPECT_FALSE(session->getCatalogWithUUID("..", nullptr, 0, &error)); }).join();
    // In a path, "/v1.0/catalogs/.." names "/v1.0" and no catalog. The refusal comes from the
    // photo domain, whereas a missing name is reported in the network domain.
    EXPECT_EQ(error->domain(), VoruzaPhotoErrorDomain);
    EXPECT_EQ(error->code(), 2);
    EXPECT_EQ(server.requests().size(), sent);
}

// A record without a cloud tells its error block once, on the main queue; the completion is never called.
TEST_F(PhotoTest, CatalogRecordsWithoutACloudFailOnce)
{
    auth.auth().setEndpoint(0); // no default cloud
    Outcome<int> outcome;
    // Every call below reports into this one outcome with a dummy result of 0, so its count adds
    // up over create, listOfType, update, refresh and remove: five.
    auto onError = [&](const ns::ErrorPtr& error) { outcome.handler()(0, error); };
    auto fail = [](const auto&) { ADD_FAILURE() << "completion called"; };
    // A catalog of the other type: its record keeps the type asked, which decides whether a 404 of its albums
    // is an empty list and whether an album first creates the catalog.
    auto catalog = Catalog::create(std::string("x"), 1, nullptr, fail, onError);
    // The record is returned even though its request fails.
    EXPECT_EQ(catalog->type(), 1);
    ASSERT_TRUE(outcome.settle());
    Catalog::listOfType(0, nullptr, fail, onError);
    catalog->update(fail, onError);
    catalog->refresh(fail, onError);
    catalog->remove([] { ADD_FAILURE() << "completion called"; }, onError);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return outcome.callCount() == 5; }));
    // Runs whatever is still queued, so that a second report from one of the calls would be
    // counted before the final comparison.
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_EQ(outcome.callCount(), 5);
    EXPECT_EQ(outcome.error->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(outcome.error->code(), 9);
    EXPECT_EQ(detailsOf(outcome.error), "Voruza cloud not specified.");
    EXPECT_EQ(outcome.thread, std::this_thread::get_id());
    EXPECT_TRUE(server.requests().empty());
}

// Answers are parsed on the HTTP service's thread and read into the record on the main queue only: the main
// thread reads the record all the while, which ThreadSanitizer checks.
TEST_F(PhotoTest, AnswersReachTheRecordOnTheMainThreadOnly)
{
    server.addCatalog(kGuid, "Holiday", "lumaro");
    Session::registerSessionClass();
    auto cloud = VoruzaCloud::create();
    // The record starts without a name, so the "Holiday" seen in the callback has to come from an
    // answer.
    auto catalog = Catalog::initWithName(std::nullopt, kGuid, cloud);
    constexpr int kAnswers = 200;
    // Plain integers are enough: both callbacks and the condition that reads the counters run on
    // the main thread.
    int done = 0, failed = 0;
    // No refresh waits for the one before it, so answers can be parsed elsewhere while the main
    // thread reads the record below.
    for (int i = 0; i < kAnswers; ++i)
        catalog->refresh(
            [&](const Catalog::Ptr& read) {
                EXPECT_EQ(read, catalog);
                EXPECT_EQ(read->name(), "Holiday");
                ++done;
            },
            [&](const ns::ErrorPtr& error) {
                ADD_FAILURE() << error->description();
                ++failed;
            });
    std::size_t reads = 0;
    // A liveness bound only, far above the expected under ThreadSanitizer on a loaded machine.
    EXPECT_TRUE(ns::testing::runMainUntil(
        [&] {
            // The condition doubles as the reader: each evaluation touches the record's text and
            // link. Counting failures along with successes ends the wait as soon as all 200 have
            // reported, even if some went wrong.
            reads += catalog->description().size() + catalog->href().value_or("").size();
            return done + failed == kAnswers;
        },
        std::chrono::seconds(120)));
    EXPECT_EQ(done, kAnswers);
    EXPECT_GT(reads, 0u);
    EXPECT_TRUE(catalog->isInSync());
    EXPECT_EQ(catalog->internalID(), "internal-" + kGuid);
    // One request for each refresh: calls that overlap are not merged.
    EXPECT_EQ(server.requests().size(), std::size_t(kAnswers));
}
