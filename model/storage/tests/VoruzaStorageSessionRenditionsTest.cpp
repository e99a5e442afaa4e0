/*
 * Covers the derived resources of a file: renditions, video metadata, file metadata and headers,
 * and the account's quota. One test inspects built requests without sending them; the others run
 * against the scripted server, whose answer lists are used up in call order. Handlers without a
 * queue are awaited by blocking on a promise. The quota handlers arrive on the main queue, so that
 * test runs the main loop instead, as blocking the main thread would keep them from ever running.
 */
#include "StorageSessionFixture.h"

#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <fstream>
#include <future>
#include <sstream>

namespace voruza_storage_session_renditions_test {

using namespace storagetest;
using voruza::testing::StorageAnswer;

namespace {

using ItemPtr = VoruzaStorageSession::ItemPtr;

ItemPtr file(const std::string& href)
{
    return VoruzaStorageResourceItem::resourceFromHref(href);
}

std::string readFile(const std::string& path)
{
    // A file that isn't there reads as an empty string, so a rendition that was not written shows
    // up as a content mismatch.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Both fields may be empty at once: a 304, a rendition written to a path and a file that can't be
// rendered all end without data and without error. Test the error to detect failure, not the
// absence of data.
struct DataResult {
    std::optional<ns::Data> data;
    ns::ErrorPtr error;
};

class RenditionsTest : public StorageSessionTest {
protected:
    // Turns an asynchronous call into a blocking one. The promise is captured by reference, which
    // works because the function doesn't return before the handler has set it; a call that drops
    // its handler would hang here.
    DataResult wait(const std::function<void(VoruzaStorageSession::DataHandler)>& call)
    {
        std::promise<DataResult> promise;
        call([&](const std::optional<ns::Data>& data, const ns::ErrorPtr& error) { promise.set_value({data, error}); });
        return promise.get_future().get();
    }
    // The same for calls that deliver an item. Item and error are kept side by side because a
    // failed refresh delivers both.
    std::pair<ItemPtr, ns::ErrorPtr> waitFile(const std::function<void(VoruzaStorageSession::ResourceHandler)>& call)
    {
        std::promise<std::pair<ItemPtr, ns::ErrorPtr>> promise;
        call([&](const ItemPtr& item, const ns::ErrorPtr& error) { promise.set_value({item, error}); });
        return promise.get_future().get();
    }
};

} // namespace

TEST_F(RenditionsTest, RequestBuildersMakeTheDerivedPaths)
{
    // The file service has a path of its own, /v1/, to show how hrefs resolve: /files/a.png starts
    // at the host and loses /v1, while the relative assets/g/c stays below it.
    auto session = makeSession(endpoint({{"files", "https://f.invalid/v1/"},
                                         {"archive", "https://a.invalid/"},
                                         {"assets", "https://s.invalid/"},
                                         {"libraries", "https://l.invalid/"}}));
    auto png = file("/files/a.png");
    png->setEtag(std::string("\"e\""));
    struct Case {
        std::uint64_t side;
        std::uint64_t page;
        const char* url;
    };
    // A side of 0 leaves the size out altogether, while the page is written even when it is 0.
    for (const Case& c : {Case{256, 0, "https://f.invalid/files/a.png/:rendition;page=0;size=256"},
                          Case{0, 0, "https://f.invalid/files/a.png/:rendition;page=0"},
                          Case{64, 3, "https://f.invalid/files/a.png/:rendition;page=3;size=64"}}) {
        auto request = session->requestRenditionFor(*png, "image/png", c.side, c.page, std::nullopt);
        EXPECT_EQ(request.url().absoluteString(), c.url);
        EXPECT_EQ(request.HTTPMethod(), "GET");
        EXPECT_EQ(request.valueForHTTPHeaderField("Accept"), "image/png");
        // The item holds an etag, but without a named condition header none is sent: the caller of
        // the builder decides.
        EXPECT_FALSE(request.valueForHTTPHeaderField("If-None-Match"));
    }
    // Relative hrefs land under the file service's path, even those the routing would send elsewhere.
    auto asset = file("assets/g/c");
    EXPECT_EQ(session->requestVideoMetadataFor(*asset, std::string("If-None-Match")).url().absoluteString(),
              "https://f.invalid/v1/assets/g/c/:rendition");
    // This item has no etag, so the named header gets "*"; `png` below has one and sends it.
    EXPECT_EQ(
        session->requestVideoMetadataFor(*asset, std::string("If-None-Match")).valueForHTTPHeaderField("If-None-Match"),
        "*");
    EXPECT_EQ(session->requestVideoMetadataFor(*asset, std::nullopt).valueForHTTPHeaderField("Accept"),
              std::string(kVoruzaMimeTypeVideoMetadata));

    auto metadata = session->requestFileMetadataFor(*png, std::string("If-Match"));
    EXPECT_EQ(metadata.url().absoluteString(), "https://f.invalid/files/a.png/:metadata");
    EXPECT_EQ(metadata.valueForHTTPHeaderField("If-Match"), "\"e\"");
    EXPECT_FALSE(metadata.valueForHTTPHeaderField("Accept"));
    // An empty header name counts as no condition, and the request then has no headers at all.
    EXPECT_TRUE(session->requestFileMetadataFor(*png, std::string()).allHTTPHeaderFields().empty());
}

TEST_F(RenditionsTest, RenditionsIntoMemoryIntoAPathAndConditionally)
{
    const std::string path = "/files/a.png/:rendition;page=0;size=256";
    // Content, a 304, content for the item with a path, then a refusal. The order has to match the
    // four calls below.
    server.on("GET", path,
              std::vector<StorageAnswer>{
                  {200, {}, "PNGBYTES", "image/png"}, {304, {}, ""}, {200, {}, "ONDISK", "image/png"}, {415, {}, ""}});
    auto session = sessionOnServer();
    auto png = file("/files/a.png");
    auto ask = [&](const ItemPtr& f) {
        return wait([&](auto handler) { session->getRendition(f, 256, "image/png", 0, 0, nullptr, handler); });
    };
    auto first = ask(png);
    EXPECT_FALSE(first.error);
    ASSERT_TRUE(first.data);
    EXPECT_EQ(first.data->view(), "PNGBYTES");

    // Etag and data are both set by hand here, and the next request becomes conditional.
    png->setEtag(std::string("\"r1\""));
    png->setData(ns::Data::fromString("held"));
    auto unchanged = ask(png);
    EXPECT_FALSE(unchanged.error);
    EXPECT_FALSE(unchanged.data) << "a 304 carries no new content";

    auto cached = file("/files/a.png");
    cached->setPath(dir + "/renditions/a.png");
    // The bytes go to the path and the handler gets no data, so the caller has to read the file
    // itself.
    auto onDisk = ask(cached);
    EXPECT_FALSE(onDisk.error);
    EXPECT_FALSE(onDisk.data);
    EXPECT_EQ(readFile(dir + "/renditions/a.png"), "ONDISK");

    // The fourth answer: a 415 becomes the asset error for unsupported media.
    auto refused = ask(png);
    EXPECT_FALSE(refused.data);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code(), VoruzaAssetErrorUnsupportedMedia);

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].header("accept"), "image/png");
    EXPECT_FALSE(seen[0].header("if-none-match"));
    EXPECT_EQ(seen[1].header("if-none-match"), "\"r1\"");

    // Nothing is sent for a file that cannot be rendered.
    png->setRenderable(false);
    auto none = ask(png);
    EXPECT_FALSE(none.data);
    EXPECT_FALSE(none.error);
    // For such a file there is no request and hence no handle to cancel, and the count below stays
    // at four.
    EXPECT_EQ(session->getRendition(png, 0, "image/png", 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(server.count(), 4u);
}

// Listed names keep their Unicode letters unescaped in the href; the request carries them as UTF-8 escapes.
TEST_F(RenditionsTest, NamesInAnyScriptAreAskedWithEveryNonAsciiByteEscaped)
{
    server.enableStore();
    server.storeDirectory("/files");
    // The reply names both the stored content and the size asked for, as in "px a b.png@64", so a
    // request for the wrong file or size shows in the text.
    server.serveStoredRenditions([](const std::string& stored, std::uint64_t longest, const std::string&) {
        return stored + "@" + std::to_string(longest);
    });
    auto session = sessionOnServer();
    struct Case {
        const char* name;
        const char* sent; // the stored path, as the service names it
    };
    for (const Case& c : {Case{"Ελ é.png", "/files/%CE%95%CE%BB%20%C3%A9.png"},
                          Case{"日本.png", "/files/%E6%97%A5%E6%9C%AC.png"}, Case{"a b.png", "/files/a%20b.png"}}) {
        server.clearRequests();
        // Stored under the escaped name, so both requests below find the file just when each
        // non-ASCII byte was escaped as expected.
        server.storeFile(c.sent, std::string("px ") + c.name, "e1");
        auto listed = file("files/" + *VoruzaStorageResourceItem::escapeAssetName(std::string(c.name)));
        auto rendition =
            wait([&](auto handler) { session->getRendition(listed, 64, "image/png", 0, 0, nullptr, handler); });
        // The streamed part is evaluated only when the check fails, that is when there is an error
        // to describe; on success the null pointer is not touched.
        EXPECT_FALSE(rendition.error) << c.name << ": " << rendition.error->localizedDescription();
        EXPECT_EQ(rendition.data ? rendition.data->toString() : "nil", std::string("px ") + c.name + "@64") << c.name;
        ns::ErrorPtr error;
        EXPECT_TRUE(session->getFile(listed, 0, &error)) << c.name;
        EXPECT_EQ(listed->data() ? listed->data()->toString() : "nil", std::string("px ") + c.name);
        std::vector<std::string> paths;
        for (const auto& request : server.requests())
            paths.push_back(request.path);
        // The rendition request and the plain download must spell the name alike; the rendition
        // just adds its suffix.
        EXPECT_EQ(paths, (std::vector<std::string>{std::string(c.sent) + "/:rendition;page=0;size=64", c.sent}));
    }
}

TEST_F(RenditionsTest, VideoMetadataAcceptsOnlyVideoTypes)
{
    server.on("GET", "/files/v.mp4/:rendition", StorageAnswer{200, {}, R"({"duration":3})"});
    auto session = sessionOnServer();
    auto video = file("/files/v.mp4");
    video->setPath(dir + "/never-written.mp4");
    // The type is checked before sending: the error equals the one a 415 gives, but the request
    // count stays at 0.
    auto refused = wait([&](auto handler) { session->getVideoMetadata(video, "image/png", 0, nullptr, handler); });
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->domain(), VoruzaAssetErrorDomain);
    EXPECT_EQ(refused.error->code(), VoruzaAssetErrorUnsupportedMedia);
    EXPECT_EQ(server.count(), 0u);

    // Either a video type or the metadata type itself is accepted, and in both cases the request
    // asks for the metadata type.
    for (const char* type : {"video/mp4", kVoruzaMimeTypeVideoMetadata}) {
        auto answer = wait([&](auto handler) { session->getVideoMetadata(video, type, 0, nullptr, handler); });
        EXPECT_FALSE(answer.error) << type;
        ASSERT_TRUE(answer.data) << "into memory, whatever the file's path";
        EXPECT_EQ(answer.data->view(), R"({"duration":3})");
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/never-written.mp4"));
    for (const auto& r : server.requests())
        EXPECT_EQ(r.header("accept"), std::string(kVoruzaMimeTypeVideoMetadata));
}

TEST_F(RenditionsTest, RefreshTakesTheMetadataAndHeadReadsTheHeaders)
{
    // The first answer has different etags in header and body so that the test can tell which one
    // wins. Then come a 304 with a new etag, a body that is an array, and a server error.
    server.on(
        "GET", "/files/a.png/:metadata",
        std::vector<StorageAnswer>{
            {200,
             {{"ETag", "\"m1\""}, {"X-Latest-Version", "4"}},
             R"({"name":"a.png","type":"image/png","etag":"\"body\"","size":1234,"md5":"MD","modified":"m","renderable":true})"},
            {304, {{"ETag", "\"m2\""}}, ""},
            {200, {{"ETag", "\"m3\""}}, "[1,2]"},
            {500, {}, ""}});
    server.on("HEAD", "/files/a.png",
              StorageAnswer{200, {{"ETag", "\"h1\""}, {"Content-MD5", "HMD5"}}, "", "image/png"});
    auto session = sessionOnServer();
    auto png = file("/files/a.png");
    const std::string local = dir + "/a.png";
    // The stream closes at the end of the statement, so the five bytes are on disk before the
    // refresh. They differ from the size of 1234 in the metadata on purpose: the length must not
    // come from the local file.
    std::ofstream(local) << "local";
    png->setPath(local);
    const auto refresh = [&] {
        return waitFile([&](auto handler) { session->refreshFile(png, 0, nullptr, handler); });
    };
    auto [refreshed, error] = refresh();
    EXPECT_EQ(refreshed, png);
    EXPECT_FALSE(error);
    EXPECT_EQ(png->length(), ns::Value(1234)) << "the size the metadata names";
    EXPECT_EQ(png->md5(), std::string("MD"));
    EXPECT_EQ(png->etag(), std::string("\"m1\"")) << "the header's etag";
    EXPECT_EQ(png->version(), std::string("4"));
    EXPECT_EQ(readFile(local), "local");

    // A 304 leaves the metadata as it was but still brings its own etag, m2, which replaces m1.
    std::tie(refreshed, error) = refresh();
    EXPECT_FALSE(error);
    EXPECT_EQ(png->length(), ns::Value(1234));
    EXPECT_EQ(png->etag(), std::string("\"m2\""));

    std::tie(refreshed, error) = refresh();
    EXPECT_FALSE(error) << "no JSON object: nothing changes, and no error";
    EXPECT_EQ(png->md5(), std::string("MD"));
    EXPECT_EQ(png->length(), ns::Value(1234));

    std::tie(refreshed, error) = refresh();
    ASSERT_TRUE(error);
    // Unlike a failed download or copy, a failed refresh still hands back the item, so callers
    // must look at the error.
    EXPECT_EQ(refreshed, png);
    EXPECT_EQ(error->userInfo()->objectForKey(VoruzaErrorPathKey).stringOr(), local);

    ns::ErrorPtr headError;
    EXPECT_TRUE(session->getHeaderInfoForFile(png, 0, &headError));
    EXPECT_EQ(png->etag(), std::string("\"h1\""));
    EXPECT_EQ(png->md5(), std::string("HMD5"));
    // No answer is registered for this path, which makes the call fail.
    EXPECT_FALSE(session->getHeaderInfoForFile(file("/files/missing"), 0, &headError));
    EXPECT_TRUE(headError);
    EXPECT_EQ(server.requestsTo("/files/a.png").at(0).method, "HEAD");
}

TEST_F(RenditionsTest, QuotaArrivesOnTheMainQueue)
{
    // The first four answers are for the form with one handler, the last two for the form with
    // separate handlers.
    server.on("GET", "/profile/quota",
              std::vector<StorageAnswer>{{200, {}, R"({"storage_used":1,"storage_available":2,"storage_quota":3})"},
                                         {200, {}, "[]"},
                                         {200, {}, ""},
                                         {403, {}, R"({"reason":"no"})"},
                                         {200, {}, R"({"storage_used":5,"storage_available":6,"storage_quota":7})"},
                                         {500, {}, ""}});
    auto session = sessionOnServer();
    auto& loop = ns::RunLoop::main();
    struct Result {
        std::vector<ns::Value> values;
        ns::ErrorPtr error;
        bool onMain = false;
    };
    const auto ask = [&] {
        Result result;
        // A plain bool is enough: the handler runs on the main thread, the same one that tests the
        // flag in the loop.
        bool done = false;
        session->getQuota(
            0, ns::OperationQueue::mainQueue(),
            [&](const ns::Value& used, const ns::Value& available, const ns::Value& quota, const ns::ErrorPtr& error) {
                result = {{used, available, quota}, error, ns::RunLoop::isMainThread()};
                done = true;
            });
        // Runs the main loop until the handler has come. Returning earlier would leave it with
        // references to dead locals.
        loop.runUntil([&] { return done; });
        return result;
    };
    auto result = ask();
    EXPECT_TRUE(result.onMain);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.values, (std::vector<ns::Value>{ns::Value(1), ns::Value(2), ns::Value(3)}));
    // An array is valid JSON but no quota: the error is the one for an unexpected response, and
    // all three values are null.
    result = ask();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code(), VoruzaAssetErrorUnexpectedResponse);
    EXPECT_EQ(details(result.error), "Quota response is not a JSON object.");
    EXPECT_EQ(result.values, (std::vector<ns::Value>{ns::Value(), ns::Value(), ns::Value()}));
    // An empty body keeps a code of its own, so it can be told apart from a body of the wrong
    // shape.
    result = ask();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code(), VoruzaAssetErrorMissingJSONData) << "the reader's error for no body";
    result = ask();
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.onMain);

    // The shared session's form: one of the two handlers, on the main queue.
    std::vector<ns::Value> values;
    ns::ErrorPtr error;
    // Both handlers raise the same counter, so a call that ran the two of them would show as one
    // too many.
    int calls = 0;
    bool onMain = false;
    const auto quotaHandler = [&](const ns::Value& u, const ns::Value& a, const ns::Value& q) {
        values = {u, a, q};
        onMain = ns::RunLoop::isMainThread();
        ++calls;
    };
    const auto errorHandler = [&](const ns::ErrorPtr& e) {
        error = e;
        onMain = ns::RunLoop::isMainThread();
        ++calls;
    };
    session->getQuota(quotaHandler, errorHandler);
    loop.runUntil([&] { return calls == 1; });
    EXPECT_EQ(values, (std::vector<ns::Value>{ns::Value(5), ns::Value(6), ns::Value(7)}));
    EXPECT_FALSE(error);
    EXPECT_TRUE(onMain);
    session->getQuota(quotaHandler, errorHandler);
    // The count goes on from the first call: 2 means that one handler ran for each.
    loop.runUntil([&] { return calls == 2; });
    EXPECT_TRUE(error);
    // Four calls of the first form and two of the second, one request each, so nothing was
    // retried.
    EXPECT_EQ(server.count(), 6u);
}

} // namespace voruza_storage_session_renditions_test
