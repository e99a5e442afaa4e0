/*
 * Checks the requests a storage session sends to upload, copy, download and delete single
 * components of a composite, and what it makes of the answers. The fixture's server runs with its
 * store switched on, so a request acts on what earlier ones left behind, and several tests call
 * twice for that reason. Where an answer must be malformed or a conflict must repeat, a separate
 * server scripted with that answer takes over. Calls without a handler return their result
 * directly and report failure through the error pointer; calls with an Outcome's handler are
 * waited for before value or error is read.
 */
#include "DCXRequestsFixture.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"

#include <future>

using namespace std::chrono_literals;
using namespace storagetest;

namespace {

using ComponentOutcome = Outcome<VoruzaStorageSession::ComponentPtr>;

class ComponentRequestsTest : public DCXRequestsTest {
protected:
    ComponentRequestsTest()
    {
        // The components are addressed below /assets/g/c, so that directory has to exist before a
        // test sends a PUT into it.
        server.enableStore();
        server.storeDirectory("/assets/g/c");
    }
    std::shared_ptr<RecordingComponent> component(const std::string& id = "c1")
    {
        return std::make_shared<RecordingComponent>(id);
    }
};

// The flag after the path says whether the component is new: true sends no If-Match, false sends
// "*". The second upload passes in the copy returned by the first, and the stored version goes
// from 1 to 2.
TEST_F(ComponentRequestsTest, UploadsSendIfMatchOnlyForExistingComponentsAndReturnAnUpdatedCopy)
{
    auto session = sessionOnServer();
    const std::string path = writeFile("c1.png", "0123456789");
    auto c = composite();
    auto original = component();
    ns::ErrorPtr error;
    auto created =
        std::dynamic_pointer_cast<RecordingComponent>(session->uploadComponent(original, c, path, true, 0, &error));
    ASSERT_TRUE(created) << (error ? error->description() : "");
    auto again =
        std::dynamic_pointer_cast<RecordingComponent>(session->uploadComponent(created, c, path, false, 0, &error));
    ASSERT_TRUE(again);

    const auto sent = server.requestsTo("/assets/g/c/c1");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].header("if-match"), std::nullopt);
    EXPECT_EQ(sent[1].header("if-match"), "*");
    EXPECT_EQ(sent[0].header("content-type"), "image/png");
    EXPECT_EQ(sent[0].query, "");
    EXPECT_EQ(sent[0].body, "0123456789");
    EXPECT_EQ(created->version(), "1");
    EXPECT_EQ(again->version(), "2");
    // An MD5 digest has 16 bytes, hence 24 Base64 characters ending in "==". The value belongs to
    // the ten digits written to c1.png, so changing that text means changing this line and the
    // expected length of 10.
    EXPECT_EQ(created->md5(), "eB5eJF1ptWaXm4bijSPyxw==") << "Base64, as the client computes it";
    EXPECT_EQ(created->length(), ns::Value(std::int64_t(10)));
    EXPECT_TRUE(created->etag());
    EXPECT_EQ(original->writes, 0) << "the component passed in is left alone";
    EXPECT_FALSE(original->etag());

    // A collaboration value of 2 adds a query that the first composite did not get. The id c2 has
    // not been used before, so at(0) is this upload.
    auto shared = composite();
    shared->collaboration = 2;
    ASSERT_TRUE(session->uploadComponent(component("c2"), shared, path, true, 0, &error));
    EXPECT_EQ(server.requestsTo("/assets/g/c/c2").at(0).query, "intermediates=false");
}

// The file holds 10 bytes while the sized component claims 7. With immutableComponents set the
// claim of 7 is kept; without it the length becomes 10. A component that claims no length gets 10
// either way.
TEST_F(ComponentRequestsTest, UploadLengthFollowsTheFileUnlessLocalFilesAreImmutable)
{
    auto session = sessionOnServer();
    const std::string path = writeFile("c1.png", "0123456789");
    for (bool immutable : {false, true}) {
        auto c = composite();
        c->immutableComponents = immutable;
        // The four ids m, m2, i and i2 keep the uploads apart: all are sent as new, so none may
        // meet a component stored by an earlier call.
        auto sized = component(immutable ? "i" : "m");
        sized->setLength(ns::Value(std::int64_t(7)));
        auto unsized = component(immutable ? "i2" : "m2");
        auto a = session->uploadComponent(sized, c, path, true, 0, nullptr);
        auto b = session->uploadComponent(unsized, c, path, true, 0, nullptr);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->length(), ns::Value(std::int64_t(immutable ? 7 : 10))) << immutable;
        EXPECT_EQ(b->length(), ns::Value(std::int64_t(10))) << immutable;
    }
}

TEST_F(ComponentRequestsTest, UploadFailures)
{
    struct Row {
        StorageAnswer answer;
        const char* domain;
        long code;
        std::string details;
    };
    // The 201 rows have one defect each: no etag, no version, no body, or a body that is valid
    // JSON but an array, which cannot hold an md5. A success status is therefore not enough for an
    // upload to succeed. The 507 row maps to its own code and carries no details.
    const std::vector<Row> rows = {
        {StorageAnswer{201, {{"X-Latest-Version", "1"}}, R"({"md5":"m"})"}, VoruzaAssetErrorDomain, 2,
         "Missing header field 'etag'"},
        {StorageAnswer{201, {{"ETag", "e"}}, R"({"md5":"m"})"}, VoruzaAssetErrorDomain, 2,
         "Missing header field 'x-latest-version'"},
        {StorageAnswer{201, {{"ETag", "e"}, {"X-Latest-Version", "1"}}, ""}, VoruzaAssetErrorDomain, 2,
         "Response body is missing 'md5' data"},
        {StorageAnswer{201, {{"ETag", "e"}, {"X-Latest-Version", "1"}}, "[1]"}, VoruzaAssetErrorDomain, 2,
         "Response body is missing 'md5' data"},
        {StorageAnswer{507, {}, "{}"}, VoruzaAssetErrorDomain, 10, ""},
    };
    const std::string path = writeFile("c1.png", "0123456789");
    for (const Row& row : rows) {
        // A new server for each row means that only this row's answer can be served.
        voruza::testing::ScriptedStorageServer scripted;
        scripted.on("PUT", "/assets/g/c/c1", row.answer);
        auto session = makeSession(endpoint(scripted.baseURL()));
        ns::ErrorPtr error;
        EXPECT_FALSE(session->uploadComponent(component(), composite(), path, true, 0, &error));
        EXPECT_TRUE(hasCode(error, row.domain, row.code)) << row.details << (error ? error->description() : "");
        EXPECT_EQ(details(error), row.details);
    }

    // Now the local file is what is missing, and the error comes from the DCX domain instead of
    // the asset domain used above. The store has the target directory, so the failure stems from
    // the path alone.
    auto session = sessionOnServer();
    ns::ErrorPtr missing;
    EXPECT_FALSE(session->uploadComponent(component(), composite(), dir + "/nowhere.png", true, 0, &missing));
    EXPECT_TRUE(hasCode(missing, VoruzaDCXErrorDomain, 7)) << (missing ? missing->description() : "");
}

// The caller's flag for new or existing can be out of date. When the server contradicts it, the
// session repeats the PUT once with the opposite If-Match choice and reports the second answer.
TEST_F(ComponentRequestsTest, CopiesRetryOnceTheOtherWayRound)
{
    auto session = sessionOnServer();
    // These are 12 bytes, the length expected of the copy. The PUT names them in its Link header,
    // so the server does the copying.
    server.storeFile("/assets/g/src", "source bytes", "s1");
    const std::string source = server.baseURL("assets/g/src");

    // A component thought new that the server already has: 409, then again with If-Match "*".
    server.storeFile("/assets/g/c/c1", "old", "o1");
    ComponentOutcome outcome;
    auto handle =
        session->uploadServerAssetWithHref(source, component(), composite(), true, 0, nullptr, outcome.handler());
    ASSERT_TRUE(handle);
    ASSERT_TRUE(outcome.wait());
    ASSERT_TRUE(outcome.value()) << outcome.error()->description();
    const auto sent = server.requestsTo("/assets/g/c/c1");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].header("if-match"), std::nullopt);
    EXPECT_EQ(sent[1].header("if-match"), "*");
    EXPECT_EQ(sent[0].header("link"), "<" + source + ">;rel=source");
    EXPECT_EQ(sent[0].query, "invocation_mode=sync,async");
    EXPECT_EQ(outcome.value()->length(), ns::Value(std::int64_t(12)));
    // The stored "old" counts as version 1, so its replacement is version 2. Had the refused first
    // PUT written anything, the number would be higher.
    EXPECT_EQ(outcome.value()->version(), "2");
    EXPECT_EQ(server.storedFile("/assets/g/c/c1"), "source bytes");

    // An existing component the server lacks, accepted as a job: 412, then without If-Match, then polled.
    server.setCopiesAccepted(true);
    auto shared = composite();
    shared->collaboration = 2;
    ComponentOutcome accepted;
    session->uploadServerAssetWithHref(source, component("c2"), shared, false, 0, nullptr, accepted.handler());
    // The accepted copy is finished only once its job has been polled, so this outcome is stepped
    // to its end where the one above was simply waited for.
    ASSERT_TRUE(stepUntilDone(accepted));
    ASSERT_TRUE(accepted.value()) << accepted.error()->description();
    const auto second = server.requestsTo("/assets/g/c/c2");
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].header("if-match"), "*");
    EXPECT_EQ(second[1].header("if-match"), std::nullopt);
    EXPECT_EQ(second[0].query, "invocation_mode=sync,async&intermediates=false");

    // A second conflict is the end.
    voruza::testing::ScriptedStorageServer scripted;
    // The one scripted answer is served repeatedly, so the retry with "*" is refused too. The
    // count of 2 is the first PUT plus its retry; without that limit the session could alternate
    // between both forms forever.
    scripted.on("PUT", "/assets/g/c/c1", StorageAnswer{409, {}, "{}"});
    auto s = makeSession(endpoint(scripted.baseURL()));
    ns::ErrorPtr error;
    EXPECT_FALSE(s->uploadServerAssetWithHref(source, component(), composite(), true, 0, &error));
    EXPECT_TRUE(error);
    EXPECT_EQ(scripted.count(), 2u);
}

TEST_F(ComponentRequestsTest, CopyAnswersThatAreNotAFileRecord)
{
    const std::string record = "application/vnd.voruza.file+json";
    const std::map<std::string, std::string> headers{{"ETag", "e"}, {"X-Latest-Version", "3"}};
    // All rows answer 200, so headers and body alone must cause the failure. The first has a
    // complete body under the wrong type, and "[1,2]" parses but is no object. The last three each
    // lack one item: md5, size or the version header.
    const std::vector<std::pair<StorageAnswer, std::string>> rows = {
        {StorageAnswer{200, headers, R"({"md5":"m","size":1})", "application/json"}, "Unexpected Content-Type"},
        {StorageAnswer{200, headers, "[1,2]", record}, "Invalid or missing JSON in response body"},
        {StorageAnswer{200, {{"ETag", "e"}, {"X-Latest-Version", "3"}, {"Content-Type", record}}, ""},
         "Invalid or missing JSON in response body"},
        {StorageAnswer{200, headers, R"({"size":1})", record}, "Response body is missing 'md5' data'"},
        {StorageAnswer{200, headers, R"({"md5":"m"})", record}, "Response body is missing 'size' data'"},
        {StorageAnswer{200, {{"ETag", "e"}}, R"({"md5":"m","size":1})", record},
         "Missing header field 'x-latest-version'"},
    };
    for (const auto& [answer, expected] : rows) {
        voruza::testing::ScriptedStorageServer scripted;
        scripted.on("PUT", "/assets/g/c/c1", answer);
        auto session = makeSession(endpoint(scripted.baseURL()));
        ns::ErrorPtr error;
        EXPECT_FALSE(session->uploadServerAssetWithHref("/assets/g/src", component(), composite(), true, 0, &error));
        EXPECT_TRUE(hasCode(error, VoruzaAssetErrorDomain, 2)) << expected;
        // The texts are compared in full, so rewording a message in the session breaks its row.
        EXPECT_EQ(details(error), expected);
    }
}

TEST_F(ComponentRequestsTest, DownloadsCheckTheLength)
{
    server.storeFile("/assets/g/c/c1", std::string(99, 'x'), "e1");
    auto session = sessionOnServer();
    struct Row {
        ns::Value length;
        bool succeeds;
    };
    // Against the 99 stored bytes, an expected length of 100 fails and 99 passes. An unset length
    // passes as well, since there is nothing to compare with.
    for (const Row& row :
         {Row{ns::Value(std::int64_t(100)), false}, Row{ns::Value(std::int64_t(99)), true}, Row{ns::Value(), true}}) {
        auto c = component();
        c->setVersion("1");
        c->setLength(row.length);
        ns::ErrorPtr error;
        // The number of requests so far goes into the file name, which gives each pass its own
        // target and keeps a file from an earlier row out of the result.
        const std::string to = dir + "/download-" + std::to_string(server.count());
        EXPECT_EQ(session->downloadComponent(c, composite(), to, 0, &error), row.succeeds);
        if (!row.succeeds) {
            EXPECT_TRUE(hasCode(error, VoruzaAssetErrorDomain, 2));
            EXPECT_EQ(details(error), "Downloaded component has a length of 99. Expected: 100");
        }
    }
    // The version set on the component travels as a path parameter. Index 0 is the first row's
    // download, as nothing was requested before it.
    EXPECT_EQ(server.requests().at(0).path, "/assets/g/c/c1;version=1");

    ComponentOutcome fromHref;
    // This component has neither version nor length; the returned one takes its length from the
    // bytes received.
    session->downloadFromHref("assets/g/c/c1", component(), composite(), dir + "/from-href", 0, nullptr,
                              fromHref.handler());
    ASSERT_TRUE(fromHref.wait());
    ASSERT_TRUE(fromHref.value());
    EXPECT_EQ(fromHref.value()->length(), ns::Value(std::int64_t(99)));

    ns::ErrorPtr error;
    EXPECT_FALSE(session->downloadComponent(component("absent"), composite(), dir + "/absent", 0, &error));
    EXPECT_TRUE(error);
}

TEST_F(ComponentRequestsTest, DeletesSendIfMatchAndTake404AsDone)
{
    server.storeFile("/assets/g/c/c1", "x", "e1");
    auto session = sessionOnServer();
    // The first call removes the stored file and the second finds nothing. Both succeed, because
    // the component is gone either way.
    EXPECT_TRUE(session->deleteComponent(component(), composite(), 0, nullptr));
    EXPECT_TRUE(session->deleteComponent(component(), composite(), 0, nullptr)) << "already gone";
    EXPECT_EQ(server.requests().at(0).header("if-match"), "*");
    EXPECT_FALSE(server.storedFile("/assets/g/c/c1"));
}

// Ids come from manifests that other users write; one that is no plain name would reach outside the composite.
TEST_F(ComponentRequestsTest, IdsThatLeaveTheCompositeSendNothing)
{
    auto session = sessionOnServer();
    const std::string path = writeFile("c1.png", "0123456789");
    // Joined to the composite's path, ".." would name its parent, "." and the empty id the
    // composite's own directory, and "a/b" an entry one level further down.
    for (const char* id : {"..", ".", "a/b", ""}) {
        // One slot for each call, so a refusal that leaves its error unset is not hidden by the
        // error of another call.
        std::vector<ns::ErrorPtr> errors(5);
        auto c = composite();
        EXPECT_FALSE(session->uploadComponent(component(id), c, path, false, 0, &errors[0]));
        EXPECT_FALSE(session->deleteComponent(component(id), c, 0, &errors[1]));
        EXPECT_FALSE(session->downloadComponent(component(id), c, dir + "/d", 0, &errors[2]));
        EXPECT_FALSE(session->uploadServerAssetWithHref("/assets/g/src", component(id), c, false, 0, &errors[3]));
        // Here the id is acceptable and the href must be refused. The source is written into the
        // Link header, where CR LF would end that header and begin a new one.
        EXPECT_FALSE(
            session->uploadServerAssetWithHref("/assets/g/src\r\nX-Evil: 1", component(), c, false, 0, &errors[4]));
        for (const auto& error : errors)
            EXPECT_TRUE(hasCode(error, VoruzaAssetErrorDomain, 2)) << id;
    }
    // A count of zero after all the calls shows that the refusal comes before anything is sent.
    // The directory check matters for delete, which with "." or an empty id would have been aimed
    // at /assets/g/c itself.
    EXPECT_EQ(server.count(), 0u);
    EXPECT_TRUE(server.storedDirectory("/assets/g/c"));
}

} // namespace
