/*
 * Tests albums and the photos in them through the shared session, checking both the request that
 * reached the test server and the records read from its answer. The fixture gives each test a
 * catalog that the server knows and that is marked as in sync. A test then seeds the server or
 * sets a fixed answer, and calls either a blocking form through offMain or a handler form whose
 * result an Outcome collects. The PhotoAlbumRecord test needs no server: it reads, compares,
 * copies and archives album objects directly.
 */
#include "PhotoTestSupport.h"

#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "model/assets/photo/VoruzaPhotoCatalog.h"
#include "model/assets/photo/VoruzaPhotoCollection.h"
#include "model/assets/photo/VoruzaPhotoErrorUtils.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/runloop/Timer.h"

#include <regex>

using namespace phototest;
using Session = VoruzaPhotoSession;
using Catalog = VoruzaPhotoCatalog;
using Album = VoruzaPhotoCollection;
using voruza::testing::PhotoAnswer;

namespace {

const std::string kCatalog = "0123456789abcdef0123456789abcdef";
const std::string kCatalogPath = "/v1.0/catalogs/" + kCatalog;

// A query as python3's parse_qsl reads it.
std::string pythonQuery(const std::string& query)
{
    // The query is quoted for the shell, or its "&" would end the command. Python's error output
    // is joined in, so that a failed run shows up in the comparison. print adds the line break
    // that the expected texts end with.
    return ns::testing::run(ns::testing::python3() + " -c " +
                            ns::testing::shellQuoted("import sys, urllib.parse as u; print(u.parse_qsl(sys.argv[1]))") +
                            " " + ns::testing::shellQuoted(query) + " 2>&1");
}

// Runs a blocking form off the main thread, as product code must.
template <class F> auto offMain(F&& f)
{
    // The result is made first and assigned in the thread, so its type needs a default value. The
    // main thread stands in join until f returns and its run loop does not turn, so f must not
    // wait for work on the main queue.
    decltype(f()) result{};
    std::thread([&] { result = f(); }).join();
    return result;
}

} // namespace

// Members are initialised in the order they are declared: catalog takes cloud, so cloud has to
// stand before it. Both exist when the constructor body runs, which is why the body can already
// mark the catalog. The session is the shared one and not one made for the test.
class PhotoAlbums : public PhotoTest {
protected:
    PhotoAlbums()
    {
        Session::registerSessionClass();
        server.addCatalog(kCatalog, "Lumaro", "lumaro");
        // The server has this catalog, and the record has to say so. With the mark off, a 404 for
        // the product's catalog reads as an empty listing, and creating an album first creates the
        // catalog.
        catalog->setInSync(true);
    }
    std::shared_ptr<VoruzaCloud> cloud = VoruzaCloud::create();
    Catalog::Ptr catalog = Catalog::initWithName(std::string("Lumaro"), kCatalog, cloud);
    Session::Ptr session = Session::sharedSession();
};

// Checks the listing from both ends: how limit and name_after are written into the query, and how
// many albums of the answer are kept.
TEST_F(PhotoAlbums, ListingPagesByNameAtTheServer)
{
    int n = 0;
    // GUIDs follow this order, g0 to g5, while the server lists by bytes: Alps, Bern, Ceiling,
    // R&D=1+2, Zürich, a b. The two orders differ, so the first album listed is Alps with g2 and
    // not g0.
    for (const char* name : {"Ceiling", "a b", "Alps", "R&D=1+2", "Zürich", "Bern"})
        server.addAlbum(kCatalog, "g" + std::to_string(n++), name);
    ns::ErrorPtr error;
    auto all = offMain([&] { return session->listCollectionsInCatalog(catalog, std::nullopt, 500, 0, &error); });
    ASSERT_FALSE(error) << error->description();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0]->name(), "Alps");
    EXPECT_EQ(all[0]->catalog(), catalog);
    EXPECT_EQ(all[0]->cloud(), cloud);
    EXPECT_EQ(all[0]->href(), kCatalogPath + "/albums/g2");
    EXPECT_EQ(all[0]->baseHref(), server.url("/"));
    EXPECT_EQ(lastRequestOf(server).path, kCatalogPath + "/albums");
    EXPECT_EQ(pythonQuery(lastRequestOf(server).rawQuery), "[('limit', '500')]\n");

    // The name is one query value, whatever it holds; the server pages by byte order.
    struct Case {
        std::string after, query;
        std::vector<std::string> names;
    };
    // Lower-case "a" (0x61) sorts after "Z" (0x5A), so "a b" is the last name and nothing follows
    // it. After "R&D=1+2" come Zürich and "a b". The "&", "=" and "+" in that name would split or
    // change the query if they were not encoded.
    for (const Case& c : {Case{"a b", "[('limit', '2'), ('name_after', 'a b')]\n", {}},
                          Case{"R&D=1+2", "[('limit', '2'), ('name_after', 'R&D=1+2')]\n", {"Zürich", "a b"}},
                          Case{"Bern", "[('limit', '2'), ('name_after', 'Bern')]\n", {"Ceiling", "R&D=1+2"}}}) {
        auto page = offMain([&] { return session->listCollectionsInCatalog(catalog, c.after, 2, 0, &error); });
        ASSERT_FALSE(error) << error->description();
        EXPECT_EQ(pythonQuery(lastRequestOf(server).rawQuery), c.query) << c.after;
        std::vector<std::string> names;
        for (const auto& album : page)
            names.push_back(album->name().value_or("-"));
        EXPECT_EQ(names, c.names) << c.after;
    }
    // A page keeps the albums it asked for, whatever the answer holds.
    std::string allSix = R"({"albums":[)";
    for (int i = 0; i < 6; ++i)
        allSix += (i ? "," : "") + server.albumJSON(kCatalog, "g" + std::to_string(i));
    // The fixed answer replaces the server's own paging and holds the albums in GUID order.
    // Cutting it to 2 must therefore leave g0 and g1, Ceiling and "a b", which is why the second
    // name is "a b" and not Bern.
    server.setAnswer(kCatalogPath + "/albums", PhotoAnswer::of(200, PhotoAnswer::Body::Text, allSix + "]}"));
    auto two = offMain([&] { return session->listCollectionsInCatalog(catalog, std::nullopt, 2, 0, &error); });
    ASSERT_FALSE(error) << error->description();
    ASSERT_EQ(two.size(), 2u) << "asked for 2, answered with 6";
    EXPECT_EQ(two[1]->name(), "a b");
    // A limit of 0 leaves the page to the service: all six are kept; a limit of 1 keeps one.
    for (const auto& c : {std::pair{0ul, 6u}, std::pair{1ul, 1u}}) {
        auto page =
            offMain([&] { return session->listCollectionsInCatalog(catalog, std::nullopt, c.first, 0, &error); });
        ASSERT_FALSE(error) << error->description();
        EXPECT_EQ(page.size(), c.second) << "asked for " << c.first << ", answered with 6";
    }
    // Back to the server's own answers, for the checks of the raw query.
    server.clearAnswers();
    (void)offMain([&] { return session->listCollectionsInCatalog(catalog, std::string("Bern"), 2, 0, &error); });
    EXPECT_NE(lastRequestOf(server).rawQuery.find("name_after=Bern"), std::string::npos);
    (void)offMain([&] { return session->listCollectionsInCatalog(catalog, std::string("a b"), 2, 0, &error); });
    // Compared raw, because parse_qsl reads both "%20" and "+" as a space and could not tell which
    // one was sent.
    EXPECT_EQ(lastRequestOf(server).rawQuery, "limit=2&name_after=a%20b");

    // Above 500 nothing is sent.
    const std::size_t sent = server.requests().size();
    // The handler form returns no request when it refuses, yet the error still comes through the
    // handler. The request count taken before shows that nothing went out.
    Outcome<std::vector<Session::CollectionPtr>> refused;
    EXPECT_FALSE(session->listCollectionsInCatalog(catalog, std::nullopt, 501, 0, nullptr, refused.handler()));
    ASSERT_TRUE(refused.settle());
    EXPECT_EQ(refused.error->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(refused.error->code(), 0);
    EXPECT_EQ(detailsOf(refused.error), "The limit cannot be greater than 500.");
    EXPECT_EQ(server.requests().size(), sent);
}

// Covers what a listing makes of odd bodies, where the two counts come from, and when a 404 is an
// error.
TEST_F(PhotoAlbums, ListingAnswersAndCounts)
{
    const std::string path = kCatalogPath + "/albums";
    struct Case {
        std::string body;
        std::size_t count;
        long code; // 0: no error
        const char* details;
    };
    // A missing "albums" or an array at the top is an empty listing without an error, and the
    // number 7 among the albums is skipped. An album with an empty name is different: it fails the
    // whole listing, so the count is 0 although "One" could be read.
    for (const Case& c :
         {Case{R"({"albums": []})", 0, 0, ""}, Case{R"({"other": 1})", 0, 0, ""}, Case{R"([1, 2])", 0, 0, ""},
          Case{R"({"albums": [{"_id": "a", "name": "One"}, 7, {"_id": "b", "name": "Two"}]})", 2, 0, ""},
          Case{R"({"albums": [{"_id": "a", "name": "One"}, {"_id": "b", "name": ""}]})", 0, 2,
               "Collection doesn't have a name."}}) {
        server.setAnswer(path, PhotoAnswer::of(200, PhotoAnswer::Body::Text, c.body));
        // Declared inside the loop, so that no case sees the error of the one before.
        ns::ErrorPtr error;
        auto albums = offMain([&] { return session->listCollectionsInCatalog(catalog, std::nullopt, 20, 0, &error); });
        EXPECT_EQ(albums.size(), c.count) << c.body;
        EXPECT_EQ(error ? error->code() : 0, c.code) << c.body;
        if (c.code) {
            EXPECT_EQ(detailsOf(error), c.details);
        }
    }

    // Counts read "total_count".
    server.clearAnswers();
    // Two albums and one photo: the counts differ, so a call that read the wrong one would show.
    server.addAlbum(kCatalog, "a1", "One");
    server.addAlbum(kCatalog, "a2", "Two");
    server.addPhoto(kCatalog, "p1", "one.jpg");
    ns::ErrorPtr error;
    EXPECT_EQ(offMain([&] { return session->getCollectionCountInCatalog(catalog, 0, &error); }), 2u);
    EXPECT_EQ(lastRequestOf(server).path, kCatalogPath + "/albums/count");
    EXPECT_EQ(offMain([&] { return session->getAssetCountInCatalog(catalog, 0, &error); }), 1u);
    EXPECT_EQ(lastRequestOf(server).path, kCatalogPath + "/assets/count");

    // A 404: no albums for a product catalog not on the service yet, the mapped error for one in sync.
    server.setAnswer(path, PhotoAnswer::of(404));
    server.setAnswer(kCatalogPath + "/albums/count", PhotoAnswer::of(404));
    // inSync is both the setting and the expected result: false must give an empty list, a count
    // of 0 and no error, true the same empty values with an error. The listing and the count are
    // checked separately, as each has its own path on the server.
    for (bool inSync : {false, true}) {
        catalog->setInSync(inSync);
        auto albums = offMain([&] { return session->listCollectionsInCatalog(catalog, std::nullopt, 20, 0, &error); });
        EXPECT_TRUE(albums.empty());
        EXPECT_EQ(bool(error), inSync);
        if (error) {
            EXPECT_EQ(infoOf(error, "VoruzaNetworkHTTPStatus").integerValue(), 404);
        }
        EXPECT_EQ(offMain([&] { return session->getCollectionCountInCatalog(catalog, 0, &error); }), 0u);
        EXPECT_EQ(bool(error), inSync);
    }
    // Same 404 and again not in sync, but with another catalog type. The mark has to be cleared
    // once more because the loop ended with it set, and then a 404 would be an error whatever the
    // type.
    catalog->setType(1);
    catalog->setInSync(false);
    (void)offMain([&] { return session->listCollectionsInCatalog(catalog, std::nullopt, 20, 0, &error); });
    EXPECT_TRUE(error) << "only the product's catalog may be missing";
}

// Takes one album through its life on the server. Each step uses what the step before left, so the
// order matters: the update needs the created album, the fetch expects the new name, and the last
// read expects the album gone.
TEST_F(PhotoAlbums, CreateUpdateFetchAndDeleteAtTheServer)
{
    ns::ErrorPtr error;
    // No GUID is given, but the path below uses the album's own, so the record has one before it
    // is sent.
    auto album = Album::initWithName(std::string("Summer"), std::nullopt, catalog);
    auto created = offMain([&] { return session->createCollection(album, catalog, 0, &error); });
    ASSERT_FALSE(error) << error->description();
    // Pointers are compared: the answer is read into the album that was passed in, not into a new
    // one.
    EXPECT_EQ(created, album);
    auto put = lastRequestOf(server);
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.path, kCatalogPath + "/albums/" + *album->GUID());
    EXPECT_EQ(put.header("content-type"), "application/json");
    EXPECT_EQ(pythonJSON(put.body), "[('name', 'Summer')]\n");
    // Both values come from the answer. A new album's own href has no leading slash
    // ("v1.0/catalogs/..."), while the path it is compared with begins with one.
    EXPECT_EQ(album->internalID(), "internal-" + *album->GUID());
    EXPECT_EQ(album->href(), put.path);

    // Update: the name and the cover, no Content-Type; 204 without a body hands the album back.
    album->setName(std::string("Winter"));
    auto updated = offMain([&] { return session->updateCollection(album, 0, &error); });
    ASSERT_FALSE(error) << error->description();
    EXPECT_EQ(updated, album);
    auto post = lastRequestOf(server);
    EXPECT_EQ(post.method, "POST");
    EXPECT_FALSE(post.header("content-type"));
    // No cover has been set yet, so the body has no "cover" at all, not an empty one.
    EXPECT_EQ(pythonJSON(post.body), "[('name', 'Winter')]\n");
    // The cover travels as the photo's GUID alone. The asset needs no name for this, and "p7" was
    // not added to the server.
    album->setCoverAsset(VoruzaPhotoAsset::initWithName(std::nullopt, std::string("p7"), catalog));
    (void)offMain([&] { return session->updateCollection(album, 0, &error); });
    EXPECT_EQ(pythonJSON(lastRequestOf(server).body), "[('cover', 'p7'), ('name', 'Winter')]\n");

    // Reading by GUID makes a new record: another object, yet equal as an album because the GUID
    // and the catalog agree.
    auto fetched = offMain([&] { return session->getCollectionWithUUID(*album->GUID(), catalog, 0, &error); });
    ASSERT_TRUE(fetched) << error->description();
    EXPECT_NE(fetched, album);
    EXPECT_EQ(fetched->name(), "Winter");
    EXPECT_TRUE(fetched->isEqualToCollection(*album));
    // ".." would be a step up the path and cannot name an album, so the call gives no record and
    // sets an error.
    EXPECT_FALSE(offMain([&] { return session->getCollectionWithUUID("..", catalog, 0, &error); }));
    EXPECT_EQ(error->code(), 2);

    EXPECT_EQ(offMain([&] { return session->deleteCollection(album, 0, &error); }), album);
    EXPECT_EQ(lastRequestOf(server).method, "DELETE");
    EXPECT_TRUE(server.albums(kCatalog).empty());
    // The local album still has its GUID after the delete, so it can be asked for again. The 404
    // shows that the server no longer has it.
    EXPECT_FALSE(offMain([&] { return session->getCollection(album, 0, &error); }));
    EXPECT_EQ(infoOf(error, "VoruzaNetworkHTTPStatus").integerValue(), 404);
}

// The product's catalog not on the service yet is created first, without holding the main thread.
TEST_F(PhotoAlbums, CreatingInACatalogNotOnTheServiceChainsTheCatalog)
{
    // A catalog the fixture did not add to the server. It starts out of sync, which is what makes
    // the album's creation send the catalog first.
    auto local = Catalog::initWithName(std::string("lumaro"), std::string("fedcba9876543210fedcba9876543210"), cloud);
    ASSERT_FALSE(local->isInSync());
    PhotoAnswer held = PhotoAnswer::of(201);
    // The server keeps this answer back until release(), which opens a gap between the two
    // requests for the checks below.
    held.held = true;
    server.setAnswer("/v1.0/catalogs/fedcba9876543210fedcba9876543210", held);
    Outcome<Album::Ptr> outcome;
    auto album = Album::create(
        std::string("First"), local, [&](const Album::Ptr& a) { outcome.handler()(a, nullptr); },
        [&](const ns::ErrorPtr& e) { outcome.handler()(nullptr, e); });
    // The album is returned at once, before either request is answered. The blocks tell later how
    // it went.
    ASSERT_TRUE(album);
    ASSERT_TRUE(server.waitUntilHeld());
    // The main loop turns while the catalog's answer is held: a timer fires between the two requests.
    bool fired = false;
    // If the creation blocked the main thread while it waited for the catalog, this timer could
    // not fire and the wait below would fail.
    auto timer = ns::Timer::scheduledTimer(ns::Clock::Duration::zero(), false, [&](ns::Timer&) { fired = true; });
    EXPECT_TRUE(ns::testing::runMainUntil([&] { return fired; }));
    EXPECT_EQ(server.requests().size(), 1u) << "no album request before the catalog's answer";
    server.release();
    ASSERT_TRUE(outcome.settle());
    ASSERT_FALSE(outcome.error) << outcome.error->description();
    EXPECT_EQ(outcome.result, album);
    // The requests are in order of arrival: first the catalog, then the album under the catalog's
    // path. A success also marks the local catalog as in sync.
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/v1.0/catalogs/fedcba9876543210fedcba9876543210");
    EXPECT_EQ(requests[1].path, "/v1.0/catalogs/fedcba9876543210fedcba9876543210/albums/" + *album->GUID());
    EXPECT_TRUE(local->isInSync());

    // A catalog the service refuses fails the album with that error, and no album request is sent.
    auto refused = Catalog::initWithName(std::string("lumaro"), std::string("00000000000000000000000000000001"), cloud);
    server.setAnswer("/v1.0/catalogs/00000000000000000000000000000001", PhotoAnswer::of(409));
    // Cleared, so that the count of 1 further down stands for the refused catalog request and
    // nothing from the part above.
    server.clearRequests();
    Outcome<Album::Ptr> failed;
    (void)Album::create(
        std::string("Second"), refused, [&](const Album::Ptr& a) { failed.handler()(a, nullptr); },
        [&](const ns::ErrorPtr& e) { failed.handler()(nullptr, e); });
    ASSERT_TRUE(failed.settle());
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(infoOf(failed.error, "VoruzaNetworkHTTPStatus").integerValue(), 409);
    // settle() runs on the test's main thread, so equal thread ids mean that the block ran there
    // and not on a network thread.
    EXPECT_EQ(failed.thread, std::this_thread::get_id()) << "the record's blocks run on the main queue";
    EXPECT_EQ(server.requests().size(), 1u);

    // Signed out: nothing is made, one sign-in error.
    auth.signOut();
    int errors = 0;
    ns::ErrorPtr signInError;
    EXPECT_FALSE(Album::create(
        std::string("Third"), catalog, [](const Album::Ptr&) { ADD_FAILURE(); },
        [&](const ns::ErrorPtr& e) {
            ++errors;
            signInError = e;
        }));
    // Running the loop until it is idle gives a second error or a late success block its chance to
    // appear. Without this, a count of 1 could merely mean that the count was taken too early.
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_EQ(errors, 1);
    ASSERT_TRUE(signInError);
    EXPECT_EQ(signInError->code(), 8);
    EXPECT_EQ(detailsOf(signInError), "Create requires an authenticated user.");
    // Still the one request of the refused catalog: being signed out stopped the album before
    // anything was sent, although this catalog is in sync.
    EXPECT_EQ(server.requests().size(), 1u);
}

// The record's operations and the catalog's album conveniences answer on the main queue; without a cloud the
// error block is told once.
TEST_F(PhotoAlbums, RecordOperationsAndTheCatalogsConveniences)
{
    server.addAlbum(kCatalog, "a1", "One");
    server.addPhoto(kCatalog, "p1", "one.jpg");
    Outcome<std::vector<Album::Ptr>> listed;
    catalog->listCollectionsAfterName(
        std::nullopt, 20, false, [&](const auto& list) { listed.handler()(list, nullptr); },
        [&](const ns::ErrorPtr& e) { listed.handler()({}, e); });
    ASSERT_TRUE(listed.settle());
    ASSERT_EQ(listed.result.size(), 1u);
    EXPECT_EQ(listed.thread, std::this_thread::get_id());
    // Both counts are under way at the same time, each with its own Outcome, so neither answer can
    // be taken for the other.
    Outcome<std::uint64_t> albums, photos;
    catalog->collectionCount([&](std::uint64_t n) { albums.handler()(n, nullptr); },
                             [&](const ns::ErrorPtr& e) { albums.handler()(0, e); });
    catalog->assetCount([&](std::uint64_t n) { photos.handler()(n, nullptr); },
                        [&](const ns::ErrorPtr& e) { photos.handler()(0, e); });
    ASSERT_TRUE(albums.settle() && photos.settle());
    EXPECT_EQ(albums.result, 1u);
    EXPECT_EQ(photos.result, 1u);

    auto album = listed.result[0];
    album->setName(std::string("Renamed"));
    Outcome<Album::Ptr> changed;
    album->update([&](const Album::Ptr& a) { changed.handler()(a, nullptr); },
                  [&](const ns::ErrorPtr& e) { changed.handler()(nullptr, e); });
    ASSERT_TRUE(changed.settle());
    // The update hands back the very object that was listed. The server's copy is read as well,
    // since the local name was changed before anything was sent.
    EXPECT_EQ(changed.result, album);
    EXPECT_EQ(server.albums(kCatalog).front().second, "Renamed");

    // This catalog has no cloud, and the album is given nothing but this catalog, so neither of
    // them has a way to reach the service.
    auto lost = Catalog::initWithName(std::string("x"), std::nullopt, nullptr);
    auto orphan = Album::initWithName(std::string("y"), std::nullopt, lost);
    // One Outcome collects the errors of all the calls below: three on the catalog, three on the
    // album and one creation make the 7 that is waited for.
    Outcome<int> told;
    auto onError = [&](const ns::ErrorPtr& e) { told.handler()(0, e); };
    lost->listCollectionsAfterName(
        std::nullopt, 20, false, [](const auto&) { ADD_FAILURE(); }, onError);
    lost->collectionCount([](std::uint64_t) { ADD_FAILURE(); }, onError);
    lost->assetCount([](std::uint64_t) { ADD_FAILURE(); }, onError);
    orphan->update([](const Album::Ptr&) { ADD_FAILURE(); }, onError);
    orphan->refresh([](const Album::Ptr&) { ADD_FAILURE(); }, onError);
    orphan->remove([] { ADD_FAILURE(); }, onError);
    // Without a cloud an album is still returned and the error follows through the block. Signed
    // out, the same call returns nothing.
    EXPECT_TRUE(Album::create(
        std::string("z"), lost, [](const Album::Ptr&) { ADD_FAILURE(); }, onError));
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return told.callCount() == 7; }));
    // The wait above ends at the seventh error. Running on until idle would bring out an eighth,
    // from a call that told its error twice.
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_EQ(told.callCount(), 7);
    EXPECT_EQ(told.error->code(), 9);
    EXPECT_EQ(detailsOf(told.error), "Voruza cloud not specified.");
}

// Album objects as the reader takes them.
TEST(PhotoAlbumRecord, ReadsCopiesComparesArchives)
{
    VoruzaPhotoCollection::registerArchiveClass();
    auto photos = Catalog::initWithName(std::string("Lumaro"), kCatalog, VoruzaCloud::create());
    auto album = Album::initWithName(std::string("Old"), std::string("a1"), photos);
    // Before any answer the href is built from the two GUIDs and has no leading slash.
    EXPECT_EQ(album->href(), "v1.0/catalogs/" + kCatalog + "/albums/a1");
    ns::ErrorPtr error;
    EXPECT_FALSE(album->updateFromDictionary(
        ns::JSONSerialization::JSONObjectWithData(
            R"({"_id": "a1", "name": "", "created": "c1", "cover": {"_id": "p1", "subtype": "jpeg"},
                 "links": {"self": {"href": "/v1.0/catalogs/x/albums/a1"}}})")
            ->dictionary(),
        photos, &error));
    EXPECT_EQ(album->name(), "Old") << "an empty name keeps the old one";
    EXPECT_EQ(album->modificationDate().stringOr(), "c1") << "created alone sets both dates";
    ASSERT_TRUE(album->coverAsset());
    EXPECT_EQ(album->coverAsset()->GUID(), "p1");
    // The answer gives the subtype "jpeg" and no type; the image type is worked out from it.
    EXPECT_EQ(album->coverAsset()->type(), VoruzaPhotoAssetTypeImage);
    EXPECT_EQ(album->href(), "/v1.0/catalogs/x/albums/a1");
    // Links without "self" keep the href; no links clear it.
    EXPECT_FALSE(album->updateFromDictionary(
        ns::JSONSerialization::JSONObjectWithData(R"({"links": {}})")->dictionary(), photos, &error));
    EXPECT_EQ(album->href(), "/v1.0/catalogs/x/albums/a1");
    EXPECT_FALSE(album->updateFromDictionary(ns::Dictionary::create(), photos, &error));
    EXPECT_FALSE(album->href());

    // The same empty name as above, but this album has no older name to keep, so the read fails.
    auto unnamed = std::make_shared<Album>();
    EXPECT_TRUE(unnamed->updateFromDictionary(
        ns::JSONSerialization::JSONObjectWithData(R"({"_id": "b", "name": "", "links": {"self": {"href": "/h"}}})")
            ->dictionary(),
        photos, &error));
    EXPECT_EQ(detailsOf(error), "Collection doesn't have a name.");
    EXPECT_FALSE(unnamed->href()) << "a failed read takes no link";
    // The guard has to be dropped before parsing. What is left, "[1]", is good JSON but an array,
    // so the error is about the type and not about the syntax.
    EXPECT_TRUE(unnamed->updateFromData(ns::Data::fromString("while (1) {}[1]"), photos, &error));
    EXPECT_EQ(detailsOf(error), "Parsed collection data is not of type dictionary.");
    // Missing data fails as well, but without an error. The variable still held the one from the
    // call above, so the check also shows that it was cleared.
    EXPECT_TRUE(unnamed->updateFromData(std::nullopt, photos, &error));
    EXPECT_FALSE(error);

    // Equal GUIDs in two catalogs are other albums; a copy is the same album with copies of its own.
    auto twin = Album::initWithName(std::string("Old"), std::string("a1"),
                                    Catalog::initWithName(std::string("Other"), std::nullopt, nullptr));
    EXPECT_FALSE(twin->isEqualToCollection(*album));
    // copy() gives the base type, hence the cast. Catalog and cover are compared as pointers: the
    // copy must have its own, or a change to one album would reach the other.
    auto copy = std::static_pointer_cast<Album>(album->copy());
    EXPECT_TRUE(copy->isEqualToCollection(*album));
    EXPECT_NE(copy->catalog(), album->catalog());
    EXPECT_NE(copy->coverAsset(), album->coverAsset());

    // The href was cleared by the empty dictionary above, and no key for it is listed here.
    EXPECT_EQ(archivedKeys(ns::Archivable(std::static_pointer_cast<VoruzaPhoto>(album)), "album"),
              "VoruzaPhotoCollection catalog cloud cover-asset created guid modified name\n");
    // Fields without a value write no key at all, so an empty album leaves just its class name.
    EXPECT_EQ(
        archivedKeys(ns::Archivable(std::static_pointer_cast<VoruzaPhoto>(std::make_shared<Album>())), "album-plain"),
        "VoruzaPhotoCollection \n");
    auto data =
        ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(std::static_pointer_cast<VoruzaPhoto>(album)));
    ASSERT_TRUE(data);
    // The album went in as its base type and must come out as an album, which needs the class
    // registered at the top of the test.
    auto back = ns::KeyedUnarchiver::unarchiveObjectWithData(*data)->objectAs<Album>();
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqualToCollection(*album));
    EXPECT_EQ(back->coverAsset()->GUID(), "p1");
    // An empty album must be able to describe itself. The two fields checked show words in place
    // of missing objects.
    auto plain = std::make_shared<Album>();
    (void)plain->description();
    EXPECT_EQ(plain->objectDescription()->objectForKey("cover-asset").stringOr(), "none");
    EXPECT_EQ(plain->objectDescription()->objectForKey("catalog").stringOr(), "unknown");
}

// Which photos an album holds: the membership body, what the answer names, removal lists and their limit.
TEST_F(PhotoAlbums, MembershipAtTheServer)
{
    server.addAlbum(kCatalog, "a1", "One");
    auto album = Album::initWithName(std::string("One"), std::string("a1"), catalog);
    std::vector<VoruzaPhotoAsset::Ptr> photos;
    for (const char* id : {"g1", "g2", "g3"}) {
        server.addPhoto(kCatalog, id, std::string(id) + ".jpg");
        photos.push_back(VoruzaPhotoAsset::initWithName(std::nullopt, std::string(id), catalog));
    }
    // Just the first photo gets an order, so the body below shows both forms: with an "order" key
    // for g1 and without one for g2 and g3.
    photos[0]->setOrder(std::string("x17"));
    ns::ErrorPtr error;
    auto taken = offMain([&] { return session->addAssets(photos, album, 0, &error); });
    ASSERT_FALSE(error) << error->description();
    ASSERT_TRUE(taken);
    // Compares pointers: the photos returned are the ones passed in, in the same order.
    EXPECT_EQ(*taken, photos);
    auto put = lastRequestOf(server);
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.path, kCatalogPath + "/albums/a1/assets");
    EXPECT_EQ(put.header("content-type"), "application/json");
    EXPECT_EQ(pythonJSON(put.body), "[('assets', [{'_id': 'g1', 'order': 'x17'}, {'_id': 'g2'}, {'_id': 'g3'}])]\n");

    // Fewer named: those, in the order given; none named: no list, and the record's blocks hear an error.
    struct Case {
        std::string answer;
        std::optional<std::vector<std::string>> taken;
    };
    // The first answer names g3 before g1, but the result follows the order of the photos sent:
    // g1, g3. The second names three strange ids for three photos sent, and all three still count
    // as taken. The last has no "assets" list, which gives no result and no error.
    for (const Case& c :
         {Case{R"({"assets": [{"_id": "g3"}, {"_id": "g1"}]})", std::vector<std::string>{"g1", "g3"}},
          Case{R"({"assets": [{"_id": "x"}, {"_id": "y"}, {"_id": "z"}]})", std::vector<std::string>{"g1", "g2", "g3"}},
          Case{R"({"other": []})", std::nullopt}}) {
        server.setAnswer(kCatalogPath + "/albums/a1/assets", PhotoAnswer::of(201, PhotoAnswer::Body::Text, c.answer));
        auto got = offMain([&] { return session->updateAssets(photos, album, 0, &error); });
        EXPECT_FALSE(error);
        EXPECT_EQ(lastRequestOf(server).method, "POST");
        // Optional, so that no list at all is not mistaken for an empty list.
        std::optional<std::vector<std::string>> ids;
        if (got) {
            ids.emplace();
            for (const auto& photo : *got)
                ids->push_back(*photo->GUID());
        }
        EXPECT_EQ(ids, c.taken) << c.answer;
    }
    Outcome<int> told;
    // The session gives no list and no error for this answer. The album's block form has no way to
    // say that, so it turns it into an error.
    album->addAssets(
        photos, [](const auto&) { ADD_FAILURE() << "no photos were named"; },
        [&](const ns::ErrorPtr& e) { told.handler()(0, e); });
    ASSERT_TRUE(told.settle());
    EXPECT_EQ(told.error->code(), 2);
    EXPECT_EQ(detailsOf(told.error), "The service did not say which assets it took.");
    server.clearAnswers();

    // Removal: one request for up to 100, none for 101, which come back with the error.
    std::vector<VoruzaPhotoAsset::Ptr> many;
    // One more than a request may hold: i runs from 0 to 100 and makes g1 to g101. The server
    // knows g1 to g3; the others exist just as local records.
    for (int i = 0; i < 101; ++i)
        many.push_back(VoruzaPhotoAsset::initWithName(std::nullopt, "g" + std::to_string(i + 1), catalog));
    const std::size_t sent = server.requests().size();
    Outcome<Session::Assets> refused;
    EXPECT_FALSE(session->removeAssets(many, album, 0, nullptr, refused.handler()));
    ASSERT_TRUE(refused.settle());
    EXPECT_EQ(detailsOf(refused.error), "Too many assets specified to remove at one time. Limited to 100.");
    ASSERT_TRUE(refused.result);
    EXPECT_EQ(refused.result->size(), 101u);
    EXPECT_EQ(server.requests().size(), sent);
    // Down to exactly 100, the highest number that is still sent.
    many.pop_back();
    auto removed = offMain([&] { return session->removeAssets(many, album, 0, &error); });
    ASSERT_FALSE(error) << error->description();
    EXPECT_EQ(removed->size(), 100u);
    EXPECT_EQ(server.requests().size(), sent + 1);
    const auto del = lastRequestOf(server);
    EXPECT_EQ(del.method, "DELETE");
    // rfind with position 0 tests how the text begins. The ids form one query value joined by ";",
    // which is written as %3B.
    EXPECT_EQ(del.rawQuery.rfind("asset_ids=g1%3Bg2%3Bg3%3Bg4", 0), 0u) << del.rawQuery;
    // The request also named 97 photos that were not in the album. They did not fail it, and the
    // three members were removed.
    EXPECT_EQ(server.albumMembers(kCatalog, "a1"), std::vector<std::string>{}) << "g1 to g3 went";
}

// An album's photos page by page, with the flag filter and the order, and their count.
TEST_F(PhotoAlbums, ListingAnAlbumsPhotos)
{
    server.addAlbum(kCatalog, "a1", "One");
    server.addAlbum(kCatalog, "a0", "Empty");
    std::vector<std::string> ids;
    for (int i = 0; i < 5; ++i) {
        ids.push_back("p" + std::to_string(i));
        server.addPhoto(kCatalog, ids.back(), ids.back() + ".jpg");
    }
    server.addToAlbum(kCatalog, "a1", ids);
    auto album = Album::initWithName(std::string("One"), std::string("a1"), catalog);

    // The query of each page, by page, sort and flag.
    auto keyed = std::make_shared<VoruzaPhotoPage>();
    // The key is a ready piece of a query and goes into it as it stands.
    keyed->setKey(std::string("order_after=x17"));
    struct Case {
        VoruzaPhotoPage::Ptr page;
        long sort, flag;
        std::string query;
    };
    // With a page its key decides, and sort 2 changes nothing. Without one, sort 2 begins at
    // "order_after=-", while 1 and the unknown 7 add nothing. Flags 1, -1 and 0 become pick,
    // reject and unflagged; 2 and the unknown 9 leave the filter out.
    for (const Case& c :
         {Case{keyed, 1, 1, "limit=2&order_after=x17&flag=pick"},
          Case{keyed, 2, 1, "limit=2&order_after=x17&flag=pick"}, Case{nullptr, 2, 2, "limit=2&order_after=-"},
          Case{nullptr, 1, 2, "limit=2"}, Case{nullptr, 7, -1, "limit=2&flag=reject"},
          Case{nullptr, 1, 0, "limit=2&flag=unflagged"}, Case{nullptr, 1, 9, "limit=2"}}) {
        ns::ErrorPtr error;
        (void)offMain([&] {
            // The casts let numbers through that may have no enumerator, such as 7 and 9, to show
            // that they are left out of the query and not refused.
            return session->listAssetsInCollection(album, c.page, static_cast<VoruzaPhotoCollectionSortType>(c.sort),
                                                   static_cast<VoruzaPhotoAssetFlag>(c.flag), 2, 0, &error);
        });
        EXPECT_FALSE(error);
        EXPECT_EQ(lastRequestOf(server).path, kCatalogPath + "/albums/a1/assets");
        EXPECT_EQ(lastRequestOf(server).rawQuery, c.query);
    }

    // Following the next pages reads every photo once, in album order, with its order value.
    std::vector<std::string> seen;
    VoruzaPhotoPage::Ptr page;
    // Five photos, two at a time, come as pages of 2, 2 and 1, so the third round has no next page
    // and ends the loop. The bound of 5 stops the test if the pages went round in a circle.
    for (int round = 0; round < 5; ++round) {
        Outcome<std::vector<VoruzaPhotoAsset::Ptr>> listed;
        VoruzaPhotoPage::Ptr previous, next;
        album->listAssetsOnPage(
            page, VoruzaPhotoCollectionSortType::AlbumOrder, 2, VoruzaPhotoAssetFlag::All,
            [&](const auto& photos, const VoruzaPhotoPage::Ptr& p, const VoruzaPhotoPage::Ptr& n) {
                // Stored before the outcome is told, as the checks after settle() read them.
                previous = p;
                next = n;
                listed.handler()(photos, nullptr);
            },
            [&](const ns::ErrorPtr& e) { listed.handler()({}, e); });
        ASSERT_TRUE(listed.settle());
        ASSERT_FALSE(listed.error) << listed.error->description();
        // The first page has nothing before it, and each later one must link back.
        EXPECT_EQ(bool(previous), round > 0);
        for (const auto& photo : listed.result) {
            seen.push_back(*photo->GUID());
            EXPECT_EQ(photo->catalog(), catalog);
            EXPECT_TRUE(photo->order());
            EXPECT_EQ(photo->baseHref(), server.url("/"));
        }
        page = next;
        if (!page)
            break;
    }
    // Comparing the whole list shows a photo that is missing, listed twice or out of place.
    EXPECT_EQ(seen, ids);

    ns::ErrorPtr error;
    EXPECT_EQ(offMain([&] { return session->getAssetCountInCollection(album, 0, &error); }), 5u);
    Outcome<std::uint64_t> none;
    // The album exists but is empty, so 0 is a real answer. A failure would give 99 and could not
    // pass for it.
    Album::initWithName(std::string("Empty"), std::string("a0"), catalog)
        ->assetCount([&](std::uint64_t n) { none.handler()(n, nullptr); },
                     [&](const ns::ErrorPtr& e) { none.handler()(99, e); });
    ASSERT_TRUE(none.settle());
    EXPECT_FALSE(none.error);
    EXPECT_EQ(none.result, 0u);
    // An album the service does not know fails, whatever its catalog.
    auto unknown = Album::initWithName(std::string("?"), std::string("zz"), catalog);
    EXPECT_TRUE(offMain([&] {
                    return session->listAssetsInCollection(unknown, nullptr, VoruzaPhotoCollectionSortType::Default,
                                                           VoruzaPhotoAssetFlag::All, 20, 0, &error);
                }).empty());
    ASSERT_TRUE(error);
    EXPECT_EQ(infoOf(error, "VoruzaNetworkHTTPStatus").integerValue(), 404);
    // Above 500 nothing is sent.
    const std::size_t sent = server.requests().size();
    (void)offMain([&] {
        return session->listAssetsInCollection(album, nullptr, VoruzaPhotoCollectionSortType::Default,
                                               VoruzaPhotoAssetFlag::All, 501, 0, &error);
    });
    // error still held the 404 from the listing above, so this text also shows that it was
    // replaced.
    EXPECT_EQ(detailsOf(error), "The limit cannot be greater than 500.");
    EXPECT_EQ(server.requests().size(), sent);
}

// The browser's catalog: 30 albums with long and non-Latin names page by name, 20 at a time, each once and in
// order; the album of 150 photos lists 100 and then the 50 after the next page's cursor.
TEST_F(PhotoAlbums, TheBrowsersCatalogPagesThroughEveryAlbumAndPhoto)
{
    server.seedBrowserCatalog(kCatalog);
    std::vector<std::string> names;
    std::optional<std::string> after;
    for (int page = 0; page < 5; ++page) {
        ns::ErrorPtr error;
        auto albums = offMain([&] { return session->listCollectionsInCatalog(catalog, after, 20, 0, &error); });
        ASSERT_FALSE(error) << error->description();
        if (albums.empty())
            break;
        for (const auto& album : albums)
            names.push_back(album->name().value_or(""));
        // The last name of a page is the cursor for the next one, so a wrong order on the server
        // would skip or repeat albums.
        after = names.back();
    }
    // The 32 names come as pages of 20 and 12. The third answer is empty and ends the loop, well
    // within its 5 rounds.
    ASSERT_EQ(names.size(), 32u);
    // std::string compares by bytes, the order the server pages in; sorting by language would put
    // some of these names elsewhere. Because the list is sorted, equal names would be neighbours,
    // so looking at pairs is enough to find a repeat.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "no album twice";

    // The album is not fetched first. Its GUID and catalog are enough to ask for its photos.
    auto everything =
        Album::initWithName(std::string("Everything"), std::string("e0e0e0e0e0e0e0e0e0e0e0e0e0e0e150"), catalog);
    Outcome<int> first, second;
    VoruzaPhotoPage::Ptr next;
    std::size_t firstCount = 0, secondCount = 0;
    (void)session->listAssetsInCollection(everything, nullptr, VoruzaPhotoCollectionSortType::AlbumOrder,
                                          VoruzaPhotoAssetFlag::All, 100, 0, nullptr,
                                          [&](const auto& photos, const VoruzaPhotoPage::Ptr&,
                                              const VoruzaPhotoPage::Ptr& nextPage, const ns::ErrorPtr& e) {
                                              // The count and the next page are stored before the
                                              // outcome is told, because the test goes on to read
                                              // them as soon as it has settled.
                                              firstCount = photos.size();
                                              next = nextPage;
                                              first.handler()(0, e);
                                          });
    ASSERT_TRUE(first.settle());
    ASSERT_FALSE(first.error);
    EXPECT_EQ(firstCount, 100u);
    // The second request needs this page. A null one would ask for the first 100 photos again.
    ASSERT_TRUE(next);
    (void)session->listAssetsInCollection(everything, next, VoruzaPhotoCollectionSortType::AlbumOrder,
                                          VoruzaPhotoAssetFlag::All, 100, 0, nullptr,
                                          [&](const auto& photos, const VoruzaPhotoPage::Ptr&,
                                              const VoruzaPhotoPage::Ptr& nextPage, const ns::ErrorPtr& e) {
                                              secondCount = photos.size();
                                              EXPECT_FALSE(nextPage) << "the last page";
                                              second.handler()(0, e);
                                          });
    ASSERT_TRUE(second.settle());
    // 100 and 50 make up the 150 photos of the album.
    EXPECT_EQ(secondCount, 50u);
}
