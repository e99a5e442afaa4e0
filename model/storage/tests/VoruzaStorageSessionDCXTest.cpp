/*
 * Checks how a storage session creates and deletes whole composites and how it updates, fetches
 * and probes their manifests. The tests run the session against a local server, then compare the
 * recorded requests and the returned object or error with a table or with fixed values. Recorded
 * requests pile up on a server, so loops that share one clear it first, while loops whose rows
 * need different answers mostly start a server per row. Results arrive directly with an error
 * pointer, or through an Outcome that must be waited for before it is read.
 */
#include "DCXRequestsFixture.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/objects/Progress.h"

#include <cstdlib>
#include <fstream>
#include <future>

using namespace std::chrono_literals;
using namespace storagetest;

namespace {

using CompositeOutcome = Outcome<VoruzaStorageSession::CompositePtr>;
using ManifestOutcome = Outcome<VoruzaStorageSession::ManifestPtr>;
using ResourceOutcome = Outcome<VoruzaStorageSession::ItemPtr>;

class CompositeRequestsTest : public DCXRequestsTest {};

TEST_F(CompositeRequestsTest, CreatePutsTheDirectoryWithContentUpdate)
{
    server.enableStore();
    server.storeDirectory("/assets/g");
    auto session = sessionOnServer();
    struct Row {
        const char* href;
        bool overwrite;
        std::optional<std::string> ifMatch;
    };
    // The order matters: the third row overwrites the directory that the first one created. Only
    // that row may send If-Match.
    const Row rows[] = {
        {"assets/g/a", false, std::nullopt}, {"assets/g/b/", false, std::nullopt}, {"assets/g/a", true, "*"}};
    for (const Row& row : rows) {
        server.clearRequests();
        auto c = composite(row.href);
        ns::ErrorPtr error;
        EXPECT_TRUE(session->createComposite(c, row.overwrite, 0, &error)) << row.href;
        EXPECT_FALSE(error) << (error ? ns::Value(error->userInfo()).description() : "");
        const auto sent = server.requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "PUT");
        // The request path ends in exactly one slash whether or not the href has one: "assets/g/a"
        // becomes "/assets/g/a/", and "assets/g/b/" becomes "/assets/g/b/".
        EXPECT_EQ(sent[0].path, std::string("/") + row.href + (std::string(row.href).back() == '/' ? "" : "/"));
        EXPECT_EQ(sent[0].header("content-type"), "application/vnd.voruza.directory+json");
        EXPECT_EQ(sent[0].header("x-update"), "content");
        EXPECT_EQ(sent[0].header("if-match"), row.ifMatch);
    }
}

// The store starts without /assets/g, so the first PUT has no parent to land in. The session then
// creates the parent and repeats the PUT, which makes three requests for one call.
TEST_F(CompositeRequestsTest, CreateAnswered404CreatesTheParentThenPutsAgainWithoutIfMatch)
{
    server.enableStore();
    auto session = sessionOnServer();
    auto c = composite("assets/g/c");
    CompositeOutcome outcome;
    session->createComposite(c, true, 4, nullptr, outcome.handler());
    ASSERT_TRUE(outcome.wait());
    EXPECT_FALSE(outcome.error()) << outcome.error()->description();
    // The outcome carries the same composite object that was passed in, unlike a manifest update,
    // which returns a copy.
    EXPECT_EQ(outcome.value(), c);
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].path, "/assets/g/c/");
    EXPECT_EQ(sent[0].header("if-match"), "*");
    // The parent is put without a trailing slash and without the composite's headers; a plain
    // directory is all that is needed.
    EXPECT_EQ(sent[1].path, "/assets/g");
    EXPECT_EQ(sent[1].header("if-match"), std::nullopt);
    EXPECT_EQ(sent[1].header("content-type"), std::nullopt);
    EXPECT_EQ(sent[2].path, "/assets/g/c/");
    // If-Match "*" demands that the target exists. The 404 has just shown that it does not, so
    // keeping the header would make the repeated PUT fail even though overwriting was asked for.
    EXPECT_EQ(sent[2].header("if-match"), std::nullopt);
    EXPECT_EQ(sent[2].header("x-update"), "content");
    EXPECT_TRUE(server.storedDirectory("/assets/g/c"));
}

// The follow-ups of a 404 used to wait on the worker that delivered it, which holds the slot they need.
TEST_F(CompositeRequestsTest, CreatesAnswered404CompleteWhenTheyFillTheQueue)
{
    // As many creates are started as there are request slots, so with width 1 a single create
    // already fills the queue and with width 5 five do. If a follow-up needed a slot that its own
    // create still held, none of them could finish.
    for (long width : {1L, 5L}) {
        ::testing::ScopedTrace trace(__FILE__, __LINE__, "width " + std::to_string(width));
        // A fresh store for each width leaves the parent missing again, which is what brings about
        // the 404.
        voruza::testing::ScriptedStorageServer store;
        store.enableStore();
        auto session = makeSession(endpoint(store.baseURL()));
        for (const auto& [id, service] : session->httpServices())
            service->setConcurrentRequestCount(width);
        // The outcomes are held by pointer so that they stay where they are when the vector grows
        // while handlers are still pending.
        std::vector<std::unique_ptr<CompositeOutcome>> outcomes;
        for (long i = 0; i < width; ++i) {
            outcomes.push_back(std::make_unique<CompositeOutcome>());
            session->createComposite(composite("assets/g/c" + std::to_string(i)), false, 0, nullptr,
                                     outcomes.back()->handler());
        }
        for (auto& outcome : outcomes) {
            // The time limit turns a blocked queue into a failed assertion instead of a test that
            // hangs.
            ASSERT_TRUE(outcome->wait(10s));
            EXPECT_FALSE(outcome->error());
        }
        for (long i = 0; i < width; ++i)
            EXPECT_TRUE(store.storedDirectory("/assets/g/c" + std::to_string(i)));
    }
}

// Unlike a component copy, a create does not try again after a conflict. A 501 is reported with
// the same code as a 409.
TEST_F(CompositeRequestsTest, ConflictsAreCompositeError18AfterOneRequest)
{
    auto session = sessionOnServer();
    for (int status : {409, 501}) {
        server.clearRequests();
        server.on("PUT", "/assets/g/c/", StorageAnswer{status, {}, "{}"});
        CompositeOutcome outcome;
        session->createComposite(composite(), false, 0, nullptr, outcome.handler());
        ASSERT_TRUE(outcome.wait());
        EXPECT_TRUE(hasCode(outcome.error(), VoruzaDCXErrorDomain, 18)) << status;
        EXPECT_FALSE(outcome.value());
        EXPECT_EQ(server.count(), 1u);
    }
}

TEST_F(CompositeRequestsTest, CreateCancelledWhileItRunsEndsInNetworkError4)
{
    auto session = sessionOnServer();
    // The server's route needs the request handle, which exists only once createComposite has
    // returned. The future makes the route wait for it, so the cancel lands while the request is
    // running. It is a shared_future because the lambda holding it can then be copied.
    std::promise<std::shared_ptr<VoruzaNetworkHTTPRequest>> handle;
    auto shared = handle.get_future().share();
    server.route("PUT", "/assets/g/c/", [shared](const voruza::testing::RecordedRequest&) {
        shared.get()->progress()->cancel();
        // The server still answers with success after the cancel. The outcome must be the
        // cancellation error all the same, and no composite.
        return StorageAnswer{201, {}, "{}"};
    });
    CompositeOutcome outcome;
    handle.set_value(session->createComposite(composite(), false, 0, nullptr, outcome.handler()));
    ASSERT_TRUE(outcome.wait());
    EXPECT_TRUE(hasCode(outcome.error(), VoruzaNetworkErrorDomain, 4)) << outcome.error()->description();
    EXPECT_FALSE(outcome.value());
}

TEST_F(CompositeRequestsTest, DeleteIsRecursiveFollowsJobsAndTakes404AsDone)
{
    auto session = sessionOnServer();
    struct Row {
        std::vector<StorageAnswer> answers;
        bool succeeds;
    };
    // A 404 means that the composite is already gone and counts as success; a 500 is an error. The
    // composite is handed back in both cases, so callers must look at the error, not at the value,
    // to tell them apart.
    const std::vector<Row> rows = {
        {{StorageAnswer{404, {}, "{}"}}, true},
        {{StorageAnswer{500, {}, "{}"}}, false},
    };
    for (const Row& row : rows) {
        voruza::testing::ScriptedStorageServer scripted;
        scripted.on("DELETE", "/assets/g/c/", row.answers);
        auto s = makeSession(endpoint(scripted.baseURL()));
        auto c = composite();
        CompositeOutcome outcome;
        s->deleteComposite(c, 0, nullptr, outcome.handler());
        ASSERT_TRUE(outcome.wait());
        EXPECT_EQ(outcome.value(), c) << "the composite comes back in every case";
        EXPECT_EQ(outcome.error() == nullptr, row.succeeds);
        const auto sent = scripted.requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].query, "recursive=true&invocation_mode=sync,async");
        EXPECT_EQ(sent[0].header("if-match"), "*");
    }

    // The DELETE is accepted as a job at /jobs/9. The first poll answers 202, still running, and
    // the second wraps the final 200, which accounts for the two requests expected there.
    server.acceptJob("DELETE", "/assets/g/c/", "/jobs/9", std::nullopt,
                     {StorageAnswer{202, {}, "{}"}, StorageAnswer::finalMessage("HTTP/1.1 200 OK")});
    CompositeOutcome followed;
    // Leaving a shared composite sends the same DELETE as deleting it, so it has to follow the job
    // in the same way.
    session->leaveSharedComposite(composite(), 0, nullptr, followed.handler());
    ASSERT_TRUE(stepUntilDone(followed));
    EXPECT_FALSE(followed.error());
    EXPECT_EQ(server.requestsTo("/jobs/9").size(), 2u);
}

class ManifestRequestsTest : public DCXRequestsTest {};

TEST_F(ManifestRequestsTest, UpdateSendsTheRightIfMatchAndReturnsAnUpdatedCopy)
{
    auto session = sessionOnServer();
    server.on("PUT", "/assets/g/c/manifest", StorageAnswer{200, {{"ETag", "fresh"}}, ""});
    struct Row {
        std::optional<std::string> etag;
        bool overwrite;
        std::optional<std::string> ifMatch;
    };
    // Overwriting sends "*" whatever the etag is. Otherwise the manifest's etag is sent, so that a
    // change made by somebody else is noticed, and with no etag the header is left out.
    const Row rows[] = {
        {"old", false, "old"}, {std::nullopt, false, std::nullopt}, {"old", true, "*"}, {std::nullopt, true, "*"}};
    for (const Row& row : rows) {
        server.clearRequests();
        auto manifest = std::make_shared<RecordingManifest>();
        manifest->setEtag(row.etag);
        manifest->setCollaborationType(1);
        // The setters above count as writes, so the counter goes back to zero before the call
        // whose writes are to be checked.
        manifest->writes = 0;
        ns::ErrorPtr error;
        auto updated = session->updateManifest(manifest, composite("assets/g/c", manifest), row.overwrite, 0, &error);
        ASSERT_TRUE(updated) << (error ? error->description() : "");
        const auto sent = server.requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].header("if-match"), row.ifMatch);
        EXPECT_EQ(sent[0].header("content-type"), "application/vnd.voruza.dcx-manifest+json");
        EXPECT_EQ(updated->etag(), "fresh");
        // The manifest had no href of its own, so the copy takes the composite's. The end of this
        // test covers a manifest that already has one.
        EXPECT_EQ(updated->compositeHref(), "assets/g/c");
        EXPECT_NE(updated, manifest);
        EXPECT_EQ(manifest->writes, 0) << "the manifest passed in is left alone";
        EXPECT_EQ(manifest->etag(), row.etag);
    }

    // The body is the service's form: plain JSON without the local section.
    const std::string path = dir + "/sent-manifest.json";
    // The loop clears the requests on each pass, so at(0) is the body of the last row. The
    // temporary stream is closed at the end of this statement, which puts the text on disk before
    // the command below reads it.
    std::ofstream(path) << server.requests().at(0).body;
    // The script exits with 0 only if the body parses as JSON, its id is m-1 and it has no "local"
    // key. A parse error also ends in a nonzero exit code.
    const std::string check = "python3 -c \"import json,sys; d=json.load(open(sys.argv[1])); "
                              "sys.exit(0 if d['id']=='m-1' and 'local' not in d else 1)\" " +
                              path;
    EXPECT_EQ(std::system(check.c_str()), 0);

    // An href already set on the manifest wins over that of the composite, although the composite
    // passed along names another place.
    auto bound = std::make_shared<RecordingManifest>();
    bound->setCompositeHref("assets/g/elsewhere");
    auto kept = session->updateManifest(bound, composite("assets/g/c", bound), false, 0, nullptr);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->compositeHref(), "assets/g/elsewhere");
}

TEST_F(ManifestRequestsTest, UpdateFailures)
{
    auto session = sessionOnServer();
    struct Row {
        StorageAnswer answer;
        const char* domain;
        long code;
        std::string details;
    };
    // The codes keep the cases apart: 404 is DCX error 11, 409 is DCX error 18, and 412, a stale
    // If-Match, is asset error 7. A 200 without an etag fails too, since the next update would
    // have nothing to match against.
    const std::vector<Row> rows = {
        {StorageAnswer{404, {}, "{}"}, VoruzaDCXErrorDomain, 11, ""},
        {StorageAnswer{409, {}, "{}"}, VoruzaDCXErrorDomain, 18, ""},
        {StorageAnswer{412, {}, "{}"}, VoruzaAssetErrorDomain, 7, ""},
        {StorageAnswer{200, {}, ""}, VoruzaAssetErrorDomain, 2, "Missing header field 'etag'"},
    };
    for (const Row& row : rows) {
        voruza::testing::ScriptedStorageServer scripted;
        scripted.on("PUT", "/assets/g/c/manifest", row.answer);
        auto s = makeSession(endpoint(scripted.baseURL()));
        auto manifest = std::make_shared<RecordingManifest>();
        ns::ErrorPtr error;
        EXPECT_FALSE(s->updateManifest(manifest, composite("assets/g/c", manifest), false, 0, &error));
        EXPECT_TRUE(hasCode(error, row.domain, row.code))
            << row.answer.status << " " << (error ? error->description() : "");
        // Rows with empty details check domain and code only.
        if (!row.details.empty()) {
            EXPECT_EQ(details(error), row.details);
        }
        // A failed update must not have touched the caller's manifest either.
        EXPECT_EQ(manifest->writes, 0);
    }
}

TEST_F(ManifestRequestsTest, GetParsesTheBodyOrReportsNoChange)
{
    auto session = sessionOnServer();
    auto manifest = std::make_shared<RecordingManifest>();
    manifest->setEtag("e1");
    auto c = composite("assets/g/c", manifest);
    c->collaboration = 2;

    // The etag for If-None-Match comes from the composite's own manifest, as none is passed in.
    // The 304 then yields neither a manifest nor an error, so a null result alone does not mean
    // failure.
    server.on("GET", "/assets/g/c/manifest", StorageAnswer{304, {{"ETag", "e1"}}, ""});
    ManifestOutcome unchanged;
    session->getManifest(nullptr, c, 0, nullptr, unchanged.handler());
    ASSERT_TRUE(unchanged.wait());
    EXPECT_FALSE(unchanged.value());
    EXPECT_FALSE(unchanged.error());
    EXPECT_EQ(server.requests().at(0).header("if-none-match"), "e1");

    struct Row {
        StorageAnswer answer;
        const char* domain; // nullptr: a manifest comes back
        long code;
    };
    // Only the first row is complete. A body that is not JSON gives DCX error 3, while a missing
    // etag and a 500 both give asset error 2.
    const std::vector<Row> rows = {
        {StorageAnswer{200, {{"ETag", "e2"}}, R"({"id":"m-1","name":"Book"})"}, nullptr, 0},
        {StorageAnswer{200, {{"ETag", "e2"}}, "not json"}, VoruzaDCXErrorDomain, 3},
        {StorageAnswer{200, {}, R"({"id":"m-1"})"}, VoruzaAssetErrorDomain, 2},
        {StorageAnswer{500, {}, "{}"}, VoruzaAssetErrorDomain, 2},
    };
    for (const Row& row : rows) {
        voruza::testing::ScriptedStorageServer scripted;
        scripted.on("GET", "/assets/g/c/manifest", row.answer);
        auto s = makeSession(endpoint(scripted.baseURL()));
        ns::ErrorPtr error;
        auto fetched = std::dynamic_pointer_cast<RecordingManifest>(s->getManifest(nullptr, c, 0, &error));
        if (!row.domain) {
            ASSERT_TRUE(fetched);
            // The etag comes from the answer, whereas href and collaboration type are taken over
            // from the composite; the body contains neither.
            EXPECT_EQ(fetched->etag(), "e2");
            EXPECT_EQ(fetched->compositeHref(), "assets/g/c");
            EXPECT_EQ(fetched->collaborationType(), 2);
        } else {
            EXPECT_FALSE(fetched);
            EXPECT_TRUE(hasCode(error, row.domain, row.code)) << row.answer.body;
        }
    }
    // The composite still holds its old manifest after all these fetches: the new one is only
    // returned, and putting it in place is left to the caller.
    EXPECT_EQ(manifest->etag(), "e1");
}

TEST_F(ManifestRequestsTest, HeadTakesTheEtagFromTheHeadersOnAnotherThreadLater)
{
    auto session = sessionOnServer();
    // The answer to a HEAD has no body, so the item is filled from the headers. A 304 is accepted
    // here and still yields an item.
    server.on("HEAD", "/assets/g/c/manifest", StorageAnswer{304, {{"ETag", "e7"}, {"Content-MD5", "abc"}}, ""});
    ResourceOutcome outcome;
    session->getHeaderInfoForManifestOfComposite(composite(), 0, nullptr, outcome.handler());
    ASSERT_TRUE(outcome.wait());
    ASSERT_TRUE(outcome.value());
    EXPECT_FALSE(outcome.error());
    EXPECT_EQ(outcome.value()->etag(), "e7");
    EXPECT_EQ(outcome.value()->md5(), "abc");
    // The handler must not run on the calling thread, so code in it cannot count on that thread's
    // state.
    EXPECT_NE(outcome.thread(), std::this_thread::get_id());
}

} // namespace
