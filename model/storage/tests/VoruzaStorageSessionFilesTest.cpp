/*
 * Drives a storage session against a scripted HTTP server and checks both ends: the objects and
 * errors handed back, and the requests the server recorded. The server, the session, the manual
 * clock and the scratch directory `dir` come from the fixture. Where a test registers a list of
 * answers, each request takes the next one, so the order of the session calls is part of the test
 * and a new call in the middle shifts all later answers. Calls that must be refused locally are
 * proved by the request count staying put. Synchronous calls report through an error pointer,
 * asynchronous ones through a promise that the test thread waits on.
 */
#include "StorageSessionFixture.h"

#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/testing/Command.h"

#include <fstream>
#include <future>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
using namespace storagetest;
using voruza::testing::DirectoryPage;
using voruza::testing::StorageAnswer;

namespace {

using ItemPtr = VoruzaStorageSession::ItemPtr;

ItemPtr file(const std::string& href)
{
    return VoruzaStorageResourceItem::resourceFromHref(href);
}

// Builds the JSON body of one directory page. Names go in unescaped, so they must hold no quotes
// or backslashes. An empty list gives `"children":[]`.
std::string listing(const std::vector<std::string>& children)
{
    std::string body = R"({"name":"d","etag":"e","modified":"m","children":[)";
    // The comma comes before each child but the first: {"a","b"} gives two objects with one comma
    // between them and none trailing, which a strict JSON reader needs.
    for (std::size_t i = 0; i < children.size(); ++i)
        body += std::string(i ? "," : "") + R"({"name":")" + children[i] + R"(","type":"image/png","modified":"m"})";
    return body + "]}";
}

std::string readFile(const std::string& path)
{
    // Binary mode keeps the bytes as they are on disk. A file that is missing or can't be opened
    // yields an empty string, not an exception, so a comparison with the expected content fails in
    // the normal way.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// python3's own decoding of one query parameter.
std::string pythonQueryValue(const std::string& query, const std::string& key)
{
    // Both arguments are pasted between single quotes of a shell command, so neither may contain a
    // single quote. The value is decoded once, which shows double escaping as a leftover %25
    // sequence, and `end=""` keeps a newline out of the result. A key that is absent makes the
    // script fail instead of printing something.
    const std::string command = "python3 -c 'import sys, urllib.parse; "
                                "print(urllib.parse.parse_qs(sys.argv[1])[sys.argv[2]][0], end=\"\")' '" +
                                query + "' '" + key + "'";
    return ns::testing::run(command);
}

// One asynchronous completion, handed to the test thread.
struct Delivery {
    // A promise takes one value. A second completion would make `set_value` throw, so an object of
    // this type serves a single call.
    std::promise<std::pair<ItemPtr, ns::ErrorPtr>> promise;
    VoruzaStorageSession::ResourceHandler handler()
    {
        // The lambda holds a plain pointer to this object, so the Delivery has to stay alive until
        // the completion has run. The tests ensure this by waiting on the future before they leave
        // the scope.
        return [this](const ItemPtr& item, const ns::ErrorPtr& error) { promise.set_value({item, error}); };
    }
};

class FilesTest : public StorageSessionTest {
protected:
    // The manual clock moves a second at a time until the completion has come.
    std::pair<ItemPtr, ns::ErrorPtr> stepUntilDelivered(Delivery& delivery, int maxSeconds = 30)
    {
        // `get_future` may be called once per promise, so a Delivery can be passed here once and
        // its future must not be taken elsewhere as well.
        auto future = delivery.promise.get_future();
        // Each round gives the worker threads 100 ms of real time before the manual clock moves
        // on. Small steps matter because a wait that is scheduled after a single big jump would
        // not see that jump. With the default of 30 the loop covers 30 seconds of manual time in
        // about 3 real seconds.
        for (int i = 0; i < maxSeconds && future.wait_for(100ms) != std::future_status::ready; ++i)
            clock.advance(1s);
        // Blocks without a limit if the completion has still not come after the last step.
        return future.get();
    }
};

} // namespace

TEST_F(FilesTest, DirectoryIsListedPageByPageAndARepeatedFirstPageIsConditional)
{
    // Three pages share the etag "e". The first two name the start of the next page, p2 and p3;
    // the third names none, and that is what makes the directory complete.
    server.serveDirectory("/files/d/", {DirectoryPage{listing({"a"}), "e", "p2"},
                                        DirectoryPage{listing({"b"}), "e", "p3"}, DirectoryPage{listing({"c"}), "e"}});
    auto session = sessionOnServer();
    auto directory = VoruzaStorageResourceCollection::collectionFromHref("files/d/");
    ns::ErrorPtr error;
    // Success returns the very object passed in, filled in place, so the pointers are compared and
    // not just the content.
    ASSERT_EQ(session->getDirectory(directory, VoruzaStoragePagingModeFirstPage, 0, &error), directory);
    // Runs twice, for p2 and p3. The children accumulate to "abc" because the mode appends.
    while (!directory->isComplete()) {
        ASSERT_EQ(session->getDirectory(directory, VoruzaStoragePagingModeNextPageAppend, 0, &error), directory);
    }
    EXPECT_FALSE(error);
    EXPECT_EQ(names(directory), "abc");

    // Refused before anything is sent, and the paging state stays.
    EXPECT_THROW(session->getDirectory(directory, VoruzaStoragePagingModeNextPageAppend, 0, &error),
                 ns::InternalInconsistencyException);
    // The value 3 lies outside the paging modes and is rejected as an argument, a different
    // exception from the one for a directory with no page left.
    EXPECT_THROW(session->getDirectory(directory, VoruzaStoragePagingMode(3), 0, &error), ns::InvalidArgumentException);
    // One first page and two appended ones; neither throwing call reached the server.
    EXPECT_EQ(server.count(), 3u);

    // With children and an etag the first page is conditional; the 304 keeps the children.
    ASSERT_EQ(session->getDirectory(directory, VoruzaStoragePagingModeFirstPage, 0, &error), directory);
    EXPECT_EQ(names(directory), "abc");

    // A directory with an etag but no children asks unconditionally.
    auto fresh = VoruzaStorageResourceCollection::collectionFromHref("files/d/");
    // The etag alone must not lead to a conditional request: a 304 would leave this directory with
    // no children to show.
    fresh->setEtag(std::string("e"));
    ASSERT_EQ(session->getDirectory(fresh, VoruzaStoragePagingModeFirstPage, 0, &error), fresh);
    EXPECT_EQ(names(fresh), "a");
    // Mode 2 replaces the listed children.
    ASSERT_EQ(session->getDirectory(fresh, VoruzaStoragePagingModeNextPageReplace, 0, &error), fresh);
    EXPECT_EQ(names(fresh), "b");

    // In order: 0 is the first page, 1 and 2 the appended pages, 3 the repeated first page, 4 the
    // first page of `fresh` and 5 its replacing page. Number 3 is the one that may carry
    // If-None-Match.
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 6u);
    for (std::size_t i : {0u, 1u, 2u, 4u, 5u})
        EXPECT_FALSE(seen[i].header("if-none-match")) << i;
    EXPECT_EQ(seen[3].header("if-none-match"), "e");
    // The start value comes from the page before: page two named p3, so the third request asks for
    // it.
    EXPECT_EQ(seen[2].queryPairs().at("start"), "p3");
}

TEST_F(FilesTest, ListingNoDirectoryIsRefusedBeforeSending)
{
    auto session = sessionOnServer();
    ns::ErrorPtr error;
    // The form with a handler throws to the caller as well; a missing directory is a programming
    // error and is not delivered as an ErrorPtr.
    EXPECT_THROW(session->getDirectory(nullptr, VoruzaStoragePagingModeFirstPage, 0, nullptr,
                                       [](const VoruzaStorageSession::CollectionPtr&, const ns::ErrorPtr&) {}),
                 ns::InvalidArgumentException);
    EXPECT_THROW(session->getDirectory(nullptr, VoruzaStoragePagingModeFirstPage, 0, &error),
                 ns::InvalidArgumentException);
    EXPECT_EQ(server.count(), 0u);
}

TEST_F(FilesTest, CreatingADirectoryTakesItsEtagAndFailuresGiveNoDirectory)
{
    StorageAnswer created{201, {{"ETag", "\"d1\""}}, ""};
    // Two answers for the same path: the first create succeeds, the second meets a conflict.
    server.on("PUT", "/files/new/", std::vector<StorageAnswer>{created, {409, {}, R"({"reason":"exists"})"}});
    auto session = sessionOnServer();
    auto directory = VoruzaStorageResourceCollection::collectionFromHref("files/new/");
    directory->setType(std::string(VoruzaStorageDirectoryContentType));
    ns::ErrorPtr error;
    ASSERT_EQ(session->createDirectory(directory, 0, &error), directory);
    // The etag is stored exactly as the header has it, quotes included, so that it can be sent
    // back unchanged in a later precondition.
    EXPECT_EQ(directory->etag(), std::string("\"d1\""));
    // Failure gives a null directory plus an error, although the object passed in still exists and
    // keeps what it had.
    EXPECT_FALSE(session->createDirectory(directory, 0, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), VoruzaAssetErrorDomain);
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].header("content-type"), std::string(VoruzaStorageDirectoryContentType));
    EXPECT_FALSE(seen[0].header("if-match"));
}

TEST_F(FilesTest, ArchivingPutsTheNameUnderArchiveAndAMissingItemMayBeFine)
{
    // One archive attempt: the status the server gives, whether the caller accepts an item that is
    // already gone, and whether the call must report failure.
    struct Case {
        int status;
        bool ifExists;
        bool fails;
    };
    // With `ifExists` set, 404 and 400 both count as done. Without it a 404 is an error, and a 500
    // is an error even with it: the flag forgives a missing item, not a failing server.
    const Case cases[] = {{200, false, false}, {202, false, false}, {404, true, false},
                          {400, true, false},  {404, false, true},  {500, true, true}};
    auto session = sessionOnServer();
    for (const auto& c : cases) {
        // Recorded requests are dropped for each case; otherwise the count of one below would hold
        // for the first case alone.
        server.clearRequests();
        // The handler refers to the current case by reference. That works because `cases` lives
        // until the end of the test and the synchronous call has its answer before the loop moves
        // on.
        server.route("PUT", "/archive/b.png", [&](const voruza::testing::RecordedRequest&) {
            return StorageAnswer{c.status, {}, c.status == 202 ? R"({"href":"/jobs/9"})" : ""};
        });
        auto target = file("/files/a/b.png");
        ns::ErrorPtr error;
        EXPECT_EQ(session->archiveFile(target, c.ifExists, 0, &error), !c.fails) << c.status;
        EXPECT_EQ(bool(error), c.fails) << c.status << (error ? error->description() : "");
        // The target path is built from the last component: /files/a/b.png goes to /archive/b.png.
        // The full source therefore has to travel in the Link header, which is what tells two
        // files of the same name apart.
        auto seen = server.requests();
        ASSERT_EQ(seen.size(), 1u) << "a 202 is not followed up";
        EXPECT_EQ(seen[0].method, "PUT");
        EXPECT_EQ(seen[0].query, "invocation_mode=sync,async");
        EXPECT_EQ(seen[0].header("link"), "</files/a/b.png>;rel=self");
        // No type was set on this item, so a wildcard is sent; the directory below sends its own
        // content type.
        EXPECT_EQ(seen[0].header("content-type"), "*/*");
        EXPECT_FALSE(seen[0].header("if-match"));
    }

    // Deleting a directory is archiving it, recursive or not.
    server.clearRequests();
    // The single answer serves both deletes. The trailing slash of files/d/ is dropped for the
    // archive path, while the Link header keeps the href as it was given, relative and with the
    // slash.
    server.on("PUT", "/archive/d", StorageAnswer{200, {}, ""});
    auto directory = VoruzaStorageResourceCollection::collectionFromHref("files/d/");
    EXPECT_TRUE(session->deleteDirectory(directory, false, true, 0, nullptr));
    EXPECT_TRUE(session->deleteDirectory(directory, false, false, 0, nullptr));
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& r : seen) {
        EXPECT_EQ(r.path, "/archive/d");
        EXPECT_EQ(r.header("content-type"), std::string(VoruzaStorageDirectoryContentType));
        EXPECT_EQ(r.header("link"), "<files/d/>;rel=self");
    }
}

TEST_F(FilesTest, UploadPreconditionsAndWhatTheAnswerFillsIn)
{
    // Four uploads in turn: a full answer, one whose body is not JSON, one with neither headers
    // nor body, and a failed precondition.
    server.on(
        "PUT", "/files/a.png",
        std::vector<StorageAnswer>{
            {201, {{"ETag", "\"v2\""}, {"X-Latest-Version", "7"}}, R"({"id":"ID1","size":5,"md5":"M","pages":null})"},
            {200, {{"ETag", "\"v3\""}}, "not json"},
            {200, {}, ""},
            {412, {}, ""}});
    auto session = sessionOnServer();
    auto upload = file("/files/a.png");
    upload->setType(std::string("image/png"));
    upload->setEtag(std::string("\"v1\""));
    upload->setData(ns::Data::fromString("hello"));
    ns::ErrorPtr error;
    ASSERT_TRUE(session->updateFile(upload, false, 0, &error)) << (error ? error->description() : "");
    EXPECT_EQ(upload->etag(), std::string("\"v2\""));
    EXPECT_EQ(upload->version(), std::string("7"));
    EXPECT_EQ(upload->internalID(), std::string("ID1"));
    // `length` is taken from "size" in the answer; that it equals the five bytes of "hello" is the
    // script's doing.
    EXPECT_EQ(upload->length(), ns::Value(5));
    EXPECT_EQ(upload->md5(), std::string("M"));
    ASSERT_TRUE(upload->optionalMetadata());
    // A null page count becomes 1, while width and height, absent from the answer, become 0. Code
    // that reads the metadata can thus rely on the three keys being present after such an upload.
    EXPECT_EQ(upload->optionalMetadata()->objectForKey("pages"), ns::Value(1));
    EXPECT_EQ(upload->optionalMetadata()->objectForKey("width"), ns::Value(0));
    EXPECT_EQ(upload->optionalMetadata()->objectForKey("height"), ns::Value(0));

    // Overriding sends "*" in place of the etag; a body that is no JSON object changes nothing else.
    EXPECT_TRUE(session->updateFile(upload, true, 0, &error));
    EXPECT_EQ(upload->etag(), std::string("\"v3\""));
    EXPECT_EQ(upload->internalID(), std::string("ID1"));

    // From a local path: the file's bytes, and no precondition.
    const std::string local = dir + "/up.png";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the upload reads it. A named stream would still hold the bytes in its buffer.
    std::ofstream(local) << "from disk";
    upload->setPath(local);
    // The in-memory data is removed so that the path is the one source of content left.
    upload->setData(std::nullopt);
    EXPECT_TRUE(session->updateFile(upload, false, 0, &error));
    // The fourth answer, 412, maps to its own error code, so a caller can tell a lost race from
    // other failures.
    EXPECT_FALSE(session->updateFile(upload, false, 0, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), VoruzaAssetErrorPreconditionFailed);

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].header("if-match"), "\"v1\"");
    EXPECT_EQ(seen[0].header("content-type"), "image/png");
    EXPECT_EQ(seen[0].body, "hello");
    EXPECT_EQ(seen[1].header("if-match"), "*");
    // The item still held the etag "v3" from the second answer and no override was asked for, yet
    // nothing was sent: uploading from a path is what drops the precondition.
    EXPECT_FALSE(seen[2].header("if-match"));
    EXPECT_EQ(seen[2].body, "from disk");
}

TEST_F(FilesTest, DownloadsIntoMemoryOrIntoAPath)
{
    StorageAnswer content{200, {{"ETag", "\"e1\""}, {"X-Latest-Version", "3"}}, "pixels", "image/png"};
    StorageAnswer unchanged{304, {{"ETag", "\"e1\""}}, ""};
    // Content, a 304, content again for the second item, then a 404 for the last one. The 304 must
    // be second, when the first item already has both data and an etag.
    server.on("GET", "/files/a.png", std::vector<StorageAnswer>{content, unchanged, content, {404, {}, ""}});
    auto session = sessionOnServer();
    auto memory = file("/files/a.png");
    ns::ErrorPtr error;
    ASSERT_TRUE(session->getFile(memory, 0, &error));
    EXPECT_EQ(memory->data()->view(), "pixels");
    EXPECT_EQ(memory->etag(), std::string("\"e1\""));
    EXPECT_EQ(memory->version(), std::string("3"));
    EXPECT_EQ(memory->length(), ns::Value(6));

    // Conditional once content and etag are held; the 304 keeps data and length.
    memory->setVersion(std::string("kept"));
    ASSERT_TRUE(session->getFile(memory, 0, &error));
    EXPECT_EQ(memory->data()->view(), "pixels");
    EXPECT_EQ(memory->length(), ns::Value(6));
    EXPECT_EQ(memory->version(), std::string("kept")) << "a version is only taken when there is none";

    // A separate item without an etag, so its request is unconditional and gets the full content.
    auto onDisk = file("/files/a.png");
    // The test doesn't create the folder `down` itself; the download has to succeed all the same.
    onDisk->setPath(dir + "/down/a.png");
    onDisk->setData(ns::Data::fromString("untouched"));
    ASSERT_TRUE(session->getFile(onDisk, 0, &error)) << (error ? error->description() : "");
    EXPECT_EQ(readFile(dir + "/down/a.png"), "pixels");
    // With a path set the bytes go to disk and the data already held in memory is left alone, so
    // after such a download the two can differ.
    EXPECT_EQ(onDisk->data()->view(), "untouched");

    // The fourth answer, 404: the call returns false and fills the error.
    EXPECT_FALSE(session->getFile(file("/files/a.png"), 0, &error));
    ASSERT_TRUE(error);

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_FALSE(seen[0].header("if-none-match"));
    EXPECT_EQ(seen[1].header("if-none-match"), "\"e1\"");
}

TEST_F(FilesTest, ACopyOutsideTheFileServiceIsRefusedBeforeSending)
{
    auto session = sessionOnServer();
    Delivery delivery;
    // The destination names another host. No request is started, so there is no handle to cancel,
    // but the handler is still called with the error; a caller must not take a null handle to mean
    // that no completion will come.
    auto handle = session->copyFile(file("/files/a.png"), file("https://elsewhere.invalid/files/b.png"), false, 0,
                                    nullptr, delivery.handler());
    EXPECT_FALSE(handle);
    auto [copied, error] = delivery.promise.get_future().get();
    EXPECT_FALSE(copied);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), VoruzaAssetErrorDomain);
    EXPECT_EQ(error->code(), VoruzaAssetErrorInvalidLocation);
    // The error carries the service endpoint and both hrefs, enough to see which of the two lies
    // outside the service.
    EXPECT_EQ(error->userInfo()->objectForKey("service endpoint").stringOr(), server.baseURL());
    EXPECT_EQ(error->userInfo()->objectForKey("srcHref").stringOr(), "/files/a.png");
    EXPECT_EQ(error->userInfo()->objectForKey("destHref").stringOr(), "https://elsewhere.invalid/files/b.png");
    EXPECT_EQ(server.count(), 0u);
}

TEST_F(FilesTest, ACopyKeepsTheSourceQueryAndMakesANewFile)
{
    // The content type carries a charset parameter, which must not keep the answer from being
    // recognised as a file.
    server.on("PUT", "/files/b.png",
              StorageAnswer{201,
                            {{"ETag", "\"n1\""}, {"X-Latest-Version", "1"}},
                            R"({"md5":"M5","size":9,"type":"image/png"})",
                            "application/vnd.voruza.file+json; charset=utf-8"});
    auto session = sessionOnServer();
    // The source has an escaped space and a query of its own, the two things that are easily lost
    // or escaped twice when an href is put into another URL's query.
    auto source = file("/files/a%20b.png?version=2&x=y");
    auto destination = file("/files/b.png");
    ns::ErrorPtr error;
    // The third argument reaches the server as `intermediates`: true here, false in the move test.
    auto copied = session->copyFile(source, destination, true, &error);
    ASSERT_TRUE(copied) << (error ? error->description() : "");
    // The result is a new object with the destination's href and the fields from the answer.
    EXPECT_NE(copied, destination);
    EXPECT_EQ(copied->href(), std::string("/files/b.png"));
    EXPECT_EQ(copied->etag(), std::string("\"n1\""));
    EXPECT_EQ(copied->md5(), std::string("M5"));
    EXPECT_EQ(copied->version(), std::string("1"));
    EXPECT_EQ(copied->length(), ns::Value(9));
    EXPECT_EQ(copied->type(), std::string("image/png"));
    EXPECT_FALSE(destination->etag()) << "the objects passed in are not changed";

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    // By HTTP's rules If-None-Match with "*" lets the PUT through just when nothing exists at the
    // destination, so a copy can't overwrite a file.
    EXPECT_EQ(seen[0].header("if-none-match"), "*");
    const auto pairs = seen[0].queryPairs();
    EXPECT_EQ(pairs.at("invocation_mode"), "sync,async");
    EXPECT_EQ(pairs.at("intermediates"), "true");
    // A copy names its source under `source`, a move under `self`; sending `self` here would mix
    // up the two operations.
    EXPECT_FALSE(pairs.count("self"));
    // The & in the source's own query has to be escaped inside the parameter. Otherwise `x=y`
    // would become a parameter of the outer query, and the decoded value would stop at version=2.
    EXPECT_EQ(pythonQueryValue(seen[0].query, "source"), "/files/a b.png?version=2&x=y");
}

// Listed names keep letters beyond ASCII unescaped in their paths: a copy between such files is still sent, to the
// destination with every such byte escaped, and names its source by its own name.
TEST_F(FilesTest, ACopyBetweenNamesInAnyScriptIsSentWithEveryNonAsciiByteEscaped)
{
    struct Case {
        const char* from;
        const char* to;
        const char* sent; // the destination's path as the service names it
    };
    auto session = sessionOnServer();
    // The first case also has a raw space in its source, the third a space already escaped: both
    // must reach the server escaped once. For 写し the expected path shows the rule: two characters,
    // three UTF-8 bytes each, six escapes.
    for (const Case& c : {Case{"/files/Ελ é.png", "/files/Αντίγραφο.png",
                               "/files/%CE%91%CE%BD%CF%84%CE%AF%CE%B3%CF%81"
                               "%CE%B1%CF%86%CE%BF.png"},
                          Case{"/files/日本.png", "/files/写し.png", "/files/%E5%86%99%E3%81%97.png"},
                          Case{"/files/a%20b.png", "/files/c.png", "/files/c.png"}}) {
        server.clearRequests();
        // The answer is registered under the escaped path, so a request with another spelling
        // would not find it.
        server.on("PUT", c.sent,
                  StorageAnswer{
                      201, {{"ETag", "\"n1\""}}, R"({"md5":"M5"})", "application/vnd.voruza.file+json; charset=utf-8"});
        ns::ErrorPtr error;
        auto copied = session->copyFile(file(c.from), file(c.to), false, &error);
        const auto seen = server.requests();
        ASSERT_TRUE(copied) << c.from << ": " << (error ? error->description() : "") << " "
                            << (seen.empty() ? "" : seen[0].path);
        // The new file keeps the destination's href as the caller wrote it; the escaping applies
        // to the request alone.
        EXPECT_EQ(copied->href(), std::string(c.to));
        ASSERT_EQ(seen.size(), 1u) << c.from;
        EXPECT_EQ(seen[0].path, c.sent);
        std::string source = c.from;
        // The parameter is decoded before the comparison, so an escaped space in the expected name
        // is decoded too: /files/a%20b.png becomes "/files/a b.png". One replacement is enough, as
        // no name here has more than one.
        if (const auto at = source.find("%20"); at != std::string::npos)
            source.replace(at, 3, " ");
        EXPECT_EQ(pythonQueryValue(seen[0].query, "source"), source);
    }
}

TEST_F(FilesTest, AMoveAnswered202IsPolledAndItsFinalAnswerChecked)
{
    // The job ends with a 201, but its content type is plain JSON and not the file type. The
    // success status is not enough: the final answer goes through the same checks as a direct one.
    server.acceptJob("PUT", "/files/m.png", "/jobs/m", 1,
                     {StorageAnswer::finalMessage("HTTP/1.1 201 Created", {{"Content-Type", "application/json"}},
                                                  R"({"md5":"x"})")});
    auto session = sessionOnServer();
    Delivery delivery;
    auto handle = session->moveFile(file("/files/a.png"), file("/files/m.png"), false, 0, nullptr, delivery.handler());
    ASSERT_TRUE(handle);
    // The poll waits on the manual clock, so the test has to move it; waiting on the future alone
    // would block.
    auto [moved, error] = stepUntilDelivered(delivery);
    EXPECT_FALSE(moved);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), VoruzaAssetErrorUnexpectedResponse);
    EXPECT_EQ(details(error), "Unexpected Content-Type");
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    // The server's `queryPairs` leaves values undecoded, hence the escaped slashes here and the
    // Python decoding elsewhere.
    EXPECT_EQ(seen[0].queryPairs().at("self"), "%2Ffiles%2Fa.png");
    EXPECT_EQ(seen[0].queryPairs().at("intermediates"), "false");
    EXPECT_EQ(seen[1].path, "/jobs/m");
}

TEST_F(FilesTest, TransferAnswersThatAreNoNewFile)
{
    // Each answer is a 200, so the failure must come from the content: a JSON array where an
    // object is needed, an empty body, and a good object under the wrong content type.
    const std::pair<StorageAnswer, const char*> cases[] = {
        {StorageAnswer{200, {}, "[1]", "application/vnd.voruza.file+json"}, "Invalid or missing JSON in response body"},
        {StorageAnswer{200, {{"Content-Type", "application/vnd.voruza.file+json"}}, ""},
         "Invalid or missing JSON in response body"},
        {StorageAnswer{200, {}, "{}", "text/plain"}, "Unexpected Content-Type"},
    };
    auto session = sessionOnServer();
    for (const auto& [answer, expected] : cases) {
        // The init-capture gives the handler its own copy. It also avoids capturing a structured
        // binding directly, which C++17 doesn't allow.
        server.route("PUT", "/files/b.png",
                     [answer = answer](const voruza::testing::RecordedRequest&) { return answer; });
        ns::ErrorPtr error;
        EXPECT_FALSE(session->copyFile(file("/files/a.png"), file("/files/b.png"), false, &error));
        EXPECT_EQ(details(error), expected);
    }
    server.route("PUT", "/files/b.png", [](const voruza::testing::RecordedRequest&) {
        return StorageAnswer{409, {}, R"({"reason":"exists"})"};
    });
    ns::ErrorPtr error;
    EXPECT_FALSE(session->copyFile(file("/files/a.png"), file("/files/b.png"), false, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), VoruzaAssetErrorDomain);
}

TEST_F(FilesTest, CompletionsNeverRunOnTheCallingThread)
{
    server.on("PUT", "/archive/a.png", StorageAnswer{200, {}, ""});
    auto session = sessionOnServer();
    auto queue = ns::OperationQueue::create();
    std::promise<bool> onQueue;
    // The caller's id is taken before the call, because inside the handler `get_id` names the
    // thread the handler runs on.
    const auto caller = std::this_thread::get_id();
    session->archiveFile(file("/files/a.png"), false, 0, queue, [&](const ItemPtr&, const ns::ErrorPtr&) {
        onQueue.set_value(std::this_thread::get_id() != caller);
    });
    // Waiting here also keeps `onQueue`, captured by reference, alive until the handler has used
    // it.
    EXPECT_TRUE(onQueue.get_future().get());
}
