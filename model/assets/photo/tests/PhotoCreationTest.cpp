/*
 * Sends new photos and child revisions to the test server and compares what arrived, down to the
 * computed body length, with what the session was given. Blocking calls go through blockingOffMain
 * and report by return value and error pointer; the handler forms report into an Outcome, which
 * must settle before it is read. The server remembers photos, albums and canned answers between
 * steps, so the order within a test matters and a canned answer stays in force until it is
 * replaced or cleared.
 */
#include "PhotoTransfersSupport.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "platform/foundation/testing/Regex.h"

#include <algorithm>

using namespace phototest;
using Asset = VoruzaPhotoAsset;
using Session = VoruzaPhotoSession;
using voruza::testing::PhotoAnswer;

using PhotoCreation = PhotoTransferTest;

namespace {

// Compares names in the exact letter case they were sent in, so it can tell "Content-Length" from
// "Content-length"; header() finds both under the lowercase name.
bool sentAs(const voruza::testing::PhotoRequest& request, const std::string& name)
{
    return std::find(request.headerNames.begin(), request.headerNames.end(), name) != request.headerNames.end();
}

} // namespace

// A photo goes up as one "master" part that cpp-httplib's own parser reads back byte for byte, even when the
// file holds the boundary's stem; the record takes the file's size, the type and both dates.
TEST_F(PhotoCreation, OneMasterPartTheServerParses)
{
    // The text imitates a part delimiter and a closing delimiter made from the bare stem. A body
    // framed with the stem alone would be cut off after "head".
    std::string bytes = "head\r\n--NyroFormBoundary\r\nContent-Type: text/plain\r\n\r\n--NyroFormBoundary--\r\n";
    // Since 7 and 256 share no factor, each run of 256 steps yields every byte value once (0, 7,
    // 14, ... and 3 at i = 37). The 4096 steps make 16 such runs, so zero bytes and line breaks
    // pass through as well.
    for (int i = 0; i < 4096; ++i)
        bytes.push_back(char(i * 7 % 256));
    const std::string file = dir + "/lake.jpg";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the upload opens it.
    std::ofstream(file, std::ios::binary) << bytes;
    auto asset = Asset::initWithName(std::string("lake.jpg"), std::nullopt, catalog);
    ns::ErrorPtr error;
    auto created = blockingOffMain(
        [&] { return session()->createAsset(asset, catalog, file, std::string("image/jpeg"), 0, &error); });
    ASSERT_FALSE(error) << error->description();
    EXPECT_EQ(created, asset);
    auto part = server.lastCreatedPart();
    ASSERT_TRUE(part);
    EXPECT_EQ(part->name, "master");
    EXPECT_EQ(part->filename, "lake.jpg");
    EXPECT_EQ(part->contentType, "image/jpeg");
    // Compared inside EXPECT_TRUE so that a failure prints the message and not thousands of raw
    // bytes.
    EXPECT_TRUE(part->content == bytes) << "the file arrives whole";
    const auto sent = server.lastRequest();
    ASSERT_TRUE(sent);
    const auto& request = *sent;
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, kTransferCatalogPath + "/assets");
    const std::string type = request.header("content-type").value_or("");
    const auto boundary = ns::testing::regexMatch(type, "multipart/form-data; boundary=(NyroFormBoundary[0-9a-f]+)");
    ASSERT_TRUE(boundary) << type;
    // The file does contain the stem; what it must not contain is the whole boundary, stem plus
    // hex suffix, that the request used.
    EXPECT_EQ(bytes.find((*boundary)[1]), std::string::npos);
    EXPECT_TRUE(sentAs(request, "Content-Length"));
    // One part: the boundary lines, the disposition and type lines, the bytes and their line break.
    const std::size_t partLength =
        2 + (*boundary)[1].size() + 2 +
        std::string("Content-Disposition: form-data; name=\"master\"; filename=\"lake.jpg\"\r\n").size() +
        std::string("Content-Type: image/jpeg\r\n\r\n").size() + bytes.size() + 2 + 2 + (*boundary)[1].size() + 4;
    EXPECT_EQ(request.header("content-length"), std::to_string(partLength));
    EXPECT_EQ(asset->size(), std::int64_t(bytes.size())) << "the file's length, not the body's";
    EXPECT_EQ(asset->contentType(), "image/jpeg");
    EXPECT_TRUE(asset->creationDate().isDate());
    EXPECT_EQ(asset->creationDate(), asset->modificationDate());
    EXPECT_TRUE(asset->latestRevisionHref()) << "the answer was read";

    // Into an album; a photo without a name goes up as "photo".
    server.addAlbum(kTransferCatalog, "a1", "One");
    // The GUID "a1" matches the album just added to the server, which is how the request path
    // finds it.
    auto album = VoruzaPhotoCollection::initWithName(std::string("One"), std::string("a1"), catalog);
    auto unnamed = Asset::initWithName(std::nullopt, std::nullopt, catalog);
    EXPECT_TRUE(blockingOffMain(
        [&] { return session()->createAsset(unnamed, album, file, std::string("image/png"), 0, &error); }));
    const auto unnamedPart = server.lastCreatedPart();
    ASSERT_TRUE(unnamedPart);
    EXPECT_EQ(unnamedPart->filename, "photo");
    const auto intoAlbum = server.lastRequest();
    ASSERT_TRUE(intoAlbum);
    // Passing an album where the catalog stood is what moves the upload from the catalog's assets
    // to the album's.
    EXPECT_EQ(intoAlbum->path, kTransferCatalogPath + "/albums/a1/assets");
    EXPECT_EQ(server.albumMembers(kTransferCatalog, "a1").size(), 1u);

    // Only 202 succeeds.
    for (int status : {200, 201}) {
        server.setAnswer(kTransferCatalogPath + "/assets", PhotoAnswer::of(status));
        EXPECT_FALSE(blockingOffMain(
            [&] { return session()->createAsset(asset, catalog, file, std::string("a/b"), 0, &error); }));
        ASSERT_TRUE(error) << status;
        // HTTP counts 200 and 201 as successes, so the refusal comes from the status check of this
        // call, and the error keeps the status that was received.
        EXPECT_EQ(infoOf(error, "VoruzaNetworkHTTPStatus").integerValue(), status);
    }
}

// Arguments are checked before anything is sent.
TEST_F(PhotoCreation, ArgumentsRefusedBeforeSending)
{
    const std::string file = dir + "/there.jpg";
    // The file has to exist so that the case with a path but no content type can fail on the type
    // alone.
    std::ofstream(file) << "x";
    auto asset = Asset::initWithName(std::string("a.jpg"), std::nullopt, catalog);
    struct Case {
        std::optional<std::string> path, type;
        const char* message;
    };
    // The first case lacks both path and type and reports the path, which fixes the order of those
    // two checks. The third gives both and fails because no such file exists.
    for (const Case& c : {Case{std::nullopt, std::nullopt, "The path must be specified."},
                          Case{file, std::nullopt, "The content type must be specified."},
                          Case{dir + "/missing.jpg", std::string("image/jpeg"), "The path must be valid."}}) {
        Outcome<Asset::Ptr> outcome;
        // A refused call returns a false value and still tells its handler, once, so a caller
        // waiting on the handler is not left hanging.
        EXPECT_FALSE(session()->createAsset(asset, catalog, c.path, c.type, 0, nullptr, outcome.handler()));
        ASSERT_TRUE(outcome.settle());
        EXPECT_EQ(outcome.calls, 1);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code(), 0);
        EXPECT_EQ(detailsOf(outcome.error), c.message);
    }
    struct Revision {
        std::optional<ns::Value> object;
        std::optional<std::string> key;
        const char* message;
    };
    // Again the first case lacks both values and reports the object first; the 1 is just some
    // value that is present.
    for (const Revision& c : {Revision{std::nullopt, std::nullopt, "The new object must be specified."},
                              Revision{ns::Value(1), std::nullopt, "The key must be specified."}}) {
        Outcome<Asset::Ptr> outcome;
        EXPECT_FALSE(
            session()->createAssetChildRevisionWithObject(asset, c.object, c.key, 0, nullptr, outcome.handler()));
        ASSERT_TRUE(outcome.settle());
        EXPECT_EQ(detailsOf(outcome.error), c.message);
    }
    // This asset was made locally and has no link templates, so there is no address to build for
    // the revision. The data is given, which leaves the template as the reason for the refusal.
    Outcome<Asset::Ptr> noTemplate;
    EXPECT_FALSE(
        session()->createAssetChildRevision(asset, ns::Data::fromString("{}"), 0, nullptr, noTemplate.handler()));
    ASSERT_TRUE(noTemplate.settle());
    EXPECT_EQ(detailsOf(noTemplate.error), "The child revision template is not set.");
    // Holds for the whole test: three uploads, two revisions with an object and one with data were
    // refused without a request.
    EXPECT_TRUE(server.requests().empty());
}

// Child revisions, reads and deletion at the server.
TEST_F(PhotoCreation, ChildRevisionsReadsAndDeletion)
{
    auto asset = serverPhoto("p1");
    // A template naming the revision twice gets one GUID in both places.
    ns::ErrorPtr error;
    // The links are written into the record by hand to give it a template with the placeholder
    // twice; a false result means that they were taken.
    ASSERT_FALSE(asset->updateFromDictionary(
        ns::Dictionary::create(
            {{"links", ns::Value(ns::Dictionary::create(
                           {{"self", ns::Value(ns::Dictionary::create({{"href", ns::Value(photoPath("p1"))}}))}}))},
             {"link_templates",
              ns::Value(ns::Dictionary::create(
                  {{"/rels/child_revision",
                    ns::Value(ns::Dictionary::create(
                        {{"href", ns::Value(photoPath("p1") + "/revisions/{revision_id}{revision_id}")}}))}}))}}),
        catalog, &error));
    server.clearRequests();
    Outcome<Asset::Ptr> revised;
    EXPECT_TRUE(session()->createAssetChildRevisionWithObject(asset, ns::Value(std::string("v")), std::string("k"), 0,
                                                              nullptr, revised.handler()));
    ASSERT_TRUE(revised.settle());
    // The error is what tells success from failure here: a null result comes with both.
    EXPECT_FALSE(revised.error);
    EXPECT_FALSE(revised.result) << "success is (nil, nil)";
    const auto sentPut = server.lastRequest();
    ASSERT_TRUE(sentPut);
    const auto& put = *sentPut;
    EXPECT_EQ(put.method, "PUT");
    // The placeholders stand side by side, so the path ends in one run of 64 hex digits, which the
    // pattern splits into 32 and 32 for the comparison.
    const auto guid = ns::testing::regexMatch(put.path, ".*/revisions/([0-9a-f]{32})([0-9a-f]{32})");
    ASSERT_TRUE(guid) << put.path;
    EXPECT_EQ((*guid)[1], (*guid)[2]);
    // The revision request spells the name with a small "l", unlike the photo upload with its
    // "Content-Length"; this check depends on the exact case.
    EXPECT_TRUE(sentAs(put, "Content-length"));
    EXPECT_EQ(put.header("content-length"), std::to_string(put.body.size()));
    EXPECT_EQ(put.header("content-type"), "application/json");
    EXPECT_EQ(pythonJSON(put.body), "[('payload', {'k': 'v'})]\n");
    // The parsed form above would accept extra spaces; this comparison of the raw text does not.
    EXPECT_EQ(put.body, R"({"payload":{"k":"v"}})") << "compact, as the service is sent every body";
    // The blocking form returns nothing and leaves the error unset.
    error = nullptr;
    EXPECT_FALSE(blockingOffMain([&] {
        return session()->createAssetChildRevisionWithMetadata(asset, ns::Value(ns::Dictionary::create()), 0, &error);
    }));
    EXPECT_FALSE(error);

    // A read with a revision asks under it; a delete succeeds only on 204.
    EXPECT_TRUE(blockingOffMain([&] {
        return session()->getAsset(asset, VoruzaPhotoAssetRevision::initWithGUID(std::string("abc")), 0, &error);
    }));
    const auto read = server.lastRequest();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->path, photoPath("p1") + "/revisions/abc");
    // The canned 200 answers the delete with a general HTTP success, which this call still treats
    // as a failure.
    server.setAnswer(photoPath("p1"), PhotoAnswer::of(200));
    EXPECT_FALSE(blockingOffMain([&] { return session()->deleteAsset(asset, 0, &error); }));
    EXPECT_TRUE(error);
    // Without this, the second delete would get the canned 200 again and fail like the first.
    server.clearAnswers();
    server.addPhoto(kTransferCatalog, "p1", "p1.jpg"); // the server took the refused delete
    EXPECT_EQ(blockingOffMain([&] { return session()->deleteAsset(asset, 0, &error); }), asset);
    EXPECT_FALSE(error);
    const auto deleted = server.lastRequest();
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->method, "DELETE");
    EXPECT_FALSE(deleted->header("content-type"));
}
