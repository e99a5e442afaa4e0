/*
 * Runs the publish calls against a PortfolioServer and checks both what the server received and
 * what the completion was given. The fixture signs in an authentication double and puts the
 * server's settings in place, then installs the shared client. Each call goes through answer,
 * which drives the main loop until the completion has run and the client's queue is empty. Two
 * tests are tables of calls, one for requests and sign-in, the other for how a reply becomes a
 * result. The last checks batches and sorted lists.
 */
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishCollection.h"
#include "publish/base/parts/VoruzaPublishComment.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishSearchFields.h"
#include "publish/base/content/VoruzaPublishTag.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "publish/base/testing/PortfolioServer.h"

#include <gtest/gtest.h>

using publish_testing::formByPython;
using publish_testing::PortfolioServer;

namespace {

// A reply that satisfies every shape: each key path the calls read, and every flag set.
const char* kEverything = R"({"valid":1,"status":1,"updated":1,"deleted":1,
    "project":{"id":12,"name":"P"},"projects":[{"id":12,"name":"P"}],"wip":{"id":4,"title":"W"},
    "wips":[{"id":4}],"revision":{"id":9},"comments":[{"id":1,"comment":"c"}],"collections":[{"id":5}],
    "collection":{"id":5},"tags":[{"id":1,"name":"t","title":"t"}],"fields":[{"id":1,"name":"f","n":"f"}],
    "module":{"id":3,"url":"https://m.example/3"}})";

class VoruzaPublishContentRequestsTest : public ::testing::Test {
protected:
    // The order matters: the signed-in double and the settings that name the test server are in
    // place before the client is installed, so whatever it reads from then on belongs to the test.
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        auth->setClientID("pelloc-app");
        auth->signIn();
        VoruzaUXAuthManager::setSharedManager(auth);
        ns::testing::ConfigurationFile::use(server.writeSettings());
        client = VoruzaPublishAPIClient::installShared();
    }
    // Running operations finish first, then the main loop delivers what they queued, and only then
    // are the settings and the shared manager withdrawn. The other way round, a late operation
    // could run without them, or a completion could reach into the next test.
    void TearDown() override
    {
        client->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
        ns::testing::ConfigurationFile::use("");
        VoruzaUXAuthManager::setSharedManager(nullptr);
    }
    using Start = std::function<void(VoruzaPublishCompletion)>;
    // Turns an asynchronous call into its single response. It also checks for every call that the
    // completion runs exactly once and on the main thread. With no answer it returns null, so
    // callers assert on the result before they read it.
    std::shared_ptr<VoruzaPublishNetworkResponse> answer(const Start& start)
    {
        // The completion writes to these locals by reference, so it must not run after the
        // function has returned. Keeping a list instead of one pointer lets a second answer be
        // noticed.
        std::vector<std::shared_ptr<VoruzaPublishNetworkResponse>> answers;
        bool onMain = true;
        start([&](const std::shared_ptr<VoruzaPublishNetworkResponse>& r) {
            onMain = onMain && ns::RunLoop::isMainThread();
            answers.push_back(r);
        });
        // ASSERT macros need a function that returns void, so a timeout is recorded here and the
        // function carries on to the null return.
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return !answers.empty(); }));
        // The wait above ends at the first answer. Draining the queue and the main loop once more
        // gives a wrongly repeated completion time to arrive, which makes the count of one
        // meaningful.
        client->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(answers.size(), 1u);
        EXPECT_TRUE(onMain);
        return answers.empty() ? nullptr : answers[0];
    }

    // Kept as a member so that a test can sign out halfway through, while the shared manager still
    // points at the same double.
    std::shared_ptr<voruza::testing::VoruzaAuthDouble> auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
    // Members are destroyed in reverse order, so the fixture lets go of its client before the
    // server goes away.
    PortfolioServer server;
    std::shared_ptr<VoruzaPublishAPIClient> client;
};

// One call and the request it should produce. start takes the completion, so the same row can run
// through answer or be called directly.
struct RequestRow {
    const char* name;
    std::function<void(VoruzaPublishCompletion)> start;
    const char* method;
    // The path as sent, with its percent escapes, so that an escaped slash can be told from a
    // separator.
    const char* rawPath;
    const char* parameters; // as python reads the query (GET, DELETE) or the form (POST, PUT)
    // True for a call that needs a signed-in user; the second half of the test runs just these.
    bool gated;
};

TEST_F(VoruzaPublishContentRequestsTest, EveryCallSendsItsMethodPathAndParametersAndTheGatedOnesNeedASignIn)
{
    // The slash and question mark would split the path or begin a query if they were sent as they
    // are. The expected segment is a%2Fb%3Fc.
    const ns::Value odd("a/b?c");
    const ns::Value id(std::int64_t(12));
    // Shared by many rows on purpose. Some calls add page or sort to it, and the count after the
    // loop shows that they add to a copy.
    auto callers = ns::Dictionary::create({{"q", ns::Value("ink")}});
    // Expected parameters stand in name order, joined by semicolons: page 3 with the caller's q
    // gives page=3;q=ink. The identifier 57.0 has to appear in the path as 57. A tag category
    // without a parameter text, such as 9, is left out of the query. Creating a collection is the
    // one POST in the table that is not gated. The lambdas capture locals by reference, so the
    // table is good only inside this test.
    const std::vector<RequestRow> rows = {
        {"project search", [&](auto c) { VoruzaPublishProject::projectsSearchWithParams(callers, c); }, "GET",
         "/v2/projects", "q=ink", false},
        {"project", [&](auto c) { VoruzaPublishProject::projectWithId(odd, c); }, "GET", "/v2/projects/a%2Fb%3Fc", "",
         false},
        {"project comments",
         [&](auto c) { VoruzaPublishProject::commentsForProjectWithId(id, ns::Value(3), callers, c); }, "GET",
         "/v2/projects/12/comments", "page=3;q=ink", false},
        {"project html",
         [&](auto c) { VoruzaPublishProject::projectHTMLWithId(id, VoruzaPublishProject::CreativeIndex::Yes, c); },
         "GET", "/v2/projects/12/html", "talent=1", false},
        {"project html, no index",
         [&](auto c) { VoruzaPublishProject::projectHTMLWithId(id, VoruzaPublishProject::CreativeIndex::No, c); },
         "GET", "/v2/projects/12/html", "", false},
        {"collections of a project",
         [&](auto c) { VoruzaPublishProject::userCollectionsContainingProjectWithId(id, c); }, "GET",
         "/v2/projects/12/collections", "", true},
        {"view", [&](auto c) { VoruzaPublishProject::viewProjectWithId(id, c); }, "POST", "/v2/projects/12/view", "",
         true},
        {"appreciate", [&](auto c) { VoruzaPublishProject::appreciateProjectWithId(id, c); }, "POST",
         "/v2/projects/12/appreciate", "", true},
        {"project comment", [&](auto c) { VoruzaPublishProject::postComment("nice & \u00e9t\u00e9", id, c); }, "POST",
         "/v2/projects/12/comments", "comment=nice & \u00e9t\u00e9", true},
        {"project comment delete", [&](auto c) { VoruzaPublishProject::deleteCommentWithId(ns::Value(57.0), id, c); },
         "DELETE", "/v2/projects/12/comments/57", "", true},
        {"draft", [&](auto c) { VoruzaPublishProject::startDraftWithCompletion(c); }, "POST", "/v2/project/editor", "",
         true},
        {"embed", [&](auto c) { VoruzaPublishProject::addEmbedToProjectWithId(id, "<iframe/>", c); }, "POST",
         "/v2/project/editor/12/modules", "html=<iframe/>;type=embed", true},
        {"module delete", [&](auto c) { VoruzaPublishProject::deleteModuleOfProjectWithId(id, ns::Value("m1"), c); },
         "DELETE", "/v2/project/editor/12/modules/m1", "", true},
        {"publish", [&](auto c) { VoruzaPublishProject::publishProjectWithId(id, c); }, "PUT", "/v2/project/editor/12",
         "published=1", true},
        {"unpublish", [&](auto c) { VoruzaPublishProject::unpublishProjectWithId(id, c); }, "PUT",
         "/v2/project/editor/12", "published=0", true},
        {"project delete", [&](auto c) { VoruzaPublishProject::deleteProjectWithId(id, c); }, "DELETE",
         "/v2/project/editor/12", "", true},
        {"update without a cover",
         [&](auto c) {
             // Details that are not set are not sent, while a matureContent of 0 is a value and
             // goes out as mature_content=0. With no cover the update is an ordinary form.
             VoruzaPublishProject::Details details;
             details.title = "T";
             details.matureContent = ns::Value(0);
             VoruzaPublishProject::updateProjectWithId(id, details, nullptr, c);
         },
         "PUT", "/v2/project/editor/12", "mature_content=0;title=T", true},
        {"wip search", [&](auto c) { VoruzaPublishWorkInProgress::wipsSearchWithParams(callers, c); }, "GET",
         "/v2/wips", "q=ink", false},
        {"wip", [&](auto c) { VoruzaPublishWorkInProgress::wipWithId(odd, c); }, "GET", "/v2/wips/a%2Fb%3Fc", "",
         false},
        {"wip, creative index",
         [&](auto c) { VoruzaPublishWorkInProgress::wipWithId(id, VoruzaPublishProject::CreativeIndex::Yes, c); },
         "GET", "/v2/wips/12", "talent=1", false},
        {"revision", [&](auto c) { VoruzaPublishWorkInProgress::wipRevisionWithId(ns::Value(9), id, c); }, "GET",
         "/v2/wips/12/9", "", false},
        {"revision comments",
         [&](auto c) {
             // The revision identifier comes before the work-in-progress identifier here, yet the
             // path has them the other way round, /12/9. updateRevisionWithWipId and postComment
             // take the work in progress first, so check the order at each call: both are plain
             // values and the compiler will not notice a swap.
             VoruzaPublishWorkInProgress::commentsForWipRevisionWithId(ns::Value(9), id, ns::Value(3), callers, c);
         },
         "GET", "/v2/wips/12/9/comments", "page=3;q=ink", false},
        {"wip update", [&](auto c) { VoruzaPublishWorkInProgress::updateWipWithId(id, callers, c); }, "PUT",
         "/v2/wips/12", "q=ink", true},
        {"revision update",
         [&](auto c) { VoruzaPublishWorkInProgress::updateRevisionWithWipId(id, ns::Value(9), callers, c); }, "PUT",
         "/v2/wips/12/9", "q=ink", true},
        {"revision comment", [&](auto c) { VoruzaPublishWorkInProgress::postComment("hi", id, ns::Value(9), c); },
         "POST", "/v2/wips/12/9/comments", "comment=hi", true},
        {"revision comment delete",
         [&](auto c) { VoruzaPublishWorkInProgress::deleteCommentWithId(ns::Value(4), id, ns::Value(9), c); }, "DELETE",
         "/v2/wips/12/9/comments/4", "", true},
        {"wip delete", [&](auto c) { VoruzaPublishWorkInProgress::deleteWipWithId(id, c); }, "DELETE", "/v2/wips/12",
         "", true},
        {"revision delete", [&](auto c) { VoruzaPublishWorkInProgress::deleteRevisionWithId(ns::Value(9), id, c); },
         "DELETE", "/v2/wips/12/9", "", true},
        {"collection search", [&](auto c) { VoruzaPublishCollection::collectionsSearchWithParams(callers, c); }, "GET",
         "/v2/collections", "q=ink", false},
        {"collection", [&](auto c) { VoruzaPublishCollection::collectionWithId("a/b?c", c); }, "GET",
         "/v2/collections/a%2Fb%3Fc", "", false},
        {"collection create", [&](auto c) { VoruzaPublishCollection::collectionWithParams(callers, c); }, "POST",
         "/v2/collections", "q=ink", false},
        {"collection update", [&](auto c) { VoruzaPublishCollection::updateCollectionWithId("5", callers, c); }, "PUT",
         "/v2/collections/5", "q=ink", true},
        {"collection delete", [&](auto c) { VoruzaPublishCollection::deleteCollectionWithId("5", c); }, "DELETE",
         "/v2/collections/5", "", true},
        {"collection projects",
         [&](auto c) { VoruzaPublishCollection::collectionProjectsWithId("5", ns::Value(2), callers, c); }, "GET",
         "/v2/collections/5/projects", "page=2;q=ink", false},
        {"follow", [&](auto c) { VoruzaPublishCollection::followCollectionWithId("5", c); }, "POST",
         "/v2/collections/5/follow", "", true},
        {"unfollow", [&](auto c) { VoruzaPublishCollection::unfollowCollectionWithId("5", c); }, "DELETE",
         "/v2/collections/5/follow", "", true},
        {"add project", [&](auto c) { VoruzaPublishCollection::addProjectToCollectionWithId("5", callers, c); }, "POST",
         "/v2/collections/5/projects", "q=ink", true},
        {"remove project", [&](auto c) { VoruzaPublishCollection::removeProjectFromCollectionWithId("5", "12", c); },
         "DELETE", "/v2/collections/5/projects/12", "", true},
        {"popular collections", [&](auto c) { VoruzaPublishCollection::popularCollectionsWithParams(callers, c); },
         "GET", "/v2/collections", "q=ink;sort=views", false},
        {"wip tags", [&](auto c) { VoruzaPublishSearchTag::tagsWithCompletion(c); }, "GET", "/v2/tags/wips", "", false},
        {"tags",
         [&](auto c) { VoruzaPublishTag::tagsWithCategory(VoruzaPublishTagCategory::AwardOrganizations, "gold", c); },
         "GET", "/v2/tags", "category=award_organizations;q=gold", false},
        {"tags, no category or query",
         [&](auto c) { VoruzaPublishTag::tagsWithCategory(VoruzaPublishTagCategory(9), std::nullopt, c); }, "GET",
         "/v2/tags", "", false},
        {"fields", [&](auto c) { VoruzaPublishSearchFields::creativeFieldsWithCompletion(c); }, "GET", "/v2/fields", "",
         false},
    };
    // An empty method and the pattern .* let this one reply serve every row, whatever it asks for.
    server.script("", ".*", {200, kEverything});
    for (const auto& row : rows) {
        const std::size_t before = server.requests().size();
        auto response = answer(row.start);
        ASSERT_TRUE(response) << row.name;
        EXPECT_TRUE(response->successful) << row.name;
        auto requests = server.requests();
        // The count must grow by exactly one, which rules out a call that sends nothing or sends
        // twice. It is fatal because requests.back() below would otherwise describe some other
        // row.
        ASSERT_EQ(requests.size(), before + 1) << row.name;
        const auto& sent = requests.back();
        EXPECT_EQ(sent.method, row.method) << row.name;
        EXPECT_EQ(sent.rawPath, row.rawPath) << row.name;
        // GET and DELETE carry their parameters in the address, POST and PUT in the body.
        const bool inQuery = sent.method == "GET" || sent.method == "DELETE";
        EXPECT_EQ(formByPython(inQuery ? sent.rawQuery : sent.body), row.parameters) << row.name;
        // Calls without parameters are left out, so nothing is demanded of the content type of an
        // empty form.
        if (!inQuery && *row.parameters) {
            EXPECT_EQ(sent.headers.at("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8") << row.name;
        }
    }
    EXPECT_EQ(callers->count(), 1u) << "the caller's parameters stay as they were";

    // Signed out, the gated calls answer 401 at once and send nothing; the others still go.
    auth->signOut();
    const std::size_t before = server.requests().size();
    std::size_t open = 0;
    for (const auto& row : rows) {
        // Open calls are only counted; the check at the end makes sure that the table holds some.
        if (!row.gated) {
            ++open;
            continue;
        }
        std::shared_ptr<VoruzaPublishNetworkResponse> at;
        // Called directly and not through answer, because nothing may wait: the completion has to
        // run before start returns, without the main loop turning.
        row.start([&](const std::shared_ptr<VoruzaPublishNetworkResponse>& r) { at = r; });
        ASSERT_TRUE(at) << row.name << ": before the call returns";
        EXPECT_FALSE(at->successful);
        ASSERT_TRUE(at->error) << row.name;
        EXPECT_EQ(at->error->domain(), VoruzaPublishErrorDomain);
        EXPECT_EQ(at->error->code(), 401);
    }
    // Compared once after all gated rows, so a request from any of them would show.
    EXPECT_EQ(server.requests().size(), before);
    EXPECT_GT(open, 0u);
}

// Follows one reply at a time through the different ways a call can read it: a flag under a
// certain key, a plain success or a record. A failed flag leaves the error empty, whereas a reply
// that denies being valid has one.
TEST_F(VoruzaPublishContentRequestsTest, FlagsAnswerByTheirKeyAndMissingKeysFailWithTheReplyKept)
{
    const ns::Value id(12);
    // The key depends on the call: deleting a module reads status and ignores valid, and deleting
    // a project reads deleted. Publishing reads updated and reports only through successful, so
    // its result is "none" either way. A flag sent as the text "1" counts as set, and an array in
    // place of the record counts as not set. A module without an address is still a success, just
    // without a result.
    const struct {
        const char* name;
        std::function<void(VoruzaPublishCompletion)> start;
        const char* reply;
        bool successful;
        // Two more words are used: "error" expects an error in the kit's domain with an empty
        // result, and "reply" expects the result to equal the whole response object.
        const char* result; // "none", "true" or "false"
    } cases[] = {
        {"valid 1", [&](auto c) { VoruzaPublishProject::appreciateProjectWithId(id, c); }, R"({"valid":1})", true,
         "true"},
        // A reply that says it is not valid is the kit's error (its code, else the status's).
        {"valid 0", [&](auto c) { VoruzaPublishProject::appreciateProjectWithId(id, c); }, R"({"valid":0})", false,
         "error"},
        {"valid text", [&](auto c) { VoruzaPublishWorkInProgress::deleteWipWithId(id, c); }, R"({"valid":"1"})", true,
         "true"},
        {"status", [&](auto c) { VoruzaPublishProject::deleteModuleOfProjectWithId(id, ns::Value(3), c); },
         R"({"status":1})", true, "true"},
        {"status, valid alone", [&](auto c) { VoruzaPublishProject::deleteModuleOfProjectWithId(id, ns::Value(3), c); },
         R"({"valid":1})", false, "false"},
        {"updated", [&](auto c) { VoruzaPublishProject::publishProjectWithId(id, c); }, R"({"updated":1})", true,
         "none"},
        {"not updated", [&](auto c) { VoruzaPublishProject::unpublishProjectWithId(id, c); }, R"({"updated":0})", false,
         "none"},
        {"deleted", [&](auto c) { VoruzaPublishProject::deleteProjectWithId(id, c); }, R"({"deleted":1})", true,
         "true"},
        {"deleted, an array", [&](auto c) { VoruzaPublishProject::deleteProjectWithId(id, c); }, R"([1])", false,
         "false"},
        // A reply without its key is the object shape's failure: no result, no error, the reply kept.
        {"collection create", [&](auto c) { VoruzaPublishCollection::collectionWithParams(nullptr, c); },
         R"({"valid":1})", false, "none"},
        {"draft", [&](auto c) { VoruzaPublishProject::startDraftWithDetails({}, nullptr, c); }, R"({"valid":1})", false,
         "none"},
        {"module without its address",
         [&](auto c) { VoruzaPublishProject::addImageToProjectWithId(id, ns::Data::fromString("jpg"), nullptr, c); },
         R"({"module":{}})", true, "none"},
        {"random, empty page", [&](auto c) { VoruzaPublishProject::randomProjectWithCompletion(c); },
         R"({"projects":[]})", false, "none"},
        {"view, anything", [&](auto c) { VoruzaPublishProject::viewProjectWithId(id, c); }, R"({"odd":true})", true,
         "reply"},
    };
    for (const auto& c : cases) {
        // Every case scripts the same catch-all pattern, so the earlier one is removed to make
        // sure that only this case's reply can answer.
        server.clearScripts();
        server.script("", ".*", {200, c.reply});
        auto response = answer(c.start);
        ASSERT_TRUE(response) << c.name;
        EXPECT_EQ(response->successful, c.successful) << c.name;
        const std::string result = std::string(c.result);
        if (result == "error") {
            ASSERT_TRUE(response->error) << c.name;
            EXPECT_EQ(response->error->domain(), VoruzaPublishErrorDomain);
            EXPECT_TRUE(response->result.empty());
            // The checks below demand that there is no error, so this kind of case ends here.
            continue;
        }
        EXPECT_FALSE(response->error) << c.name;
        EXPECT_FALSE(response->responseObject.isNull()) << c.name << ": the reply is kept";
        if (result == "none")
            EXPECT_TRUE(response->result.empty()) << c.name;
        else if (result == "reply")
            EXPECT_EQ(response->result.value(), response->responseObject) << c.name;
        else
            EXPECT_EQ(response->result.value(), ns::Value(result == "true")) << c.name;
    }
    // Among the calls above, the one for a random project asks this path. It takes one project per
    // page and draws the page number, so the test can pin only its range, 0 to 399.
    auto random = server.requestsTo("/v2/projects");
    ASSERT_FALSE(random.empty());
    EXPECT_EQ(random.back().query.at("per_page"), "1");
    EXPECT_LT(std::stol(random.back().query.at("page")), 400);
    EXPECT_GE(std::stol(random.back().query.at("page")), 0);
}

// A batch sends one request per identifier and gathers the models. A failed one is left out
// without stopping the rest.
TEST_F(VoruzaPublishContentRequestsTest, ABatchKeepsTheProjectsThatLoadedInTheirOrder)
{
    server.script("GET", "/v2/projects/1", {200, R"({"project":{"id":1,"name":"One"}})"});
    server.script("GET", "/v2/projects/2", {404, R"({"valid":false,"code":0})"});
    server.script("GET", "/v2/projects/3", {200, R"({"project":{"id":"3","name":"Three"}})"});
    // The identifiers are asked for as 3, 2, 1, so an expected order of "Three", "One" cannot come
    // from sorting by identifier.
    auto response = answer([](auto c) {
        VoruzaPublishProject::projectsWithIds({ns::Value(3), ns::Value(2), ns::Value(1)}, c);
    });
    ASSERT_TRUE(response);
    // One missing project makes the batch unsuccessful but sets no error and still delivers the
    // others. A caller that looks only at successful would throw away models that did load.
    EXPECT_FALSE(response->successful) << "one did not load";
    EXPECT_FALSE(response->error);
    // Fatal, because the loop below dereferences the list.
    ASSERT_TRUE(response->result.models());
    std::vector<std::string> titles;
    for (const auto& model : *response->result.models())
        titles.push_back(std::static_pointer_cast<VoruzaPublishProject>(model)->title.value_or(""));
    EXPECT_EQ(titles, (std::vector<std::string>{"Three", "One"})) << "in the order of the identifiers";
    EXPECT_EQ(server.requests().size(), 3u);

    // Scripted again for the same path: this reply has to take the place of the earlier 404 for
    // the second batch to succeed.
    server.script("GET", "/v2/projects/2", {200, R"({"project":{"id":2,"name":"Two"}})"});
    auto all = answer([](auto c) { VoruzaPublishProject::projectsWithIds({ns::Value(1), ns::Value(2)}, c); });
    EXPECT_TRUE(all->successful);
    EXPECT_EQ(all->result.models()->size(), 2u);

    // Popular collections come newest-modified first.
    server.script("GET", "/v2/collections",
                  {200, R"({"collections":[{"id":1,"modified_on":100},{"id":2,"modified_on":300},)"
                        R"({"id":3,"modified_on":200}]})"});
    // The parameters may be null. The reply lists the collections as 1, 2, 3 with dates 100, 300
    // and 200, so sorting by modified_on from the newest gives 2, 3, 1.
    auto popular = answer([](auto c) { VoruzaPublishCollection::popularCollectionsWithParams(nullptr, c); });
    std::vector<std::string> ids;
    for (const auto& model : *popular->result.models())
        ids.push_back(std::static_pointer_cast<VoruzaPublishCollection>(model)->collectionId.value_or(""));
    EXPECT_EQ(ids, (std::vector<std::string>{"2", "3", "1"}));
}

} // namespace
